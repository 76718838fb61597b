#include "platform/window_place.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace listtrim {
namespace {

// The start and length of a span of `length` at `start` moved into the
// span of `room` at `low`, and shortened only when longer than it.
std::pair<int, int> FitSpan(int start, int length, int low, int room) {
  length = std::min(length, room);
  start = std::clamp(start, low, low + room - length);
  return {start, length};
}

// The frame around a client area as designed: as wide on the left, the
// right and the bottom, the rest above (the title bar).
QMargins DesignedBorder(const QSize& frame, const QSize& client) {
  const int side = (frame.width() - client.width()) / 2;
  return {side, frame.height() - client.height() - side, frame.width() - client.width() - side,
          side};
}

}  // namespace

QRect FitFrame(const QRect& frame, const QRect& available) {
  if (available.isEmpty() || available.contains(frame)) return frame;
  const auto [x, width] = FitSpan(frame.x(), frame.width(), available.x(), available.width());
  const auto [y, height] = FitSpan(frame.y(), frame.height(), available.y(), available.height());
  return {x, y, width, height};
}

void PlaceWindow(QWidget* window, const QRect& frame, const QSize& client) {
  QMargins border = DesignedBorder(frame.size(), client);
  // Windows knows the frame it will draw as soon as the window is made, at
  // the screen's scale and in the system's style: its title bar is higher
  // than the designed one, more so at 150 % or 200 %. (Not so X11, Wayland or
  // a platform of Qt's own, such as the offscreen one of the tests.)
  if (QGuiApplication::platformName() == QLatin1String("windows")) {
    window->winId();
    if (const QWindow* handle = window->windowHandle()) {
      if (const QMargins drawn = handle->frameMargins(); !drawn.isNull()) border = drawn;
    }
  }
  const QRect outer(frame.topLeft(), client.grownBy(border));
  const QScreen* screen = QGuiApplication::screenAt(outer.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect placed = screen ? FitFrame(outer, screen->availableGeometry()) : outer;
  window->move(placed.topLeft());
  window->resize(placed.size().shrunkBy(border));
}

}  // namespace listtrim
