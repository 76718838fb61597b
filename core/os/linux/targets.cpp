// A save's target on Linux: its facts, its own file opened to be
// overwritten, the new file that replaces it and the spare files for bytes
// on their way. Every call is made relative to the target's folder, held
// open since the target was found, so that a folder renamed meanwhile
// changes nothing.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/os/fresh_names.h"
#include "core/os/linux/calls.h"
#include "core/os/linux/posix_calls.h"

namespace listtrim::os::side {
namespace {

// The target's folder for the *at calls: the current one where it holds none.
int FolderFd(const Target& target) { return target.held.IsOpen() ? Fd(target.held) : AT_FDCWD; }

// What a file made here is named while it needs a name.
constexpr std::string_view kReplacementPrefix = ".listtrim-";
constexpr std::string_view kSparePrefix = ".listtrim-copy-";

// A new file without a name in the folder `folder`, to read and write.
Result<Handle> Unnamed(int folder, mode_t mode) {
  return Opened(Call::kCreate, Wait::kShort,
                [&] { return Posix().openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode); });
}

// Whether O_TMPFILE failed as not offered by the file system.
bool NoUnnamedFiles(const SystemError& error) {
  return error.code == EOPNOTSUPP || error.code == EISDIR || error.code == EINVAL;
}

// A new file of the name `name` in `folder`, to read and write.
Result<Handle> Named(int folder, const std::string& name, mode_t mode) {
  return Opened(Call::kCreate, Wait::kShort, [&] {
    return Posix().openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                          mode);
  });
}

bool TakesNewNames(int folder) { return ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0; }

// Whether the folder keeps every name it has (append-only).
bool KeepsEveryName(int folder) {
  int flags = 0;
  return ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// Root can give any owner; others only themselves and one of their groups.
bool MayGiveOwner(uid_t owner, gid_t group) {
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

// Gives the unnamed file `file` the name `name` in `folder`.
Result<> Link(Handle file, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(Fd(file));
  auto done = Succeeded(Call::kCreate, Wait::kShort, [&] {
    return ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
  });
  // Without /proc only a privileged process can name a descriptor.
  if (!done && done.Error().code == ENOENT) {
    done = Succeeded(Call::kCreate, Wait::kShort,
                     [&] { return ::linkat(Fd(file), "", folder, name.c_str(), AT_EMPTY_PATH); });
  }
  return done;
}

// The new name is only safe on the disk once the folder is too; a folder
// opened only to be named flushes nothing.
Result<> FlushNames(int folder) {
  const auto synced = Succeeded(Call::kFlushNames, Wait::kShort, [&] { return ::fsync(folder); });
  if (!synced && synced.Error().code != EINVAL && synced.Error().code != EBADF) return synced;
  return Done{};
}

// The temporary folder as the C++ library names it: $TMPDIR (or $TMP,
// $TEMP, $TEMPDIR) where that is a folder, else /tmp.
std::string TemporaryFolder() {
  for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    if (const char* value = ::secure_getenv(variable)) {
      struct stat info {};
      return ::stat(value, &info) == 0 && S_ISDIR(info.st_mode) ? value : "/tmp";
    }
  }
  return "/tmp";
}

// A new file without a name in the folder `place`; where its file system
// has no unnamed files, a named one that loses its name at once.
Result<Handle> UnnamedIn(const std::string& place) {
  const auto opened = OpenFolder(place, Call::kCreate);
  if (!opened) return opened.Error();
  Handle folder = *opened;
  auto file = Unnamed(Fd(folder), 0600);
  if (!file && NoUnnamedFiles(file.Error())) {
    std::string name;
    file = UnderFreshName(kSparePrefix, name,
                          [&](const std::string& fresh) { return Named(Fd(folder), fresh, 0600); });
    if (file) static_cast<void>(::unlinkat(Fd(folder), name.c_str(), 0));
  }
  CloseQuietly(folder);
  return file;
}

}  // namespace

Result<FileFacts> TargetFacts(const Target& target) {
  struct stat info {};
  const auto done = Succeeded(Call::kFacts, Wait::kShort, [&] {
    return ::fstatat(FolderFd(target), target.name.c_str(), &info, 0);
  });
  if (!done) return done.Error();
  return FactsOfStat(info);
}

bool MayWrite(const Target& target) {
  return ::faccessat(FolderFd(target), target.name.c_str(), W_OK, 0) == 0;
}

