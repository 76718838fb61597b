/*
 * Turns a view's selection into clipboard text: triggering the action runs CopySelection, which
 * has SelectedText reduce the selection to one rectangle and map its model rows to grid rows.
 */
#include "platform/cell_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <algorithm>

#include "platform/clipboard_text.h"

namespace listtrim {

CellCopy::CellCopy(QAbstractItemView* view, const CellGrid& cells, const GridModel& model)
    : QAction(QStringLiteral("Kopieren"), view), view_(view), cells_(cells), model_(model) {
  setObjectName(QStringLiteral("Kopieren"));
  setShortcut(QKeySequence::Copy);
  setShortcutContext(Qt::WidgetShortcut);
  setShortcutVisibleInContextMenu(true);
  connect(this, &QAction::triggered, this, &CellCopy::CopySelection);
  // The shortcut's widget context needs a widget that holds the action; without this the key would
  // do nothing.
  view->addAction(this);
}

QString CellCopy::SelectedText() const {
  const QItemSelection selection = view_->selectionModel()->selection();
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
  // With a single model row, selecting one cell already counts as whole columns and brings the
  // header, grid row 0, along.
  const bool wholeColumns = top == 0 && bottom == model_.rowCount() - 1;
  return ClipboardText(cells_, left, wholeColumns ? 0 : model_.GridRow(top), right,
                       model_.GridRow(bottom));
}

void CellCopy::CopySelection() const {
  // Without this check an empty selection would replace the clipboard's contents with empty text.
  if (!view_->selectionModel()->hasSelection()) return;
  QGuiApplication::clipboard()->setText(SelectedText());
}

}  // namespace listtrim
