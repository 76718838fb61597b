#include "platform/string_grid.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QToolTip>
#include <algorithm>

#include "core/steps/cell_search.h"
#include "platform/clipboard_text.h"
#include "platform/display_text.h"
#include "platform/find_query.h"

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

  // Ctrl+C while the grid has the focus, and the context menu.
  auto* copy = new QAction(QStringLiteral("Kopieren"), this);
  copy->setObjectName(QStringLiteral("Kopieren"));
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetShortcut);
  copy->setShortcutVisibleInContextMenu(true);
  connect(copy, &QAction::triggered, this, &TStringGrid::CopySelection);
  addAction(copy);
  setContextMenuPolicy(Qt::ActionsContextMenu);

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
  held_ = new QLabel(this);
  held_->setObjectName(QStringLiteral("Bild"));
  held_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Grown beyond the picture, the grid shows its empty background there.
  held_->setAutoFillBackground(true);
  held_->setBackgroundRole(QPalette::Base);
  // The grid under it is then never drawn at all.
  held_->setAttribute(Qt::WA_OpaquePaintEvent);
  held_->setPixmap(grab());
  held_->setGeometry(rect());
  held_->show();
  held_->raise();
}

void TStringGrid::LetGo() { delete held_.data(); }

void TStringGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  if (held_) held_->setGeometry(rect());
}

QString TStringGrid::SelectedText() const {
  const QItemSelection selection = selectionModel()->selection();
  if (selection.isEmpty()) return {};
  // One rectangle, as the grid allows no other; should there be several,
  // the block around them.
  int top = selection.first().top();
  int bottom = selection.first().bottom();
  int left = selection.first().left();
  int right = selection.first().right();
  for (const QItemSelectionRange& range : selection) {
    top = std::min(top, range.top());
    bottom = std::max(bottom, range.bottom());
    left = std::min(left, range.left());
    right = std::max(right, range.right());
  }
  const bool wholeColumns = top == 0 && bottom == model_.rowCount() - 1;
  return ClipboardText(cells_, left, wholeColumns ? 0 : model_.GridRow(top), right,
                       model_.GridRow(bottom));
}

void TStringGrid::CopySelection() {
  if (!selectionModel()->hasSelection()) return;
  QGuiApplication::clipboard()->setText(SelectedText());
}

bool TStringGrid::FindNext(const QString& text, bool matchCase) {
  std::optional<CellPlace> after;
  const QModelIndex current = currentIndex();
  if (current.isValid()) after = CellPlace{current.column(), model_.GridRow(current.row())};
  const std::optional<CellPlace> found =
      FindCell(cells_, FindQuery(text, matchCase), cells_.FixedRows(), model_.columnCount(), after);
  if (!found) return false;
  const QModelIndex index = model_.index(found->row - cells_.FixedRows(), found->col);
  if (!index.isValid()) return false;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
  return true;
}

QString TStringGrid::ToolTipAt(QPoint pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return {};
  // The delegate's own measure, margins included, of what the cell draws.
  if (sizeHintForIndex(index).width() <= columnWidth(index.column())) return {};
  // A tooltip is one line per line of its text: a long path in lines that
  // fit on a screen.
  constexpr qsizetype kLine = 120;
  const QString text = DisplayText(cells_.Cell(index.column(), model_.GridRow(index.row())));
  QString wrapped;
  for (qsizetype at = 0; at < text.size();) {
    qsizetype length = std::min(kLine, text.size() - at);
    // Never between the two halves of a character outside the BMP.
    if (at + length < text.size() && text[at + length].isLowSurrogate()) --length;
    if (!wrapped.isEmpty()) wrapped += u'\n';
    wrapped += QStringView(text).mid(at, length);
    at += length;
  }
  return wrapped;
}

void TStringGrid::keyboardSearch(const QString& /*search*/) {}

bool TStringGrid::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QString tip = ToolTipAt(help->pos());
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(indexAt(help->pos())));
  }
  return true;
}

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
