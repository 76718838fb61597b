#include "core/steps/cut_history.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/list/length_table.h"
#include "core/steps/list_steps.h"
#include "core/steps/row_chunks.h"
#include "tests/support/few_threads.h"
#include "tests/support/reference.h"

namespace listtrim {
namespace {

// Every stored text of the first rows and columns, shown or not.
std::vector<std::string> Texts(const CellGrid& grid) {
  std::vector<std::string> texts;
  for (int r = 0; r < grid.RowCount() + 2; ++r) {
    for (int c = 0; c < 12; ++c) texts.emplace_back(grid.Cell(c, r));
  }
  return texts;
}

// Paths of several segments, none, empty ones, tails too long for one length
// byte and records too long for one-byte ends, bytes above 127, and texts in
// the columns after the path column and in the row past the last one.
void FillList(CellGrid& grid) {
  const std::string longSegment(300, 'x');
  const std::vector<std::string> paths = {
      "Pfad/Kopf",
      "/a/b/c",
      "plain",
      "",
      "a//",
      "d/e/f/g",
      "/" + longSegment,
      "\xe4/\xf6/\xfc",
      "x/" + longSegment + "/y/" + longSegment,
  };
  grid.SetRowCount(static_cast<int>(paths.size()));
  for (int r = 0; r < grid.RowCount(); ++r) {
    grid.SetCell(0, r, "n" + std::to_string(r));
    grid.SetCell(7, r, paths[static_cast<std::size_t>(r)]);
    if (r % 2 == 1) grid.SetCell(8, r, "acht/8");
    if (r % 3 == 1) grid.SetCell(11, r, "elf");
  }
  grid.SetCell(7, grid.RowCount(), "past/the/rows");
}

TEST(CutHistory, UndoAndRedoWalkThroughTheGridsBetweenTheCuts) {
  for (const int cuts : {1, 2, 3, 5}) {
    SCOPED_TRACE(cuts);
    CellGrid grid = reference::WindowGrid();
    FillList(grid);
    CutHistory history;
    EXPECT_FALSE(history.CanUndo());
    std::vector<std::vector<std::string>> after{Texts(grid)};  // after[n]: after n cuts
    for (int n = 0; n < cuts; ++n) {
      history.Cut(grid);
      after.push_back(Texts(grid));
    }
    ASSERT_NE(after[1], after[0]);
    for (int n = cuts; n > 0; --n) {
      ASSERT_TRUE(history.CanUndo());
      history.Undo(grid);
      EXPECT_EQ(Texts(grid), after[static_cast<std::size_t>(n - 1)]) << "undo to " << n - 1;
    }
    EXPECT_FALSE(history.CanUndo());
    history.Undo(grid);
    EXPECT_EQ(Texts(grid), after[0]);
    for (int n = 1; n <= cuts; ++n) {
      ASSERT_TRUE(history.CanRedo());
      history.Redo(grid);
      EXPECT_EQ(Texts(grid), after[static_cast<std::size_t>(n)]) << "redo to " << n;
    }
    EXPECT_FALSE(history.CanRedo());
  }
}

TEST(CutHistory, ACutAfterAnUndoDropsWhatCouldBeRedoneAndClearForgetsAll) {
  CellGrid grid = reference::WindowGrid();
  FillList(grid);
  CutHistory history;
  history.Cut(grid);
  const std::vector<std::string> once = Texts(grid);
  history.Cut(grid);
  history.Undo(grid);
  history.Cut(grid);
  EXPECT_FALSE(history.CanRedo());
  history.Undo(grid);
  EXPECT_EQ(Texts(grid), once);
  history.Clear();
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  history.Undo(grid);
  EXPECT_EQ(Texts(grid), once);
}

TEST(CutHistory, ReportsRowsToTheEnd) {
  struct Counting : StepProgress {
    bool Report(std::uint64_t done, std::uint64_t total) override {
      last = {done, total};
      ++count;
      return false;  // an undo cannot be stopped
    }
    std::pair<std::uint64_t, std::uint64_t> last;
    int count = 0;
  } progress;
  CellGrid grid = reference::WindowGrid();
  grid.SetRowCount(10000);
  for (int r = 1; r < 10000; ++r) grid.SetCell(7, r, "a/b");
  CutHistory history;
  history.Cut(grid);
  history.Undo(grid, &progress);
  EXPECT_EQ(grid.Cell(7, 9999), "a/b");
  EXPECT_GE(progress.count, 3);
  EXPECT_EQ(progress.last, std::make_pair(std::uint64_t{10000}, std::uint64_t{10000}));
}

// Taken bytes of many megabytes fill more than one of the record's pieces;
// each row still gets back its own.
TEST(CutHistory, LargeTakenTextsComeBackToTheirRows) {
  CellGrid grid = reference::WindowGrid();
  grid.SetRowCount(10);
  std::vector<std::string> paths;
  for (int r = 1; r < 10; ++r) {
    paths.push_back("kopf" + std::to_string(r) + "/" +
                    std::string(std::size_t{3} << 20, static_cast<char>('a' + r)));
    grid.SetCell(7, r, paths.back());
  }
  CutHistory history;
  history.Cut(grid);
  EXPECT_EQ(grid.Cell(7, 9), "kopf9");
  history.Undo(grid);
  for (int r = 1; r < 10; ++r) EXPECT_TRUE(grid.Cell(7, r) == paths[r - 1]) << r;
}

// What a cut keeps is how much each row lost, in the fewest bytes the
// lengths allow: one a row where none lost more than 255, two in a chunk of
// rows where one did.
TEST(CutHistory, KeepsAByteARowWhereTheLengthsAllow) {
  constexpr int kRows = 100000;
  for (const bool oneLong : {false, true}) {
    SCOPED_TRACE(oneLong);
    CellGrid grid = reference::WindowGrid();
    grid.SetRowCount(kRows);
    for (int r = 1; r < kRows; ++r) grid.SetCell(7, r, "/srv/daten/datei" + std::to_string(r));
    if (oneLong) grid.SetCell(7, 5000, "/" + std::string(300, 'x'));
    CutHistory history;
    history.Cut(grid);
    const std::size_t chunks = (kRows + LengthTable::kChunkRows - 1) / LengthTable::kChunkRows;
    const std::size_t expected = kRows + (oneLong ? 1 : 0) * LengthTable::kChunkRows;
    EXPECT_GE(history.Bytes(), expected);
    EXPECT_LE(history.Bytes(), expected + LengthTable::kChunkRows + chunks * 64);
    history.Undo(grid);
    EXPECT_EQ(grid.Cell(7, 5000), oneLong ? "/" + std::string(300, 'x') : "/srv/daten/datei5000");
  }
}

// A text written into a path cell by other means is the cell's text, with
// nothing hidden; an undo of a cut from before it leaves it as written, and
// one of a cut after it gives it back. Writes to the row's other cells keep
// what the cuts hid.
TEST(CutHistory, ACellWrittenSinceACutKeepsWhatWasWritten) {
  CellGrid grid = reference::WindowGrid();
  grid.SetRowCount(3);
  grid.SetCell(7, 1, "a/b/c");
  grid.SetCell(7, 2, "d/e/f");
  CutHistory history;
  history.Cut(grid);
  grid.SetCell(7, 1, "neu/x/y");
  grid.SetCell(0, 2, "null");
  const std::vector<std::string_view> row = {"n", "e", "u", "", "", "", "", "p/q/r", "acht"};
  EXPECT_EQ(grid.Cell(7, 1), "neu/x/y");
  EXPECT_EQ(grid.Cell(7, 2), "d/e");
  history.Cut(grid);
  EXPECT_EQ(grid.Cell(7, 1), "neu/x");
  EXPECT_EQ(grid.Cell(7, 2), "d");
  history.Undo(grid);
  EXPECT_EQ(grid.Cell(7, 1), "neu/x/y");
  EXPECT_EQ(grid.Cell(7, 2), "d/e");
  history.Undo(grid);
  EXPECT_EQ(grid.Cell(7, 1), "neu/x/y");
  EXPECT_EQ(grid.Cell(7, 2), "d/e/f");
  EXPECT_EQ(grid.Cell(0, 2), "null");
  // A row written whole, and one stored as a load stores it.
  // A shorter text, which takes the place of the old one in place; a row
  // written whole.
  history.Cut(grid);
  grid.SetCell(7, 1, "q/r");
  grid.SetRow(2, row);
  EXPECT_EQ(grid.Cell(7, 1), "q/r");
  EXPECT_EQ(grid.Cell(7, 2), "p/q/r");
  EXPECT_EQ(grid.Cell(8, 2), "acht");
  history.Undo(grid);
  EXPECT_EQ(grid.Cell(7, 1), "q/r");
  EXPECT_EQ(grid.Cell(7, 2), "p/q/r");
}

// A list long enough for the cut, the undo and the redo to go on several
// threads: the same rows as on one, and where a chunk fails, none changes.
class CutThreadsTest : public ::testing::Test {
 protected:
  static constexpr int kRows = 300000;

