#include "core/failure/failure.h"

#include <new>

namespace listtrim {

std::string FailureText(const std::exception& error) {
  // std::bad_array_new_length is one too: a size beyond all memory.
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return FailureText("Zu wenig Arbeitsspeicher");
  }
  return FailureText(error.what());
}

std::string FailureText(std::string_view message) {
  std::string text(message);
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') text += '.';
  return text;
}

}  // namespace listtrim
