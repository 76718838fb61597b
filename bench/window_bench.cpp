// The window on a large list, on Qt's offscreen platform unless told
// otherwise: a load through the window's handler against a bare LoadList of
// the same file, in turns, and the jump to the last row with its repaint.
//
//   window_bench LIST [ROUNDS]
//
// LIST is best a sample list of `listtrim_bench --write-list`. Prints each
// round and the medians; exits with 1 when a step fails.
#include <QApplication>
#include <QKeyEvent>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "core/cell_grid.h"
#include "core/list_steps.h"
#include "platform/application.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A grid as the window has it at start.
double BareLoad(const std::string& path) {
  listtrim::CellGrid grid(8, 120, 18);
  const Clock::time_point start = Clock::now();
  listtrim::LoadList(grid, path);
  const double seconds = Seconds(start);
  std::printf("  bare LoadList:        %7.3f s  (%d rows)\n", seconds, grid.RowCount());
  return seconds;
}

struct WindowTimes {
  double load;
  double firstPaint;
  double jump;
};

WindowTimes WindowLoad(const QString& path) {
  listtrim::TForm1 form;
  form.show();
  QCoreApplication::processEvents();
  form.datei->setText(path);

  WindowTimes times{};
  Clock::time_point start = Clock::now();
  form.SpeedButton1->click();  // the handler, through the application's catch
  times.load = Seconds(start);

  start = Clock::now();
  form.repaint();
  times.firstPaint = Seconds(start);

  // Ctrl+End from the first cell, as the user jumps to the last row, and the
  // repaint it needs.
  form.liste->setCurrentIndex(form.liste->model()->index(0, 0));
  form.liste->viewport()->repaint();
  start = Clock::now();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QCoreApplication::sendEvent(form.liste, &press);
  form.liste->viewport()->repaint();
  times.jump = Seconds(start);

  std::printf(
      "  window handler:       %7.3f s  (%d rows shown)\n"
      "  first paint after it: %7.3f ms\n"
      "  Ctrl+End and repaint: %7.3f ms  (current row %d)\n",
      times.load, form.liste->model()->rowCount(), times.firstPaint * 1e3, times.jump * 1e3,
      form.liste->currentIndex().row());
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s LIST [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 3;
  if (rounds < 1) {
    std::fprintf(stderr, "ROUNDS must be 1 or more\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  listtrim::TApplication application(argc, argv);
  bool failed = false;
  application.SetErrorBox([&](const QString&, const QString& text) {
    std::fprintf(stderr, "step failed: %s\n", qUtf8Printable(text));
    failed = true;
  });

  std::vector<double> bare, window, paint, jump;
  try {
    for (int round = 1; round <= rounds && !failed; ++round) {
      std::printf("round %d\n", round);
      bare.push_back(BareLoad(path));
      const WindowTimes times = WindowLoad(QString::fromStdString(path));
      window.push_back(times.load);
      paint.push_back(times.firstPaint);
      jump.push_back(times.jump);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bare load failed: %s\n", error.what());
    return 1;
  }
  if (failed) return 1;
  std::printf(
      "median of %d: bare %.3f s, window %.3f s, window / bare %.3f; "
      "first paint %.3f ms, Ctrl+End and repaint %.3f ms\n",
      rounds, Median(bare), Median(window), Median(window) / Median(bare), Median(paint) * 1e3,
      Median(jump) * 1e3);
  return 0;
}
