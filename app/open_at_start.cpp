#include "app/open_at_start.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace listtrim {
namespace {

// How often, and how long at most, the start looks whether the window is on
// the screen yet; past that the load begins all the same.
constexpr int kLookEveryMs = 10;
constexpr int kLongestWaitMs = 2000;

}  // namespace

void LoadAtStart(TForm1& form, const QString& fileName) {
  form.datei->setText(fileName);
  // The load holds the window's thread from its first row to its last: the
  // window is drawn first, once the window system shows it, so that the
  // list's old picture is what stays up while it loads.
  auto* look = new QTimer(&form);
  look->setInterval(kLookEveryMs);
  auto waiting = std::make_shared<QElapsedTimer>();
  waiting->start();
  QObject::connect(look, &QTimer::timeout, &form, [&form, look, waiting] {
    const QWindow* window = form.windowHandle();
    if (!(window && window->isExposed()) && waiting->elapsed() < kLongestWaitMs) return;
    look->stop();
    look->deleteLater();
    form.repaint();
    form.SpeedButton1->click();
  });
  look->start();
}

}  // namespace listtrim
