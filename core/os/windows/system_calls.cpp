// The table of calls on Windows.
//
// Names come in UTF-8 and go to the system in UTF-16, made absolute and, where
// they are too long for the classic limit of 260 characters, given the
// prefix that lifts it ("\\?\" before the drive). Handles are the system's own HANDLEs. A folder
// handle is remembered with its full name: a name relative to it is joined to that, as Windows has
// no calls relative to a folder.
//
// A list is opened for reading as every reader opens it, letting other
// programs read, write, rename and remove it meanwhile, so that one that
// another program holds open for writing (as Excel holds every list it shows)
// loads; one that changes while we read it fails as a sharing violation does
// (the system's code 32). A file we write, other programs may read but not
// write while we do, which is the lock the in-place save takes. Our own files
// let themselves be renamed and removed while open, as on Linux.
#include "core/os/system_calls.h"

// windows.h first: the others need its types.
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <winternl.h>
// clang-format on

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/os/copy_through_buffer.h"
#include "core/os/save_signals.h"

namespace listtrim::os {
namespace {

HANDLE Native(Handle handle) {
  return reinterpret_cast<HANDLE>(handle.Value());  // NOLINT(performance-no-int-to-ptr)
}
Handle HandleOf(HANDLE native) { return Handle(reinterpret_cast<std::intptr_t>(native)); }

SystemError LastError(Call call) { return SystemError{call, static_cast<int>(::GetLastError())}; }

// The attributes a replacement takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// At most this many bytes in one ReadFile or WriteFile, whose counts are 32 bits.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

// A folder's name must leave room for an 8.3 file name in it.
constexpr std::size_t kClassicFolderLimit = MAX_PATH - 12;

// Folders opened by the table, by handle, with their full names.
std::mutex foldersMutex;
std::map<HANDLE, std::wstring>& Folders() {
  static std::map<HANDLE, std::wstring> folders;
  return folders;
}

bool IsFolderHandle(HANDLE handle) {
  const std::lock_guard<std::mutex> lock(foldersMutex);
  return Folders().contains(handle);
}

bool StartsWith(const wchar_t* text, std::wstring_view start) {
  return std::wstring_view(text).starts_with(start);
}

// `name` relative to `folder`, as the system's calls take it: in UTF-16,
// made absolute with its "." and ".." resolved, and with the prefix that
// lifts the length limit where it is needed (a device, \\.\..., stays as it
// is). Built without taking memory, so that a save can clean up when memory
// has run out.
class SystemName {
 public:
  SystemName(Handle folder, const char* name) {
    std::size_t length = 0;
    if (folder.IsOpen()) {
      const std::lock_guard<std::mutex> lock(foldersMutex);
      const auto found = Folders().find(Native(folder));
      if (found != Folders().end()) {
        const std::wstring& path = found->second;
        if (path.size() + 2 >= kLongest) return;
        std::copy(path.begin(), path.end(), joined_.begin());
        length = path.size();
        if (length > 0 && joined_[length - 1] != L'\\' && joined_[length - 1] != L'/') {
          joined_[length++] = L'\\';
        }
      }
    }
    joined_[length] = L'\0';
    if (*name != '\0' && ::MultiByteToWideChar(CP_UTF8, 0, name, -1, joined_.data() + length,
                                               static_cast<int>(kLongest - length)) == 0) {
      return;
    }
    wchar_t* path = full_.data() + kRoom;
    if (StartsWith(joined_.data(), LR"(\\?\)")) {
      std::copy(joined_.begin(), joined_.end() - kRoom, path);
      text_ = path;
      return;
    }
    const DWORD size = ::GetFullPathNameW(joined_.data(), kLongest, path, nullptr);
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
  SystemName(const SystemName&) = delete;
  SystemName& operator=(const SystemName&) = delete;

  // Null where the name is too long even so.
  const wchar_t* Text() const { return text_; }

 private:
  // The longest name the system takes, in UTF-16 units.
  static constexpr std::size_t kLongest = 32768;
  // Room before the full name for the prefix.
  static constexpr std::size_t kRoom = 8;
  std::array<wchar_t, kLongest> joined_{};
  std::array<wchar_t, kLongest + kRoom> full_{};
  wchar_t* text_ = nullptr;
};

// Whether a call that failed with ERROR_OPERATION_ABORTED ends here: a save's
// signal guard cancels the save's waiting reads and writes so that it stops at
// once; any other cancel is not ours, and the call is made again.
bool StoppedBySignal() { return SaveSignalCaught() != 0; }

// A handle on a file or folder for its facts alone: reading attributes is
// no access that another program's sharing refuses.
HANDLE OpenForFacts(const wchar_t* name, DWORD flags = 0) {
  return ::CreateFileW(name, FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

Result<Handle> OpenFolder(const wchar_t* name) {
  // Its name is kept from the start: the folder is not opened where memory
  // for it has run out.
  std::wstring full = name;
  if (full.starts_with(LR"(\\?\UNC\)")) {
    full = LR"(\\)" + full.substr(8);
  } else if (full.starts_with(LR"(\\?\)")) {
    full = full.substr(4);
  }
  HANDLE folder = OpenForFacts(name);
  if (folder == INVALID_HANDLE_VALUE) return LastError(Call::kOpen);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(folder, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(folder);
    return SystemError{Call::kOpen, ERROR_DIRECTORY};
  }
  try {
    const std::lock_guard<std::mutex> lock(foldersMutex);
    Folders()[folder] = std::move(full);
  } catch (...) {
    ::CloseHandle(folder);
    throw;
  }
  return HandleOf(folder);
}

// What a file read to its end must still be at its end: its length and its
// last write, as the read began. Another program may write a list that we
// read (Excel holds every list it shows open for writing); one that did so
// while we read it has been read as no single state of the file, and the
// read fails as a sharing violation does.
struct ReadStamp {
  std::uint64_t size = 0;
  std::uint64_t written = 0;
  friend bool operator==(const ReadStamp&, const ReadStamp&) = default;
};

std::optional<ReadStamp> StampOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return std::nullopt;
  return ReadStamp{(std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                   (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                       info.ftLastWriteTime.dwLowDateTime};
}

// The files opened for reading, by handle, with their stamps from the open.
std::mutex readsMutex;
std::map<HANDLE, ReadStamp>& Reads() {
  static std::map<HANDLE, ReadStamp> reads;
  return reads;
}

// Whether the file has changed since it was opened for reading; false for
// any other handle.
bool ChangedSinceOpened(HANDLE file) {
  std::optional<ReadStamp> opened;
  {
    const std::lock_guard<std::mutex> lock(readsMutex);
    const auto found = Reads().find(file);
    if (found == Reads().end()) return false;
    opened = found->second;
  }
  return StampOf(file) != opened;
}

// A file opened for reading is watched from here on, where it is one that
// can change under us (a file on a disk, not a pipe or a device).
Result<Handle> WatchRead(HANDLE file) {
  if (::GetFileType(file) == FILE_TYPE_DISK) {
    if (const std::optional<ReadStamp> stamp = StampOf(file)) {
      try {
        const std::lock_guard<std::mutex> lock(readsMutex);
        Reads()[file] = *stamp;
      } catch (...) {
        ::CloseHandle(file);
        throw;
      }
    }
  }
  return HandleOf(file);
}

// A folder named where a file is to be read opens only for its facts, which
// tell the reader what it is, as on Linux, where a folder opens for reading
// too; anything else keeps the error the open gave.
Result<Handle> OpenIfFolder(const wchar_t* name, const SystemError& error) {
  const DWORD attributes = ::GetFileAttributesW(name);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return error;
  }
  HANDLE folder = OpenForFacts(name);
  if (folder == INVALID_HANDLE_VALUE) return error;
  return HandleOf(folder);
}

Result<Handle> Open(Handle folder, const char* name, OpenFor what, std::uint32_t /*permissions*/) {
  const SystemName wide(folder, name);
  if (wide.Text() == nullptr) return SystemError{Call::kOpen, ERROR_FILENAME_EXCED_RANGE};
  DWORD access = GENERIC_READ;
  // What we write, no other program writes meanwhile: that is the lock of a
  // save in place.
  DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE;
  DWORD disposition = OPEN_EXISTING;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  const bool reading = what == OpenFor::kReading || what == OpenFor::kStreamIn;
  switch (what) {
    case OpenFor::kReading:
    case OpenFor::kStreamIn:
      // A list is read as every reader reads it, whoever writes it.
      share |= FILE_SHARE_WRITE;
      flags |= FILE_FLAG_SEQUENTIAL_SCAN;
      break;
    case OpenFor::kStreamOut:
      // A device or a pipe's end, as a redirection opens it: not created, not cut.
      access = GENERIC_WRITE;
      break;
    case OpenFor::kWriting:
      access |= GENERIC_WRITE;
      break;
    case OpenFor::kCreating:
      // DELETE: the new file is renamed over its target while open.
      access |= GENERIC_WRITE | DELETE;
      disposition = CREATE_NEW;
      break;
    case OpenFor::kFolder:
      return OpenFolder(wide.Text());
  }
  HANDLE file = ::CreateFileW(wide.Text(), access, share, nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const SystemError error = LastError(Call::kOpen);
    return reading && error.code == ERROR_ACCESS_DENIED ? OpenIfFolder(wide.Text(), error) : error;
  }
  return reading ? WatchRead(file) : HandleOf(file);
}

// Windows has no unnamed files: the save names its new file from the start.
Result<Handle> OpenUnnamed(Handle /*folder*/, std::uint32_t /*permissions*/) {
  return SystemError{Call::kOpenUnnamed, ERROR_NOT_SUPPORTED};
}

Result<Handle> Duplicate(Handle handle) {
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), Native(handle), ::GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
    return LastError(Call::kDuplicate);
  }
  const std::lock_guard<std::mutex> lock(foldersMutex);
  const auto found = Folders().find(Native(handle));
  if (found != Folders().end()) Folders()[copy] = found->second;
  return HandleOf(copy);
}

Result<> Close(Handle handle) {
  {
    const std::lock_guard<std::mutex> lock(foldersMutex);
    Folders().erase(Native(handle));
  }
  // A list that changed after its last read, or that was not read to its
  // end (a byte 26 ends it), fails as one changed during the read.
  const bool changed = ChangedSinceOpened(Native(handle));
  {
    const std::lock_guard<std::mutex> lock(readsMutex);
    Reads().erase(Native(handle));
  }
  if (!::CloseHandle(Native(handle))) return LastError(Call::kClose);
  if (changed) return SystemError{Call::kClose, ERROR_SHARING_VIOLATION};
  return os::Done{};
}

DWORD AtOnce(std::size_t size) { return static_cast<DWORD>(std::min(size, kMostAtOnce)); }

Result<std::size_t> Read(Handle handle, char* buffer, std::size_t size) {
  for (;;) {
    DWORD got = 0;
    DWORD code = ERROR_HANDLE_EOF;
    if (::ReadFile(Native(handle), buffer, AtOnce(size), &got, nullptr)) {
      if (got > 0 || size == 0) return std::size_t{got};
    } else {
      code = ::GetLastError();
    }
    // The end of a file, as far as it is the file it was at the open; or the
    // writing end of a pipe closed, the end of the input.
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) {
      if (ChangedSinceOpened(Native(handle))) {
        return SystemError{Call::kRead, ERROR_SHARING_VIOLATION};
      }
      return std::size_t{0};
    }
    if (code != ERROR_OPERATION_ABORTED) return SystemError{Call::kRead, static_cast<int>(code)};
    if (StoppedBySignal()) return SystemError{Call::kRead, SystemError::kStoppedBySignal};
  }
}

// Every handle here blocks, so a write takes all it is given; the system's
// cache sends a file's bytes on to the disk as they come, on its own.
Result<std::size_t> Write(Handle handle, const char* bytes, std::size_t size) {
  for (;;) {
    DWORD put = 0;
    if (::WriteFile(Native(handle), bytes, AtOnce(size), &put, nullptr)) return std::size_t{put};
    const DWORD code = ::GetLastError();
    if (code != ERROR_OPERATION_ABORTED) return SystemError{Call::kWrite, static_cast<int>(code)};
    if (StoppedBySignal()) return SystemError{Call::kWrite, SystemError::kStoppedBySignal};
  }
}

// A read or write at an offset moves the file's position on Windows, unlike
// pread and pwrite: it is put back, as the sequential writes of a save go on
// from there.
class KeptPosition {
 public:
  explicit KeptPosition(HANDLE file) : file_(file) {
    kept_ = ::SetFilePointerEx(file_, LARGE_INTEGER{}, &position_, FILE_CURRENT) != 0;
  }
  ~KeptPosition() {
    if (kept_) ::SetFilePointerEx(file_, position_, nullptr, FILE_BEGIN);
  }
  KeptPosition(const KeptPosition&) = delete;
  KeptPosition& operator=(const KeptPosition&) = delete;

