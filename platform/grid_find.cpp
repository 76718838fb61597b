/*
 * Runs a grid search in grid rows and gives its result as a body index.
 */
#include "platform/grid_find.h"

#include <optional>

#include "core/steps/cell_search.h"
#include "platform/find_query.h"

namespace listtrim {

QModelIndex NextMatch(const CellGrid& cells, const GridModel& model, const QModelIndex& current,
                      const QString& text, bool matchCase) {
  std::optional<CellPlace> after;
  // With one fixed row, body row 0 is grid row 1. The way back subtracts the grid's own count, so
  // the model must be refreshed first.
  if (current.isValid()) after = CellPlace{current.column(), model.GridRow(current.row())};
  const std::optional<CellPlace> found =
      FindCell(cells, FindQuery(text, matchCase), cells.FixedRows(), model.columnCount(), after);
  if (!found) return {};
  return model.index(found->row - cells.FixedRows(), found->col);
}

}  // namespace listtrim
