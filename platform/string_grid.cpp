#include "platform/string_grid.h"

#include <QHeaderView>

namespace listtrim {

TStringGrid::TStringGrid(int colCount, int defaultColWidth, int defaultRowHeight, QWidget* parent)
    : QTableView(parent), cells_(colCount, defaultColWidth, defaultRowHeight), model_(cells_) {
  setModel(&model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setShowGrid(true);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);  // a cell's text is clipped at its border
  // Tab leaves the grid for the next control instead of walking its cells,
  // where it would never come out of a list of a million rows.
  setTabKeyNavigation(false);

  // Every row is as high as every other: the view then never measures a
  // row, which keeps a list of a million rows as quick as one of five.
  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(0);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(cells_.DefaultRowHeight());

  QHeaderView* columns = horizontalHeader();
  columns->setMinimumSectionSize(0);
  columns->setSectionResizeMode(QHeaderView::Fixed);
  columns->setDefaultSectionSize(defaultColWidth);
  columns->setStretchLastSection(false);
  columns->setSectionsMovable(false);
  columns->setSectionsClickable(false);
  columns->setHighlightSections(false);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  columns->setFixedHeight(cells_.DefaultRowHeight());

  Refresh();
}

void TStringGrid::Refresh() {
  model_.Refresh();
  horizontalHeader()->setVisible(cells_.FixedRows() > 0);
  // A model reset gives every column the default width again.
  for (int col = 0; col < cells_.ColCount(); ++col) setColumnWidth(col, cells_.ColWidth(col));
}

}  // namespace listtrim
