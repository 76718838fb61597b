#include "core/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/errors.h"
#include "core/text_file.h"

namespace listtrim {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// Written bytes are sent on to the disk in steps of this size while the
// rest is still being written, so that the fsync at the end has little left
// to wait for.
constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;
// Longer than any path the system takes: a link text that seems to grow
// beyond it is given up on.
constexpr std::size_t kLongestLinkText = std::size_t{1} << 20;

std::atomic<ReadLinkFunction> readLinkFunction{&::readlink};

[[noreturn]] void ThrowWriteError(int error) {
  throw EInOutError(IoCodeFromErrno(error, io_code::kWriteFault));
}

// The whole text of the symbolic link `name`, or false when it cannot be read.
// `sizeGuess` is what lstat says, which links under /proc get wrong and which
// is stale when the link changes in between.
bool ReadLinkText(const std::string& name, std::size_t sizeGuess, std::string& text) {
  text.assign(std::clamp<std::size_t>(sizeGuess + 1, 64, kLongestLinkText), '\0');
  for (;;) {
    const ssize_t length = readLinkFunction.load()(name.c_str(), text.data(), text.size());
    if (length < 0) return false;
    // readlink cuts a text that does not fit without saying so: only an
    // answer shorter than the buffer is surely whole.
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      return true;
    }
    if (text.size() >= kLongestLinkText) throw EInOutError(io_code::kPathNotFound);
    text.resize(text.size() * 2);
  }
}

// The file a name ends at once every symbolic link on the way is followed;
// the file itself need not exist yet.
std::string FollowLinks(std::string name) {
  std::string link;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
    if (!ReadLinkText(name, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), link)) {
      return name;
    }
    const std::size_t slash = name.find_last_of('/');
    if (link.starts_with('/') || slash == std::string::npos) {
      name = link;
    } else {
      name.resize(slash + 1);
      name += link;
    }
  }
  throw EInOutError(io_code::kPathNotFound);
}

// A name for a new file that no other program guesses easily.
std::string RandomName() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    static std::atomic<std::uint64_t> counter{0};
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter;
  }
  std::string name = ".listtrim-";
  for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(bits >> shift) & 15];
  return name;
}

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace

ReadLinkFunction SetReadLinkForTesting(ReadLinkFunction readLink) {
  return readLinkFunction.exchange(readLink);
}

OutputFile::OutputFile(const std::string& name, const std::function<std::uint64_t()>& length)
    : buffer_(kBufferSize) {
  if (name.empty()) throw EInOutError(io_code::kPathNotFound);
  target_ = FollowLinks(name);
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  // A folder, a FIFO or a device is no list to replace, and writing it in
  // place could block or reach hardware.
  if (exists && !S_ISREG(existing.st_mode)) throw EInOutError(io_code::kAccessDenied);
  // Replacing needs no right to write the file itself, but a file its owner
  // made read-only is not to be overwritten.
  if (exists && ::access(target_.c_str(), W_OK) != 0) ThrowWriteError(errno);
  // Renaming a new file over one with other names would leave those names
  // with the old list.
  if (exists && existing.st_nlink > 1) {
    OpenInPlace(length());
    return;
  }
  if (CreateTemporary(exists ? &existing : nullptr)) return;
  const int error = errno;
  if (error == ENOENT) throw EInOutError(io_code::kPathNotFound);
  // The folder takes no new file, or the new file cannot have the old one's
  // owner: the existing file is written in place.
  if ((error == EACCES || error == EPERM) && exists) {
    OpenInPlace(length());
    return;
  }
  ThrowWriteError(error);
}

// Makes the new file beside the target and gives it the old file's owner,
// group and permission bits. Returns false with errno set when the folder
// takes no new file or the owner cannot be kept; throws on other failures.
bool OutputFile::CreateTemporary(const struct stat* existing) {
  const std::string folder = FolderOf(target_);
  // The kernel applies the umask and the folder's default ACL to a new name;
  // a file that replaces another starts private and gets its bits below.
  const mode_t mode = existing ? 0600 : 0666;
  for (int attempt = 0; fd_ < 0; ++attempt) {
    std::string name = folder + "/" + RandomName();
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd_ >= 0) {
      temporary_ = std::move(name);
    } else if (errno != EEXIST || attempt == 100) {
      return false;
    }
  }
  if (!existing) return true;

  struct stat created {};
  if (::fstat(fd_, &created) != 0) {
    const int error = errno;
    DropTemporary();
    ThrowWriteError(error);
  }
  if ((created.st_uid != existing->st_uid || created.st_gid != existing->st_gid) &&
      ::fchown(fd_, existing->st_uid, existing->st_gid) != 0) {
    const int error = errno;
    DropTemporary();
    if (error == EPERM) {
      errno = EPERM;
      return false;
    }
    ThrowWriteError(error);
  }
  // After fchown, which may clear the set-user-ID and set-group-ID bits.
  if (::fchmod(fd_, existing->st_mode & 07777) != 0) {
    const int error = errno;
    DropTemporary();
    ThrowWriteError(error);
  }
  return true;
}

