#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace listtrim::testing_support {

// Runs a program found on the PATH, its output discarded; true when it ran
// and succeeded.
inline bool RunQuietly(std::vector<std::string> args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  const int failed = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return failed == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A file system of `kind` mounted at the new folder `where` while it lives,
// and unmounted when it goes: "tmpfs" and "ramfs" in memory, "ext2" and
// "btrfs" on an image file beside `where` through a loop device. Mounting
// needs root; Mounted() says whether it worked and Why() why not, for a
// test to skip.
class ScopedMount {
 public:
  ScopedMount(std::filesystem::path where, const std::string& kind, std::uintmax_t bytes)
      : where_(std::move(where)) {
    std::filesystem::create_directories(where_);
    if (kind == "tmpfs" || kind == "ramfs") {
      const std::string options = kind == "tmpfs" ? "size=" + std::to_string(bytes) : "";
      mounted_ = ::mount(kind.c_str(), where_.c_str(), kind.c_str(), 0, options.c_str()) == 0;
      if (!mounted_) why_ = std::error_code(errno, std::generic_category()).message();
      return;
    }
    const std::string image = where_.string() + ".img";
    std::ofstream{image}.close();
    std::filesystem::resize_file(image, bytes);
    const std::vector<std::string> make =
        kind == "btrfs" ? std::vector<std::string>{"mkfs.btrfs", "-q", "-f", image}
                        : std::vector<std::string>{"mke2fs", "-q", "-t", kind, "-F", image};
    if (!RunQuietly(make)) {
      why_ = "cannot make a " + kind + " image";
      return;
    }
    mounted_ = RunQuietly({"mount", "-o", "loop", image, where_.string()});
    if (!mounted_) {
      why_ = "cannot mount a " + kind + " image";
      return;
    }
    std::error_code ignored;
    std::filesystem::remove(where_ / "lost+found", ignored);
  }
  ~ScopedMount() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const std::filesystem::path& Path() const { return where_; }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace listtrim::testing_support
