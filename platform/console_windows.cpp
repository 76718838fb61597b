#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/wide_text_windows.h"

namespace listtrim {

bool WriteText(std::FILE* stream, std::string_view text) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || ::GetConsoleMode(handle, &mode) == 0) {
    // A file or a pipe, in the stream's mode.
    return WriteBytes(stream, text);
  }
  const std::wstring wide = Wide(text);
  DWORD written = 0;
  return ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
             0 &&
         written == wide.size();
}

}  // namespace listtrim
