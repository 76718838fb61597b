#include "core/save/in_place_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/os/errors.h"
#include "core/os/progress.h"
#include "core/os/save_signals.h"
#include "core/read/text_file.h"

namespace listtrim {
namespace {

constexpr std::size_t kCopyStep = std::size_t{1} << 20;

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// The error of a call that failed, EINTR retried.
template <typename Call>
int Retried(Call call) {
  for (;;) {
    if (call() >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// Copies through a buffer where copy_file_range cannot.
int CopyThroughBuffer(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset,
                      std::uint64_t length) {
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyStep)));
  while (length > 0) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
    const ssize_t got = ::pread(from, buffer.data(), size, static_cast<off_t>(fromOffset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return ENODATA;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::pwrite(to, buffer.data() + done, static_cast<std::size_t>(got - done),
                                   static_cast<off_t>(toOffset) + done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      done += put;
    }
    fromOffset += static_cast<std::uint64_t>(got);
    toOffset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::uint64_t>(got);
  }
  return 0;
}

// An unnamed file in `folder` (a descriptor) to hold the copy.
int UnnamedIn(int folder) { return ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); }

// An unnamed file in the folder named `folder`; where the file system has no
// O_TMPFILE, a named one that loses its name at once.
int UnnamedIn(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string pattern = folder + "/.listtrim-copy-XXXXXX";
  const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(pattern.c_str());
  return named;
}

}  // namespace

int CopyBytes(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset,
              std::uint64_t length) {
  while (length > 0) {
    auto in = static_cast<off_t>(fromOffset);
    auto out = static_cast<off_t>(toOffset);
    const ssize_t n =
        ::copy_file_range(from, &in, to, &out,
                          static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 30)), 0);
    if (n > 0) {
      fromOffset += static_cast<std::uint64_t>(n);
      toOffset += static_cast<std::uint64_t>(n);
      length -= static_cast<std::uint64_t>(n);
      continue;
    }
    if (n == 0) return ENODATA;
    if (errno == EINTR) continue;
    // Between file systems, or on one that does not offer it.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
        errno == EBADF) {
      return CopyThroughBuffer(from, fromOffset, to, toOffset, length);
    }
    return errno;
  }
  return 0;
}

InPlaceFile::InPlaceFile(int folder, const std::string& base, std::uint64_t newLength) {
  // O_NONBLOCK: should the name have become a FIFO since it was looked at, the
  // open does not wait for a reader; the file is refused right after.
  fd_ = ::openat(folder, base.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) throw EInOutError(IoCodeFromErrno(errno, io_code::kWriteFault));
  struct stat info {};
  if (::fstat(fd_, &info) != 0) Fail(IoCodeFromErrno(errno, io_code::kWriteFault));
  if (!S_ISREG(info.st_mode)) Fail(io_code::kAccessDenied);
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  Lock();
  Reserve(newLength);
  KeepCopy(folder);
}

// The constructor's way out: nothing kept open, the file as it was.
void InPlaceFile::Fail(int code) {
  CloseQuietly(backup_);
  CloseQuietly(fd_);
  throw EInOutError(code);
}

// A file system without locks is written unlocked. A signal noted while
// waiting ends the save before it has begun.
void InPlaceFile::Lock() {
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR && SaveSignalCaught() == 0) {
  }
  if (SaveSignalCaught() != 0) {
    CloseQuietly(fd_);
    throw StepCancelled();
  }
  // The length as the save before this one left it.
  struct stat info {};
  if (::fstat(fd_, &info) != 0) Fail(IoCodeFromErrno(errno, io_code::kWriteFault));
  oldLength_ = static_cast<std::uint64_t>(info.st_size);
}

// Reserved past the end without moving it: the file is as it was, length and
// all, until the first write.
void InPlaceFile::Reserve(std::uint64_t newLength) {
  if (newLength == 0) return;
  const int error = Retried(
      [&] { return ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(newLength)); });
  // Without fallocate, a full disk is found by a write, and the copy undoes it.
  if (error != 0 && error != EOPNOTSUPP && error != ENOSYS) {
    // What was reserved past the end goes again.
    [[maybe_unused]] const int ignored = ::ftruncate(fd_, static_cast<off_t>(oldLength_));
    Fail(IoCodeFromErrno(error, io_code::kWriteFault));
  }
}

// The list's own room first: the copy goes where room is left for it.
void InPlaceFile::KeepCopy(int folder) {
  if (oldLength_ == 0) return;
  std::error_code noTemporaryFolder;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(noTemporaryFolder);
  // "" stands for the target's own folder; then $TMPDIR, then /tmp.
  const std::string places[] = {std::string(), noTemporaryFolder ? "/tmp" : temporary.string(),
                                "/tmp"};
  int copyError = 0;
  for (const std::string& place : places) {
    backup_ = place.empty() ? UnnamedIn(folder) : UnnamedIn(place);
    if (backup_ < 0) continue;
    copyError = CopyBytes(fd_, 0, backup_, 0, oldLength_);
    if (copyError == 0) return;
    CloseQuietly(backup_);
    backup_ = -1;
  }
  [[maybe_unused]] const int ignored = ::ftruncate(fd_, static_cast<off_t>(oldLength_));
  Fail(copyError != 0 ? IoCodeFromErrno(copyError, io_code::kWriteFault) : io_code::kDiskFull);
}

InPlaceFile::~InPlaceFile() {
  CloseQuietly(backup_);
  CloseQuietly(fd_);
}

int InPlaceFile::Finish(std::uint64_t written) {
  if (const int error = Retried([&] { return ::ftruncate(fd_, static_cast<off_t>(written)); })) {
    return error;
  }
  return Retried([&] { return ::fsync(fd_); });
}

void InPlaceFile::Restore(std::uint64_t overwritten) noexcept {
  const std::uint64_t changed = std::min(overwritten, oldLength_);
  if (changed > 0 && backup_ >= 0) CopyBytes(backup_, 0, fd_, 0, changed);
  // Also drops what was written or reserved past the old end.
  Retried([&] { return ::ftruncate(fd_, static_cast<off_t>(oldLength_)); });
  Retried([&] { return ::fsync(fd_); });
}

}  // namespace listtrim
