// How much memory a save asks for, and what it leaves when memory runs out,
// both through operator new, which this test program replaces for all of its
// code; hence a program of its own.

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/list/cell_grid.h"
#include "core/os/system_calls.h"
#include "core/read/text_file.h"
#include "core/steps/list_steps.h"
#include "core/steps/list_stream.h"
#include "tests/support/error_text.h"
#include "tests/support/fake_source.h"
#include "tests/support/reference.h"
#include "tests/support/scoped_calls.h"
#include "tests/support/temp_folder.h"
#include "tests/support/varied_text.h"
#include "tests/support/watched_new.h"

namespace listtrim {
namespace {

using testing_support::allocationsUntilFailure;
using testing_support::ErrorText;
using testing_support::FakeSource;
using testing_support::largestAllocation;
using testing_support::liveBytes;
using testing_support::mostLiveBytes;
using testing_support::Names;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::VariedText;
using testing_support::watchingAllocations;
using testing_support::WriteFile;

constexpr std::size_t kBuffer = std::size_t{1} << 20;  // the output file's buffer

TEST(OutputFile, AHugeCellIsSavedWithoutACopyOfItsOwn) {
  TempFolder folder;
  CellGrid liste = reference::WindowGrid();
  const std::string cell = VariedText(16 * kBuffer, 1);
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
  CellGrid liste = reference::WindowGrid();
  liste.SetRowCount(3);
  liste.SetCell(0, 0, "Kopf");
  liste.SetCell(7, 1, "a/b");
  const std::string huge = VariedText(2 * kBuffer, 3);  // a line larger than the buffer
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

// The batch mode's memory, with its stream targets named by descriptors, as
// POSIX has them.
#if !defined(_WIN32)

// Pages mapped through the table of calls while a WatchedPages lives, and
// their most since a test set it to the bytes mapped then.
std::atomic<std::size_t> mappedBytes{0};
std::atomic<std::size_t> mostMappedBytes{0};

void NoteMapped(std::size_t added, std::size_t taken) {
  const std::size_t now = mappedBytes.fetch_add(added) + added - taken;
  mappedBytes.fetch_sub(taken);
  std::size_t most = mostMappedBytes.load();
  while (now > most && !mostMappedBytes.compare_exchange_weak(most, now)) {
  }
}

class WatchedPages {
 public:
  WatchedPages() {
    calls_->mapPages = [](std::size_t size, os::Pages kind) {
      const auto pages = os::OwnCalls().mapPages(size, kind);
      if (pages) NoteMapped(size, 0);
      return pages;
    };
    calls_->remapPages = [](void* pages, std::size_t size, std::size_t newSize, os::Pages kind) {
      const auto moved = os::OwnCalls().remapPages(pages, size, newSize, kind);
      if (moved) NoteMapped(newSize, size);
      return moved;
    };
    calls_->unmapPages = [](void* pages, std::size_t size) {
      os::OwnCalls().unmapPages(pages, size);
      NoteMapped(0, size);
    };
  }

  // The most memory taken, on the heap and in pages, from now on until Most().
  void Start() {
    mostLiveBytes = liveBytes.load();
    mostMappedBytes = mappedBytes.load();
    heapBefore_ = liveBytes.load();
    pagesBefore_ = mappedBytes.load();
  }
  std::size_t Most() const {
    return mostLiveBytes.load() - heapBefore_ + mostMappedBytes.load() - pagesBefore_;
  }

 private:
  testing_support::ScopedCalls calls_;
  std::size_t heapBefore_ = 0;
  std::size_t pagesBefore_ = 0;
};

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Lines of eight fields and a few more, `bytes` of them.
std::string Lines(std::size_t bytes) {
  std::string list = "Name;Vorname;Ort;PLZ;Strasse;Telefon;Nr;Pfad;Extra\r\n";
  for (int i = 0; list.size() < bytes; ++i) {
    list += "M\xfcller " + std::to_string(i) + ";Anna;K\xf6ln;50667;Hauptstr. " +
            std::to_string(i % 97) + ";0221;" + std::to_string(i % 7) + ";/srv/daten/" +
            std::to_string(i % 5000) + "/liste.csv;x;y\r\n";
  }
  return list;
}

// Where the batch mode's target is: a file replaced, one written in place,
// a stream.
enum class BatchTarget { kReplaced, kSecondName, kStream };

class BatchMemoryTest : public testing::TestWithParam<BatchTarget> {};

// The batch mode holds a few blocks of the list whatever its size, on every
// way of writing its target: a new file that takes the target's place, the
// target written in place (its text goes to a file first), a stream.
TEST_P(BatchMemoryTest, HoldsAFewBlocksWhateverTheListsSize) {
  TempFolder folder;
  const std::string input = folder / "liste.csv";
  WriteFile(input, Lines(48 * kMiB));
  const std::string expected = folder / "erwartet.csv";
  {
    InputFile file(input);
    ASSERT_EQ(ErrorText([&] { StreamList(file, expected, 1); }), "no error");
  }
  std::string target = folder / "aus.csv";
  WriteFile(target, "earlier\r\n");
  int stream = -1;
  switch (GetParam()) {
    case BatchTarget::kReplaced:
      break;
    case BatchTarget::kSecondName:
      std::filesystem::create_hard_link(target, folder.Path() / "zweiter.csv");
      break;
    case BatchTarget::kStream:
      stream = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      ASSERT_GE(stream, 0);
      target = "/dev/fd/" + std::to_string(stream);
      break;
  }
  WatchedPages watched;
  watched.Start();
  {
    InputFile file(input);
    EXPECT_EQ(ErrorText([&] { StreamList(file, target, 1); }), "no error");
  }
  const std::size_t most = watched.Most();
  if (stream >= 0) ::close(stream);
  EXPECT_LT(most, 16 * kMiB);
  EXPECT_TRUE(ReadFile(folder / "aus.csv") == ReadFile(expected));
}

INSTANTIATE_TEST_SUITE_P(Routes, BatchMemoryTest,
                         testing::Values(BatchTarget::kReplaced, BatchTarget::kSecondName,
                                         BatchTarget::kStream),
                         [](const testing::TestParamInfo<BatchTarget>& param) {
                           switch (param.param) {
                             case BatchTarget::kReplaced:
                               return "Replaced";
                             case BatchTarget::kSecondName:
                               return "SecondName";
                             case BatchTarget::kStream:
                               return "Stream";
                           }
                           return "";
                         });

// A long line costs its bytes and its saved line's, about twice its length:
// no copy of its fields of their own, none without its carriage returns,
// none as its buffer grows.
TEST(BatchMemory, ALongLineCostsAboutTwiceItsLength) {
  const std::size_t length = 32 * kMiB;
  std::string path = VariedText(length, 5);
  std::replace(path.begin(), path.end(), ';', ',');
  for (std::size_t at = 1000; at < length; at += 1000) path[at] = '\r';
  const std::string list = "Kopf;;;;;;;Pfad\n;;;;;;;" + path + "/x\r\nende;;;;;;;/a/b\n";
  FakeSource source(list);
  WatchedPages watched;
  watched.Start();
  EXPECT_EQ(ErrorText([&] { StreamList(source, "/dev/null", 1); }), "no error");
  EXPECT_LT(watched.Most(), 2 * length + 8 * kMiB);
}

// A line without end: a header and a row, then bytes that never end a line.
class EndlessLine final : public ByteSource {
 public:
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::string_view start = "Kopf;;;;;;;Pfad\na;;;;;;;/x/y\n";
    const std::size_t n = std::min(size, start.size() - std::min(given_, start.size()));
    std::memcpy(buffer, start.data() + given_, n);
    std::memset(buffer + n, 'x', size - n);
    given_ += size;
    return size;
  }
  void Close() override {}

 private:
  std::size_t given_ = 0;
};

// A line that does not fit in the memory the system has left ends the run as
// memory running out does, before it takes that memory, and a stream keeps
// the rows before it.
TEST(BatchMemory, ALineThatCannotFitRunsOutOfMemoryBeforeTheSystemDoes) {
  WatchedPages watched;
  testing_support::ScopedCalls calls;
  calls->memoryLeft = [] { return std::uint64_t{256} << 20; };
  const int fd = ::memfd_create("listtrim-endless", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  EndlessLine source;
  watched.Start();
  bool outOfMemory = false;
  try {
    StreamList(source, "/dev/fd/" + std::to_string(fd), 1);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  EXPECT_TRUE(outOfMemory);
  EXPECT_LT(watched.Most(), 256 * kMiB);
  EXPECT_EQ(ReadFile("/proc/self/fd/" + std::to_string(fd)), "Kopf;;;;;;;Pfad\r\na;;;;;;;/x\r\n");
  ::close(fd);
}

#endif  // !defined(_WIN32)

}  // namespace
}  // namespace listtrim
