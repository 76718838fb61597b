#include "core/list/cell_grid.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/list/list_rules.h"
#include "core/list/saved_line_writers.h"
#include "tests/support/error_text.h"
#include "tests/support/reference.h"

namespace listtrim {
namespace {

constexpr const char* kIndexOutOfRange = "Gitterindex außerhalb des zulässigen Bereichs";
constexpr const char* kTooManyFixedRows =
    "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein";

using testing_support::ErrorText;

TEST(CellGrid, StartsWithFiveRowsOneFixedAndDefaultWidths) {
  const CellGrid grid = reference::WindowGrid();
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.ColCount(), 8);
  EXPECT_EQ(grid.DefaultRowHeight(), 18);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(grid.ColWidth(c), 120);
  EXPECT_EQ(grid.Cell(0, 0), "");
  EXPECT_EQ(grid.Cell(41, 1000), "");
}

struct RowCountCase {
  int rows, fixed, written;
  int expectedRows, expectedFixed;
};

TEST(CellGrid, RowCountRules) {
  const RowCountCase table[] = {
      {5, 1, 1, 1, 0},   // one row cannot keep a fixed row
      {5, 1, 0, 1, 0},   // zero is taken as one
      {5, 1, -3, 1, 0},  // so is a negative count
      {5, 1, 5, 5, 1},   // the same count changes nothing
      {5, 1, 9, 9, 1},   // growing keeps the fixed row
      {5, 3, 3, 3, 2},   // fixed rows are lowered to one less than the count
      {1, 0, 0, 1, 0},   // one row stays one row
  };
  for (const RowCountCase& c : table) {
    CellGrid grid = reference::WindowGrid();
    grid.SetRowCount(c.rows);
    if (c.fixed != grid.FixedRows()) grid.SetFixedRows(c.fixed);
    grid.SetRowCount(c.written);
    EXPECT_EQ(grid.RowCount(), c.expectedRows) << c.rows << "/" << c.fixed << " <- " << c.written;
    EXPECT_EQ(grid.FixedRows(), c.expectedFixed) << c.rows << "/" << c.fixed << " <- " << c.written;
  }
}

TEST(CellGrid, FixedRowsRules) {
  CellGrid grid = reference::WindowGrid();
  EXPECT_THROW(grid.SetFixedRows(5), EInvalidGridOperation);
  EXPECT_EQ(ErrorText([&] { grid.SetFixedRows(-1); }), kIndexOutOfRange);
  EXPECT_EQ(ErrorText([&] { grid.SetFixedRows(5); }), kTooManyFixedRows);
  grid.SetFixedRows(4);
  EXPECT_EQ(grid.FixedRows(), 4);
  grid.SetRowCount(1);
  EXPECT_EQ(grid.FixedRows(), 0);
  EXPECT_EQ(ErrorText([&] { grid.SetFixedRows(1); }), kTooManyFixedRows);
  EXPECT_EQ(ErrorText([&] { grid.SetFixedRows(0); }), "no error");  // unchanged value
}

TEST(CellGrid, ColWidthsRules) {
  CellGrid grid = reference::WindowGrid();
  grid.SetColWidth(7, 400);
  EXPECT_EQ(grid.ColWidth(7), 400);
  EXPECT_EQ(grid.ColWidth(6), 120);
  EXPECT_EQ(ErrorText([&] { grid.SetColWidth(8, 50); }), kIndexOutOfRange);
  EXPECT_EQ(ErrorText([&] { grid.SetColWidth(-1, 50); }), kIndexOutOfRange);
}

TEST(CellGrid, KeepsTextsBeyondTheCountsAcrossRowCountChanges) {
  CellGrid grid = reference::WindowGrid();
  grid.SetCell(41, 3, "hidden column");
  grid.SetCell(2, 70, "hidden row");
  grid.SetRowCount(1);
  grid.SetRowCount(100);
  EXPECT_EQ(grid.Cell(41, 3), "hidden column");
  EXPECT_EQ(grid.Cell(2, 70), "hidden row");
  EXPECT_EQ(ErrorText([&] { grid.SetCell(-1, 0, "x"); }), kIndexOutOfRange);
}

TEST(CellGrid, SetRowLeavesLaterColumnsAsTheyWere) {
  CellGrid grid = reference::WindowGrid();
  grid.SetCell(9, 1, "nine");
  const std::string_view fields[] = {"a", "", "c"};
  grid.SetRow(1, fields);
  EXPECT_EQ(grid.Cell(0, 1), "a");
  EXPECT_EQ(grid.Cell(1, 1), "");
  EXPECT_EQ(grid.Cell(2, 1), "c");
  EXPECT_EQ(grid.Cell(9, 1), "nine");
  const std::string_view none[] = {"", ""};
  grid.SetRow(1, none);
  EXPECT_EQ(grid.Cell(0, 1), "");
  EXPECT_EQ(grid.Cell(2, 1), "c");
}

TEST(CellGrid, WritesTextsViewedFromTheGridItself) {
  CellGrid grid = reference::WindowGrid();
  const std::string_view fields[] = {"zero", "one/two/three", "x", "a much longer text"};
  grid.SetRow(0, fields);
  grid.SetCell(1, 0, grid.Cell(1, 0).substr(0, 7));  // shrink in place to a prefix
  grid.SetCell(2, 0, grid.Cell(3, 0));               // grow from a later field
  grid.SetCell(0, 0, grid.Cell(3, 0).substr(2, 4));  // shrink from a later field
  EXPECT_EQ(grid.Cell(0, 0), "much");
  EXPECT_EQ(grid.Cell(1, 0), "one/two");
  EXPECT_EQ(grid.Cell(2, 0), "a much longer text");
  EXPECT_EQ(grid.Cell(3, 0), "a much longer text");
}

// The texts of a row's record, read many at once through its ends as a
// save reads them, are its cells; its saved line holds them and nothing is
// written past its length (the bytes after it are watched).
void ExpectRecordReadsAsCells(const CellGrid& grid, int row) {
  const RowRecord record = grid.Record(row);
  std::vector<std::size_t> ends;
  for (const std::size_t columns : {std::size_t{1}, std::size_t{45}, std::size_t{8}}) {
    ends.assign(columns, 0);
    ends.resize(record.Ends(columns, ends.data()));
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t begin = c == 0 || c > ends.size() ? 0 : ends[c - 1];
      const std::string_view read =
          c < ends.size() ? std::string_view(record.Bytes() + begin, ends[c] - begin) : "";
      ASSERT_EQ(read, grid.Cell(static_cast<int>(c), row)) << row << ", " << c;
    }
  }
  std::vector<std::string> cells(kShownColumns);
  for (int c = 0; c < kShownColumns; ++c) cells[c] = grid.Cell(c, row);
  const std::string saved = reference::SavedLine(cells);
  const std::size_t length = SavedLineLength(ends.empty() ? 0 : ends.back());
  std::vector<char> out(length + 16, '\x7f');
  ASSERT_EQ(WriteSavedLine(record.Bytes(), ends, out.data()), length) << row;
  ASSERT_EQ(std::string_view(out.data(), length), saved) << row;
  ASSERT_EQ(std::string(out.data() + length, 16), std::string(16, '\x7f'));
}

