#include "core/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/cell_grid.h"
#include "core/list_steps.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_folder.h"

// The largest block asked of operator new while a test watches: a text
// copied into a buffer of its own size shows up here. And memory running out:
// while `allocationsUntilFailure` counts down, the allocation that takes it to
// 0 fails as a full memory would. Replaces the global operator new of this
// test program.
namespace {
std::atomic<bool> watchingAllocations{false};
std::atomic<std::size_t> largestAllocation{0};
std::atomic<long> allocationsUntilFailure{-1};
}  // namespace

void* operator new(std::size_t size) {
  if (allocationsUntilFailure.load(std::memory_order_relaxed) >= 0 &&
      allocationsUntilFailure.fetch_sub(1) == 1) {
    throw std::bad_alloc();
  }
  if (watchingAllocations.load(std::memory_order_relaxed)) {
    std::size_t largest = largestAllocation.load(std::memory_order_relaxed);
    while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
    }
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// GCC takes free() after an inlined operator new for a mismatch; here the
// two belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace listtrim {
namespace {

using testing_support::ErrorText;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

constexpr std::size_t kBuffer = std::size_t{1} << 20;  // the output file's buffer

// Bytes that differ from text to text and from place to place, so that a
// piece written twice, left out or out of order shows.
std::string Text(std::size_t size, std::size_t seed) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('!' + (i * 7 + seed) % 90);
  return text;
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Texts of every size around the buffer's, written to a new file and over an
// existing one in place: the file holds exactly their bytes in order.
TEST(OutputFile, WritesEveryTextWholeAndInOrder) {
  struct Case {
    const char* name;
    std::vector<std::size_t> sizes;
  };
  const Case cases[] = {
      {"small", {1, 10, 100}},
      {"empty-texts", {0, 5, 0, 0, 3}},
      {"fills-the-buffer-exactly", {kBuffer - 1, 1, 5}},
      {"buffer-sized", {kBuffer, kBuffer}},
      {"one-more-than-the-buffer", {10, kBuffer + 1, 3}},
      {"huge-after-a-partly-full-buffer", {kBuffer / 2, 3 * kBuffer, kBuffer / 2 + 1}},
  };
  for (const Case& c : cases) {
    for (const bool inPlace : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inPlace ? " in place" : " new file"));
      TempFolder folder;
      const std::string name = folder / "list.csv";
      if (inPlace) {
        WriteFile(name, std::string(2 * kBuffer, '#'));
        std::filesystem::create_hard_link(name, folder.Path() / "other-name.csv");
      }
      std::string expected;
      for (std::size_t i = 0; i < c.sizes.size(); ++i) expected += Text(c.sizes[i], i);
      const std::string error = ErrorText([&] {
        OutputFile file(name, expected.size());
        for (std::size_t i = 0; i < c.sizes.size(); ++i) file.Write(Text(c.sizes[i], i));
        file.Close();
      });
      ASSERT_EQ(error, "no error");
      EXPECT_TRUE(ReadFile(name) == expected) << "the file differs from what was written";
      if (inPlace) {
        EXPECT_TRUE(ReadFile(folder / "other-name.csv") == expected);
      }
      EXPECT_EQ(Names(folder.Path()).size(), inPlace ? 2u : 1u);
    }
  }
}

TEST(OutputFile, AHugeCellIsSavedWithoutACopyOfItsOwn) {
  TempFolder folder;
  CellGrid liste(8, 120, 18);
  const std::string cell = Text(16 * kBuffer, 1);
  liste.SetRowCount(2);
  liste.SetCell(3, 1, cell);
  largestAllocation = 0;
  watchingAllocations = true;
  const std::string error = ErrorText([&] { SaveList(liste, folder / "list.csv"); });
  watchingAllocations = false;
  ASSERT_EQ(error, "no error");
  EXPECT_LT(largestAllocation.load(), cell.size());
  EXPECT_TRUE(ReadFile(folder / "list.csv") == ";;;;;;;\r\n;;;" + cell + ";;;;\r\n");
}

