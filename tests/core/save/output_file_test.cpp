#include "core/save/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/list/cell_grid.h"
#include "core/steps/list_steps.h"
#include "tests/support/error_text.h"
#include "tests/support/scoped_mount.h"
#include "tests/support/temp_folder.h"
#include "tests/support/varied_text.h"

namespace listtrim {
namespace {

using testing_support::ErrorText;
using testing_support::Names;
using testing_support::ReadFile;
using testing_support::ScopedMount;
using testing_support::TempFolder;
using testing_support::VariedText;
using testing_support::WriteFile;

constexpr std::size_t kBuffer = std::size_t{1} << 20;  // the output file's buffer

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
      for (std::size_t i = 0; i < c.sizes.size(); ++i) expected += VariedText(c.sizes[i], i);
      const std::string error = ErrorText([&] {
        OutputFile file(name, expected.size());
        for (std::size_t i = 0; i < c.sizes.size(); ++i) file.Write(VariedText(c.sizes[i], i));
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

// Where a file is written in place: the temporary folder's own file system,
// and, as root, file systems of 8 MB: a tmpfs has fallocate; a ramfs (of no
// fixed size) and an ext2 do not, so there a full disk shows only in a write.
class InPlaceTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const std::string kind = GetParam();
    place_ = folder_.Path();
    if (kind != "temp-folder") {
      mount_ = std::make_unique<ScopedMount>(place_ / kind, kind, std::uintmax_t{8} << 20);
      if (!mount_->Mounted()) GTEST_SKIP() << "no " << kind << " here: " << mount_->Why();
      place_ = mount_->Path();
    }
    name_ = (place_ / "list.csv").string();
    WriteFile(name_, earlier_);
    // A second name makes the file be written in place.
    std::filesystem::create_hard_link(name_, place_ / "other-name.csv");
  }

  TempFolder folder_;
  std::unique_ptr<ScopedMount> mount_;
  std::filesystem::path place_;
  std::string name_;
  const std::string earlier_ = VariedText(kBuffer + 100, 9);
};

// The file systems of a fixed size.
class SmallDiskTest : public InPlaceTest {};

TEST_P(SmallDiskTest, AFullDiskIsFoundBeforeTheFirstOldByteIsOverwritten) {
  const std::string error = ErrorText([&] {
    OutputFile file(name_, 16 * kBuffer);
    for (int i = 0; i < 16; ++i) file.Write(VariedText(kBuffer, 3));
    file.Close();
  });
  EXPECT_EQ(error, "Zu wenig Speicherplatz");
  EXPECT_EQ(ReadFile(name_), earlier_);
  EXPECT_EQ(std::filesystem::file_size(name_), earlier_.size());
  EXPECT_EQ(Names(place_), (std::vector<std::string>{"list.csv", "other-name.csv"}));
}

// Left off at any point, before or after the first old byte was
// overwritten, shorter or longer than the old text: the file is as it was,
// its length too, though room was made for a longer one.
TEST_P(InPlaceTest, LeftOffAnywhereLeavesTheFileAsItWas) {
  for (const std::size_t size : {std::size_t{1000}, kBuffer + 1, 3 * kBuffer}) {
    SCOPED_TRACE(size);
    {
      OutputFile file(name_, 4 * kBuffer);
      ASSERT_EQ(file.WrittenBy(), Route::kInPlace);
      file.Write(VariedText(size, 1));
    }
    EXPECT_TRUE(ReadFile(name_) == earlier_) << "the file differs from the old one";
    EXPECT_EQ(std::filesystem::file_size(name_), earlier_.size());
    EXPECT_EQ(Names(place_), (std::vector<std::string>{"list.csv", "other-name.csv"}));
  }
}

TEST_P(InPlaceTest, AFileGrowsAndShrinksToExactlyTheNewText) {
  for (const std::size_t size : {3 * kBuffer + 17, std::size_t{10}}) {
    SCOPED_TRACE(size);
    const std::string text = VariedText(size, size);
    OutputFile file(name_, size);
    file.Write(text);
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

// A replacement left off leaves the earlier file and nothing beside it.
TEST(OutputFile, AReplacementLeftOffLeavesNothing) {
  TempFolder folder;
  const std::string name = folder / "list.csv";
  WriteFile(name, "earlier");
  {
    OutputFile file(name, 3 * kBuffer);
    EXPECT_EQ(file.WrittenBy(), Route::kReplace);
    file.Write(VariedText(3 * kBuffer, 2));
  }
  EXPECT_EQ(ReadFile(name), "earlier");
  EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"list.csv"});
}

// A pipe whose other end left it non-blocking, read slowly: a write that
// finds it full waits for room instead of failing, and every byte arrives in
// order.
TEST(OutputFile, AStreamLeftNonBlockingGetsEveryByte) {
  int pipe[2] = {-1, -1};
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  ASSERT_EQ(::fcntl(pipe[1], F_SETFL, ::fcntl(pipe[1], F_GETFL) | O_NONBLOCK), 0);
  const std::string text = VariedText(3 * kBuffer + 5, 4);
  std::string arrived;
  std::thread reader([&] {
    char buffer[16384];
    for (ssize_t n = 0; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
      arrived.append(buffer, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  const std::string error = ErrorText([&] {
    OutputFile file("/dev/fd/" + std::to_string(pipe[1]), text.size());
    EXPECT_EQ(file.WrittenBy(), Route::kStream);
    file.Write(text);
    file.Close();
  });
  ::close(pipe[1]);
  reader.join();
  ::close(pipe[0]);
  EXPECT_EQ(error, "no error");
  EXPECT_TRUE(arrived == text) << arrived.size() << " of " << text.size() << " bytes arrived";
}

}  // namespace
}  // namespace listtrim
