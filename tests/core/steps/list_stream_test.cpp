// The batch mode's streamed pass against the window's steps: a load into a
// fresh grid, N cuts and a save must give the same error and the same bytes
// in the target, whatever the list, the read sizes, the cut count and where
// a read or a write fails.

#include "core/steps/list_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/list/cell_grid.h"
#include "core/steps/list_steps.h"
#include "tests/support/error_text.h"
#include "tests/support/fake_source.h"
#include "tests/support/few_threads.h"
#include "tests/support/random_list.h"
#include "tests/support/scoped_calls.h"
#include "tests/support/temp_folder.h"
#include "tests/support/through_grid.h"

namespace listtrim {
namespace {

using testing_support::ErrorText;
using testing_support::FakeSource;
using testing_support::FewThreads;
using testing_support::RandomList;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::ThroughGrid;
using testing_support::WriteFile;

constexpr const char* kOldText = "old text\n";

std::string Streamed(ByteSource& source, const std::string& target, int cuts,
                     int rowLimit = kMaxListRows) {
  return ErrorText([&] { StreamList(source, target, cuts, rowLimit); });
}

// A target named by a descriptor, as standard output is: written as a
// stream. In memory, so that the many saves cost no disk flushes.
class StreamTarget {
 public:
  StreamTarget() : fd_(::memfd_create("listtrim-stream-test", MFD_CLOEXEC)) { EXPECT_GE(fd_, 0); }
  ~StreamTarget() { ::close(fd_); }
  StreamTarget(const StreamTarget&) = delete;
  StreamTarget& operator=(const StreamTarget&) = delete;

