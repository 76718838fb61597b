// The window on a large list, on Qt's offscreen platform unless told
// otherwise: a load through the window's handler against a bare LoadList of
// the same file and against the floor, `cp` of the file and `sync`, in turns;
// the jump to the last row with its repaint; and for
// the load, a cut and a save through the window, the longest time the window
// went without handling its events.
//
//   window_bench LIST [ROUNDS]
//
// LIST is best a sample list of `listtrim_bench --write-list`. Prints each
// round and the medians; exits with 1 when a step fails.
#if !defined(_WIN32)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "core/list/cell_grid.h"
#include "core/steps/list_steps.h"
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

// The floor of a load: the list copied beside itself with `cp` and written
// to the disk with `sync`, as bench/compare.sh has it; not on Windows, where
// the others are timed against those of the Linux program.
#if defined(_WIN32)
double CopyAndSync(const std::string& /*path*/) { return std::nan(""); }
#else
double CopyAndSync(const std::string& path) {
  const std::string copy = path + ".kopie";
  std::string cp = "cp";
  std::string endOfOptions = "--";
  std::string from = path;
  std::string to = copy;
  std::array<char*, 5> args = {cp.data(), endOfOptions.data(), from.data(), to.data(), nullptr};
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, args.data(), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("cp failed");
  }
  sync();
  const double seconds = Seconds(start);
  unlink(copy.c_str());
  std::printf("  cp + sync:            %7.3f s\n", seconds);
  return seconds;
}
#endif

// How long a step took, and the longest time in it that the window went
// without handling its events.
struct StepTimes {
  double seconds;
  double longestGap;
  double gapEnd;  // when the longest gap ended, from the step's start
};

// Runs `step` while a 5 ms timer notes each turn the window gets at its
// events.
template <class Step>
StepTimes Watch(Step step) {
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  StepTimes times{};
  auto noteTurn = [&] {
    if (const double gap = Seconds(last); gap > times.longestGap) {
      times.longestGap = gap;
      times.gapEnd = Seconds(start);
    }
    last = Clock::now();
  };
  QObject::connect(&timer, &QTimer::timeout, &timer, noteTurn);
  timer.start(5);
  step();
  timer.stop();
  noteTurn();
  times.seconds = Seconds(start);
  return times;
}

struct WindowTimes {
  StepTimes load, cut, save;
  double firstPaint;
  double jump;
};

// Load, first paint, Ctrl+End, one cut and a save to `target`, all through
// the window.
WindowTimes WindowRound(const QString& path, const QString& target) {
  listtrim::TForm1 form;
  form.show();
  QCoreApplication::processEvents();
  form.datei->setText(path);
  form.Save->SetRunner(
      [&](listtrim::FileDialogRequest&) { return std::optional<QString>(target); });

  WindowTimes times{};
  // The handlers, through the application's catch.
  times.load = Watch([&] { form.SpeedButton1->click(); });

  Clock::time_point start = Clock::now();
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

  times.cut = Watch([&] { form.SpeedButton2->click(); });
  times.save = Watch([&] { form.SpeedButton3->click(); });

  auto print = [](const char* name, const StepTimes& step) {
    std::printf("  window %-4s          %7.3f s, longest gap %.0f ms ending at %.3f s\n", name,
                step.seconds, step.longestGap * 1e3, step.gapEnd);
  };
  print("load", times.load);
  std::printf(
      "  rows shown:           %d\n"
      "  first paint after it: %7.3f ms\n"
      "  Ctrl+End and repaint: %7.3f ms  (current row %d)\n",
      form.liste->model()->rowCount(), times.firstPaint * 1e3, times.jump * 1e3,
      form.liste->currentIndex().row());
  print("cut", times.cut);
  print("save", times.save);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    (void)std::fprintf(stderr, "usage: %s LIST [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int rounds = argc == 3 ? static_cast<int>(std::strtol(argv[2], nullptr, 10)) : 3;
  if (rounds < 1) {
    (void)std::fprintf(stderr, "ROUNDS must be 1 or more\n");
    return 2;
  }
  (void)std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, also into a file
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  listtrim::TApplication application(argc, argv);
  bool failed = false;
  application.SetErrorBox([&](const QString&, const QString& text) {
    (void)std::fprintf(stderr, "step failed: %s\n", qUtf8Printable(text));
    failed = true;
  });

  const QString target = QString::fromStdString(path) + QStringLiteral(".gespeichert");
  std::vector<double> bare, window, copies, ratio, floorRatio, paint, jump, loadGap, cutGap,
      saveGap;
  try {
    for (int round = 1; round <= rounds && !failed; ++round) {
      std::printf("round %d\n", round);
      // Each goes first every third round: the one after another may find
      // the memory or the disk the one before left.
      WindowTimes times{};
      const std::array<std::function<void()>, 3> runs = {
          [&] { bare.push_back(BareLoad(path)); },
          [&] { times = WindowRound(QString::fromStdString(path), target); },
          [&] { copies.push_back(CopyAndSync(path)); }};
      for (std::size_t k = 0; k < runs.size(); ++k) runs[(round + k) % runs.size()]();
      window.push_back(times.load.seconds);
      ratio.push_back(times.load.seconds / bare.back());
      floorRatio.push_back(times.load.seconds / copies.back());
      std::printf("  window / bare:        %7.3f\n", ratio.back());
      std::printf("  window / cp + sync:   %7.3f\n", floorRatio.back());
      paint.push_back(times.firstPaint);
      jump.push_back(times.jump);
      loadGap.push_back(times.load.longestGap);
      cutGap.push_back(times.cut.longestGap);
      saveGap.push_back(times.save.longestGap);
    }
  } catch (const std::exception& error) {
    (void)std::fprintf(stderr, "a run failed: %s\n", error.what());
    failed = true;
  }
  QFile::remove(target);
  if (failed) return 1;
  std::printf(
      "median of %d: bare load %.3f s, window load %.3f s, cp + sync %.3f s, window / bare %.3f, "
      "window / cp + sync %.3f (of the rounds); "
      "first paint %.3f ms, Ctrl+End and repaint %.3f ms; "
      "longest gap in load %.0f ms, cut %.0f ms, save %.0f ms\n",
      rounds, Median(bare), Median(window), Median(copies), Median(ratio), Median(floorRatio),
      Median(paint) * 1e3, Median(jump) * 1e3, Median(loadGap) * 1e3, Median(cutGap) * 1e3,
      Median(saveGap) * 1e3);
  return 0;
}
