#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTableView>

#include "core/list/cell_grid.h"
#include "platform/grid_model.h"

namespace listtrim {

// The tooltips of a grid's cells: a cell whose text is wider than its
// column shows the text in full, wrapped into lines that fit on a screen;
// any other cell shows none. Watches the view's viewport for the tooltip
// event, so that the view's own tooltips (the model's, of which there are
// none) never show.
class CellToolTips : public QObject {
 public:
  // `view` draws `model`, which shows `cells`; all three outlive this.
  CellToolTips(QTableView* view, const CellGrid& cells, const GridModel& model);

  // The tooltip of the cell at `pos` in the viewport; empty when it has none.
  QString At(QPoint pos) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableView* view_;
  const CellGrid& cells_;
  const GridModel& model_;
};

}  // namespace listtrim
