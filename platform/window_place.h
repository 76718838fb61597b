#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

namespace listtrim {

// Where a window whose outer frame was designed at `frame` goes on a screen
// whose available area is `available`: where designed when it fits there;
// else moved as little as needed into the area, and only when it is still
// too large there, made smaller to its width or height.
QRect FitFrame(const QRect& frame, const QRect& available);

// Places `window`, not yet shown, by FitFrame on the screen its designed
// frame's top left corner lies on (the primary one when none), and gives it
// `client` less what the frame lost, as its client size. The frame around
// the client is the one the window system will draw where it can tell before
// the window is shown (Windows can), else as wide and high as designed.
void PlaceWindow(QWidget* window, const QRect& frame, const QSize& client);

}  // namespace listtrim