void OutputFile::DropTemporary() {
  CloseQuietly(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
  temporary_.clear();
}

void OutputFile::OpenInPlace(std::uint64_t length) {
  // O_NONBLOCK: should the name have become a FIFO since it was looked at, the
  // open does not wait for a reader; the file is refused right after.
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) ThrowWriteError(errno);
  struct stat info {};
  const int error = ::fstat(fd_, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EACCES;
  if (error != 0) {
    CloseQuietly(fd_);
    fd_ = -1;
    ThrowWriteError(error);
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  inPlace_ = true;
  oldLength_ = static_cast<std::uint64_t>(info.st_size);
  Reserve(length);
}

// Makes sure the disk holds the new text before any of the old is
// overwritten. On failure the file gets its old length back.
void OutputFile::Reserve(std::uint64_t length) {
  if (length == 0) return;
  int error = 0;
  do {
    error = ::fallocate(fd_, 0, 0, static_cast<off_t>(length)) == 0 ? 0 : errno;
  } while (error == EINTR);
  if (error == EOPNOTSUPP || error == ENOSYS) {
    // No fallocate here: zeros written past the old end make the blocks the
    // longer file needs, and overwrite nothing. Some file systems report a
    // full disk only when syncing.
    static const char kZeros[1 << 16] = {};
    error = 0;
    for (std::uint64_t at = oldLength_; at < length && error == 0;) {
      const std::size_t size =
          static_cast<std::size_t>(std::min<std::uint64_t>(length - at, sizeof kZeros));
      const ssize_t n = ::pwrite(fd_, kZeros, size, static_cast<off_t>(at));
      if (n > 0) {
        at += static_cast<std::uint64_t>(n);
      } else if (n < 0 && errno != EINTR) {
        error = errno;
      }
    }
    if (error == 0 && length > oldLength_ && ::fdatasync(fd_) != 0) error = errno;
  }
  if (error == 0) return;
  [[maybe_unused]] const int ignored = ::ftruncate(fd_, static_cast<off_t>(oldLength_));
  CloseQuietly(fd_);
  fd_ = -1;
  ThrowWriteError(error);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    // Left off before the first old byte was overwritten: the reserved room
    // goes, and the file is as it was.
    if (inPlace_ && !overwriting_) {
      [[maybe_unused]] const int ignored = ::ftruncate(fd_, static_cast<off_t>(oldLength_));
    }
    ::close(fd_);
  }
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::Write(std::string_view text) {
  if (buffer_.size() - used_ < text.size()) {
    Flush();
    // A text as large as the buffer goes out straight from where it is
    // rather than through a copy of its own size.
    if (text.size() >= buffer_.size()) {
      WriteOut(text.data(), text.size());
      return;
    }
  }
  if (text.empty()) return;
  std::memcpy(buffer_.data() + used_, text.data(), text.size());
  used_ += text.size();
}

char* OutputFile::Room(std::size_t size) {
  if (buffer_.size() - used_ < size) {
    Flush();
    if (buffer_.size() < size) return nullptr;
  }
  return buffer_.data() + used_;
}

void OutputFile::Flush() {
  WriteOut(buffer_.data(), used_);
  used_ = 0;
}

void OutputFile::WriteOut(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowWriteError(errno);
    }
    if (inPlace_) overwriting_ = true;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  if (written_ - writebackStarted_ >= kWritebackStep) {
    // Only a start: it waits for nothing, and a failure here is found again
    // by the fsync in Close(), which stays the one that counts.
    ::sync_file_range(fd_, static_cast<off_t>(writebackStarted_),
                      static_cast<off_t>(written_ - writebackStarted_), SYNC_FILE_RANGE_WRITE);
    writebackStarted_ = written_;
  }
}

void OutputFile::Close() {
  Flush();
  // In place, the old text may have been longer.
  if (inPlace_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) ThrowWriteError(errno);
  if (::fsync(fd_) != 0) ThrowWriteError(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) ThrowWriteError(errno);
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) ThrowWriteError(errno);
  temporary_.clear();
  // The new name is only safe on the disk once the folder is too.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    const int failed = ::fsync(folder) != 0 && errno != EINVAL ? errno : 0;
    ::close(folder);
    if (failed) ThrowWriteError(failed);
  }
}

}  // namespace listtrim
