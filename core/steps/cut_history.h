#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/list/arena.h"
#include "core/list/cell_grid.h"
#include "core/os/progress.h"

namespace listtrim {

// What one cut of the path column took off its rows: a cut only ever leaves
// a prefix of each text, so the row's old text is the new one followed by
// what was taken. The taken bytes of all rows lie one after the other in
// large pieces that are never moved, their lengths in a few bytes each: no
// heap string per row, and no copy as the record grows.
class CutRecord {
 public:
  // Room for the lengths of `rows` rows, most of which take one byte.
  void Reserve(int rows) { lengths_.reserve(static_cast<std::size_t>(rows > 0 ? rows : 0)); }
  // Adds what the next row lost; rows come in order, from row 1 on.
  void Add(std::string_view taken);
  // Gives back the room reserved for more rows than came.
  void Finish() { lengths_.shrink_to_fit(); }
  // Puts the taken bytes back after column `col`'s texts in rows 1 to
  // Rows(), reporting rows to `progress`, which cannot stop it.
  void PutBack(CellGrid& liste, int col, StepProgress* progress) const;

  int Rows() const { return rows_; }
  // Bytes held, for benchmarks: the taken bytes and the lengths; the
  // untouched rest of the last piece is never given memory.
  std::size_t Bytes() const;

 private:
  // A run of taken bytes; a row's bytes never straddle two.
  struct Piece {
    std::uint8_t* start;
    std::size_t size;
    std::size_t used;
  };

  std::unique_ptr<Arena> taken_ = std::make_unique<Arena>();
  std::vector<Piece> pieces_;
  // Each length in 7-bit groups, the low ones first, the high bit set on
  // every group but the last.
  std::vector<std::uint8_t> lengths_;
  int rows_ = 0;
};

// The cuts done to a list since it was loaded, to take back and do again.
class CutHistory {
 public:
  // Step 2 as CutPathColumn does it, remembering what it takes off; cuts
  // taken back before can no longer be done again.
  void Cut(CellGrid& liste, StepProgress* progress = nullptr);

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < cuts_.size(); }
  // How many cuts the list has had since it was loaded, those taken back not
  // counted.
  std::size_t Done() const { return done_; }
  // Takes back the last cut not yet taken back; nothing when there is none.
  void Undo(CellGrid& liste, StepProgress* progress = nullptr);
  // Does the last cut taken back again; nothing when there is none.
  void Redo(CellGrid& liste, StepProgress* progress = nullptr);

  // Forgets every cut, as a new list has nothing of them.
  void Clear();

  // Bytes held, for benchmarks.
  std::size_t Bytes() const;

 private:
  std::vector<CutRecord> cuts_;
  std::size_t done_ = 0;  // cuts_[0, done_) are in the list
};

}  // namespace listtrim
