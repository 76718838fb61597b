#include "core/read/block_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/failure/in_out_error.h"
#include "tests/support/fake_source.h"

namespace listtrim {
namespace {

using testing_support::FakeSource;

struct Read {
  std::vector<std::string> blocks;
  bool failed = false;
  bool inLine = false;
};

Read ReadAll(FakeSource& source) {
  BlockReader reader(source);
  LineBlock block;
  Read read;
  while (!reader.Ended()) {
    reader.Fill(block);
    // Copied out because the next Fill reuses the same block.
    read.blocks.emplace_back(block.input.data(), block.size);
  }
  EXPECT_LE(reader.BytesRead(), source.Offset());
  // A failed read does not leave Fill as an exception; the reader keeps it, so it is rethrown here
  // to check its code.
  if (reader.Failure()) {
    read.failed = true;
    try {
      std::rethrow_exception(reader.Failure());
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), io_code::kReadFault);
    }
  }
  read.inLine = reader.InLine();
  reader.Fill(block);
  EXPECT_EQ(block.size, 0u) << "nothing more once the input has ended";
  return read;
}

// Blocks hold whole lines, in order, up to a 26 that begins a line or up to
// the last line end before a failed read; the bytes of a line begun before
// that read are not lost but told of.
TEST(BlockReader, HandsOutTheInputInWholeLinesUpToItsEnd) {
  std::mt19937 random(2612);
  std::string lines;
  while (lines.size() < (std::size_t{3} << 20)) {
    lines += std::string(random() % 300, 'x') + (random() % 2 ? "\r\n" : "\n");
    // The literal is split because \x1a would otherwise take the b as another hex digit.
    if (random() % 500 == 0)
      lines +=
          "a\x1a"
          "b\n";  // a 26 inside a line is a byte
  }
  const std::string longLine = "h\n" + std::string(std::size_t{700} << 10, 'L') + "\ntail";
  // The cut falls just after the first line end at or past 1 MiB, so the 26 begins a line and the
  // second copy of the lines must not come out.
  const std::string ended = lines.substr(0, lines.find('\n', 1 << 20) + 1) + "\x1a" + lines;
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> pieces;
    std::size_t failAt;
  };
  const std::vector<Case> table = {
      {"whole reads", lines, {}, FakeSource::kNeverFails},
      {"short reads", lines, {1, 7, 4099}, FakeSource::kNeverFails},
      {"a line longer than a block", longLine, {65536}, FakeSource::kNeverFails},
      {"ended by a 26", ended, {65537}, FakeSource::kNeverFails},
      {"ended by a 26 at the start",
       "\x1a"
       "a\n",
       {},
       FakeSource::kNeverFails},
      {"empty", "", {}, FakeSource::kNeverFails},
      {"failing within a line", lines, {4099}, (std::size_t{1} << 20) + 3},
      {"failing at the first read", lines, {}, 0},
      {"failing within a long line", longLine, {65536}, std::size_t{300} << 10},
      {"failing after the last line end", "a\nb\n", {}, 4},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    FakeSource source(c.text, c.pieces, c.failAt);
    const Read read = ReadAll(source);
    std::string joined;
    for (const std::string& block : read.blocks) {
      // Only the last block may end without a line end, as with "tail" in longLine.
      EXPECT_TRUE(block.empty() || block.back() == '\n' || &block == &read.blocks.back());
      joined += block;
    }
    const std::string handed = c.text.substr(0, source.Offset());
    std::string expected = handed;
    const std::size_t stop = handed.find("\n\x1a");
    if (handed.starts_with('\x1a')) {
      expected.clear();
    } else if (stop != std::string::npos) {
      expected = handed.substr(0, stop + 1);
    } else if (read.failed) {
      // With "a\nb\n" failing at 4, rfind gives 3 and all four bytes are expected, so InLine is
      // false. With no line end, npos + 1 wraps to 0 and nothing is expected.
      expected = handed.substr(0, handed.rfind('\n') + 1);
    }
    EXPECT_EQ(read.failed, c.failAt != FakeSource::kNeverFails);
    EXPECT_EQ(read.inLine, read.failed && expected.size() < handed.size());
    ASSERT_EQ(joined.size(), expected.size());
    // Compared as a bool so that a mismatch does not print megabytes of text.
    EXPECT_TRUE(joined == expected);
  }
}

}  // namespace
}  // namespace listtrim
