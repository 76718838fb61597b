#pragma once

#include <cstddef>
#include <utility>

#include "core/list/length_table.h"

namespace listtrim {

// What one cut of the path column took off its rows: how many bytes each
// row's path lost, by row, in a LengthTable (a byte a row, on a list of
// paths). Never the bytes themselves: a cut only ever leaves a prefix of a
// path (see CutLength), and the grid keeps every path's bytes as they were
// stored (see CellGrid), so the lengths are all it takes to show them again.
class CutRecord {
 public:
  CutRecord() = default;
  // What a cut of the `rows` rows under the header took, row r's in
  // taken.Get(r).
  CutRecord(LengthTable taken, int rows) : taken_(std::move(taken)), rows_(rows) {}

  const LengthTable& Taken() const { return taken_; }
  int Rows() const { return rows_; }
  // Bytes held, for benchmarks.
  std::size_t Bytes() const { return taken_.Bytes(); }

 private:
  LengthTable taken_;
  int rows_ = 0;
};

}  // namespace listtrim
