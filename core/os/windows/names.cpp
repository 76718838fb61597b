// Names on Windows: as the system takes them, a name's folder and base,
// where a save's target leads, and the random bits of fresh names.
// windows.h first: the others need its types.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string_view>

#include "core/os/windows/calls.h"

namespace listtrim::os {
namespace {

// A folder's name must leave room for an 8.3 file name in it.
constexpr std::size_t kClassicFolderLimit = MAX_PATH - 12;

bool StartsWith(const wchar_t* text, std::wstring_view start) {
  return std::wstring_view(text).starts_with(start);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// How many bytes of `name` are its drive ("D:"), or 0.
std::size_t DriveLength(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' &&
                 ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))
             ? 2
             : 0;
}

}  // namespace

namespace side {

SystemName::SystemName(const char* name) {
  if (*name != '\0' &&
      ::MultiByteToWideChar(CP_UTF8, 0, name, -1, given_.data(), static_cast<int>(kLongest)) == 0) {
    return;
  }
  wchar_t* path = full_.data() + kRoom;
  if (StartsWith(given_.data(), LR"(\\?\)")) {
    std::copy(given_.begin(), given_.end() - kRoom, path);
    text_ = path;
    return;
  }
  const DWORD size = ::GetFullPathNameW(given_.data(), kLongest, path, nullptr);
  if (size == 0 || size >= kLongest) return;
  text_ = path;
  if (size < kClassicFolderLimit || StartsWith(path, LR"(\\.\)")) return;
  constexpr std::wstring_view kUnc = LR"(\\?\UNC)";
  constexpr std::wstring_view kLong = LR"(\\?\)";
  if (StartsWith(path, LR"(\\)")) {
    // \\server\share becomes \\?\UNC\server\share.
    text_ = path + 1 - kUnc.size();
    std::copy(kUnc.begin(), kUnc.end(), text_);
  } else {
    text_ = path - kLong.size();
    std::copy(kLong.begin(), kLong.end(), text_);
  }
}

std::string BesideIt(const std::string& name, const std::string& base) {
  const std::size_t drive = DriveLength(name);
  const std::size_t separator = name.find_last_of("/\\");
  // "D:liste.csv" is in the current folder of drive D.
  const std::size_t folderEnd =
      separator == std::string::npos || separator < drive ? drive : separator + 1;
  return name.substr(0, folderEnd) + base;
}

HANDLE OpenForFacts(const wchar_t* name, DWORD flags) {
  return ::CreateFileW(name, FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// Every call here follows a name's links itself, and no name stands for a
// handle: the target is the name, once its folder is known to be there.
Result<Target> FindTarget(const char* name) {
  Target target;
  target.name = name;
  const SystemName folder(FolderOf(target.name));
  if (folder.Text() == nullptr) return SystemError{Call::kFindTarget, ERROR_FILENAME_EXCED_RANGE};
  HANDLE opened = OpenForFacts(folder.Text());
  if (opened == INVALID_HANDLE_VALUE) return LastError(Call::kFindTarget);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool isFolder = ::GetFileInformationByHandle(opened, &info) != 0 &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  ::CloseHandle(opened);
  if (!isFolder) return SystemError{Call::kFindTarget, ERROR_DIRECTORY};
  return target;
}

std::uint64_t UnguessableBits() {
  std::uint64_t bits = 0;
  if (::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&bits), sizeof bits,
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) {
    static std::atomic<std::uint64_t> counter{0};
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (std::uint64_t{::GetCurrentProcessId()} << 32) ^ ++counter;
  }
  return bits;
}

}  // namespace side

std::string FolderOf(const std::string& name) {
  const std::size_t drive = DriveLength(name);
  std::size_t separator = name.find_last_of("/\\");
  if (separator == std::string::npos || separator < drive) {
    // "D:liste.csv" is in the current folder of drive D.
    return drive > 0 ? name.substr(0, drive) : ".";
  }
  // The root keeps its separator: "D:\", "\".
  if (separator == drive) return name.substr(0, separator + 1);
  // "\\server\share\liste.csv" is in "\\server\share".
  while (separator > drive + 1 && IsSeparator(name[separator - 1])) --separator;
  return name.substr(0, separator);
}

std::string BaseOf(const std::string& name) {
  const std::size_t drive = DriveLength(name);
  const std::size_t separator = name.find_last_of("/\\");
  std::string base = separator == std::string::npos || separator < drive
                         ? name.substr(drive)
                         : name.substr(separator + 1);
  // "folder\" names no file in the folder.
  if (base.empty()) base = ".";
  return base;
}

}  // namespace listtrim::os
