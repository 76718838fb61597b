#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace listtrim {

// Base of every failure a step lets out. The application shows what() in its
// error box; nothing below the application catches these.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A step stopped by the user through its StepProgress, or by a signal that
// a save's guard noted. It leaves behind what a failure at the same point
// would, but it is no failure: the application shows no error box for it.
class StepCancelled : public Exception {
 public:
  StepCancelled() : Exception("Abgebrochen") {}
};

// The text a failure is shown with, in the error box and by the batch mode
// alike (UTF-8): the exception's message, and a full stop after it when its
// last byte sorts above "." (every letter or digit does), so a message that
// ends in one gets no second.
//
// Our own exceptions carry German messages; of the standard library's, the
// one a user can meet in a sound program, running out of memory, gets a
// German text of ours, as its what() is an English type name. Any other
// keeps its what(): it points at a fault in the program, and that text is
// what a bug report needs.
std::string FailureText(const std::exception& error);
std::string FailureText(std::string_view message);

// Shown for anything thrown that is no std::exception.
inline constexpr std::string_view kUnknownFailureText = "Unbekannter Fehler.";

}  // namespace listtrim
