#pragma once

#include <QModelIndex>
#include <QString>

#include "core/list/cell_grid.h"
#include "platform/grid_model.h"

namespace listtrim {

// The body cell of `model`, which shows `cells`, that comes next after
// `current` (from the first when `current` is invalid), wrapping round, and
// whose shown text contains `text` (see FindQuery); invalid when no cell of
// the body matches.
QModelIndex NextMatch(const CellGrid& cells, const GridModel& model, const QModelIndex& current,
                      const QString& text, bool matchCase);

}  // namespace listtrim
