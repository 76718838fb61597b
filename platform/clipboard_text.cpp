/*
 * Joins a block of grid cells into one string, walking it twice: once to size the allocation, once
 * to append.
 */
#include "platform/clipboard_text.h"

#include "platform/display_text.h"

namespace listtrim {

QString ClipboardText(const CellGrid& grid, int left, int top, int right, int bottom) {
  if (left > right || top > bottom) return {};
  // Every byte gives at most one character: one allocation for the lot.
  qsizetype bound = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      // The extra one is for a separator: four cells of 3 bytes reserve 16, and at most 15 are
      // used.
      bound += static_cast<qsizetype>(grid.Cell(col, row).size()) + 1;
    }
  }
  QString text;
  text.reserve(bound);
  for (int row = top; row <= bottom; ++row) {
    if (row > top) text += u'\n';
    for (int col = left; col <= right; ++col) {
      if (col > left) text += u'\t';
      AppendDisplayText(text, grid.Cell(col, row));
    }
  }
  return text;
}

}  // namespace listtrim