  static void FillLong(CellGrid& grid) {
    grid.SetRowCount(kRows);
    for (int r = 0; r < kRows; ++r) {
      std::string path;
      for (int s = 0; s < r % 5; ++s) path += "/s" + std::to_string(r % (s + 3));
      if (r % 7 == 0) path += std::string(static_cast<std::size_t>(r % 300), 'z');
      grid.SetCell(7, r, path);
      if (r % 11 == 0) grid.SetCell(9, r, "neun");
    }
  }
  static std::vector<std::string> Column(const CellGrid& grid) {
    std::vector<std::string> texts;
    for (int r = 0; r <= kRows; ++r) texts.emplace_back(grid.Cell(7, r));
    return texts;
  }
};

TEST_F(CutThreadsTest, GiveTheRowsOfOneThread) {
  std::vector<std::vector<std::string>> seen[2];
  for (const int threads : {0, -1}) {
    const testing_support::FewThreads few(threads);
    CellGrid grid = reference::WindowGrid();
    FillLong(grid);
    CutHistory history;
    auto& steps = seen[threads == 0 ? 0 : 1];
    for (int n = 0; n < 3; ++n) {
      history.Cut(grid);
      steps.push_back(Column(grid));
    }
    history.Undo(grid);
    steps.push_back(Column(grid));
    history.Redo(grid);
    steps.push_back(Column(grid));
    for (int n = 0; n < 3; ++n) history.Undo(grid);
    steps.push_back(Column(grid));
    EXPECT_EQ(grid.Cell(9, 0), "neun");
  }
  ASSERT_EQ(seen[0].size(), seen[1].size());
  for (std::size_t k = 0; k < seen[0].size(); ++k) EXPECT_TRUE(seen[0][k] == seen[1][k]) << k;
  EXPECT_TRUE(seen[0][3] == seen[0][1]);
  EXPECT_TRUE(seen[0][4] == seen[0][2]);
}

TEST_F(CutThreadsTest, AFailingChunkChangesNoRow) {
  for (const int threads : {0, -1}) {
    SCOPED_TRACE(threads);
    const testing_support::FewThreads few(threads);
    CellGrid grid = reference::WindowGrid();
    FillLong(grid);
    CutPathColumn(grid);
    const std::vector<std::string> before = Column(grid);
    constexpr std::size_t kChunks = kRows / LengthTable::kChunkRows;
    EXPECT_THROW(RemakeHidden(grid, kChunks, kRows, nullptr,
                              [&](std::size_t chunk, const ChunkRoom& room) {
                                if (chunk == kChunks / 2) throw std::bad_alloc();
                                return grid.CutPathChunk(chunk, 1, kRows, room.first, room.second);
                              }),
                 std::bad_alloc);
    EXPECT_TRUE(Column(grid) == before);
  }
}

}  // namespace
}  // namespace listtrim