  std::string Name() const { return "/dev/fd/" + std::to_string(fd_); }
  std::string Text() const {
    struct stat info {};
    EXPECT_EQ(::fstat(fd_, &info), 0);
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    EXPECT_EQ(::pread(fd_, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    return text;
  }

 private:
  int fd_;
};

// The first `count` lines of `text`.
std::string FirstLines(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t r = 0; r < count; ++r) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

TEST(ListStream, GivesTheBytesAndErrorOfLoadCutAndSave) {
  std::mt19937 random(1412);
  std::vector<std::string> lists = {
      "",
      "\x1a",
      "\x1a;after\nmore\n",
      "one line",
      "one line\r\n",
      "kopf;a;b;c;d;e;f;/h/p/q\n",
      "kopf;a;b;c;d;e;f;/h/p/q\nx;;;;;;;/1/2/3\n",
      "kopf\r\nx;;;;;;;a/b/c\r\n\n",
      "k;1;2;3;4;5;6;/p\r\n\"a;b\";c;d;e;f;g;h;\"/x/y\";i\r\nr;\r;s\r\r\n\x1a\n",
      "h\na\x1a;b\r\r\nc;;;;;;;/\r",
      "h;;;;;;;x/y\n;;;;;;;\n;;;;;;;/\n;;;;;;;//\n;;;;;;; /a/ \n;;;;;;;\"/b/\"c\"\n",
      "h\n" + std::string(50, ';') + "x\n" + std::string(7, ';') + std::string(300, '/') + "\n",
  };
  for (int i = 0; i < 60; ++i) lists.push_back(RandomList(random));
  const std::size_t chunks[] = {1, 5, 1 << 20};
  const int cutCounts[] = {0, 1, 2, 3, INT_MAX};
  for (std::size_t l = 0; l < lists.size(); ++l) {
    for (std::size_t k = 0; k < std::size(chunks); ++k) {
      const int cuts = cutCounts[(l + k) % std::size(cutCounts)];
      SCOPED_TRACE("list " + std::to_string(l) + ", reads of " + std::to_string(chunks[k]) +
                   ", cuts " + std::to_string(cuts));
      StreamTarget expected;
      FakeSource reference(lists[l], {chunks[k]});
      const std::string expectedError = ThroughGrid(reference, expected.Name(), cuts);
      StreamTarget actual;
      FakeSource source(lists[l], {chunks[k]});
      EXPECT_EQ(Streamed(source, actual.Name(), cuts), expectedError);
      ASSERT_EQ(actual.Text(), expected.Text());
      EXPECT_EQ(source.Closed(), reference.Closed());
    }
  }
}

// Megabytes of lines, split on other threads in blocks: the rows reach the
// target in order and only the list's first row is left uncut, also when
// the pool gets fewer threads than it asks for, or none.
TEST(ListStream, LargeListsComeOutInOrderOnAnyNumberOfThreads) {
  std::mt19937 random(2026);
  std::string bytes;
  while (bytes.size() < (std::size_t{3} << 20)) bytes += RandomList(random) + "\n";
  // A 26 stays only inside lines, where it is an ordinary byte.
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\x1a' && (at == 0 || bytes[at - 1] == '\n')) bytes[at] = 'Z';
  }
  StreamTarget expected;
  FakeSource reference(bytes, {65536});
  ASSERT_EQ(ThroughGrid(reference, expected.Name(), 2), "no error");
  for (const int started : {-1, 0, 1}) {
    SCOPED_TRACE("threads started: " + std::to_string(started));
    StreamTarget actual;
    {
      const FewThreads few(started);
      FakeSource source(bytes, {4099});
      EXPECT_EQ(Streamed(source, actual.Name(), 2), "no error");
    }
    ASSERT_EQ(actual.Text(), expected.Text());
  }
}

// A read failing at any byte: the error of the load; a file target keeps its
// old text; a stream gets the saved lines of the rows read whole before the
// failure, none when fewer than two are, as a list needs a header and a row.
TEST(ListStream, AReadFailingAnywhereFailsAsTheLoad) {
  const std::string bytes =
      "Kopf;1;2;3;4;5;6;Pfad\r\n\"a;1\";b;c;d;e;f;g;/x/y/z\r\n\n  q  ;\"r\"\"s\";\r\nlast;line";
  StreamTarget whole;
  FakeSource unbroken(bytes);
  ASSERT_EQ(ThroughGrid(unbroken, whole.Name(), 1), "no error");
  const std::string saved = whole.Text();
  TempFolder folder;
  const std::string name = folder / "liste.csv";
  for (std::size_t failAt = 0; failAt < bytes.size(); ++failAt) {
    SCOPED_TRACE("failing at " + std::to_string(failAt));
    FakeSource reference(bytes, {1}, failAt);
    const std::string expectedError = ThroughGrid(reference, folder / "unused.csv", 1);
    ASSERT_EQ(expectedError, "E/A-Fehler 30");

    WriteFile(name, kOldText);
    FakeSource toFile(bytes, {1}, failAt);
    EXPECT_EQ(Streamed(toFile, name, 1), expectedError);
    EXPECT_EQ(ReadFile(name), kOldText);

    StreamTarget stream;
    FakeSource toStream(bytes, {1}, failAt);
    EXPECT_EQ(Streamed(toStream, stream.Name(), 1), expectedError);
    const auto read = static_cast<std::size_t>(
        std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(failAt), '\n'));
    EXPECT_EQ(stream.Text(), read >= 2 ? FirstLines(saved, read) : "");
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "unused.csv"));
}

// More lines than a grid can count: the load's error after the rows it can
// hold, also when the line too many is cut short by a failing read.
TEST(ListStream, MoreLinesThanTheGridCountsFailAsTheLoad) {
  const std::string lines = "h;;;;;;;/k\na;;;;;;;/b/c\nd;;;;;;;e/f\ng;;;;;;;/\nlast;;;;;;;x/y\n";
  StreamTarget whole;
  FakeSource unbroken(lines);
  ASSERT_EQ(ThroughGrid(unbroken, whole.Name(), 1), "no error");
  struct Case {
    int limit;
    std::string bytes;
    std::size_t failAt;
  };
  std::vector<Case> cases;
  for (const int limit : {2, 3, 4, 5}) {
    for (const std::string& bytes : {lines, lines + "unfinished", lines.substr(0, 30)}) {
      cases.push_back({limit, bytes, FakeSource::kNeverFails});
      cases.push_back({limit, bytes, bytes.size() - 2});
    }
  }
  TempFolder folder;
  const std::string expected = folder / "expected.csv";
  const std::string name = folder / "liste.csv";
  for (const Case& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit) + ", " + std::to_string(c.bytes.size()) +
                 " bytes, failing at " + std::to_string(c.failAt));
    std::filesystem::remove(expected);
    FakeSource reference(c.bytes, {7}, c.failAt);
    const std::string expectedError = ThroughGrid(reference, expected, 1, c.limit);

    WriteFile(name, kOldText);
    FakeSource toFile(c.bytes, {7}, c.failAt);
    EXPECT_EQ(Streamed(toFile, name, 1, c.limit), expectedError);
    EXPECT_EQ(ReadFile(name), expectedError == "no error" ? ReadFile(expected) : kOldText);

    StreamTarget stream;
    FakeSource toStream(c.bytes, {7}, c.failAt);
    EXPECT_EQ(Streamed(toStream, stream.Name(), 1, c.limit), expectedError);
    // The rows the grid can count reach a stream.
    if (expectedError == kTooManyRows) {
      EXPECT_EQ(stream.Text(), FirstLines(whole.Text(), static_cast<std::size_t>(c.limit)));
    } else if (expectedError == "no error") {
      EXPECT_EQ(stream.Text(), ReadFile(expected));
    }
  }
}

