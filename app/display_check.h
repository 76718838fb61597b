#pragma once

#include <QString>

namespace listtrim {

// Empty when the window can be shown; otherwise the one-line German message
// that says why not. On Linux the window needs DISPLAY or WAYLAND_DISPLAY,
// unless QT_QPA_PLATFORM names a platform; Windows always has a display
// (display_check_<system>.cpp).
QString NoDisplayText();

}  // namespace listtrim
