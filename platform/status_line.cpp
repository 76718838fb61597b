#include "platform/status_line.h"

#include <QFontMetrics>
#include <algorithm>

namespace listtrim {
namespace {

// Room kept free at the panel's right edge, inside its frame.
constexpr int kRightMargin = 8;

}  // namespace

StatusLine::StatusLine(QWidget* panel, int left, int top, int height)
    : QLabel(panel), panel_(panel), left_(left) {
  setGeometry(left, top, 0, height);
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Selectable with the mouse, to copy a file name; the keyboard's way
  // through the window stays the path field and the grid.
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setFocusPolicy(Qt::NoFocus);
  panel->installEventFilter(this);
  Place();
}

void StatusLine::Show(const QString& name, const QString& rest) {
  name_ = name;
  rest_ = rest;
  setToolTip(Text());
  setAccessibleDescription(Text());
  Fit();
}

void StatusLine::SetLeft(int left) {
  left_ = left;
  Place();
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel_ && event->type() == QEvent::Resize) Place();
  return QLabel::eventFilter(watched, event);
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void StatusLine::Place() {
  setGeometry(left_, y(), std::max(0, panel_->width() - left_ - kRightMargin), height());
}

void StatusLine::Fit() {
  const QFontMetrics metrics = fontMetrics();
  const int width = contentsRect().width();
  const int room = width - metrics.horizontalAdvance(rest_);
  // Where not even the rest fits, the line still starts with the name.
  if (room < metrics.horizontalAdvance(QStringLiteral("…"))) {
    setText(metrics.elidedText(name_ + rest_, Qt::ElideRight, width));
    return;
  }
  setText(metrics.elidedText(name_, Qt::ElideMiddle, room) + rest_);
}

}  // namespace listtrim