// Writes failing after `writeBudget` bytes, as on a full disk.
long writeBudget = 0;
os::Result<std::size_t> WriteUntilFull(os::Handle file, const char* bytes, std::size_t size) {
  const long n = std::min(static_cast<long>(size), writeBudget);
  if (n <= 0) return os::SystemError{os::Call::kWrite, ENOSPC};
  writeBudget -= n;
  return os::OwnCalls().write(file, bytes, static_cast<std::size_t>(n));
}

// A save that cannot begin or fails part-way gives its error only where the
// load succeeds; a failed load's error comes first, as the load did.
TEST(ListStream, ALoadFailureWinsOverTheSaves) {
  std::string good = "Kopf;;;;;;;Pfad\n";
  while (good.size() < (std::size_t{3} << 20)) good += "a;b;c;d;e;f;g;/x/y/z\r\n";
  const std::size_t brokenAt = good.size() - 5;
  TempFolder folder;
  const std::string name = folder / "liste.csv";
  struct Case {
    const char* name;
    std::string target;
    long budget;  // bytes written before the disk is full
    // What the stream's save says where the window's says "access denied":
    // it refuses a folder as one.
    const char* ownSaveError = nullptr;
  };
  const Case cases[] = {
      {"a folder that is not there", folder / "fehlt/liste.csv", LONG_MAX},
      {"a folder as the target", folder.Path().string(), LONG_MAX, "Ist ein Ordner"},
      {"a disk full at once", name, 0},
      {"a disk full part-way", name, 1 << 20},
  };
  const std::string lists[] = {good, "one line\n"};
  for (const Case& c : cases) {
    for (const std::string& list : lists) {
      for (const std::size_t failAt : {FakeSource::kNeverFails, brokenAt}) {
        if (failAt != FakeSource::kNeverFails && list.size() <= failAt) continue;
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(list.size()) +
                     " bytes, failing at " + std::to_string(failAt));
        testing_support::ScopedCalls full;
        full->write = WriteUntilFull;
        WriteFile(name, kOldText);
        writeBudget = c.budget;
        FakeSource reference(list, {65536}, failAt);
        const std::string windowsError = ThroughGrid(reference, c.target, 1);
        EXPECT_NE(windowsError, "no error");
        const bool ownError = c.ownSaveError && windowsError == "Dateizugriff verweigert";
        const std::string expectedError = ownError ? c.ownSaveError : windowsError;
        writeBudget = c.budget;
        FakeSource source(list, {65536}, failAt);
        EXPECT_EQ(Streamed(source, c.target, 1), expectedError);
        EXPECT_EQ(ReadFile(name), kOldText);
      }
    }
  }
}

// A target with a second name is written in place, its text first into a
// file of its own, as its length is known only at the end: the same bytes,
// which the other name then shows too, for any number of cuts.
TEST(ListStream, ATargetWrittenInPlaceGetsTheSameBytes) {
  const std::string list =
      "Kopf;;;;;;;/k/o/p/f\nz;y;x;w;v;u;t;/s/r\r\n;;;;;;;a/b/c/d/e\n;;;;;;;//\n;;;;;;;/\n"
      ";;;;;;;ohne\n;;;;;;;\n";
  TempFolder folder;
  const std::string expected = folder / "expected.csv";
  const std::string name = folder / "liste.csv";
  WriteFile(name, kOldText);
  std::filesystem::create_hard_link(name, folder / "link.csv");
  for (const int cuts : {0, 1, 2, 3, 5, 6, INT_MAX}) {
    SCOPED_TRACE("cuts " + std::to_string(cuts));
    FakeSource reference(list);
    ASSERT_EQ(ThroughGrid(reference, expected, cuts), "no error");
    WriteFile(name, kOldText);
    FakeSource source(list);
    EXPECT_EQ(Streamed(source, name, cuts), "no error");
    EXPECT_EQ(ReadFile(name), ReadFile(expected));
    EXPECT_EQ(ReadFile(folder / "link.csv"), ReadFile(expected));
  }
}

