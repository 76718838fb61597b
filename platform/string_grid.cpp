#include "platform/string_grid.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include "platform/cell_copy.h"
#include "platform/cell_tooltip.h"
#include "platform/grid_find.h"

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

  // The context menu holds the grid's actions: "Kopieren" first.
  copy_ = new CellCopy(this, cells_, model_);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  toolTips_ = new CellToolTips(this, cells_, model_);

  Refresh();
}

void TStringGrid::Refresh() {
  model_.Refresh();
  horizontalHeader()->setVisible(cells_.FixedRows() > 0);
  // A model reset gives every column the default width again.
  for (int col = 0; col < cells_.ColCount(); ++col) setColumnWidth(col, cells_.ColWidth(col));
}

void TStringGrid::Hold() {
  if (held_) return;
  // The picture of the grid as laid out for what it shows now.
  executeDelayedItemsLayout();
  held_ = new HeldPicture(this);
}

void TStringGrid::LetGo() { delete held_.data(); }

QString TStringGrid::SelectedText() const { return copy_->SelectedText(); }

void TStringGrid::CopySelection() { copy_->CopySelection(); }

bool TStringGrid::FindNext(const QString& text, bool matchCase) {
  const QModelIndex index = NextMatch(cells_, model_, currentIndex(), text, matchCase);
  if (!index.isValid()) return false;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
  return true;
}

QString TStringGrid::ToolTipAt(QPoint pos) const { return toolTips_->At(pos); }

void TStringGrid::keyboardSearch(const QString& /*search*/) {}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
  const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if (!menuKey && !shiftF10) {
    QTableView::keyPressEvent(event);
    return;
  }
  // The menu opens at the current cell, as far as it is in view.
  QPoint at(0, 0);
  const QModelIndex current = currentIndex();
  if (current.isValid()) {
    const QRect cell = visualRect(current).intersected(viewport()->rect());
    if (!cell.isEmpty()) at = cell.center();
  }
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(viewport(), &menu);
  event->accept();
}

}  // namespace listtrim
