// Files read and written by their handles, on Linux.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/os/copy_through_buffer.h"
#include "core/os/linux/calls.h"
#include "core/os/linux/posix_calls.h"

namespace listtrim::os::side {
namespace {

// Written bytes of a file start on their way to the disk in steps of this
// size while the rest is still being written.
constexpr off_t kWritebackStep = off_t{8} << 20;

// Starts sending the steps that the last `written` bytes at the file's
// position completed to the disk, without waiting for them. A pipe or a
// terminal has no position, and nothing to send.
void StartWriteback(int fd, std::size_t written) {
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  if (end < 0) return;
  const off_t from = (end - static_cast<off_t>(written)) / kWritebackStep * kWritebackStep;
  const off_t to = end / kWritebackStep * kWritebackStep;
  // Only a start: a failure here is found again by the flush at the end.
  if (to > from) static_cast<void>(::sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE));
}

// Whether copy_file_range failed as not offered between the two files:
// they are on two file systems, or on one that does not offer it.
bool NoRangeCopy(int code) {
  return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP || code == EBADF;
}

}  // namespace

void Blocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

Result<Handle> Open(const char* name, OpenFor what) {
  if (what == OpenFor::kStreamIn) {
    return Opened(Call::kOpen, Wait::kEndless,
                  [&] { return ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY); });
  }
  // O_NONBLOCK keeps a FIFO without a partner from blocking the open; the
  // caller refuses what is no regular file.
  const auto file = Opened(Call::kOpen, Wait::kShort, [&] {
    return ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  });
  if (file) Blocking(Fd(*file));
  return file;
}

Result<Handle> Duplicate(Handle handle) {
  return Opened(Call::kDuplicate, Wait::kShort,
                [&] { return ::fcntl(Fd(handle), F_DUPFD_CLOEXEC, 0); });
}

Result<> Close(Handle handle) {
  // Linux closes the descriptor also when close() says EINTR: it is never
  // closed again, as another thread may have its number by then.
  if (::close(Fd(handle)) == 0 || errno == EINTR) return Done{};
  return SystemError{Call::kClose, errno};
}

Result<std::size_t> Read(Handle handle, char* buffer, std::size_t size) {
  return Bytes(Call::kRead, Wait::kEndless, [&] { return ::read(Fd(handle), buffer, size); });
}

Result<std::size_t> Write(Handle handle, const char* bytes, std::size_t size) {
  for (;;) {
    const auto n =
        Bytes(Call::kWrite, Wait::kEndless, [&] { return ::write(Fd(handle), bytes, size); });
    if (n) {
      StartWriteback(Fd(handle), *n);
      return n;
    }
    if (n.Error().code != EAGAIN) return n;
    // A stream another program left non-blocking: wait until it takes more.
    const auto ready = Succeeded(Call::kWrite, Wait::kEndless, [&] {
      pollfd stream{Fd(handle), POLLOUT, 0};
      return ::poll(&stream, 1, -1);
    });
    if (!ready) return ready.Error();
  }
}

Result<std::size_t> Copy(Handle from, std::uint64_t fromOffset, Handle to, std::uint64_t toOffset,
                         std::size_t size) {
  const auto shared = Bytes(Call::kCopy, Wait::kShort, [&] {
    auto in = static_cast<off_t>(fromOffset);
    auto out = static_cast<off_t>(toOffset);
    return Posix().copyFileRange(Fd(from), &in, Fd(to), &out, size, 0);
  });
  if (shared || !NoRangeCopy(shared.Error().code)) return shared;
  return CopyThroughBuffer(
      fromOffset, toOffset, size,
      [&](char* buffer, std::size_t n, std::uint64_t offset) {
        return Bytes(Call::kCopy, Wait::kShort,
                     [&] { return ::pread(Fd(from), buffer, n, static_cast<off_t>(offset)); });
      },
      [&](const char* bytes, std::size_t n, std::uint64_t offset) {
        return Bytes(Call::kCopy, Wait::kShort,
                     [&] { return ::pwrite(Fd(to), bytes, n, static_cast<off_t>(offset)); });
      });
}

Result<> Sync(Handle handle) {
  return Succeeded(Call::kSync, Wait::kShort, [&] { return ::fsync(Fd(handle)); });
}

Result<> Truncate(Handle handle, std::uint64_t length) {
  return Succeeded(Call::kTruncate, Wait::kShort,
                   [&] { return ::ftruncate(Fd(handle), static_cast<off_t>(length)); });
}

Result<> Reserve(Handle handle, std::uint64_t length) {
  return Succeeded(Call::kReserve, Wait::kShort, [&] {
    return ::fallocate(Fd(handle), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length));
  });
}

FileFacts FactsOfStat(const struct stat& info) {
  FileFacts facts;
  facts.kind = S_ISREG(info.st_mode)    ? FileFacts::Kind::kRegular
               : S_ISDIR(info.st_mode)  ? FileFacts::Kind::kFolder
               : S_ISFIFO(info.st_mode) ? FileFacts::Kind::kFifo
                                        : FileFacts::Kind::kOther;
  facts.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  facts.links = static_cast<std::uint64_t>(info.st_nlink);
  facts.device = static_cast<std::uint64_t>(info.st_dev);
  facts.inode = static_cast<std::uint64_t>(info.st_ino);
  return facts;
}

Result<FileFacts> Facts(Handle handle) {
  struct stat info {};
  const auto done =
      Succeeded(Call::kFacts, Wait::kShort, [&] { return ::fstat(Fd(handle), &info); });
  if (!done) return done.Error();
  return FactsOfStat(info);
}

Result<FileFacts> FactsOf(const char* name) {
  struct stat info {};
  const auto done = Succeeded(Call::kFacts, Wait::kShort, [&] { return ::stat(name, &info); });
  if (!done) return done.Error();
  return FactsOfStat(info);
}

Result<Modes> ModesOf(Handle handle) {
  const auto flags =
      Retried(Call::kModes, Wait::kShort, [&] { return ::fcntl(Fd(handle), F_GETFL); });
  if (!flags) return flags.Error();
  const int access = *flags & O_ACCMODE;
  return Modes{access != O_WRONLY, access != O_RDONLY};
}

Result<std::uint64_t> Position(Handle handle) {
  const auto at =
      Retried(Call::kPosition, Wait::kShort, [&] { return ::lseek(Fd(handle), 0, SEEK_CUR); });
  if (!at) return at.Error();
  return static_cast<std::uint64_t>(*at);
}

}  // namespace listtrim::os::side
