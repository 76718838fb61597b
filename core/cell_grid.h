#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/row_index.h"

namespace listtrim {

class Arena;

// The data and rules of a string grid: one byte text per cell, addressed by
// zero-based column and row, with the row, fixed-row and column settings a
// view draws from.
//
// Cells are kept for every index from 0 up, also beyond the column and row
// counts: such texts are not shown, but they stay stored and appear again
// when the counts grow. Changing RowCount never discards a text.
//
// Storage is compact: each row is one record in an arena (its fields' bytes,
// then where each field ends), so a grid of millions of rows costs its bytes
// plus a few bytes per field, and no heap string per cell. Reading any cell
// takes the same few steps, whatever its column. A text returned by Cell()
// stays valid until the next write to the grid.
class CellGrid {
 public:
  // A grid of `colCount` columns, 5 rows of which the top one is fixed.
  CellGrid(int colCount, int defaultColWidth, int defaultRowHeight);
  ~CellGrid();
  CellGrid(const CellGrid&) = delete;
  CellGrid& operator=(const CellGrid&) = delete;

  // The text last stored for the cell; empty if none ever was.
  std::string_view Cell(int col, int row) const;
  // Stores a copy of `text`, which may view this grid's own bytes.
  void SetCell(int col, int row, std::string_view text);
  // Stores fields[i] in column i of `row`, as SetCell would for each, in one
  // step. Texts in columns from fields.size() on stay as they were.
  void SetRow(int row, std::span<const std::string_view> fields);

  // Writing a row straight into the storage, as a load does, without a copy:
  // BeginRow() gives room for `maxBytes` bytes, where the caller writes the
  // texts of columns 0, 1, ... one after another; EndRow() then stores them
  // as `row`, column i ending at ends[i] (counted from the room's start).
  // Columns from ends.size() to clearUpTo - 1 become empty, later ones keep
  // their texts. Nothing else may write to the grid in between.
  char* BeginRow(std::size_t maxBytes, std::size_t columns);
  void EndRow(int row, std::span<const std::size_t> ends, std::size_t clearUpTo);

  // For a save: writes the texts of columns 0 to columns - 1 of `row` to
  // `out`, one after another with `separator` between them, and returns how
  // many bytes that took. `out` needs room for JoinedBound(row, columns)
  // bytes, a little more than the joined texts, which is quick to find.
  std::size_t JoinCells(int row, std::size_t columns, char separator, char* out) const;
  std::size_t JoinedBound(int row, std::size_t columns) const;

  int RowCount() const { return rowCount_; }
  // A count of 0 or less is taken as 1; a fixed-row count that would not fit
  // under the new count is lowered to one less than it.
  void SetRowCount(int value);

  int FixedRows() const { return fixedRows_; }
  // Throws EInvalidGridOperation when `value` is negative or not below the
  // row count.
  void SetFixedRows(int value);

  int ColCount() const { return colCount_; }
  int DefaultRowHeight() const { return defaultRowHeight_; }
  int ColWidth(int col) const;
  // Throws EInvalidGridOperation for a column not below the column count.
  void SetColWidth(int col, int width);

  // Bytes the grid's storage holds, those of replaced texts not yet given
  // back included; for benchmarks and tests.
  std::size_t StorageBytes() const;

 private:
  const std::uint8_t* RowRecord(int row) const;
  void PutRecord(int row, std::span<const std::string_view> fields);
  void Place(int row, const std::uint8_t* record);
  void Abandon(int row);
  void Compact();

  int colCount_;
  int rowCount_ = 5;
  int fixedRows_ = 1;
  int defaultRowHeight_;
  std::vector<int> colWidths_;
  // Each row's record, pointing at its end table; null: no text in the row.
  RowIndex rows_;
  std::unique_ptr<Arena> arena_;
  std::uint8_t* room_ = nullptr;  // given out by BeginRow()
};

}  // namespace listtrim
