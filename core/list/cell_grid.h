#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/failure/failure.h"
#include "core/list/length_table.h"
#include "core/list/list_rules.h"
#include "core/list/row_index.h"
#include "core/list/row_record.h"

namespace listtrim {

class Arena;

// A grid setting out of range.
class EInvalidGridOperation : public Exception {
 public:
  using Exception::Exception;
};

// The data and rules of a string grid: one byte text per cell, addressed by
// zero-based column and row, with the row, fixed-row and column settings a
// view draws from.
//
// Cells are kept for every index from 0 up, also beyond the column and row
// counts: such texts are not shown, but they stay stored and appear again
// when the counts grow. Changing RowCount never discards a text.
//
// Storage is compact: each row is one record (see RowRecord) in an arena, so a grid of millions of
// rows costs its bytes plus a few bytes per field, and no heap string per cell. Reading any cell
// takes the same few steps, whatever its column. A text returned by Cell()
// stays valid until the next write to the grid.
//
// The path column (kPathColumn) is cut without moving a byte: each of its
// texts keeps the bytes it was stored with, of which a cut hides some at the
// end and an undo shows them again. What a row hides is a number in a table
// of its own (see LengthTable), which takes memory only once something is
// hidden; a text stored in the column by other means hides nothing.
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

  // Stores a copy of a finished record as `row`, as SetRow would its texts
  // with the columns from its count to clearUpTo - 1 emptied; later ones
  // keep their texts. The record is copied whole, as it is.
  void StoreRecord(int row, RowRecord record, std::size_t clearUpTo);
  // Makes rows 0 to rows - 1 of `loaded` this grid's rows, as StoreRecord
  // with `clearUpTo` would each of its records, but without copying their
  // bytes: `loaded` gives up its storage and is left without texts. Counts,
  // fixed rows and widths stay as they are on both.
  void TakeRows(CellGrid& loaded, int rows, std::size_t clearUpTo);
  // The row's record, for reading it whole (a save joins it); valid until
  // the next write to the grid. Its path text is the one stored, hidden
  // bytes included: a reader of shown texts takes them from Shown().
  RowRecord Record(int row) const;
  // For a reader of many texts at once (a save joins them, a find looks
  // through them): where the row's texts lie one after another, and where
  // texts 0 to n - 1 of them end, counted from there, in ends[0] to
  // ends[n - 1] (as RowRecord::Ends puts them), the path text's hidden bytes
  // left out. n is `most` or the record's count, whichever is less; `most`
  // is at most kShownColumns, the texts that lie one after another.
  struct ShownRow {
    const char* bytes;
    std::size_t count;
  };
  ShownRow Shown(int row, std::size_t most, std::size_t* ends) const {
    const RowRecord record = row >= 0 ? RecordAt(static_cast<std::size_t>(row)) : Record(row);
    const std::size_t n = record.Ends(most, ends);
    if (n > static_cast<std::size_t>(kPathColumn)) {
      const std::size_t begin = ends[kPathColumn - 1];
      ends[kPathColumn] =
          begin + ShownLength(ends[kPathColumn] - begin, static_cast<std::size_t>(row));
    }
    return {record.Bytes(), n};
  }

  // The cut and its undo, a chunk of LengthTable::kChunkRows rows at a time.
  // Each makes a new chunk of the path column's hidden lengths without
  // changing the grid, so that chunks can be made on several threads at
  // once; PutHidden() puts them in, which cannot fail. `hidden` and
  // `changes` are room for kChunkRows numbers each.
  //
  // Chunk `chunk` with those of its rows that are among rows first to
  // end - 1 cut once more, as CutLength has it; `changes` gets how many
  // bytes each row of the chunk lost.
  LengthTable::Chunk CutPathChunk(std::size_t chunk, int first, int end,
                                  std::span<std::size_t> hidden,
                                  std::span<std::size_t> changes) const;
  // Chunk `chunk` with each row's number in `change` hidden once more
  // (`hide`, a redo) or shown again (an undo); never more than a row hides.
  LengthTable::Chunk ChangedPathChunk(std::size_t chunk, const LengthTable::Chunk& change,
                                      bool hide, std::span<std::size_t> hidden,
                                      std::span<std::size_t> changes) const;
  // Room for `chunks` chunks, to be called before their PutHidden().
  void GrowHidden(std::size_t chunks) { hidden_.Grow(chunks); }
  void PutHidden(std::size_t chunk, LengthTable::Chunk hidden) noexcept {
    hidden_.Put(chunk, std::move(hidden));
  }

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
  // back included, and the table of hidden lengths; for benchmarks and tests.
  std::size_t StorageBytes() const;

 private:
  void StoreRecordAsIs(int row, RowRecord record, std::size_t clearUpTo);
  void PutRecord(int row, std::span<const std::string_view> texts);
  const LengthTable::Chunk& ChunkAt(std::size_t chunk) const;
  // Makes the row's path text show all its bytes.
  void ShowAll(int row);
  void Place(int row, const std::uint8_t* record, bool compact = true);
  void Abandon(int row);
  void Compact();
  RowRecord RecordAt(std::size_t row) const {
    return RowRecord(row < rows_.size() ? rows_[row] : nullptr);
  }
  // How many bytes of the stored path text of `row`, `stored` of them, are
  // shown.
  std::size_t ShownLength(std::size_t stored, std::size_t row) const {
    return stored - std::min(stored, hidden_.Get(row));
  }

  int colCount_;
  int rowCount_ = 5;
  int fixedRows_ = 1;
  int defaultRowHeight_;
  std::vector<int> colWidths_;
  // Each row's record, pointing at its end table; null: no text in the row.
  RowIndex rows_;
  std::unique_ptr<Arena> arena_;
  // How many bytes of each row's path text a cut hides.
  LengthTable hidden_;
};

}  // namespace listtrim
