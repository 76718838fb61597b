/*
 * Moves text between POSIX descriptors and lines, turning failed calls into EInOutError codes. On
 * the way in, TextReader fills its buffer from a ByteSource such as InputFile and cuts lines out
 * of it. On the way out, OutputFile gathers text in a buffer and normally writes it to a temporary
 * file beside the target, which takes the target's name only in Close. An OutputFile destroyed
 * before that drops its buffered text and removes the temporary file.
 */
#include "core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/errors.h"

namespace listtrim {
namespace {

constexpr char kEndOfInput = 26;

[[noreturn]] void ThrowWriteError(int error) {
  throw EInOutError(IoCodeFromErrno(error, io_code::kWriteFault));
}

// The file a name ends at once every symbolic link on the way is followed;
// the file itself need not exist yet.
std::string FollowLinks(std::string name) {
  // The limit ends a circle of links, which would otherwise be followed forever.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
    std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink(name.c_str(), link.data(), link.size());
    if (length < 0) return name;
    link.resize(static_cast<std::size_t>(length));
    const std::size_t slash = name.find_last_of('/');
    // A relative link counts from the folder that holds it: /a/b pointing to c/d becomes /a/c/d,
    // while an absolute one replaces the whole name.
    name = link.starts_with('/') || slash == std::string::npos
               ? link
               : name.substr(0, slash + 1).append(link);
  }
  throw EInOutError(io_code::kPathNotFound);
}

std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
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

// The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
// result is 0644; mkostemp alone would leave a new file at 0600.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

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
  // Asks the open descriptor, not the name, so the answer is about the very file that will be
  // read. A throwing constructor runs no destructor, hence the close by hand.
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
  }
}

void InputFile::Close() {
  const int fd = fd_;
  // Given up before the close, so that neither the destructor nor a second Close can close a
  // number that may by then belong to another file.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
    throw EInOutError(IoCodeFromErrno(errno, io_code::kReadFault));
  }
}

// At least one byte of room: a read of size 0 would return 0 and look like the end of the source.
TextReader::TextReader(ByteSource& source, std::size_t bufferSize)
    : source_(source), buffer_(std::max<std::size_t>(bufferSize, 1)) {}

// Overwrites the buffer, so it may run only when begin_ has reached end_.
bool TextReader::Fill() {
  begin_ = 0;
  end_ = source_.Read(buffer_.data(), buffer_.size());
  bytesRead_ += end_;
  return end_ > 0;
}

bool TextReader::AtEnd() {
  if (begin_ == end_ && !Fill()) return true;
  // Only the first byte of a line is tested, so the same byte further on is plain text. It is not
  // consumed, so asking again gives the same answer.
  return buffer_[begin_] == kEndOfInput;
}

// The view returned points into buffer_ or line_ and holds only until the next AtEnd or ReadLine.
// A last line without a feed ends with the source.
std::string_view TextReader::ReadLine() {
  line_.clear();
  bool spans = false;
  for (;;) {
    if (begin_ == end_ && !Fill()) break;
    const char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const void* feed = std::memchr(start, '\n', available);
    const std::size_t length =
        feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - start) : available;
    begin_ += feed ? length + 1 : length;
    const std::string_view piece(start, length);
    if (feed && !spans) {
      // The common line, whole in the buffer: no copy, with or without CR.
      std::string_view content = piece;
      if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
      // A carriage return inside the line, as in a\rb, needs the copy below, which makes it ab.
      if (content.find('\r') == std::string_view::npos) return content;
    }
    line_.append(piece);
    spans = true;
    if (feed) break;
  }
  // Done on the joined line, since a buffer may end between the carriage return and its feed:
  // pieces ab\r and an empty one give ab.
  std::erase(line_, '\r');
  return line_;
}

OutputFile::OutputFile(const std::string& name) : buffer_(std::size_t{1} << 20) {
  if (name.empty()) throw EInOutError(io_code::kPathNotFound);
  // Renaming onto a symbolic link would replace the link itself, not the file it leads to.
  target_ = FollowLinks(name);
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) throw EInOutError(io_code::kAccessDenied);
  // Replacing needs no right to write the file itself, but a file its owner
  // made read-only is not to be overwritten.
  if (exists && ::access(target_.c_str(), W_OK) != 0) ThrowWriteError(errno);

  // In the target's own folder, because rename cannot move a file to another file system.
  std::string pattern = FolderOf(target_) + "/.listtrim-XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ >= 0) {
    temporary_ = pattern;
    const mode_t mode = exists ? existing.st_mode & 07777 : NewFileMode();
    if (::fchmod(fd_, mode) != 0) {
      // Kept first, as close and unlink may change errno.
      const int error = errno;
      ::close(fd_);
      ::unlink(temporary_.c_str());
      ThrowWriteError(error);
    }
    return;
  }
  const int error = errno;
  if (error == ENOENT) throw EInOutError(io_code::kPathNotFound);
  if ((error == EACCES || error == EPERM) && exists && S_ISREG(existing.st_mode)) {
    // The folder takes no new file: write the existing one in place.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd_ >= 0) return;
    ThrowWriteError(errno);
  }
  ThrowWriteError(error);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::Write(std::string_view text) {
  if (text.empty()) return;
  // used_ never exceeds the buffer's size, so the subtraction cannot wrap. With 1048000 of 1048576
  // bytes used, a text of 1000 finds only 576 free and the buffer is flushed first.
  if (buffer_.size() - used_ < text.size()) {
    Flush();
    if (text.size() > buffer_.size()) buffer_.resize(text.size());
  }
  std::memcpy(buffer_.data() + used_, text.data(), text.size());
  used_ += text.size();
}

void OutputFile::Flush() {
  const char* p = buffer_.data();
  // write may take only part of the bytes; p and used_ then move on to what is left.
  while (used_ > 0) {
    const ssize_t n = ::write(fd_, p, used_);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowWriteError(errno);
    }
    p += n;
    used_ -= static_cast<std::size_t>(n);
  }
}

void OutputFile::Close() {
  Flush();
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file. If a step up to the rename fails, temporary_ is still set and the destructor
  // removes the file.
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
    // EINVAL comes from file systems that cannot sync a folder and is no failure of the write.
    const int failed = ::fsync(folder) != 0 && errno != EINVAL ? errno : 0;
    ::close(folder);
    if (failed) ThrowWriteError(failed);
  }
}

}  // namespace listtrim
