// Names on Linux: a name's folder and base, where a save's target leads, and
// the random bits of fresh names.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <string_view>

#include "core/os/linux/calls.h"
#include "core/os/linux/posix_calls.h"

namespace listtrim::os {
namespace side {
namespace {

// Longer than any path the system takes: a link text that seems to grow
// beyond it is given up on.
constexpr std::size_t kLongestLinkText = std::size_t{1} << 20;
// As many links as the kernel follows before it gives up.
constexpr int kMostLinks = 40;

// The number `text` is made of, digits only, or -1.
int Number(std::string_view text) {
  int value = -1;
  if (text.empty()) return -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

// The open handle of this process that `name` stands for (/dev/fd/N,
// /proc/self/fd/N, ...), or a closed one.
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

// The whole text of the symbolic link `name`: false where it cannot be
// read, ENAMETOOLONG where it seems to grow without end. `sizeGuess` is what
// the link's facts say, which links under /proc get wrong and which is stale
// when the link changes in between.
Result<bool> ReadLinkText(const std::string& name, std::uint64_t sizeGuess, std::string& text) {
  text.assign(std::clamp<std::uint64_t>(sizeGuess + 1, 64, kLongestLinkText), '\0');
  for (;;) {
    const auto length = Bytes(Call::kFindTarget, Wait::kShort, [&] {
      return Posix().readlink(name.c_str(), text.data(), text.size());
    });
    if (!length) return false;
    // A link's text that does not fit is cut without notice: only an answer
    // shorter than the buffer is surely whole.
    if (*length < text.size()) {
      text.resize(*length);
      return true;
    }
    if (text.size() >= kLongestLinkText) return SystemError{Call::kFindTarget, ENAMETOOLONG};
    text.resize(text.size() * 2);
  }
}

}  // namespace

Result<Handle> OpenFolder(const std::string& name, Call call) {
  const auto open = [&](int flags) {
    return Opened(call, Wait::kShort,
                  [&] { return ::open(name.c_str(), flags | O_DIRECTORY | O_CLOEXEC); });
  };
  auto folder = open(O_RDONLY);
  if (!folder && folder.Error().code == EACCES) folder = open(O_PATH);
  return folder;
}

// The kernel follows a name's links itself, but a save follows them first:
// the new file is made in the folder of the file the links lead to, so that
// the links stay links. A link that names a handle of this process
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is not read further: what it
// stands for is the open file, not a name.
Result<Target> FindTarget(const char* given) {
  std::string name = given;
  std::string link;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    Target target;
    target.handle = HandleNamed(name);
    if (target.handle.IsOpen()) return target;
    struct stat info {};
    bool isLink = ::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    if (isLink) {
      const auto read = ReadLinkText(name, static_cast<std::uint64_t>(info.st_size), link);
      if (!read) return read.Error();
      isLink = *read;
    }
    if (!isLink) {
      // The name first: once the folder is open, nothing may fail.
      target.name = BaseOf(name);
      const auto folder = OpenFolder(FolderOf(name), Call::kFindTarget);
      if (!folder) return folder.Error();
      target.held = *folder;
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
  return SystemError{Call::kFindTarget, ELOOP};
}

std::uint64_t UnguessableBits() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    static std::atomic<std::uint64_t> counter{0};
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter;
  }
  return bits;
}

}  // namespace side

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

}  // namespace listtrim::os
