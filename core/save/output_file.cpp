#include "core/save/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/os/errors.h"
#include "core/os/file_calls.h"
#include "core/save/in_place_file.h"
#include "core/os/progress.h"
#include "core/os/save_signals.h"
#include "core/read/text_file.h"

namespace listtrim {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
// Written bytes are sent on to the disk in steps of this size while the
// rest is still being written, so that the fsync at the end has little left
// to wait for.
constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;
// Tries at a free random name before giving up.
constexpr int kNameTries = 100;

[[noreturn]] void ThrowWriteError(int error) {
  throw EInOutError(IoCodeFromErrno(error, io_code::kWriteFault));
}

// A short name for a new file that no other program guesses easily.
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

int ErrorOf(int result) { return result == 0 ? 0 : errno; }

// Files open while the program may exit from under them (Qt ends the
// program with exit() when the display goes away): an exit handler leaves
// each off, so that no target stays half written and no name is left over.
std::mutex openFilesMutex;
std::vector<OutputFile*>& OpenFiles() {
  static std::vector<OutputFile*> files;
  return files;
}

void AbandonOpenFiles() {
  const std::lock_guard<std::mutex> lock(openFilesMutex);
  for (OutputFile* file : OpenFiles()) file->Abandon();
}

void Register(OutputFile* file) {
  // The list first, so that exit destroys it only after the handler ran.
  OpenFiles();
  static const bool registered = std::atexit(&AbandonOpenFiles) == 0;
  static_cast<void>(registered);
  const std::lock_guard<std::mutex> lock(openFilesMutex);
  OpenFiles().push_back(file);
}

void Unregister(OutputFile* file) {
  const std::lock_guard<std::mutex> lock(openFilesMutex);
  std::erase(OpenFiles(), file);
}

}  // namespace

OutputFile::OutputFile(const std::string& name, const std::function<std::uint64_t()>& length)
    : target_(FollowToSaveTarget(name)), buffer_(kBufferSize) {
  if (target_.descriptor < 0) folder_ = OpenTargetFolder(target_);
  try {
    struct stat existing {};
    TargetFacts facts = LookAtTarget(target_, folder_, existing);
    existed_ = facts.exists;
    folderAppendOnly_ = facts.folderAppendOnly;
    RouteChoice choice = ChooseRoute(facts);
    if (choice.route == Route::kReplace) {
      const int error = CreateReplacement(facts.exists ? &existing : nullptr);
      if (error == ENOENT) throw EInOutError(io_code::kPathNotFound);
      // The folder takes no new file after all, or the new file cannot have
      // the old one's owner: either way no new file takes the target's place.
      if (error == EACCES || error == EPERM) {
        facts.folderTakesNewFiles = false;
        choice = ChooseRoute(facts);
      } else if (error != 0) {
        ThrowWriteError(error);
      }
    }
    route_ = choice.route;
    switch (choice.route) {
      case Route::kRefuse:
        throw EInOutError(choice.ioCode);
      case Route::kStream:
        fd_ = ::fcntl(target_.descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0) ThrowWriteError(errno);
        break;
      case Route::kInPlace:
        OpenInPlace(length());
        break;
      case Route::kReplace:
        break;
    }
  } catch (...) {
    CloseQuietly(fd_);
    if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
    CloseQuietly(folder_);
    throw;
  }
  Register(this);
}

