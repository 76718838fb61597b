#include "platform/window_place.h"

#include <QGuiApplication>
#include <QScreen>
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

}  // namespace

QRect FitFrame(const QRect& frame, const QRect& available) {
  if (available.isEmpty() || available.contains(frame)) return frame;
  const auto [x, width] = FitSpan(frame.x(), frame.width(), available.x(), available.width());
  const auto [y, height] = FitSpan(frame.y(), frame.height(), available.y(), available.height());
  return {x, y, width, height};
}

void PlaceWindow(QWidget* window, const QRect& frame, const QSize& client) {
  const QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect placed = screen ? FitFrame(frame, screen->availableGeometry()) : frame;
  const QSize border = frame.size() - client;
  window->move(placed.topLeft());
  window->resize(placed.size() - border);
}

}  // namespace listtrim