// Whichever allocation of a save finds the memory full, the save fails with
// std::bad_alloc and leaves the file whole: the old list byte for byte, or,
// failing after the new list took its place, the new list; and nothing beside
// it. On the replacing route and in place alike.
TEST(OutputFile, RunningOutOfMemoryAnywhereLeavesAWholeFile) {
  CellGrid liste(8, 120, 18);
  liste.SetRowCount(3);
  liste.SetCell(0, 0, "Kopf");
  liste.SetCell(7, 1, "a/b");
  const std::string huge = Text(2 * kBuffer, 3);  // a line larger than the buffer
  liste.SetCell(2, 2, huge);
  const std::string saved = "Kopf;;;;;;;\r\n;;;;;;;a/b\r\n;;" + huge + ";;;;;\r\n";
  const std::string earlier = "earlier list\r\n";
  for (const bool inPlace : {false, true}) {
    long failed = 0;
    for (long failAt = 1;; ++failAt) {
      SCOPED_TRACE(std::string(inPlace ? "in place" : "replacing") + ", allocation " +
                   std::to_string(failAt));
      ASSERT_LT(failAt, 1000) << "the save never got through";
      TempFolder folder;
      const std::string name = folder / "list.csv";
      WriteFile(name, earlier);
      if (inPlace) std::filesystem::create_hard_link(name, folder.Path() / "other-name.csv");
      const std::vector<std::string> namesBefore = Names(folder.Path());

      bool outOfMemory = false;
      allocationsUntilFailure = failAt;
      try {
        SaveList(liste, name);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
      allocationsUntilFailure = -1;

      EXPECT_EQ(Names(folder.Path()), namesBefore);
      const std::string after = ReadFile(name);
      if (!outOfMemory) {
        EXPECT_TRUE(after == saved) << "the saved list differs";
        break;
      }
      ++failed;
      EXPECT_TRUE(after == earlier || after == saved)
          << "left " << after.size() << " bytes: " << after.substr(0, 40);
    }
    // Else the save allocates nothing, and this test shows nothing.
    EXPECT_GT(failed, 0);
  }
}

// Runs a program found on the PATH, its output discarded; true when it ran
// and succeeded.
bool RunProgram(std::vector<std::string> args) {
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

// Where a file is written in place: the temporary folder's own file system,
// and, as root, file systems of 8 MB that show how room is made: a tmpfs has
// fallocate; a ramfs (of no fixed size) and an ext2 do not, so there room is
// made by writing past the old end.
class InPlaceTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const std::string kind = GetParam();
    place_ = folder_.Path();
    if (kind != "temp-folder") {
      place_ /= kind;
      std::filesystem::create_directory(place_);
      if (!Mount(kind)) GTEST_SKIP() << "cannot mount a " << kind << " here";
      mounted_ = true;
    }
    name_ = (place_ / "list.csv").string();
    WriteFile(name_, earlier_);
    // A second name makes the file be written in place.
    std::filesystem::create_hard_link(name_, place_ / "other-name.csv");
  }
  void TearDown() override {
    if (mounted_) ::umount2(place_.c_str(), MNT_DETACH);
  }

  bool Mount(const std::string& kind) {
    if (kind == "ext2") {
      const std::string image = folder_ / "ext2.img";
      std::ofstream{image}.close();
      std::filesystem::resize_file(image, std::uintmax_t{8} << 20);
      return RunProgram({"mke2fs", "-q", "-t", "ext2", "-F", image}) &&
             RunProgram({"mount", "-o", "loop", image, place_.string()}) &&
             std::filesystem::remove(place_ / "lost+found");
    }
    return ::mount(kind.c_str(), place_.c_str(), kind.c_str(), 0,
                   kind == "tmpfs" ? "size=8m" : nullptr) == 0;
  }

  TempFolder folder_;
  std::filesystem::path place_;
  bool mounted_ = false;
  std::string name_;
  const std::string earlier_ = "earlier list\r\n";
};

// The file systems of a fixed size.
class SmallDiskTest : public InPlaceTest {};

TEST_P(SmallDiskTest, AFullDiskIsFoundBeforeTheFirstOldByteIsOverwritten) {
  const std::string error = ErrorText([&] {
    OutputFile file(name_, 16 * kBuffer);
    for (int i = 0; i < 16; ++i) file.Write(Text(kBuffer, 3));
    file.Close();
  });
  EXPECT_EQ(error, "Zu wenig Speicherplatz");
  EXPECT_EQ(ReadFile(name_), earlier_);
  EXPECT_EQ(std::filesystem::file_size(name_), earlier_.size());
  EXPECT_EQ(Names(place_), (std::vector<std::string>{"list.csv", "other-name.csv"}));
}

// Left off before the first old byte is overwritten (a stop, a failure in
// the rows), the file is as it was, its length too, though room was made for
// a longer one.
TEST_P(InPlaceTest, LeftOffBeforeOverwritingLeavesTheFileAsItWas) {
  {
    OutputFile file(name_, 3 * kBuffer);
    file.Write(Text(1000, 1));
    EXPECT_FALSE(file.Overwriting());
  }
  EXPECT_EQ(ReadFile(name_), earlier_);
  EXPECT_EQ(std::filesystem::file_size(name_), earlier_.size());
  EXPECT_EQ(Names(place_), (std::vector<std::string>{"list.csv", "other-name.csv"}));
}

TEST_P(InPlaceTest, AFileGrowsAndShrinksToExactlyTheNewText) {
  for (const std::size_t size : {3 * kBuffer + 17, std::size_t{10}}) {
    SCOPED_TRACE(size);
    const std::string text = Text(size, size);
    OutputFile file(name_, size);
    file.Write(text);
    // Only what no longer fits the buffer has reached the file yet.
    EXPECT_EQ(file.Overwriting(), size > kBuffer);
    file.Close();
    EXPECT_TRUE(ReadFile(name_) == text);
    EXPECT_TRUE(ReadFile((place_ / "other-name.csv").string()) == text);
  }
}

// A name without a dash, as test names take.
std::string FileSystemName(const testing::TestParamInfo<const char*>& param) {
  std::string name = param.param;
  std::erase(name, '-');
  return name;
}

INSTANTIATE_TEST_SUITE_P(FileSystems, InPlaceTest,
                         testing::Values("temp-folder", "tmpfs", "ramfs", "ext2"), FileSystemName);
INSTANTIATE_TEST_SUITE_P(SmallDisks, SmallDiskTest, testing::Values("tmpfs", "ext2"),
                         FileSystemName);

// A new file is never in place: a stop can always be honoured.
TEST(OutputFile, ReplacingNeverOverwrites) {
  TempFolder folder;
  const std::string name = folder / "list.csv";
  WriteFile(name, "earlier");
  {
    OutputFile file(name, 3 * kBuffer);
    file.Write(Text(3 * kBuffer, 2));
    EXPECT_FALSE(file.Overwriting());
  }
  EXPECT_EQ(ReadFile(name), "earlier");
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"list.csv"});
}

}  // namespace
}  // namespace listtrim
