#pragma once

#include <string>

#include "core/failure/failure.h"

namespace listtrim::testing_support {

// Runs `action` and returns the text of the exception it lets out, or
// "no error".
template <typename Action>
std::string ErrorText(Action action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace listtrim::testing_support
