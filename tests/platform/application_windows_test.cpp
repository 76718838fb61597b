#include <gtest/gtest.h>
#include <windows.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <thread>

#include "core/failure/in_out_error.h"
#include "platform/application.h"
#include "tests/support/qt_printers.h"
#include "tests/support/windows_display.h"

namespace listtrim {
namespace {

QString WindowText(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  return QString::fromWCharArray(text);
}

QString ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return QString::fromWCharArray(name);
}

// What a message box showed.
struct SeenBox {
  bool found = false;
  QString caption;
  QString text;
  QStringList buttons;
  bool stopIcon = false;
};

// Waits for the dialog box that the thread `thread` shows, notes what it
// shows and presses its OK (or closes it).
SeenBox AnswerBoxOf(DWORD thread) {
  SeenBox seen;
  HWND box = nullptr;
  for (int tries = 0; box == nullptr && tries < 200; ++tries) {
    ::EnumThreadWindows(
        thread,
        [](HWND window, LPARAM found) {
          if (ClassOf(window) != QStringLiteral("#32770") || !::IsWindowVisible(window)) {
            return TRUE;
          }
          *reinterpret_cast<HWND*>(found) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (box == nullptr) return seen;
  seen.found = true;
  seen.caption = WindowText(box);
  const HICON stop = ::LoadIconW(nullptr, IDI_HAND);
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    const QString kind = ClassOf(child);
    const LONG style = ::GetWindowLongW(child, GWL_STYLE);
    if (kind.compare(QStringLiteral("Button"), Qt::CaseInsensitive) == 0) {
      if (::IsWindowVisible(child)) seen.buttons << WindowText(child).remove(u'&');
    } else if (kind.compare(QStringLiteral("Static"), Qt::CaseInsensitive) == 0) {
      if ((style & SS_TYPEMASK) == SS_ICON) {
        seen.stopIcon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0)) == stop;
      } else if (!WindowText(child).isEmpty()) {
        seen.text = WindowText(child);
      }
    }
  }
  ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return seen;
}

// The error box is Windows' own message box: the application's title as its
// caption, the failure's text, a stop icon and one OK button.
TEST(ErrorBoxTest, IsWindowsOwnMessageBox) {
  if (!testing_support::WindowsOwnWindowsHere()) GTEST_SKIP() << "no window system here";
  const DWORD thread = ::GetCurrentThreadId();
  SeenBox seen;
  std::thread answer([&seen, thread] { seen = AnswerBoxOf(thread); });
  Application->CallHandler([] { throw EInOutError(io_code::kFileNotFound); });
  answer.join();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.caption, Application->Title());
  EXPECT_EQ(seen.text, QStringLiteral("Datei nicht gefunden."));
  EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
  EXPECT_TRUE(seen.stopIcon);
}

}  // namespace
}  // namespace listtrim
