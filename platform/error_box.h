#pragma once

#include <QString>

namespace listtrim {

// The system's error box: `caption` and `text` with a stop icon and one OK
// button, modal over the window the user works in, until the user closes it.
// On Windows, Windows' own message box, with its sound and its texts
// (error_box_windows.cpp); on Linux, Qt's (error_box_linux.cpp).
void ShowErrorBox(const QString& caption, const QString& text);

}  // namespace listtrim
