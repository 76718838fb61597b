// The table of calls on Linux.
#include "core/os/system_calls.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/os/copy_through_buffer.h"
#include "core/os/linux/posix_calls.h"
#include "core/os/save_signals.h"

namespace listtrim::os {
namespace {

int Fd(Handle handle) { return static_cast<int>(handle.Value()); }
// A folder for the *at calls: the current one where none is open.
int FolderFd(Handle folder) { return folder.IsOpen() ? Fd(folder) : AT_FDCWD; }
Handle HandleOf(int fd) { return Handle(fd); }

// Whether a call interrupted by a signal gives up: only one that may wait
// without end, and only for a signal that ends a save.
enum class Wait : std::uint8_t { kShort, kEndless };

// Makes `attempt` (a call answering -1 and errno on failure) again while a
// signal interrupts it.
template <typename Attempt>
auto Retried(Call call, Wait wait, Attempt attempt) -> Result<decltype(attempt())> {
  for (;;) {
    const auto value = attempt();
    if (value != -1) return value;
    if (errno != EINTR) return SystemError{call, errno};
    if (wait == Wait::kEndless && SaveSignalCaught() != 0) {
      return SystemError{call, SystemError::kStoppedBySignal};
    }
  }
}

template <typename Attempt>
Result<> Succeeded(Call call, Wait wait, Attempt attempt) {
  const auto result = Retried(call, wait, attempt);
  if (!result) return result.Error();
  return os::Done{};
}

template <typename Attempt>
Result<std::size_t> Bytes(Call call, Wait wait, Attempt attempt) {
  const auto result = Retried(call, wait, attempt);
  if (!result) return result.Error();
  return static_cast<std::size_t>(*result);
}

// Drops O_NONBLOCK, which an open that must not wait set.
void Blocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

Result<Handle> Open(Handle folder, const char* name, OpenFor what, std::uint32_t permissions) {
  const int at = FolderFd(folder);
  const auto open = [&](int flags) {
    return Retried(Call::kOpen, Wait::kShort,
                   [&] { return ::openat(at, name, flags | O_CLOEXEC | O_NOCTTY, permissions); });
  };
  switch (what) {
    case OpenFor::kReading:
    case OpenFor::kWriting: {
      // O_NONBLOCK keeps a FIFO without a partner from blocking the open; the
      // caller refuses what is no regular file.
      const auto fd = open((what == OpenFor::kReading ? O_RDONLY : O_RDWR) | O_NONBLOCK);
      if (!fd) return fd.Error();
      Blocking(*fd);
      return HandleOf(*fd);
    }
    case OpenFor::kStreamIn:
    case OpenFor::kStreamOut: {
      const auto fd = Retried(Call::kOpen, Wait::kEndless, [&] {
        return ::openat(at, name,
                        (what == OpenFor::kStreamIn ? O_RDONLY : O_WRONLY) | O_CLOEXEC | O_NOCTTY);
      });
      if (!fd) return fd.Error();
      return HandleOf(*fd);
    }
    case OpenFor::kCreating: {
      const auto fd = open(O_RDWR | O_CREAT | O_EXCL);
      if (!fd) return fd.Error();
      return HandleOf(*fd);
    }
    case OpenFor::kFolder: {
      auto fd = open(O_RDONLY | O_DIRECTORY);
      // A folder that may be searched but not listed still takes files.
      if (!fd && fd.Error().code == EACCES) fd = open(O_PATH | O_DIRECTORY);
      if (!fd) return fd.Error();
      return HandleOf(*fd);
    }
  }
  return SystemError{Call::kOpen, EINVAL};
}

Result<Handle> OpenUnnamed(Handle folder, std::uint32_t permissions) {
  const auto fd = Retried(Call::kOpenUnnamed, Wait::kShort, [&] {
    return ::openat(FolderFd(folder), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, permissions);
  });
  if (!fd) return fd.Error();
  return HandleOf(*fd);
}

Result<Handle> Duplicate(Handle handle) {
  const auto fd = Retried(Call::kDuplicate, Wait::kShort,
                          [&] { return ::fcntl(Fd(handle), F_DUPFD_CLOEXEC, 0); });
  if (!fd) return fd.Error();
  return HandleOf(*fd);
}

Result<> Close(Handle handle) {
  // Linux closes the descriptor also when close() says EINTR: it is never
  // closed again, as another thread may have its number by then.
  if (::close(Fd(handle)) == 0 || errno == EINTR) return os::Done{};
  return SystemError{Call::kClose, errno};
}

Result<std::size_t> Read(Handle handle, char* buffer, std::size_t size) {
  return Bytes(Call::kRead, Wait::kEndless, [&] { return ::read(Fd(handle), buffer, size); });
}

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

// Whether copy_file_range failed as not offered between the two files:
// they are on two file systems, or on one that does not offer it.
bool NoRangeCopy(int code) {
  return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP || code == EBADF;
}

Result<std::size_t> Copy(Handle from, std::uint64_t fromOffset, Handle to, std::uint64_t toOffset,
                         std::size_t size) {
  const auto shared = Bytes(Call::kCopy, Wait::kShort, [&] {
    auto in = static_cast<off_t>(fromOffset);
    auto out = static_cast<off_t>(toOffset);
    return linux_side::Posix().copyFileRange(Fd(from), &in, Fd(to), &out, size, 0);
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

Result<> Lock(Handle handle) {
  return Succeeded(Call::kLock, Wait::kEndless, [&] { return ::flock(Fd(handle), LOCK_EX); });
}

FileFacts FactsOf(const struct stat& info) {
  FileFacts facts;
  facts.kind = S_ISREG(info.st_mode)    ? FileFacts::Kind::kRegular
               : S_ISDIR(info.st_mode)  ? FileFacts::Kind::kFolder
               : S_ISLNK(info.st_mode)  ? FileFacts::Kind::kLink
               : S_ISFIFO(info.st_mode) ? FileFacts::Kind::kFifo
                                        : FileFacts::Kind::kOther;
  facts.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  facts.links = static_cast<std::uint64_t>(info.st_nlink);
  facts.owner = info.st_uid;
  facts.group = info.st_gid;
  facts.permissions = info.st_mode & 07777;
  facts.device = static_cast<std::uint64_t>(info.st_dev);
  facts.inode = static_cast<std::uint64_t>(info.st_ino);
  return facts;
}

Result<FileFacts> Facts(Handle handle) {
  struct stat info {};
  const auto done =
      Succeeded(Call::kFacts, Wait::kShort, [&] { return ::fstat(Fd(handle), &info); });
  if (!done) return done.Error();
  return FactsOf(info);
}

Result<FileFacts> FactsAt(Handle folder, const char* name, Follow follow) {
  struct stat info {};
  const int flags = follow == Follow::kNo ? AT_SYMLINK_NOFOLLOW : 0;
  const auto done = Succeeded(Call::kFactsAt, Wait::kShort,
                              [&] { return ::fstatat(FolderFd(folder), name, &info, flags); });
  if (!done) return done.Error();
  return FactsOf(info);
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

Result<std::size_t> ReadLink(const char* name, char* buffer, std::size_t size) {
  return Bytes(Call::kReadLink, Wait::kShort, [&] { return ::readlink(name, buffer, size); });
}

Result<> Link(Handle file, Handle folder, const char* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(Fd(file));
  auto done = Succeeded(Call::kLink, Wait::kShort, [&] {
    return ::linkat(AT_FDCWD, self.c_str(), FolderFd(folder), name, AT_SYMLINK_FOLLOW);
  });
  // Without /proc only a privileged process can name a descriptor.
  if (!done && done.Error().code == ENOENT) {
    done = Succeeded(Call::kLink, Wait::kShort,
                     [&] { return ::linkat(Fd(file), "", FolderFd(folder), name, AT_EMPTY_PATH); });
  }
  return done;
}

Result<> Rename(Handle fromFolder, const char* from, Handle toFolder, const char* to) {
  return Succeeded(Call::kRename, Wait::kShort,
                   [&] { return ::renameat(FolderFd(fromFolder), from, FolderFd(toFolder), to); });
}

Result<> Remove(Handle folder, const char* name) {
  return Succeeded(Call::kRemove, Wait::kShort,
                   [&] { return ::unlinkat(FolderFd(folder), name, 0); });
}

Result<> GiveOwner(Handle handle, std::uint32_t owner, std::uint32_t group) {
  return Succeeded(Call::kGiveOwner, Wait::kShort,
                   [&] { return ::fchown(Fd(handle), owner, group); });
}

Result<> SetPermissions(Handle handle, std::uint32_t permissions) {
  return Succeeded(Call::kSetPermissions, Wait::kShort,
                   [&] { return ::fchmod(Fd(handle), static_cast<mode_t>(permissions)); });
}

bool MayWrite(Handle folder, const char* name) {
  return ::faccessat(FolderFd(folder), name, W_OK, 0) == 0;
}

bool TakesNewNames(Handle folder) {
  return ::faccessat(FolderFd(folder), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

bool KeepsEveryName(Handle folder) {
  int flags = 0;
  return ::ioctl(FolderFd(folder), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// Root can give any owner; others only themselves and one of their groups.
bool MayGiveOwner(std::uint32_t owner, std::uint32_t group) {
  const uid_t user = ::geteuid();
  if (user == 0) return true;
  if (owner != user) return false;
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.end();
}

std::uint64_t Unguessable() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    static std::atomic<std::uint64_t> counter{0};
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter;
  }
  return bits;
}

// Transparent huge pages, where the system has them on request.
void* Sized(void* pages, std::size_t size, Pages kind) {
  if (kind == Pages::kLarge) static_cast<void>(::madvise(pages, size, MADV_HUGEPAGE));
  return pages;
}

Result<void*> MapPages(std::size_t size, Pages kind) {
  void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return SystemError{Call::kMapPages, errno};
  return Sized(pages, size, kind);
}

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer sees no mremap: pages it moved away would keep what it knew
// of them for a new mapping there. Under it, pages move by a copy it sees.
Result<void*> RemapPages(void* pages, std::size_t size, std::size_t newSize, Pages kind) {
  const auto moved = MapPages(newSize, kind);
  if (!moved) return SystemError{Call::kRemapPages, moved.Error().code};
  std::memcpy(*moved, pages, std::min(size, newSize));
  ::munmap(pages, size);
  return *moved;
}
#else
Result<void*> RemapPages(void* pages, std::size_t size, std::size_t newSize, Pages kind) {
  void* moved = ::mremap(pages, size, newSize, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return SystemError{Call::kRemapPages, errno};
  return Sized(moved, newSize, kind);
}
#endif

void UnmapPages(void* pages, std::size_t size) { ::munmap(pages, size); }

// What a helper's work needs beside its stack: the blocks it is given (a
// few of 256 KiB and the lines they become), and as much again for the jobs
// the calling thread keeps in flight, whatever the number of helpers.
constexpr std::uint64_t kThreadWorkRoom = std::uint64_t{8} << 20;

// The bytes of address space this process may still map under its limit
// (ulimit -v); none when there is no limit.
std::optional<std::uint64_t> AddressSpaceLeft() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  // The first number of statm: the pages mapped now.
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::array<char, 128> text{};
  const ssize_t length = ::read(fd, text.data(), text.size() - 1);
  ::close(fd);
  std::uint64_t pages = 0;
  if (length <= 0 || std::from_chars(text.data(), text.data() + length, pages).ec != std::errc()) {
    return std::nullopt;
  }
  const std::uint64_t mapped = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

// The system's MemAvailable (what it can give without swapping out what is
// in use), the less of it where the address space left under a limit is
// less.
std::uint64_t MemoryLeft() {
  std::uint64_t left = kMemoryUnknown;
  const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    std::array<char, 4096> text{};
    const ssize_t length = ::read(fd, text.data(), text.size() - 1);
    ::close(fd);
    const std::string_view info(text.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    constexpr std::string_view kKey = "MemAvailable:";
    if (const std::size_t at = info.find(kKey); at != std::string_view::npos) {
      const char* p = info.data() + at + kKey.size();
      const char* end = info.data() + info.size();
      while (p < end && *p == ' ') ++p;
      std::uint64_t kib = 0;
      if (std::from_chars(p, end, kib).ec == std::errc()) left = kib << 10;
    }
  }
  if (const auto space = AddressSpaceLeft()) left = std::min(left, *space);
  return left;
}

// The stack a new thread gets.
std::uint64_t ThreadStackSize() {
  constexpr std::uint64_t kUsual = std::uint64_t{8} << 20;
  pthread_attr_t attributes;
  if (::pthread_getattr_default_np(&attributes) != 0) return kUsual;
  std::size_t size = 0;
  const bool known = ::pthread_attr_getstacksize(&attributes, &size) == 0;
  ::pthread_attr_destroy(&attributes);
  return known && size > 0 ? size : kUsual;
}

// Under a memory limit (ulimit -v), a helper whose stack left its work no
// room would make a run fail that fewer threads get through: there is none
// to give. Nor does a helper get an allocation arena of its own there, which
// would take 64 MiB of the address space at its first allocation: all
// threads share the first one.
std::thread StartThread(std::function<void()> body) {
  if (const auto left = AddressSpaceLeft()) {
    if (*left < ThreadStackSize() + kThreadWorkRoom) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                              "no room for another thread's stack");
    }
    // NOLINTNEXTLINE(concurrency-mt-unsafe): glibc's mallopt takes the allocator's lock.
    ::mallopt(M_ARENA_MAX, 1);
  }
  return std::thread(std::move(body));
}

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

// The number `text` is made of, digits only, or -1.
int Number(std::string_view text) {
  int value = -1;
  if (text.empty()) return -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

}  // namespace

const SystemCalls& Calls() { return current; }
const SystemCalls& OwnCalls() { return kOwnCalls; }
SystemCalls& CallsForTesting() { return current; }
void RestoreSystemCalls() { current = kOwnCalls; }

std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string BaseOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // "folder/" names no file in the folder.
  if (base.empty()) base = ".";
  return base;
}

Handle HandleNamed(const std::string& name) {
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view prefix :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
        std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
    if (name.starts_with(prefix)) {
      const int fd = Number(std::string_view(name).substr(prefix.size()));
      return fd >= 0 ? Handle(fd) : Handle();
    }
  }
  return {};
}

Handle StandardInput() { return Handle(STDIN_FILENO); }

std::string StandardOutputName() { return "/dev/fd/" + std::to_string(STDOUT_FILENO); }

}  // namespace listtrim::os
