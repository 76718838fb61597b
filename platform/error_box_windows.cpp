#include <windows.h>

#include <QApplication>
#include <QWidget>

#include "platform/error_box.h"

namespace listtrim {

void ShowErrorBox(const QString& caption, const QString& text) {
  const QWidget* active = QApplication::activeWindow();
  // With no window of the program's active, every window of its thread is
  // kept from input while the box is up.
  const HWND owner = active ? reinterpret_cast<HWND>(active->winId()) : nullptr;
  ::MessageBoxW(owner, text.toStdWString().c_str(), caption.toStdWString().c_str(),
                MB_OK | MB_ICONSTOP | (owner ? MB_APPLMODAL : MB_TASKMODAL));
}

}  // namespace listtrim