 private:
  HANDLE file_;
  LARGE_INTEGER position_{};
  bool kept_ = false;
};

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

Result<std::size_t> ReadAt(Handle handle, char* buffer, std::size_t size, std::uint64_t offset) {
  const KeptPosition kept(Native(handle));
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  if (::ReadFile(Native(handle), buffer, AtOnce(size), &got, &at)) return std::size_t{got};
  if (::GetLastError() == ERROR_HANDLE_EOF) return std::size_t{0};
  return LastError(Call::kCopy);
}

Result<std::size_t> WriteAt(Handle handle, const char* bytes, std::size_t size,
                            std::uint64_t offset) {
  const KeptPosition kept(Native(handle));
  OVERLAPPED at = At(offset);
  DWORD put = 0;
  if (::WriteFile(Native(handle), bytes, AtOnce(size), &put, &at)) return std::size_t{put};
  return LastError(Call::kCopy);
}

// The file systems copy no ranges for a program here: through a buffer.
Result<std::size_t> Copy(Handle from, std::uint64_t fromOffset, Handle to, std::uint64_t toOffset,
                         std::size_t size) {
  return CopyThroughBuffer(
      fromOffset, toOffset, size,
      [&](char* buffer, std::size_t n, std::uint64_t offset) {
        return ReadAt(from, buffer, n, offset);
      },
      [&](const char* bytes, std::size_t n, std::uint64_t offset) {
        return WriteAt(to, bytes, n, offset);
      });
}

Result<> Sync(Handle handle) {
  // A folder's names are the file system's journal's to keep; the rename
  // that replaces a file is written through (MoveFileExW below).
  if (IsFolderHandle(Native(handle))) return os::Done{};
  if (!::FlushFileBuffers(Native(handle))) return LastError(Call::kSync);
  return os::Done{};
}

Result<> Truncate(Handle handle, std::uint64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!::SetFileInformationByHandle(Native(handle), FileEndOfFileInfo, &end, sizeof end)) {
    return LastError(Call::kTruncate);
  }
  return os::Done{};
}

Result<> Reserve(Handle handle, std::uint64_t length) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Native(handle), &size)) return LastError(Call::kReserve);
  // An allocation below the length would cut the file.
  if (static_cast<std::uint64_t>(size.QuadPart) >= length) return os::Done{};
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
  if (!::SetFileInformationByHandle(Native(handle), FileAllocationInfo, &room, sizeof room)) {
    return LastError(Call::kReserve);
  }
  return os::Done{};
}