// Any mix of writes reads back like a plain map of cells, also when texts
// outgrow the record's number width and old records are compacted away.
TEST(CellGrid, BehavesLikeAMapOfCellsUnderRandomWrites) {
  CellGrid grid = reference::WindowGrid();
  std::map<std::pair<int, int>, std::string> expected;
  std::mt19937 random(20261214);
  const auto text = [&](std::size_t length) {
    std::string t(length, '\0');
    for (char& ch : t) ch = static_cast<char>(random() % 256);
    return t;
  };
  for (int step = 0; step < 3000; ++step) {
    const int row = static_cast<int>(random() % 40);
    const std::size_t length = random() % 10 == 0 ? random() % 1000000 : random() % 300;
    if (random() % 4 == 0) {
      std::vector<std::string> texts(random() % 45);
      std::vector<std::string_view> views;
      for (auto& t : texts) {
        t = text(random() % 2 ? length / 4 : 0);
        views.push_back(t);
      }
      grid.SetRow(row, views);
      for (std::size_t c = 0; c < texts.size(); ++c)
        expected[{static_cast<int>(c), row}] = texts[c];
    } else {
      const int col = static_cast<int>(random() % 45);
      const std::string t = text(random() % 3 == 0 ? 0 : length);
      grid.SetCell(col, row, t);
      expected[{col, row}] = t;
    }
  }
  for (const auto& [cell, value] : expected) {
    ASSERT_EQ(grid.Cell(cell.first, cell.second), value) << cell.first << "," << cell.second;
  }
  // A row's record gives a reader of many texts at once the same texts,
  // whatever its number width, and a save's line of them stays within its
  // length.
  for (int row = 0; row < 41; ++row) ASSERT_NO_FATAL_FAILURE(ExpectRecordReadsAsCells(grid, row));
  // Far more than this was written; abandoned records must have been reclaimed.
  std::size_t live = 0;
  for (const auto& entry : expected) live += entry.second.size() + 8;
  EXPECT_LT(grid.StorageBytes(), 2 * live + (std::size_t{64} << 20));
}

}  // namespace
}  // namespace listtrim