// Makes the new file in the target's folder and gives it the old file's
// owner, group and permission bits. Returns 0, or the error when there is no
// new file.
int OutputFile::CreateReplacement(const struct stat* existing) {
  // The kernel applies the umask and the folder's default ACL to a new file;
  // a file that replaces another starts private and gets its bits below.
  const mode_t mode = existing ? 0600 : 0666;
  // Read as well: should the rename be refused, the text is copied from it.
  fd_ = CurrentFileCalls().openUnnamed(folder_, O_RDWR | O_CLOEXEC, mode);
  if (fd_ < 0) {
    const int error = -fd_;
    fd_ = -1;
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return error;
    // No unnamed files here: a hidden name from the start, which an
    // append-only folder would keep for good.
    if (folderAppendOnly_) return EPERM;
    for (int attempt = 0; fd_ < 0; ++attempt) {
      std::string temporary = RandomName();
      fd_ = ::openat(folder_, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                     mode);
      if (fd_ >= 0) {
        temporary_ = std::move(temporary);
      } else if (errno != EEXIST || attempt == kNameTries) {
        return errno;
      }
    }
  }
  if (!existing) return 0;

  const auto drop = [this](int error) {
    CloseQuietly(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    return error;
  };
  struct stat created {};
  if (::fstat(fd_, &created) != 0) ThrowWriteError(drop(errno));
  if ((created.st_uid != existing->st_uid || created.st_gid != existing->st_gid) &&
      ::fchown(fd_, existing->st_uid, existing->st_gid) != 0) {
    const int error = drop(errno);
    if (error == EPERM) return EPERM;
    ThrowWriteError(error);
  }
  // After fchown, which may clear the set-user-ID and set-group-ID bits.
  if (::fchmod(fd_, existing->st_mode & 07777) != 0) ThrowWriteError(drop(errno));
  return 0;
}

void OutputFile::OpenInPlace(std::uint64_t length) {
  inPlace_ = std::make_unique<InPlaceFile>(folder_, target_.base, length);
  fd_ = inPlace_->Descriptor();
}

OutputFile::~OutputFile() {
  Abandon();
  Unregister(this);
}

void OutputFile::Abandon() noexcept {
  if (done_) return;
  done_ = true;
  if (inPlace_) {
    inPlace_->Restore(written_);
    inPlace_.reset();  // closes fd_
    fd_ = -1;
  }
  CloseQuietly(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
  temporary_.clear();
  CloseQuietly(folder_);
  folder_ = -1;
}

// Leaves off, then lets the error out.
void OutputFile::Fail(int error) {
  Abandon();
  ThrowWriteError(error);
}

void OutputFile::CheckSignals() const {
  if (SaveSignalCaught() != 0) throw StepCancelled();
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
  const FileCalls& calls = CurrentFileCalls();
  while (size > 0) {
    const long n = calls.write(fd_, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      written_ += static_cast<std::uint64_t>(n);
    }
    // A signal noted while the write waited, or during it.
    CheckSignals();
    if (n == -EINTR) continue;
    // A stream another program left non-blocking: wait until it takes more.
    if (n == -EAGAIN) {
      pollfd ready{fd_, POLLOUT, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    if (n < 0) Fail(static_cast<int>(-n));
  }
  if (route_ != Route::kStream && written_ - writebackStarted_ >= kWritebackStep) {
    // Only a start: it waits for nothing, and a failure here is found again
    // by the fsync in Close(), which stays the one that counts.
    ::sync_file_range(fd_, static_cast<off_t>(writebackStarted_),
                      static_cast<off_t>(written_ - writebackStarted_), SYNC_FILE_RANGE_WRITE);
    writebackStarted_ = written_;
  }
}

void OutputFile::Close() {
  Flush();
  CheckSignals();
  switch (route_) {
    case Route::kStream: {
      struct stat info {};
      // A pipe or a terminal has nothing to flush; a file does.
      if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && ::fsync(fd_) != 0 &&
          errno != EINVAL) {
        Fail(errno);
      }
      break;
    }
    case Route::kInPlace:
      if (const int error = inPlace_->Finish(written_)) Fail(error);
      break;
    case Route::kReplace:
      CommitReplacement();
      break;
    case Route::kRefuse:
      break;
  }
  done_ = true;
  if (inPlace_) {
    inPlace_.reset();
    fd_ = -1;
  }
  const int fd = fd_;
  fd_ = -1;
  const int closeError = fd >= 0 ? ErrorOf(::close(fd)) : 0;
  CloseQuietly(folder_);
  folder_ = -1;
  if (closeError != 0 && closeError != EINTR) ThrowWriteError(closeError);
}

// Gives the unnamed replacement the name `name` in the target's folder.
int OutputFile::NameReplacement(const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  int error = ErrorOf(::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW));
  // Without /proc only a privileged process can name a descriptor.
  if (error == ENOENT) error = ErrorOf(::linkat(fd_, "", folder_, name.c_str(), AT_EMPTY_PATH));
  return error;
}

// Names the unnamed replacement: straight under the target's name when that
// is new (true), else under a temporary name, to be renamed over the target.
bool OutputFile::NameUnnamedReplacement() {
  // A new name needs no rename: the file takes it straight away, unless
  // another program made that file in between.
  int error = existed_ ? EEXIST : NameReplacement(target_.base);
  if (error == 0) return true;
  if (error != EEXIST) Fail(error);
  for (int attempt = 0; attempt <= kNameTries; ++attempt) {
    std::string temporary = RandomName();
    error = NameReplacement(temporary);
    if (error == 0) {
      temporary_ = std::move(temporary);
      return false;
    }
    if (error != EEXIST) Fail(error);
  }
  Fail(error);
}

void OutputFile::CommitReplacement() {
  if (::fsync(fd_) != 0) Fail(errno);
  if (temporary_.empty() && NameUnnamedReplacement()) {
    if (::fsync(folder_) != 0 && errno != EINVAL && errno != EBADF) Fail(errno);
    return;
  }
  const int error =
      CurrentFileCalls().renameat(folder_, temporary_.c_str(), folder_, target_.base.c_str());
  if (error != 0) {
    ::unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    if (!existed_ || !InPlaceServesRefusedRename(error)) Fail(error);
    CopyReplacementInPlace();
    return;
  }
  temporary_.clear();
  // The new name is only safe on the disk once the folder is too.
  if (::fsync(folder_) != 0 && errno != EINVAL && errno != EBADF) {
    const int failed = errno;
    done_ = true;  // the new file has its name: nothing to leave off
    ThrowWriteError(failed);
  }
}

// The target would not be replaced: the finished text goes into it in place.
void OutputFile::CopyReplacementInPlace() {
  const int replacement = fd_;
  fd_ = -1;
  try {
    OpenInPlace(written_);
  } catch (...) {
    CloseQuietly(replacement);
    throw;
  }
  const int error = CopyBytes(replacement, 0, fd_, 0, written_);
  CloseQuietly(replacement);
  CheckSignals();
  if (error != 0) Fail(error);
  route_ = Route::kInPlace;
  if (const int finished = inPlace_->Finish(written_)) Fail(finished);
}

}  // namespace listtrim
