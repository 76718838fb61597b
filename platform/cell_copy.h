#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QString>

#include "core/list/cell_grid.h"
#include "platform/grid_model.h"

namespace listtrim {

// A grid's "Kopieren": Ctrl+C while the view has the focus, and the entry of
// its context menu, both copying the selected cells to the clipboard.
class CellCopy : public QAction {
 public:
  // Added to `view`, which draws `model`, which shows `cells`; all three
  // outlive this.
  CellCopy(QAbstractItemView* view, const CellGrid& cells, const GridModel& model);

  // The selected cells as ClipboardText() gives them; with the header row
  // when the selection reaches from the first row under it to the last, as
  // whole columns do. Empty when nothing is selected.
  QString SelectedText() const;
  // Puts SelectedText() on the clipboard; does nothing when nothing is
  // selected.
  void CopySelection() const;

 private:
  QAbstractItemView* view_;
  const CellGrid& cells_;
  const GridModel& model_;
};

}  // namespace listtrim
