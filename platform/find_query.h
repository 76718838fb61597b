#pragma once

#include <QString>

#include "core/steps/cell_search.h"

namespace listtrim {

// The search for `text` as the window shows cells (see DisplayText): the
// bytes each of its characters has in a cell shown as UTF-8 and in one shown
// as Windows-1252. Without `matchCase` a character also stands for its other
// cases, those that fold to the same character.
CellQuery FindQuery(const QString& text, bool matchCase);

}  // namespace listtrim