// Every file the table opens to write shares only reading: no other program
// writes it while the handle is open, which is the lock.
Result<> Lock(Handle /*handle*/) { return os::Done{}; }

Result<FileFacts> Facts(Handle handle) {
  FileFacts facts;
  facts.links = 1;
  const DWORD type = ::GetFileType(Native(handle));
  if (type != FILE_TYPE_DISK) {
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return LastError(Call::kFacts);
    return facts;  // a pipe, a console or another device
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(Native(handle), &info)) return LastError(Call::kFacts);
  facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileFacts::Kind::kFolder
                                                                       : FileFacts::Kind::kRegular;
  facts.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  facts.links = info.nNumberOfLinks;
  facts.permissions = info.dwFileAttributes & kKeptAttributes;
  facts.device = info.dwVolumeSerialNumber;
  facts.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return facts;
}

// Whether the name is a symbolic link or a junction, which every call here
// follows. The save counts it as a second name of the file it leads to, so
// that the file is written in place and the link stays a link. Other reparse
// points are the file itself, kept by a driver: a OneDrive file (whose bytes
// may be in the cloud), a deduplicated or compressed one; such a file is
// replaced as any other is. A tag that cannot be read counts as a link.
bool IsSecondName(const wchar_t* name) {
  const DWORD attributes = ::GetFileAttributesW(name);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return false;
  }
  // The name itself, not what it leads to; reading its attributes fetches
  // nothing from the cloud.
  HANDLE point = OpenForFacts(name, FILE_FLAG_OPEN_REPARSE_POINT);
  if (point == INVALID_HANDLE_VALUE) return true;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  const bool known =
      ::GetFileInformationByHandleEx(point, FileAttributeTagInfo, &tag, sizeof tag) != 0;
  ::CloseHandle(point);
  return !known || tag.ReparseTag == IO_REPARSE_TAG_SYMLINK ||
         tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT;
}

