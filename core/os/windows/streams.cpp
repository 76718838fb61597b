// The standard streams on Windows: the system's handles, read and written
// unchanged.
// windows.h first: the others need its types.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
// clang-format on

#include <cstdio>

#include "core/os/system_calls.h"

namespace listtrim::os {
namespace {

Handle Standard(DWORD which, FILE* stream) {
  // The bytes go through the system's handle unchanged; the C library's
  // stream in binary mode too, should anything use it. A window program has
  // no such streams (a number below zero).
  if (const int number = ::_fileno(stream); number >= 0) ::_setmode(number, _O_BINARY);
  return Handle(reinterpret_cast<std::intptr_t>(::GetStdHandle(which)));
}

}  // namespace

Handle StandardInput() { return Standard(STD_INPUT_HANDLE, stdin); }

Handle StandardOutput() { return Standard(STD_OUTPUT_HANDLE, stdout); }

}  // namespace listtrim::os
