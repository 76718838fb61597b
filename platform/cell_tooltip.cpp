#include "platform/cell_tooltip.h"

#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

#include "platform/display_text.h"

namespace listtrim {

CellToolTips::CellToolTips(QTableView* view, const CellGrid& cells, const GridModel& model)
    : QObject(view), view_(view), cells_(cells), model_(model) {
  // Installed after the view's own watch on its viewport, and so asked first.
  view->viewport()->installEventFilter(this);
}

QString CellToolTips::At(QPoint pos) const {
  const QModelIndex index = view_->indexAt(pos);
  if (!index.isValid()) return {};
  // The delegate's own measure, margins included, of what the cell draws.
  if (view_->sizeHintForIndex(index).width() <= view_->columnWidth(index.column())) return {};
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

bool CellToolTips::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip || watched != view_->viewport()) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  const QString tip = At(help->pos());
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), tip, view_->viewport(),
                       view_->visualRect(view_->indexAt(help->pos())));
  }
  return true;
}

}  // namespace listtrim
