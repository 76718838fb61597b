#pragma once

#include <QString>

#include "core/list/cell_grid.h"

namespace listtrim {

// A block of cells as text for the clipboard: columns `left` to `right` of
// grid rows `top` to `bottom`, all inclusive. Cells are separated by tabs and
// rows by line feeds, with none after the last row, as spreadsheets paste
// them. Each cell gives its whole text as the grid shows it (DisplayText's
// rule, without its cut for drawing); nothing is quoted.
//
// Reads the grid's bytes directly and builds one string, so a million rows
// take a fraction of a second.
QString ClipboardText(const CellGrid& grid, int left, int top, int right, int bottom);

}  // namespace listtrim
