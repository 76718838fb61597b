#include "core/save/save_target.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <vector>

#include "core/os/errors.h"
#include "core/read/text_file.h"

namespace listtrim {
namespace {

// Longer than any path the system takes: a link text that seems to grow
// beyond it is given up on.
constexpr std::size_t kLongestLinkText = std::size_t{1} << 20;
// As many links as the kernel follows before it says ELOOP.
constexpr int kMostLinks = 40;

std::atomic<ReadLinkFunction> readLinkFunction{&::readlink};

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

// The number `text` is made of, digits only, or -1.
int Number(std::string_view text) {
  int value = -1;
  if (text.empty()) return -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

// Whether a new file can be given the owner and group `info` has: root can
// give any; others only their own user and one of their groups.
bool OwnerKeepable(const struct stat& info) {
  const uid_t user = ::geteuid();
  if (user == 0) return true;
  if (info.st_uid != user) return false;
  if (info.st_gid == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, info.st_gid) != groups.end();
}

}  // namespace

int OpenTargetFolder(const SaveTarget& target) {
  int folder = ::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be searched but not listed still takes files.
  if (folder < 0 && errno == EACCES) {
    folder = ::open(target.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  if (folder >= 0) return folder;
  const int error = errno;
  throw EInOutError(error == ENOENT || error == ENOTDIR
                        ? io_code::kPathNotFound
                        : IoCodeFromErrno(error, io_code::kWriteFault));
}

TargetFacts LookAtTarget(const SaveTarget& target, int folder, struct stat& existing) {
  TargetFacts facts;
  if (target.descriptor >= 0) {
    facts.descriptor = true;
    const int flags = ::fcntl(target.descriptor, F_GETFL);
    facts.descriptorWritable = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
    facts.descriptorFolder =
        ::fstat(target.descriptor, &existing) == 0 && S_ISDIR(existing.st_mode);
    return facts;
  }
  if (::fstatat(folder, target.base.c_str(), &existing, 0) == 0) {
    facts.exists = true;
    facts.regular = S_ISREG(existing.st_mode);
    facts.links = static_cast<unsigned long>(existing.st_nlink);
    facts.writable = ::faccessat(folder, target.base.c_str(), W_OK, 0) == 0;
    facts.ownerKeepable = OwnerKeepable(existing);
  } else if (errno != ENOENT) {
    throw EInOutError(IoCodeFromErrno(errno, io_code::kWriteFault));
  }
  facts.folderTakesNewFiles = ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0;
  int flags = 0;
  facts.folderAppendOnly =
      ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
  return facts;
}

ReadLinkFunction SetReadLinkForTesting(ReadLinkFunction readLink) {
  return readLinkFunction.exchange(readLink);
}

int DescriptorNamed(const std::string& name) {
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view prefix :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
        std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
    if (name.starts_with(prefix)) return Number(std::string_view(name).substr(prefix.size()));
  }
  return -1;
}

SaveTarget FollowToSaveTarget(const std::string& given) {
  if (given.empty()) throw EInOutError(io_code::kPathNotFound);
  std::string name = given;
  std::string link;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    SaveTarget target;
    target.descriptor = DescriptorNamed(name);
    if (target.descriptor >= 0) return target;
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) ||
        !ReadLinkText(name, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), link)) {
      target.folder = FolderOf(name);
      const std::size_t slash = name.find_last_of('/');
      target.base = slash == std::string::npos ? name : name.substr(slash + 1);
      // "folder/" names no file in the folder.
      if (target.base.empty()) target.base = ".";
      return target;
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

}  // namespace listtrim
