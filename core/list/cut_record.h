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
// a prefix of each path (see CutLength), so the row's old text is the new
// one followed by what was taken. The taken bytes of all rows lie one after
// the other in large pieces that are never moved, their lengths in a few
// bytes each: no heap string per row, and no copy as the record grows.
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

}  // namespace listtrim