Result<FileFacts> FactsAt(Handle folder, const char* name, Follow /*follow*/) {
  const SystemName wide(folder, name);
  if (wide.Text() == nullptr) return SystemError{Call::kFactsAt, ERROR_FILENAME_EXCED_RANGE};
  HANDLE file = OpenForFacts(wide.Text());
  if (file == INVALID_HANDLE_VALUE) return LastError(Call::kFactsAt);
  auto facts = Facts(HandleOf(file));
  ::CloseHandle(file);
  if (!facts) return SystemError{Call::kFactsAt, facts.Error().code};
  FileFacts followed = *facts;
  if (IsSecondName(wide.Text())) followed.links = std::max<std::uint64_t>(followed.links, 2);
  return followed;
}

// What the handle was opened for, as the system granted it.
Result<Modes> ModesOf(Handle handle) {
  PUBLIC_OBJECT_BASIC_INFORMATION info{};
  ULONG length = 0;
  const NTSTATUS status =
      ::NtQueryObject(Native(handle), ObjectBasicInformation, &info, sizeof info, &length);
  if (status < 0)
    return SystemError{Call::kModes, static_cast<int>(::RtlNtStatusToDosError(status))};
  const ACCESS_MASK access = info.GrantedAccess;
  return Modes{(access & (FILE_READ_DATA | GENERIC_READ | GENERIC_ALL)) != 0,
               (access & (FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL)) != 0};
}

