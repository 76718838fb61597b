#pragma once

#include <string>
#include <string_view>

#include "core/os/system_calls.h"

namespace listtrim::os {

// A name for a new file of ours that no other program guesses easily:
// `prefix` and 16 random hexadecimal digits.
std::string FreshName(std::string_view prefix);

// How many fresh names a new file is tried under before the last error is
// given up with.
inline constexpr int kFreshNameTries = 100;

// Makes a new file under fresh names of `prefix`, as `make(name)` makes it
// (a Result<T>, Condition::kExists where the name is taken), until one is
// free: the first success, or the error of the last try. `name` gets the
// name tried last.
template <typename Make>
auto UnderFreshName(std::string_view prefix, std::string& name, Make make) {
  for (int attempt = 0;; ++attempt) {
    name = FreshName(prefix);
    auto made = make(name);
    if (made || !made.Error().Is(Condition::kExists) || attempt == kFreshNameTries) return made;
  }
}

}  // namespace listtrim::os
