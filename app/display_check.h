#pragma once

#include <QString>

namespace listtrim {

// Empty when the window can be shown; otherwise the one-line German message
// that says why not. On Linux and other X11 or Wayland systems the window
// needs DISPLAY or WAYLAND_DISPLAY, unless QT_QPA_PLATFORM names a platform.
QString NoDisplayText();

}  // namespace listtrim
