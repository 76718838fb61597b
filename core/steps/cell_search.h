#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/list/cell_grid.h"

namespace listtrim {

// What a cell must contain, in the bytes of one of the two ways a cell is
// shown (see ShownBytes): one unit per character sought, each unit listing
// every byte sequence, none of them empty, that counts as that character
// there (its other case, say). A pattern without units matches nowhere, as does one with a unit
// that lists nothing (a character the encoding cannot show).
struct BytePattern {
  std::vector<std::vector<std::string>> units;
};

struct CellQuery {
  BytePattern utf8;    // for cells shown as UTF-8
  BytePattern cp1252;  // for cells shown as Windows-1252
};

struct CellPlace {
  int col = 0;
  int row = 0;
  friend bool operator==(const CellPlace&, const CellPlace&) = default;
};

// The first cell, in reading order (row by row, left to right), of columns
// 0 to `cols` - 1 and rows `firstRow` to RowCount() - 1, whose shown bytes
// contain the query, starting with the cell after `after` and wrapping round
// to `after` itself last; with no `after`, from the first cell. Nothing when
// no cell matches.
//
// It reads the grid's bytes as stored, converting nothing: a row's shown
// texts lie one after another in its record, so one pass with memchr over
// them finds the places worth a closer look.
std::optional<CellPlace> FindCell(const CellGrid& grid, const CellQuery& query, int firstRow,
                                  int cols, std::optional<CellPlace> after);

// Each way of finding this build has, as FindCell would find: the plain one,
// which every target has, first; then those for the target's vector
// instructions, of which FindCell uses the last. For the tests and
// benchmarks, which hold every kernel to the same cases.
struct FindKernel {
  const char* name;
  std::optional<CellPlace> (*find)(const CellGrid& grid, const CellQuery& query, int firstRow,
                                   int cols, std::optional<CellPlace> after);
};
std::span<const FindKernel> FindKernels();

}  // namespace listtrim