Result<std::uint64_t> Position(Handle handle) {
  LARGE_INTEGER at{};
  if (::GetFileType(Native(handle)) != FILE_TYPE_DISK ||
      !::SetFilePointerEx(Native(handle), LARGE_INTEGER{}, &at, FILE_CURRENT)) {
    return SystemError{Call::kPosition, static_cast<int>(ERROR_INVALID_FUNCTION)};
  }
  return static_cast<std::uint64_t>(at.QuadPart);
}

// No name is reported as a link (see FactsAt), so none is read.
Result<std::size_t> ReadLink(const char* /*name*/, char* /*buffer*/, std::size_t /*size*/) {
  return SystemError{Call::kReadLink, ERROR_NOT_SUPPORTED};
}

// Nor is any file unnamed.
Result<> Link(Handle /*file*/, Handle /*folder*/, const char* /*name*/) {
  return SystemError{Call::kLink, ERROR_NOT_SUPPORTED};
}

// Whether a code says that the file system keeps no access lists.
bool NoAccessLists(DWORD code) {
  return code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION;
}

// Whether an access list holds an entry of its own, not one its folder
// passed on.
bool HasOwnEntry(PACL list) {
  ACL_SIZE_INFORMATION size{};
  if (!::GetAclInformation(list, &size, sizeof size, AclSizeInformation)) return true;
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(list, i, &entry)) return true;
    if ((static_cast<const ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE) == 0) return true;
  }
  return false;
}

