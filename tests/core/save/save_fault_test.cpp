// Saves that fail, are stopped by a signal or hit a full disk, on every
// route: afterwards the target holds either its old bytes or the complete
// new list, nothing is left beside it, and the failure is told rightly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/list/cell_grid.h"
#include "core/save/output_file.h"
#include "core/steps/list_steps.h"
#include "tests/support/error_text.h"
#include "tests/support/in_child.h"
#include "tests/support/reference.h"
#include "tests/support/scoped_calls.h"
#include "tests/support/scoped_mount.h"
#include "tests/support/scoped_posix_calls.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

using testing_support::ReadFile;
using testing_support::ScopedMount;
using testing_support::TempFolder;
using testing_support::WriteFile;

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kMiB = std::size_t{1} << 20;

// What the system's calls do wrong, and how far they got.
struct Fault {
  std::uint64_t failAtByte = kNever;  // writes fail from this byte on ...
  int writeError = 0;                 // ... with this error
  int signalAtWrite = 0;              // SIGTERM comes during this write (1 is the first)
  os::Call call = os::Call::kNone;    // this call fails ...
  int error = 0;                      // ... with this error (0: a signal ends its wait) ...
  bool everyTime = false;             // ... each time it is made, else the first time only
  int rangeCopyError = 0;             // copy_file_range fails so, each time
  int lockError = 0;                  // flock fails so, each time
};

Fault fault;
std::uint64_t bytesWritten = 0;
int writes = 0;
int faultyCalls = 0;  // calls of the kind that fails, made so far

// Whether `call` fails this time; its error, or a signal noted while it waits.
bool Fails(os::Call call) { return fault.call == call && (++faultyCalls == 1 || fault.everyTime); }
os::SystemError FaultOf(os::Call call) {
  if (fault.error != 0) return {call, fault.error};
  static_cast<void>(::raise(SIGTERM));
  return {call, os::SystemError::kStoppedBySignal};
}

os::Result<std::size_t> FaultyWrite(os::Handle file, const char* bytes, std::size_t size) {
  if (++writes == fault.signalAtWrite) static_cast<void>(::raise(SIGTERM));
  if (bytesWritten >= fault.failAtByte) return os::SystemError{os::Call::kWrite, fault.writeError};
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, fault.failAtByte - bytesWritten));
  const auto n = os::OwnCalls().write(file, bytes, size);
  if (n) bytesWritten += *n;
  return n;
}

// Puts the faulty calls in place while it lives.
class FaultyCalls {
 public:
  explicit FaultyCalls(const Fault& f) {
    fault = f;
    bytesWritten = 0;
    writes = 0;
    faultyCalls = 0;
    calls_->write = &FaultyWrite;
    calls_->makeReplacement = [](const os::Target& target, bool exists) {
      return Fails(os::Call::kCreate) ? os::Result<os::Replacement>(FaultOf(os::Call::kCreate))
                                      : os::OwnCalls().makeReplacement(target, exists);
    };
    calls_->spareFile = [](const os::Target& target, int place) {
      auto file = os::OwnCalls().spareFile(target, place);
      if (!file || !Fails(os::Call::kCreate)) return file;
      os::Handle made = *file;
      os::CloseQuietly(made);
      return os::Result<os::Handle>(FaultOf(os::Call::kCreate));
    };
    calls_->sync = [](os::Handle file) {
      return Fails(os::Call::kSync) ? FaultOf(os::Call::kSync) : os::OwnCalls().sync(file);
    };
    calls_->truncate = [](os::Handle file, std::uint64_t length) {
      return Fails(os::Call::kTruncate) ? FaultOf(os::Call::kTruncate)
                                        : os::OwnCalls().truncate(file, length);
    };
    calls_->reserve = [](os::Handle file, std::uint64_t length) {
      return Fails(os::Call::kReserve) ? FaultOf(os::Call::kReserve)
                                       : os::OwnCalls().reserve(file, length);
    };
    calls_->openToOverwrite = [](const os::Target& target) {
      return Fails(os::Call::kOpen) ? os::Result<os::Handle>(FaultOf(os::Call::kOpen))
                                    : os::OwnCalls().openToOverwrite(target);
    };
    calls_->replace = [](os::Replacement& replacement, const os::Target& target,
                         bool exists) -> os::Result<> {
      if (Fails(os::Call::kReplace)) return FaultOf(os::Call::kReplace);
      const auto replaced = os::OwnCalls().replace(replacement, target, exists);
      // The folder's flush fails once the replacement has the name.
      if (replaced && Fails(os::Call::kFlushNames)) return FaultOf(os::Call::kFlushNames);
      return replaced;
    };
    calls_->copy = [](os::Handle from, std::uint64_t fromOffset, os::Handle to,
                      std::uint64_t toOffset, std::size_t size) -> os::Result<std::size_t> {
      if (Fails(os::Call::kCopy)) return FaultOf(os::Call::kCopy);
      return os::OwnCalls().copy(from, fromOffset, to, toOffset, size);
    };
    if (fault.rangeCopyError != 0) {
      posix_->copyFileRange = [](int, off_t*, int, off_t*, size_t, unsigned) -> ssize_t {
        errno = fault.rangeCopyError;
        return -1;
      };
    }
    if (fault.lockError != 0) {
      posix_->flock = [](int, int) {
        errno = fault.lockError;
        return -1;
      };
    }
  }

