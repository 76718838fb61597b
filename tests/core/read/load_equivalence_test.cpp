// The load against the reference: lines read by its TextReader, 42 TakeField
// calls per line, each row stored whole with SetRow. Every
// shown cell, the counts and the widths, the error and the rows kept after a
// failure must come out the same, whatever the bytes and however the source
// hands them out.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/steps/list_steps.h"
#include "tests/support/error_text.h"
#include "tests/support/fake_source.h"
#include "tests/support/few_threads.h"
#include "tests/support/random_list.h"
#include "tests/support/reference.h"

namespace listtrim {
namespace {

using testing_support::ErrorText;
using testing_support::FakeSource;
using testing_support::FewThreads;
using testing_support::RandomList;
using testing_support::threadStartsLeft;

// A grid as a user may have it before a load: some rows and texts, also in
// hidden rows and in columns beyond 41.
void Prepare(CellGrid& grid, int variant) {
  if (variant == 0) return;
  grid.SetRowCount(variant == 1 ? 1 : 7);
  for (int r = 0; r < 12; ++r) {
    for (int c : {0, 3, 7, 43})
      grid.SetCell(c, r, "old " + std::to_string(c) + "/" + std::to_string(r));
  }
}

// Everything a user can see, cut or save of a grid, and the columns beyond
// the 42 a load fills.
std::string Visible(const CellGrid& grid) {
  std::string text = std::to_string(grid.RowCount()) + " rows, " +
                     std::to_string(grid.FixedRows()) + " fixed, widths";
  for (int c = 0; c < grid.ColCount(); ++c) text += " " + std::to_string(grid.ColWidth(c));
  text += "\n";
  for (int r = 0; r < std::max(grid.RowCount(), 12); ++r) {
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 43}) text.append(grid.Cell(c, r)).append("|");
    text += "\n";
  }
  return text;
}

TEST(LoadEquivalence, LoadsAsTakeFieldAndSetRowDid) {
  std::mt19937 random(424242);
  std::vector<std::string> lists = {
      "",
      "\x1a",
      "h\n",
      "h;i\r\na;b\n\x1a;after\nc\n",
      "h\na\x1a;b\r\r\nc\r",
      "\"a;b\";c;d;e;f;g;h;\"/x/y\";i;j\n" + std::string(50, ';') + "x\n\n",
  };
  for (int i = 0; i < 150; ++i) lists.push_back(RandomList(random));
  const std::size_t chunks[] = {1, 2, 3, 16, 17, 1 << 20};
  for (std::size_t l = 0; l < lists.size(); ++l) {
    const std::string& bytes = lists[l];
    for (const std::size_t chunk : chunks) {
      const int variant = static_cast<int>((l + chunk) % 3);
      CellGrid expected = reference::WindowGrid();
      Prepare(expected, variant);
      FakeSource reference(bytes, {chunk});
      const std::string expectedError =
          ErrorText([&] { reference::LoadList(expected, reference); });
      CellGrid actual = reference::WindowGrid();
      Prepare(actual, variant);
      FakeSource source(bytes, {chunk});
      EXPECT_EQ(ErrorText([&] { LoadList(actual, source); }), expectedError) << "list " << l;
      ASSERT_EQ(Visible(actual), Visible(expected)) << "list " << l << ", reads of " << chunk;
    }
  }
}

// A read failing part-way, at every byte of a list: the rows before it stay,
// the row count as last written, the failed line's row as it was.
TEST(LoadEquivalence, AReadFailingAnywhereLeavesWhatItLeftBefore) {
  const std::string bytes =
      "Kopf;Pfad\r\n\"a;1\";b;c;d;e;f;g;/x/y/z\r\n\n  q  ;\"r\"\"s\";\r\nlast;line";
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}}) {
    for (std::size_t failAt = 0; failAt < bytes.size(); ++failAt) {
      CellGrid expected = reference::WindowGrid();
      Prepare(expected, 2);
      FakeSource reference(bytes, {chunk}, failAt);
      const std::string expectedError =
          ErrorText([&] { reference::LoadList(expected, reference); });
      ASSERT_EQ(expectedError, "E/A-Fehler 30");
      CellGrid actual = reference::WindowGrid();
      Prepare(actual, 2);
      FakeSource source(bytes, {chunk}, failAt);
      EXPECT_EQ(ErrorText([&] { LoadList(actual, source); }), expectedError);
      ASSERT_EQ(Visible(actual), Visible(expected)) << "failing at " << failAt;
    }
  }
}