Result<Handle> OpenStream(const Target& target) {
  return Opened(Call::kOpen, Wait::kEndless, [&] {
    return ::openat(FolderFd(target), target.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  });
}

Result<Handle> OpenToOverwrite(const Target& target) {
  // O_NONBLOCK keeps a FIFO without a partner from blocking the open; the
  // caller refuses what is no regular file.
  const auto file = Opened(Call::kOpen, Wait::kShort, [&] {
    return ::openat(FolderFd(target), target.name.c_str(),
                    O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  });
  if (!file) return file;
  Blocking(Fd(*file));
  struct stat info {};
  if (::fstat(Fd(*file), &info) != 0 || !S_ISREG(info.st_mode)) return file;
  // Exclusive: a second save in place waits for the first. A file system
  // without locks is written unlocked.
  const auto locked =
      Succeeded(Call::kOpen, Wait::kEndless, [&] { return Posix().flock(Fd(*file), LOCK_EX); });
  if (!locked && locked.Error().Is(Condition::kStopped)) {
    Handle opened = *file;
    CloseQuietly(opened);
    return locked.Error();
  }
  return file;
}

// The kernel applies the umask and the folder's default ACL to a new file;
// a file that replaces another starts private and gets the old one's bits
// once it has the old one's owner and group.
Result<Replacement> MakeReplacement(const Target& target, bool exists) {
  const int folder = FolderFd(target);
  struct stat old {};
  if (exists) {
    const auto looked = Succeeded(Call::kCreate, Wait::kShort,
                                  [&] { return ::fstatat(folder, target.name.c_str(), &old, 0); });
    if (!looked) return looked.Error();
    if (!MayGiveOwner(old.st_uid, old.st_gid)) return SystemError{Call::kCreate, EPERM};
  }
  if (!TakesNewNames(folder)) return SystemError{Call::kCreate, EACCES};
  // A folder that keeps every name lets no new file replace a name; nor may
  // a hidden name of ours stay in it for good.
  const bool appendOnly = KeepsEveryName(folder);
  if (exists && appendOnly) return SystemError{Call::kCreate, EPERM};
  const mode_t mode = exists ? 0600 : 0666;
  Replacement made;
  auto file = Unnamed(folder, mode);
  if (!file && NoUnnamedFiles(file.Error())) {
    if (appendOnly) return SystemError{Call::kCreate, EPERM};
    // No unnamed files here: a hidden name from the start.
    file = UnderFreshName(kReplacementPrefix, made.name,
                          [&](const std::string& name) { return Named(folder, name, mode); });
  }
  if (!file) return file.Error();
  made.file = *file;
  if (!exists) return made;

  const auto dropped = [&](const SystemError& error) {
    DropReplacement(made, target);
    return error;
  };
  struct stat created {};
  if (const auto looked =
          Succeeded(Call::kCreate, Wait::kShort, [&] { return ::fstat(Fd(made.file), &created); });
      !looked) {
    return dropped(looked.Error());
  }
  if (created.st_uid != old.st_uid || created.st_gid != old.st_gid) {
    const auto given = Succeeded(Call::kCreate, Wait::kShort,
                                 [&] { return ::fchown(Fd(made.file), old.st_uid, old.st_gid); });
    if (!given) return dropped(given.Error());
  }
  // After the owner, whose change may clear the set-user-ID and set-group-ID
  // bits.
  const auto set = Succeeded(Call::kCreate, Wait::kShort,
                             [&] { return ::fchmod(Fd(made.file), old.st_mode & 07777); });
  if (!set) return dropped(set.Error());
  return made;
}

Result<> Replace(Replacement& replacement, const Target& target, bool exists) {
  const int folder = FolderFd(target);
  if (replacement.name.empty()) {
    // A new name needs no rename: the file takes it straight away, unless
    // another program made that file in between.
    if (!exists) {
      const auto named = Link(replacement.file, folder, target.name);
      if (named) return FlushNames(folder);
      if (!named.Error().Is(Condition::kExists)) return named;
    }
    std::string name;
    const auto named = UnderFreshName(kReplacementPrefix, name, [&](const std::string& fresh) {
      return Link(replacement.file, folder, fresh);
    });
    if (!named) return named;
    replacement.name = std::move(name);
  }
  const auto renamed = Succeeded(Call::kReplace, Wait::kShort, [&] {
    return ::renameat(folder, replacement.name.c_str(), folder, target.name.c_str());
  });
  if (!renamed) {
    static_cast<void>(::unlinkat(folder, replacement.name.c_str(), 0));
    replacement.name.clear();
    return renamed;
  }
  replacement.name.clear();
  return FlushNames(folder);
}

void DropReplacement(Replacement& replacement, const Target& target) {
  CloseQuietly(replacement.file);
  if (!replacement.name.empty()) {
    static_cast<void>(::unlinkat(FolderFd(target), replacement.name.c_str(), 0));
  }
  replacement.name.clear();
}

// The target's folder first, where a file system that copies on write
// shares the copy's blocks with the target; there a file system without
// unnamed files gives no spare file.
Result<Handle> SpareFile(const Target& target, int place) {
  switch (place) {
    case 0:
      return Unnamed(FolderFd(target), 0600);
    case 1:
      return UnnamedIn(TemporaryFolder());
    case 2:
      return UnnamedIn("/tmp");
    default:
      return SystemError{Call::kCreate, SystemError::kNoSuchPlace};
  }
}

}  // namespace listtrim::os::side
