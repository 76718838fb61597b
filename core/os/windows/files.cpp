// Files read and written by their handles, on Windows.
//
// A list is opened for reading as every reader opens it, letting other
// programs read, write, rename and remove it meanwhile, so that one that
// another program holds open for writing (as Excel holds every list it shows)
// loads; one that changes while we read it fails as a sharing violation does
// (the system's code 32).
// windows.h first: the others need its types.
// clang-format off
#include <windows.h>
#include <winternl.h>
// clang-format on

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "core/os/copy_through_buffer.h"
#include "core/os/windows/calls.h"

namespace listtrim::os::side {
namespace {

// At most this many bytes in one ReadFile or WriteFile, whose counts are 32 bits.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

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

DWORD AtOnce(std::size_t size) { return static_cast<DWORD>(std::min(size, kMostAtOnce)); }

}  // namespace

Result<Handle> Open(const char* name, OpenFor /*what*/) {
  // A list is read as every reader reads it, whoever writes it; reading
  // never waits for a writer here.
  const SystemName wide(name);
  if (wide.Text() == nullptr) return SystemError{Call::kOpen, ERROR_FILENAME_EXCED_RANGE};
  HANDLE file = ::CreateFileW(
      wide.Text(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const SystemError error = LastError(Call::kOpen);
    return error.code == ERROR_ACCESS_DENIED ? OpenIfFolder(wide.Text(), error) : error;
  }
  return WatchRead(file);
}

Result<Handle> Duplicate(Handle handle) {
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), Native(handle), ::GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
    return LastError(Call::kDuplicate);
  }
  return HandleOf(copy);
}

Result<> Close(Handle handle) {
  // A list that changed after its last read, or that was not read to its
  // end (a byte 26 ends it), fails as one changed during the read.
  const bool changed = ChangedSinceOpened(Native(handle));
  {
    const std::lock_guard<std::mutex> lock(readsMutex);
    Reads().erase(Native(handle));
  }
  if (!::CloseHandle(Native(handle))) return LastError(Call::kClose);
  if (changed) return SystemError{Call::kClose, ERROR_SHARING_VIOLATION};
  return Done{};
}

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

namespace {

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

}  // namespace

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
  if (!::FlushFileBuffers(Native(handle))) return LastError(Call::kSync);
  return Done{};
}

Result<> Truncate(Handle handle, std::uint64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!::SetFileInformationByHandle(Native(handle), FileEndOfFileInfo, &end, sizeof end)) {
    return LastError(Call::kTruncate);
  }
  return Done{};
}

Result<> Reserve(Handle handle, std::uint64_t length) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Native(handle), &size)) return LastError(Call::kReserve);
  // An allocation below the length would cut the file.
  if (static_cast<std::uint64_t>(size.QuadPart) >= length) return Done{};
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
  if (!::SetFileInformationByHandle(Native(handle), FileAllocationInfo, &room, sizeof room)) {
    return LastError(Call::kReserve);
  }
  return Done{};
}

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
  facts.device = info.dwVolumeSerialNumber;
  facts.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return facts;
}

namespace {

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

}  // namespace

Result<FileFacts> FactsOf(const char* name) {
  const SystemName wide(name);
  if (wide.Text() == nullptr) return SystemError{Call::kFacts, ERROR_FILENAME_EXCED_RANGE};
  HANDLE file = OpenForFacts(wide.Text());
  if (file == INVALID_HANDLE_VALUE) return LastError(Call::kFacts);
  auto facts = Facts(HandleOf(file));
  ::CloseHandle(file);
  if (!facts) return facts.Error();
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

}  // namespace listtrim::os::side
