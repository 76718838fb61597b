/*
 * Checks how text is split into lines and which inputs are refused on opening. An in-memory source
 * feeds the reader in pieces of a size the test picks, so that line ends and a 26 fall on
 * different refill edges while the expected lines stay the same. The last test opens real paths in
 * a temporary folder and compares error codes, with 0 standing for a successful open.
 */
#include "core/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;

// Hands out a text in pieces of at most `chunk` bytes.
class MemorySource : public ByteSource {
 public:
  MemorySource(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // The smallest of the request, the piece size and what is left: 5 bytes in pieces of 2 come as
    // 2, 2, 1 and then 0, which marks the end. A piece size of 0 would therefore look like an
    // empty input.
    const std::size_t n = std::min({size, chunk_, bytes_.size() - position_});
    bytes_.copy(buffer, n, position_);
    position_ += n;
    return n;
  }
  void Close() override {}

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

// Asking AtEnd() before each line keeps an empty last line apart from none: "a\n\n" gives two
// lines, "a\n" one.
std::vector<std::string> ReadAllLines(const std::string& bytes, std::size_t bufferSize,
                                      std::size_t chunk) {
  MemorySource source(bytes, chunk);
  TextReader reader(source, bufferSize);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextReader, SplitsLinesAsTheListFileIsRead) {
  // The literals are split after \x1a because a hex escape swallows every hex digit that follows,
  // so a joined "\x1aa" would be a different, too large escape. The row with NUL bytes passes its
  // length, as the string would otherwise end at the first one.
  const std::vector<LineCase> table = {
      {"Empty", "", {}},
      {"LineFeeds", "a\nb", {"a", "b"}},
      {"FinalLineEndChangesNothing", "a\nb\n", {"a", "b"}},
      {"CarriageReturnLineFeed", "a\r\nb\r\n", {"a", "b"}},
      {"Mixed", "a\r\nb\nc", {"a", "b", "c"}},
      {"EmptyLastLine", "a\n\n", {"a", ""}},
      {"LoneCarriageReturnDropped", "a\rb\r\r\nc\r", {"ab", "c"}},
      {"OnlyCarriageReturns", "\r\r\n", {""}},
      {"CtrlZFirstEndsInput",
       "\x1a"
       "a\nb\n",
       {}},
      {"CtrlZAtLineStartEndsInput",
       "a\n\x1a"
       "b\n",
       {"a"}},
      {"CtrlZInsideLineIsAByte",
       "a\x1a"
       "b\nc",
       {"a\x1a"
        "b",
        "c"}},
      {"NulBytesKept", std::string("a\0b\n\0", 5), {std::string("a\0b", 3), std::string("\0", 1)}},
  };
  // Small buffers and short reads make lines span refills.
  const std::size_t shapes[][2] = {{1 << 20, 1 << 20}, {1, 1}, {3, 2}, {4, 7}};
  // With reads of 1 a carriage return never arrives together with its line feed; with the shape
  // {4, 7} the source offers more than the buffer can hold.
  for (const LineCase& c : table) {
    for (const auto& shape : shapes) {
      EXPECT_EQ(ReadAllLines(c.bytes, shape[0], shape[1]), c.lines)
          << c.name << " with buffer " << shape[0] << ", reads of " << shape[1];
    }
  }
}

// The line is over 700 times the buffer's size, so it has to be put together across many refills,
// and the line after it must still come out whole.
TEST(TextReader, ReadsALineLongerThanItsBuffer) {
  const std::string line(3'000'000, 'x');
  EXPECT_EQ(ReadAllLines(line + "\r\nend", 4096, 4096), (std::vector<std::string>{line, "end"}));
}

// After AtEnd() has said the input ended at a 26, ReadLine() gives an empty
// line and takes nothing, however the bytes arrived.
TEST(TextReader, ReadsNothingPastACtrlZThatEndedTheInput) {
  const std::string bytes =
      "a\n\x1a"
      "rest;of;it\nmore\n";
  // Reads of 1 deliver the 26 alone, reads of 2 stop just before it, reads of 3 end with it, and
  // reads of 64 bring all 19 bytes at once, so that the rest already lies in memory when the end
  // is found.
  for (const std::size_t chunk :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{64}}) {
    MemorySource source(bytes, chunk);
    TextReader reader(source, chunk);
    ASSERT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(), "a");
    ASSERT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(), "") << "reads of " << chunk;
    EXPECT_EQ(reader.ReadLine(), "") << "reads of " << chunk;
    EXPECT_TRUE(reader.AtEnd());
  }
}

// Gives the code of the failed open, or 0 if the file opens. An exception of another type is not
// caught here and fails the test.
int OpenError(const std::string& name) {
  try {
    InputFile file(name);
  } catch (const EInOutError& e) {
    return e.ErrorCode();
  }
  return 0;
}

TEST(InputFile, RefusesWhatCannotBeReadWithTheFileLayersCodes) {
  TempFolder folder;
  WriteFile(folder / "list.csv", "a;b\n");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string name;
    int code;
  };
  // A missing last part gives 2. A missing folder, a file used as a folder and an empty name give
  // 3, and what exists but is no regular file gives 5.
  const std::vector<Case> table = {
      {folder / "list.csv", 0},
      {folder / "missing.csv", 2},
      {folder / "missing/list.csv", 3},
      {folder / "list.csv/x", 3},
      {"", 3},
      {folder.Path().string(), 5},
      {folder / "fifo", 5},  // must not wait for a writer
      {"/dev/zero", 5},      // must not read forever
  };
  for (const Case& c : table) EXPECT_EQ(OpenError(c.name), c.code) << "'" << c.name << "'";
}

}  // namespace
}  // namespace listtrim