 private:
  testing_support::ScopedCalls calls_;
  testing_support::ScopedPosixCalls posix_;
};

// Names in `folder` other than `keep`: what a save must not leave.
std::vector<std::string> Leftovers(const std::filesystem::path& folder, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() != keep) names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A list of `rows` rows of about 310 bytes, each row's cell its own.
void FillList(CellGrid& liste, int rows, char seed) {
  liste.SetRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    liste.SetCell(0, r, std::to_string(r) + std::string(300, static_cast<char>(seed + r % 20)));
  }
}

// Saves in a child process, so that a signal can end it; returns the
// message, "no error", or "signal N" when the signal ended the child.
std::string SaveInChild(const CellGrid& liste, const std::string& name, const Fault& f) {
  return testing_support::TextFromChild([&] {
    const FaultyCalls calls(f);
    return testing_support::ErrorText([&] { SaveList(liste, name); });
  });
}

enum class Kept { kOld, kNew };

struct FaultCase {
  const char* name;
  Fault fault;
  // Per route: the message, and what the target holds after.
  const char* replaceMessage;
  const char* inPlaceMessage;
  Kept replaceKeeps;
  Kept inPlaceKeeps;
};

// The target is replaced (one name) or written in place (a second name).
class SaveFaultTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    FillList(liste_, 12'000, 'a');  // about 3.7 MB: four writes of the buffer
    WriteFile(name_, old_);
    if (InPlace()) std::filesystem::create_hard_link(name_, folder_.Path() / "other-name.csv");
  }
  bool InPlace() const { return GetParam(); }

  TempFolder folder_;
  CellGrid liste_ = reference::WindowGrid();
  const std::string name_ = folder_ / "list.csv";
  // Longer than the list's first writes, shorter than the list.
  const std::string old_ = std::string(2 * kMiB, 'o') + "end of the old list\r\n";
};