// Lists of several megabytes, read in blocks that other threads split: the
// rows come out in order whatever the read sizes, a read failing near any
// block's end keeps exactly the rows before it, and a 26 at a line start late
// in the list ends it there, the bytes after it unread.
TEST(LoadEquivalence, LargeListsLoadAsLineByLine) {
  std::mt19937 random(20261215);
  std::string bytes;
  while (bytes.size() < (std::size_t{3} << 20)) {
    bytes += RandomList(random);
    bytes += random() % 2 ? "\r\n" : "\n";
  }
  // A 26 stays only inside lines, where it is an ordinary byte.
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\x1a' && (at == 0 || bytes[at - 1] == '\n')) bytes[at] = 'Z';
  }
  std::string ended = bytes.substr(0, (std::size_t{5} << 19) + 3);
  ended += "\n\x1a;rest\n";
  ended += bytes.substr(0, 1 << 20);
  struct Case {
    const char* name;
    const std::string& bytes;
    std::size_t chunk;
    std::size_t failAt;
  };
  std::vector<Case> cases = {
      {"whole reads", bytes, std::size_t{1} << 20, FakeSource::kNeverFails},
      {"odd reads", bytes, 4099, FakeSource::kNeverFails},
      {"ended by 26", ended, 65537, FakeSource::kNeverFails},
      {"ended by 26, failing after it", ended, 65537, ended.size() - 10},
  };
  for (const std::size_t block : {std::size_t{256} << 10, std::size_t{1} << 20}) {
    for (const std::size_t at : {block - 1, block, block + 1, 5 * block + 17}) {
      cases.push_back({"failing near a block's end", bytes, 65536, at});
      cases.push_back({"failing near a block's end, short reads", bytes, 1000, at});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(c.chunk) + ", failing at " +
                 std::to_string(c.failAt));
    CellGrid expected = reference::WindowGrid();
    Prepare(expected, 2);
    FakeSource reference(c.bytes, {c.chunk}, c.failAt);
    const std::string expectedError = ErrorText([&] { reference::LoadList(expected, reference); });
    CellGrid actual = reference::WindowGrid();
    Prepare(actual, 2);
    FakeSource source(c.bytes, {c.chunk}, c.failAt);
    EXPECT_EQ(ErrorText([&] { LoadList(actual, source); }), expectedError);
    ASSERT_EQ(actual.RowCount(), expected.RowCount());
    for (int r = 0; r < expected.RowCount() + 2; ++r) {
      for (int col = 0; col < 8; ++col) {
        ASSERT_EQ(actual.Cell(col, r), expected.Cell(col, r)) << "row " << r << ", column " << col;
      }
    }
    ASSERT_EQ(Visible(actual), Visible(expected));
  }
}

// A load that gets fewer helper threads than it asks for, or none, goes on
// with those it has and gives the grid, and the error, of a normal load.
TEST(LoadEquivalence, ALoadThatCannotStartItsThreadsGoesOnWithoutThem) {
  std::mt19937 random(1105);
  std::string bytes;
  while (bytes.size() < (std::size_t{2} << 20)) bytes += RandomList(random) + "\n";
  for (const std::size_t failAt : {FakeSource::kNeverFails, (std::size_t{3} << 19) + 5}) {
    CellGrid expected = reference::WindowGrid();
    Prepare(expected, 2);
    FakeSource normal(bytes, {65536}, failAt);
    const std::string expectedError = ErrorText([&] { LoadList(expected, normal); });
    for (const int started : {0, 1}) {
      SCOPED_TRACE("threads started: " + std::to_string(started) + ", failing at " +
                   std::to_string(failAt));
      const FewThreads threads(started);
      CellGrid actual = reference::WindowGrid();
      Prepare(actual, 2);
      FakeSource source(bytes, {65536}, failAt);
      const std::string error = ErrorText([&] { LoadList(actual, source); });
      EXPECT_LT(threadStartsLeft, 0) << "the load asked for more threads than it got";
      EXPECT_EQ(error, expectedError);
      ASSERT_EQ(Visible(actual), Visible(expected));
      for (int r = 0; r < expected.RowCount(); ++r) {
        for (int col = 0; col < 8; ++col) ASSERT_EQ(actual.Cell(col, r), expected.Cell(col, r));
      }
    }
  }
}

}  // namespace
}  // namespace listtrim
