#include "core/steps/cut_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/steps/list_steps.h"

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
    CellGrid grid(8, 120, 18);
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
  CellGrid grid(8, 120, 18);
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
  CellGrid grid(8, 120, 18);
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
  CellGrid grid(8, 120, 18);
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

// What a cut keeps costs the bytes it took off and a byte or two per row,
// however many rows there are.
TEST(CutRecord, HoldsTheTakenBytesAndLittleMore) {
  CutRecord record;
  std::size_t taken = 0;
  for (int r = 0; r < 100000; ++r) {
    const std::string tail = "/datei" + std::to_string(r) + ".txt";
    record.Add(tail);
    taken += tail.size();
  }
  EXPECT_EQ(record.Rows(), 100000);
  EXPECT_LT(record.Bytes(), 2 * (taken + 100000));
}

}  // namespace
}  // namespace listtrim