// Which file a failure concerns, for the batch mode's message: the list
// read wins as its error does; a stop concerns neither.
TEST(ListStream, SaysWhichFileFailed) {
  const std::string good = "Kopf;;;;;;;Pfad\na;b;c;d;e;f;g;/x/y\n";
  const TempFolder folder;
  const std::string name = folder / "liste.csv";
  struct Case {
    const char* name;
    std::string list;
    std::size_t failAt;
    std::string target;
    long budget;  // bytes written before the disk is full
    FailedFile failed;
  };
  const Case cases[] = {
      {"nothing fails", good, FakeSource::kNeverFails, name, LONG_MAX, FailedFile::kNeither},
      {"a read fails", good, 20, name, LONG_MAX, FailedFile::kInput},
      {"a list of one line", "Kopf\n", FakeSource::kNeverFails, name, LONG_MAX, FailedFile::kInput},
      {"a missing folder", good, FakeSource::kNeverFails, folder / "fehlt/x.csv", LONG_MAX,
       FailedFile::kOutput},
      {"a folder", good, FakeSource::kNeverFails, folder.Path().string(), LONG_MAX,
       FailedFile::kOutput},
      {"a full disk", good, FakeSource::kNeverFails, name, 0, FailedFile::kOutput},
      {"a read fails and the disk is full", good, 20, name, 0, FailedFile::kInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool inPlace : {false, true}) {
      SCOPED_TRACE(inPlace ? "in place" : "replacing");
      WriteFile(name, kOldText);
      const std::filesystem::path second = folder.Path() / "zweiter.csv";
      std::filesystem::remove(second);
      if (inPlace) std::filesystem::create_hard_link(name, second);
      testing_support::ScopedCalls full;
      full->write = WriteUntilFull;
      full->copy = [](os::Handle from, std::uint64_t fromOffset, os::Handle to,
                      std::uint64_t toOffset, std::size_t size) -> os::Result<std::size_t> {
        if (writeBudget <= 0) return os::SystemError{os::Call::kCopy, ENOSPC};
        return os::OwnCalls().copy(from, fromOffset, to, toOffset, size);
      };
      writeBudget = c.budget;
      FakeSource source(c.list, {}, c.failAt);
      FailedFile failed = FailedFile::kNeither;
      try {
        StreamList(source, c.target, 1, kMaxListRows, &failed);
      } catch (const std::exception& error) {
        EXPECT_NE(c.failed, FailedFile::kNeither) << error.what();
      }
      EXPECT_EQ(failed, c.failed);
    }
  }
}

// A stream into the file being read is refused before a byte is written,
// through whichever name or descriptor it comes; a stream into another file
// is written, and a FIFO or a device named as the target is one.
TEST(ListStream, RefusesToStreamIntoTheFileItReads) {
  const std::string list = "Kopf;;;;;;;Pfad\na;b;c;d;e;f;g;/x/y\n";
  const TempFolder folder;
  const std::string name = folder / "liste.csv";
  const std::string other = folder / "andere.csv";
  WriteFile(name, list);
  WriteFile(other, list);
  struct Case {
    const char* name;
    std::string target;  // opened for writing as descriptor `fd`, at its end
    bool same;
  };
  const Case cases[] = {{"the same file", name, true},
                        {"a second name of it", folder / "zweiter.csv", true},
                        {"another file", other, false}};
  std::filesystem::create_hard_link(name, folder.Path() / "zweiter.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = ::open(c.target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    InputFile input(name, Streams::kRead);
    FailedFile failed = FailedFile::kNeither;
    const std::string error = testing_support::ErrorText(
        [&] { StreamList(input, "/dev/fd/" + std::to_string(fd), 1, kMaxListRows, &failed); });
    ::close(fd);
    EXPECT_EQ(error, c.same ? kSameFileText : "no error");
    EXPECT_EQ(failed, c.same ? FailedFile::kInput : FailedFile::kNeither);
    EXPECT_EQ(ReadFile(name), list);
  }
  const std::string saved = "Kopf;;;;;;;Pfad\r\na;b;c;d;e;f;g;/x\r\n";
  EXPECT_EQ(ReadFile(other), list + saved);

  // A FIFO is written as its reader reads.
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  std::thread reader([&] { read = ReadFile(fifo); });
  InputFile input(name, Streams::kRead);
  EXPECT_EQ(testing_support::ErrorText([&] { StreamList(input, fifo, 1); }), "no error");
  reader.join();
  EXPECT_EQ(read, saved);
}

// A named input that is no regular file is read as it comes where streams
// are read, a folder refused as one; the window's way refuses both.
TEST(InputFile, ReadsStreamsOnlyWhereAsked) {
  const TempFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { WriteFile(fifo, "abc"); });
  {
    InputFile input(fifo, Streams::kRead);
    char bytes[8] = {};
    std::size_t got = 0;
    for (std::size_t n; (n = input.Read(bytes + got, sizeof bytes - got)) > 0;) got += n;
    EXPECT_EQ(std::string(bytes, got), "abc");
    EXPECT_EQ(input.Size(), 0u);
  }
  writer.join();
  EXPECT_EQ(testing_support::ErrorText([&] { InputFile(folder.Path().string(), Streams::kRead); }),
            "Ist ein Ordner");
  for (const std::string& name : {fifo, folder.Path().string(), std::string("/dev/null")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(testing_support::ErrorText([&] { InputFile{name}; }), "Dateizugriff verweigert");
  }
}

}  // namespace
}  // namespace listtrim
