#include "core/read/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/os/errors.h"
#include "core/os/progress.h"
#include "core/os/save_signals.h"

namespace listtrim {
namespace {

// A read that waits on a pipe or a terminal while a save's signal guard
// lives (the batch mode reads as it writes) ends when a signal is noted,
// instead of waiting for input that may never come.
void StopOnSaveSignal() {
  if (SaveSignalCaught() != 0) throw StepCancelled();
}

// POSIX says "no such file" both for a missing file and for a missing folder
// on its way; the file layer tells the two apart.
int OpenErrorCode(const std::string& name, int error) {
  if (error != ENOENT) return IoCodeFromErrno(error, io_code::kReadFault);
  struct stat info {};
  const std::string folder = FolderOf(name);
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? io_code::kFileNotFound
                                                                     : io_code::kPathNotFound;
}

}  // namespace

std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string_view LineText(std::string_view piece, std::string& scratch) {
  if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
  if (piece.find('\r') == std::string_view::npos) return piece;
  scratch.assign(piece);
  std::erase(scratch, '\r');
  return scratch;
}

int IoCodeFromErrno(int error, int fallback) {
  switch (error) {
    case ENOENT:
      return io_code::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return io_code::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return io_code::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return io_code::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return io_code::kDiskFull;
    default:
      return fallback;
  }
}

InputFile::InputFile(const std::string& name) {
  if (name.empty()) throw EInOutError(io_code::kPathNotFound);
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open; it is
  // refused right after, like every file that is not a regular one.
  fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) throw EInOutError(OpenErrorCode(name, errno));
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    throw EInOutError(io_code::kAccessDenied);
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw EInOutError(IoCodeFromErrno(errno, io_code::kReadFault));
    StopOnSaveSignal();
  }
}

void InputFile::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
    throw EInOutError(IoCodeFromErrno(errno, io_code::kReadFault));
  }
}

DescriptorSource::DescriptorSource(int fd) {
  // A copy of its own, so that closing it leaves the caller's open.
  fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  const int flags = fd_ >= 0 ? ::fcntl(fd_, F_GETFL) : -1;
  if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) {
    if (fd_ >= 0) ::close(fd_);
    throw EInOutError(io_code::kFileNotFound);
  }
  struct stat info {};
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && position >= 0 &&
      info.st_size > position) {
    size_ = static_cast<std::uint64_t>(info.st_size - position);
  }
}

DescriptorSource::~DescriptorSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t DescriptorSource::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw EInOutError(IoCodeFromErrno(errno, io_code::kReadFault));
    StopOnSaveSignal();
  }
}

void DescriptorSource::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0) ::close(fd);
}

}  // namespace listtrim
