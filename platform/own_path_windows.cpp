#include <windows.h>

#include <string>

#include "platform/own_path.h"
#include "platform/wide_text_windows.h"

namespace listtrim {

// However long the path.
std::string OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return Utf8(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace listtrim