TEST_P(SaveFaultTest, TheTargetIsOldOrWholeNewAndNothingIsLeft) {
  const std::string kSigterm = "signal " + std::to_string(SIGTERM);
  const FaultCase cases[] = {
      {"no-fault", {}, "no error", "no error", Kept::kNew, Kept::kNew},
      {"disk-full-at-the-first-byte",
       {.failAtByte = 0, .writeError = ENOSPC},
       "Zu wenig Speicherplatz",
       "Zu wenig Speicherplatz",
       Kept::kOld,
       Kept::kOld},
      {"disk-full-mid-way",
       {.failAtByte = kMiB + kMiB / 2, .writeError = ENOSPC},
       "Zu wenig Speicherplatz",
       "Zu wenig Speicherplatz",
       Kept::kOld,
       Kept::kOld},
      {"io-error-past-the-old-end",
       {.failAtByte = 3 * kMiB, .writeError = EIO},
       "E/A-Fehler 29",
       "E/A-Fehler 29",
       Kept::kOld,
       Kept::kOld},
      {"file-size-limit",
       {.failAtByte = kMiB, .writeError = EFBIG},
       "Die Grenze für die Dateigröße ist erreicht",
       "Die Grenze für die Dateigröße ist erreicht",
       Kept::kOld,
       Kept::kOld},
      {"signal-in-the-first-write",
       {.signalAtWrite = 1},
       kSigterm.c_str(),
       kSigterm.c_str(),
       Kept::kOld,
       Kept::kOld},
      {"signal-in-the-third-write",
       {.signalAtWrite = 3},
       kSigterm.c_str(),
       kSigterm.c_str(),
       Kept::kOld,
       Kept::kOld},
      // The new file's flush, before it takes the name; in place the flush
      // after the last byte, after which the old bytes come back.
      {"fsync-fails",
       {.call = os::Call::kSync, .error = EIO},
       "E/A-Fehler 29",
       "E/A-Fehler 29",
       Kept::kOld,
       Kept::kOld},
      // In place, the file cut to the new length.
      {"ftruncate-fails",
       {.call = os::Call::kTruncate, .error = EIO},
       "no error",
       "E/A-Fehler 29",
       Kept::kNew,
       Kept::kOld},
      // Room reserved in place before the first byte.
      {"fallocate-finds-no-room",
       {.call = os::Call::kReserve, .error = ENOSPC},
       "no error",
       "Zu wenig Speicherplatz",
       Kept::kNew,
       Kept::kOld},
      // A file system without it: a full disk would be found by a write.
      {"fallocate-not-offered",
       {.call = os::Call::kReserve, .error = EOPNOTSUPP},
       "no error",
       "no error",
       Kept::kNew,
       Kept::kNew},
      // A file mounted over its name: in place it is written after all.
      {"replace-busy",
       {.call = os::Call::kReplace, .error = EBUSY},
       "no error",
       "no error",
       Kept::kNew,
       Kept::kNew},
      {"replace-fails",
       {.call = os::Call::kReplace, .error = EIO},
       "E/A-Fehler 29",
       "no error",
       Kept::kOld,
       Kept::kNew},
      // The new file has the name: the flush of the folder's names is told.
      {"folder-flush-fails",
       {.call = os::Call::kFlushNames, .error = EIO},
       "E/A-Fehler 29",
       "no error",
       Kept::kNew,
       Kept::kNew},
      // The copy of the old bytes, in every place tried.
      {"copy-fails",
       {.call = os::Call::kCopy, .error = EIO, .everyTime = true},
       "no error",
       "E/A-Fehler 29",
       Kept::kNew,
       Kept::kOld},
      {"copy-finds-no-room",
       {.call = os::Call::kCopy, .error = ENOSPC, .everyTime = true},
       "no error",
       "Zu wenig Speicherplatz",
       Kept::kNew,
       Kept::kOld},
      // Between file systems: copied through a buffer instead.
      {"copy_file_range-not-offered",
       {.rangeCopyError = EXDEV},
       "no error",
       "no error",
       Kept::kNew,
       Kept::kNew},
      // No new file anywhere: neither a replacement nor a copy to restore
      // from, so nothing is written.
      {"no-room-for-a-new-file",
       {.call = os::Call::kCreate, .error = ENOSPC, .everyTime = true},
       "Zu wenig Speicherplatz",
       "Zu wenig Speicherplatz",
       Kept::kOld,
       Kept::kOld},
      // A file system without locks is written unlocked.
      {"flock-not-offered", {.lockError = ENOLCK}, "no error", "no error", Kept::kNew, Kept::kNew},
      {"signal-while-waiting-for-the-lock",
       {.call = os::Call::kOpen},
       "no error",
       kSigterm.c_str(),
       Kept::kNew,
       Kept::kOld},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(name_, old_);
    const std::string message = SaveInChild(liste_, name_, c.fault);
    const Kept kept = InPlace() ? c.inPlaceKeeps : c.replaceKeeps;
    EXPECT_EQ(message, InPlace() ? c.inPlaceMessage : c.replaceMessage);
    const std::string after = ReadFile(name_);
    EXPECT_TRUE(after == (kept == Kept::kOld ? old_ : reference::SavedText(liste_)))
        << "the target holds " << after.size() << " bytes of neither";
    const std::vector<std::string> names =
        InPlace() ? std::vector<std::string>{"other-name.csv"} : std::vector<std::string>{};
    EXPECT_EQ(Leftovers(folder_.Path(), "list.csv"), names);
    if (InPlace()) {
      EXPECT_TRUE(ReadFile(folder_ / "other-name.csv") == after);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, SaveFaultTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                           return param.param ? "InPlace" : "Replace";
                         });

// The program ends with exit() in the middle of a save, as Qt ends it when
// the display goes away: the file is left off all the same.
TEST_P(SaveFaultTest, AnExitInTheMiddleLeavesTheOldFile) {
  const pid_t child = ::fork();
  if (child == 0) {
    auto* file = new OutputFile(name_, 3 * kMiB);
    file->Write(std::string(3 * kMiB, 'n'));
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the very call Qt makes.
    std::exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  EXPECT_TRUE(ReadFile(name_) == old_) << "the old list was not kept";
  EXPECT_EQ(Leftovers(folder_.Path(), "list.csv"),
            InPlace() ? std::vector<std::string>{"other-name.csv"} : std::vector<std::string>{});
}

// A file system without unnamed files (FAT, some network file systems): the
// new list is written under a hidden name of its own, which a failure or a
// stop removes again and the rename takes away.
TEST(SaveWithoutUnnamedFiles, AHiddenNameIsUsedAndRemoved) {
  TempFolder folder;
  const std::string name = folder / "list.csv";
  WriteFile(name, "earlier");
  CellGrid liste = reference::WindowGrid();
  FillList(liste, 12'000, 'a');
  struct Case {
    const char* name;
    Fault fault;
    const char* message;
  };
  const Case cases[] = {
      {"write-fails", {.failAtByte = 2 * kMiB, .writeError = EIO}, "E/A-Fehler 29"},
      {"replace-refused", {.call = os::Call::kReplace, .error = EXDEV}, "E/A-Fehler 29"},
      {"saved", {}, "no error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FaultyCalls calls(c.fault);
    os::side::PosixCallsForTesting().openat = [](int at, const char* file, int flags, mode_t mode) {
      if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
      }
      return ::openat(at, file, flags, mode);
    };
    EXPECT_EQ(testing_support::ErrorText([&] { SaveList(liste, name); }), c.message);
    EXPECT_TRUE(ReadFile(name) == (*c.message == 'n' ? reference::SavedText(liste) : "earlier"));
    EXPECT_EQ(Leftovers(folder.Path(), "list.csv"), std::vector<std::string>{});
  }
}

// Killed while the replacement is written: the unnamed file goes with the
// process, and the target is as it was.
TEST(SaveKilled, AReplacementLeavesNothingBehind) {
  TempFolder folder;
  const std::string name = folder / "list.csv";
  WriteFile(name, "earlier");
  const pid_t child = ::fork();
  if (child == 0) {
    OutputFile file(name, 3 * kMiB);
    file.Write(std::string(3 * kMiB, 'n'));
    static_cast<void>(::raise(SIGKILL));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  EXPECT_EQ(ReadFile(name), "earlier");
  EXPECT_EQ(Leftovers(folder.Path(), "list.csv"), std::vector<std::string>{});
}

// Hard-linked targets on full disks of the kinds that lose the old list
// most easily: a btrfs, where every overwrite takes new room though room was
// reserved, and an ext2, which has no fallocate and whose old file has a
// hole. Each is nearly full; the new list does not fit. Mounting them needs
// root.
struct FullDisk {
  const char* kind;
  std::uintmax_t size;
  std::size_t oldBytes;
  bool hole;
};

class SaveFullDisk : public testing::TestWithParam<FullDisk> {};

TEST_P(SaveFullDisk, InPlaceTheOldFileComesBack) {
  const FullDisk& c = GetParam();
  TempFolder folder;
  ScopedMount disk(folder.Path() / c.kind, c.kind, c.size);
  if (!disk.Mounted()) GTEST_SKIP() << "no " << c.kind << " here: " << disk.Why();
  const std::string name = (disk.Path() / "list.csv").string();
  std::string old(c.oldBytes, 'o');
  if (c.hole) std::fill(old.begin() + kMiB, old.begin() + 3 * kMiB, '\0');
  {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The hole is left unwritten: it takes no room until filled.
    for (std::size_t at = 0; at < old.size(); at += kMiB) {
      if (c.hole && at >= kMiB && at < 3 * kMiB) continue;
      ASSERT_EQ(::pwrite(fd, old.data() + at, kMiB, static_cast<off_t>(at)),
                static_cast<ssize_t>(kMiB));
    }
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(old.size())), 0);
    ::close(fd);
  }
  std::filesystem::create_hard_link(name, disk.Path() / "other-name.csv");
  // Leave less room than the list needs.
  {
    const std::string filler = (disk.Path() / "filler").string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(kMiB, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::fsync(fd);
    ::close(fd);
    std::filesystem::resize_file(filler, std::filesystem::file_size(filler) - 2 * kMiB);
    ::sync();
  }
  CellGrid liste = reference::WindowGrid();
  FillList(liste, static_cast<int>(c.oldBytes / 310) + 3000, 'A');
  const std::string error = testing_support::ErrorText([&] { SaveList(liste, name); });
  EXPECT_EQ(error, "Zu wenig Speicherplatz");
  EXPECT_TRUE(ReadFile(name) == old) << "the old list was not kept";
  EXPECT_EQ(Leftovers(disk.Path(), "list.csv"),
            (std::vector<std::string>{"filler", "other-name.csv"}));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveFullDisk,
    testing::Values(FullDisk{"btrfs", std::uintmax_t{128} << 20, 12 * kMiB, false},
                    FullDisk{"ext2", std::uintmax_t{16} << 20, 4 * kMiB, true}),
    [](const testing::TestParamInfo<FullDisk>& param) { return std::string(param.param.kind); });

// No place has room for the copy of the old bytes (the target's folder,
// $TMPDIR, /tmp): the save in place is refused before a byte is written.
TEST(SaveInPlace, IsRefusedWhenNoPlaceHasRoomForTheCopy) {
  TempFolder folder;
  const std::string name = folder / "list.csv";
  const std::string old = std::string(kMiB, 'o') + "end\r\n";
  WriteFile(name, old);
  std::filesystem::create_hard_link(name, folder.Path() / "other-name.csv");
  CellGrid liste = reference::WindowGrid();
  FillList(liste, 12'000, 'a');
  std::string error;
  {
    const FaultyCalls calls({.call = os::Call::kCreate, .error = ENOSPC, .everyTime = true});
    error = testing_support::ErrorText([&] { SaveList(liste, name); });
  }
  EXPECT_EQ(error, "Zu wenig Speicherplatz");
  EXPECT_EQ(writes, 0) << "the file was written to";
  EXPECT_EQ(faultyCalls, 3) << "not every place was tried";
  EXPECT_TRUE(ReadFile(name) == old) << "the old list was not kept";
  EXPECT_EQ(Leftovers(folder.Path(), "list.csv"), std::vector<std::string>{"other-name.csv"});
}

// With a file-size limit the save fails with a German text that names the
// limit instead of ending the program, on either route.
TEST(SaveFileSizeLimit, FailsTheSaveWithItsOwnText) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "replace");
    TempFolder folder;
    const std::string name = folder / "list.csv";
    const std::string old(206, 'o');
    WriteFile(name, old);
    if (inPlace) std::filesystem::create_hard_link(name, folder.Path() / "other-name.csv");
    CellGrid liste = reference::WindowGrid();
    FillList(liste, 1000, 'a');
    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit limit{64 << 10, 64 << 10};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const std::string error = testing_support::ErrorText([&] { SaveList(liste, name); });
      ::_exit(error == "Die Grenze für die Dateigröße ist erreicht" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(ReadFile(name), old);
    EXPECT_EQ(Leftovers(folder.Path(), "list.csv"),
              inPlace ? std::vector<std::string>{"other-name.csv"} : std::vector<std::string>{});
  }
}

// Two saves in place to one file at once: the second waits for the first,
// and the file ends up as the second list, not a blend of the two.
TEST(SaveInPlace, ASecondSaveWaitsForTheFirst) {
  TempFolder folder;
  const std::string name = folder / "list.csv";
  WriteFile(name, "earlier");
  std::filesystem::create_hard_link(name, folder.Path() / "other-name.csv");
  const std::string first(3 * kMiB, '1');
  const std::string second(2 * kMiB, '2');
  std::string error;
  std::thread secondSave;
  {
    OutputFile file(name, first.size());
    file.Write(std::string_view(first).substr(0, 2 * kMiB));
    secondSave = std::thread([&] {
      error = testing_support::ErrorText([&] {
        OutputFile other(name, second.size());
        other.Write(second);
        other.Close();
      });
    });
    // Time for the second save to overwrite, were it not kept waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    file.Write(std::string_view(first).substr(2 * kMiB));
    file.Close();
  }
  secondSave.join();
  EXPECT_EQ(error, "no error");
  EXPECT_TRUE(ReadFile(name) == second) << "the two lists were blended";
}

// Folders that keep every name (chattr +a): a file there is written in
// place, a new one gets its name straight away; nothing is left over that
// could never be removed. Setting the flag needs root.
TEST(SaveAppendOnlyFolder, WritesWithoutLeavingANameBehind) {
  TempFolder folder;
  const std::filesystem::path kept = folder.Path() / "kept";
  std::filesystem::create_directory(kept);
  WriteFile((kept / "list.csv").string(), "earlier");
  const int fd = ::open(kept.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 ||
      (flags |= FS_APPEND_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
    ::close(fd);
    GTEST_SKIP() << "cannot make a folder append-only here";
  }
  CellGrid liste = reference::WindowGrid();
  liste.SetRowCount(1);
  liste.SetCell(0, 0, "neu");
  const std::string existing =
      testing_support::ErrorText([&] { SaveList(liste, (kept / "list.csv").string()); });
  const std::string created =
      testing_support::ErrorText([&] { SaveList(liste, (kept / "new.csv").string()); });
  const std::vector<std::string> names = Leftovers(kept, "");
  flags &= ~FS_APPEND_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  EXPECT_EQ(existing, "no error");
  EXPECT_EQ(created, "no error");
  EXPECT_EQ(ReadFile((kept / "list.csv").string()), "neu;;;;;;;\r\n");
  EXPECT_EQ(ReadFile((kept / "new.csv").string()), "neu;;;;;;;\r\n");
  EXPECT_EQ(names, (std::vector<std::string>{"list.csv", "new.csv"}));
}

// A file mounted over the target's name (as containers do) cannot be
// replaced; it is written in place. Bind mounts need root.
TEST(SaveBindMountedFile, IsWrittenInPlace) {
  TempFolder folder;
  const std::string source = folder / "source.csv";
  const std::string name = folder / "list.csv";
  WriteFile(source, "earlier");
  WriteFile(name, "hidden");
  if (::mount(source.c_str(), name.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount a file here";
  }
  CellGrid liste = reference::WindowGrid();
  liste.SetRowCount(1);
  const std::string error = testing_support::ErrorText([&] { SaveList(liste, name); });
  ::umount2(name.c_str(), MNT_DETACH);
  EXPECT_EQ(error, "no error");
  EXPECT_EQ(ReadFile(source), ";;;;;;;\r\n");
  EXPECT_EQ(ReadFile(name), "hidden");
  EXPECT_EQ(Leftovers(folder.Path(), ""), (std::vector<std::string>{"list.csv", "source.csv"}));
}

// A path within a few bytes of PATH_MAX: the save works relative to its
// folder, so no longer name is ever made from it.
TEST(SaveLongPath, NearTheLimitIsSaved) {
  TempFolder folder;
  std::string name = folder.Path().string();
  const std::string part(200, 'p');
  while (name.size() + part.size() + 1 + std::string("/a.csv").size() < PATH_MAX - 1) {
    name += "/" + part;
    ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
  }
  name += "/" + std::string(PATH_MAX - 1 - name.size() - 1 - 4, 'a') + ".csv";
  ASSERT_EQ(name.size(), std::size_t{PATH_MAX - 1});
  WriteFile(name, "earlier");
  CellGrid liste = reference::WindowGrid();
  liste.SetRowCount(1);
  EXPECT_EQ(testing_support::ErrorText([&] { SaveList(liste, name); }), "no error");
  EXPECT_EQ(ReadFile(name), ";;;;;;;\r\n");
}

}  // namespace
}  // namespace listtrim