// A file's access list, and whether it takes none from its folder.
class AccessList {
 public:
  explicit AccessList(const wchar_t* name)
      : code_(::GetNamedSecurityInfoW(name, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, &list_, nullptr, &descriptor_)) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    protected_ = code_ == ERROR_SUCCESS &&
                 ::GetSecurityDescriptorControl(descriptor_, &control, &revision) != 0 &&
                 (control & SE_DACL_PROTECTED) != 0;
  }
  ~AccessList() { ::LocalFree(descriptor_); }
  AccessList(const AccessList&) = delete;
  AccessList& operator=(const AccessList&) = delete;

  DWORD Code() const { return code_; }
  // Null where the file has none (the file system keeps none, or everyone
  // may do anything).
  PACL List() const { return list_; }
  bool Protected() const { return protected_; }
  bool operator==(const AccessList& other) const {
    return list_ != nullptr && other.list_ != nullptr && protected_ == other.protected_ &&
           list_->AclSize == other.list_->AclSize &&
           std::memcmp(list_, other.list_, list_->AclSize) == 0;
  }

 private:
  PACL list_ = nullptr;
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  DWORD code_;
  bool protected_ = false;
};

// Gives `replacement` the access rights of `target`, whose place it takes,
// where the target has rights of its own (its owner shared it with others,
// or kept it from them): a new file has only those its folder passes on.
// Nothing to do where the target has only its folder's or the replacement's
// already, has no access list (a file system without them), or is not there
// yet. Where the rights cannot be read or given, the rename fails with that
// reason; refused (ERROR_ACCESS_DENIED), the save writes in place, which
// keeps them.
Result<> KeepAccessRights(const wchar_t* target, const wchar_t* replacement) {
  const AccessList old(target);
  const DWORD got = old.Code();
  if (got == ERROR_FILE_NOT_FOUND || got == ERROR_PATH_NOT_FOUND || NoAccessLists(got)) {
    return os::Done{};
  }
  if (got != ERROR_SUCCESS) return SystemError{Call::kRename, static_cast<int>(got)};
  PACL list = old.List();
  const bool kept = old.Protected();
  DWORD put = ERROR_SUCCESS;
  if (list != nullptr && (kept || HasOwnEntry(list)) && !(AccessList(replacement) == old)) {
    // The folder's entries, where the target takes them, come from the
    // folder again: it is the same folder.
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        (kept ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    put = ::SetNamedSecurityInfoW(const_cast<wchar_t*>(replacement), SE_FILE_OBJECT, what, nullptr,
                                  nullptr, list, nullptr);
  }
  if (put != ERROR_SUCCESS && !NoAccessLists(put)) {
    return SystemError{Call::kRename, static_cast<int>(put)};
  }
  return os::Done{};
}

// The name is replaced in one step, and written through to the disk before
// the call returns. The new file has the old one's attributes by then
// (SetPermissions), and its access rights.
Result<> Rename(Handle fromFolder, const char* from, Handle toFolder, const char* to) {
  const SystemName source(fromFolder, from);
  const SystemName target(toFolder, to);
  if (source.Text() == nullptr || target.Text() == nullptr) {
    return SystemError{Call::kRename, ERROR_FILENAME_EXCED_RANGE};
  }
  if (const auto kept = KeepAccessRights(target.Text(), source.Text()); !kept) return kept;
  if (!::MoveFileExW(source.Text(), target.Text(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastError(Call::kRename);
  }
  return os::Done{};
}

Result<> Remove(Handle folder, const char* name) {
  // Our own open files let themselves be removed: the name goes at once, or
  // where the file system keeps it, as the last handle closes.
  const SystemName wide(folder, name);
  if (wide.Text() == nullptr) return SystemError{Call::kRemove, ERROR_FILENAME_EXCED_RANGE};
  if (!::DeleteFileW(wide.Text())) return LastError(Call::kRemove);
  return os::Done{};
}

// A file's owner is no attribute the save keeps on Windows: every facts()
// here says 0, so it is never asked for.
Result<> GiveOwner(Handle /*handle*/, std::uint32_t /*owner*/, std::uint32_t /*group*/) {
  return os::Done{};
}

// The "permissions" here are the attributes kept (kKeptAttributes).
Result<> SetPermissions(Handle handle, std::uint32_t permissions) {
  FILE_BASIC_INFO basic{};  // times of 0 stay as they are
  basic.FileAttributes = permissions & kKeptAttributes;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(Native(handle), FileBasicInfo, &basic, sizeof basic)) {
    return LastError(Call::kSetPermissions);
  }
  return os::Done{};
}

// A read-only file is not written, though Windows would let its folder's
// rights replace it. (Only real Windows refuses to replace a read-only file
// itself: wine lets root do it.)
bool MayWrite(Handle folder, const char* name) {
  const SystemName wide(folder, name);
  if (wide.Text() == nullptr) return false;
  const DWORD attributes = ::GetFileAttributesW(wide.Text());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// Found out by making the new file: a refusal there sends the save in place.
bool TakesNewNames(Handle /*folder*/) { return true; }

bool KeepsEveryName(Handle /*folder*/) { return false; }

bool MayGiveOwner(std::uint32_t /*owner*/, std::uint32_t /*group*/) { return true; }

std::uint64_t Unguessable() {
  std::uint64_t bits = 0;
  if (::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&bits), sizeof bits,
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) {
    static std::atomic<std::uint64_t> counter{0};
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (std::uint64_t{::GetCurrentProcessId()} << 32) ^ ++counter;
  }
  return bits;
}

// Memory. Address space is reserved in ranges of the system's allocation
// granularity and committed as far as it is used; pages read as zero until
// written. Pages that grow are committed in place while their range has room,
// else moved to a larger range. Large pages need a privilege no ordinary
// user has: every request gets the system's usual pages.
constexpr std::size_t kGranularity = std::size_t{64} << 10;
// Address space a growing range reserves at least: room for a few growths in
// place. It costs no memory until committed.
constexpr std::size_t kLeastGrowingRange = std::size_t{256} << 20;

std::size_t Granules(std::size_t size) {
  return (size + kGranularity - 1) / kGranularity * kGranularity;
}

void* ReserveAndCommit(std::size_t reserved, std::size_t committed) {
  void* pages = ::VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_READWRITE);
  if (pages == nullptr) return nullptr;
  if (::VirtualAlloc(pages, committed, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    ::VirtualFree(pages, 0, MEM_RELEASE);
    return nullptr;
  }
  return pages;
}

Result<void*> MapPages(std::size_t size, Pages /*kind*/) {
  void* pages = ReserveAndCommit(Granules(size), size);
  if (pages == nullptr) return LastError(Call::kMapPages);
  return pages;
}

Result<void*> RemapPages(void* pages, std::size_t size, std::size_t newSize, Pages /*kind*/) {
  if (newSize <= size) return pages;
  // The reserved rest of the range, right after what is committed.
  MEMORY_BASIC_INFORMATION rest{};
  const std::size_t committedEnd = (size + 4095) / 4096 * 4096;
  auto* after = static_cast<char*>(pages) + committedEnd;
  if (::VirtualQuery(after, &rest, sizeof rest) == sizeof rest && rest.AllocationBase == pages &&
      rest.State == MEM_RESERVE && committedEnd + rest.RegionSize >= newSize) {
    if (::VirtualAlloc(after, newSize - committedEnd, MEM_COMMIT, PAGE_READWRITE) != nullptr) {
      return pages;
    }
  }
  void* moved = ReserveAndCommit(std::max(Granules(newSize) * 2, kLeastGrowingRange), newSize);
  if (moved == nullptr) return LastError(Call::kRemapPages);
  std::memcpy(moved, pages, size);
  ::VirtualFree(pages, 0, MEM_RELEASE);
  return moved;
}

void UnmapPages(void* pages, std::size_t /*size*/) { ::VirtualFree(pages, 0, MEM_RELEASE); }

// What may still be committed: Windows gives no memory it cannot back.
std::uint64_t MemoryLeft() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (::GlobalMemoryStatusEx(&status) == 0) return kMemoryUnknown;
  return status.ullAvailPageFile;
}

std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

unsigned Cores() { return std::thread::hardware_concurrency(); }

constexpr SystemCalls kOwnCalls = {
    .open = &Open,
    .openUnnamed = &OpenUnnamed,
    .duplicate = &Duplicate,
    .close = &Close,
    .read = &Read,
    .write = &Write,
    .copy = &Copy,
    .sync = &Sync,
    .truncate = &Truncate,
    .reserve = &Reserve,
    .lock = &Lock,
    .facts = &Facts,
    .factsAt = &FactsAt,
    .modes = &ModesOf,
    .position = &Position,
    .readLink = &ReadLink,
    .link = &Link,
    .rename = &Rename,
    .remove = &Remove,
    .giveOwner = &GiveOwner,
    .setPermissions = &SetPermissions,
    .mayWrite = &MayWrite,
    .takesNewNames = &TakesNewNames,
    .keepsEveryName = &KeepsEveryName,
    .mayGiveOwner = &MayGiveOwner,
    .unguessable = &Unguessable,
    .mapPages = &MapPages,
    .remapPages = &RemapPages,
    .unmapPages = &UnmapPages,
    .memoryLeft = &MemoryLeft,
    .startThread = &StartThread,
    .cores = &Cores,
};

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the table tests change.
SystemCalls current = kOwnCalls;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// How many bytes of `name` are its drive ("D:"), or 0.
std::size_t DriveLength(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' &&
                 ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))
             ? 2
             : 0;
}

// The standard streams' names here: none that a file can have ('<' is never
// part of a file's name on Windows).
constexpr std::string_view kStandardInputName = "<0>";
constexpr std::string_view kStandardOutputName = "<1>";

Handle Standard(DWORD which, FILE* stream) {
  // The bytes go through the system's handle unchanged; the C library's
  // stream in binary mode too, should anything use it.
  // A window program has no such streams (a number below zero).
  if (const int number = ::_fileno(stream); number >= 0) ::_setmode(number, _O_BINARY);
  return HandleOf(::GetStdHandle(which));
}

}  // namespace

const SystemCalls& Calls() { return current; }
const SystemCalls& OwnCalls() { return kOwnCalls; }
SystemCalls& CallsForTesting() { return current; }
void RestoreSystemCalls() { current = kOwnCalls; }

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

Handle HandleNamed(const std::string& name) {
  if (name == kStandardInputName) return Standard(STD_INPUT_HANDLE, stdin);
  if (name == kStandardOutputName) return Standard(STD_OUTPUT_HANDLE, stdout);
  return {};
}

Handle StandardInput() { return HandleNamed(std::string(kStandardInputName)); }

std::string StandardOutputName() { return std::string(kStandardOutputName); }

}  // namespace listtrim::os
