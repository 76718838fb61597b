// The window on a large list, on Qt's offscreen platform unless told
// otherwise: a load through the window's handler against a bare LoadList of
// the same file and against the floor, `cp` of the file and `sync`; the jump
// to the last row with its repaint; a cut, its undo and its redo (Ctrl+Z,
// Ctrl+Y) and a save; and for the load, the cut, the undo and the save, the
// longest time the window went without handling its events.
//
// Each round copies first, then loads twice through the window and twice
// bare: window, bare, bare, window in odd rounds, the other way round in
// even ones. The first load after the copy meets memory the page cache just
// gave back, slower to touch, so loads are compared with loads in the same
// place: right after the copy (the first of a round), and later (the second
// and third). Best with an even number of rounds.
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
  StepTimes load, cut, undo, save;
  double redo;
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
  times.undo = Watch([&] { form.undoAction->trigger(); });
  times.redo = Watch([&] { form.redoAction->trigger(); }).seconds;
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
  print("undo", times.undo);
  std::printf("  window redo          %7.3f s\n", times.redo);
  print("save", times.save);
  return times;
}

// Every figure of every round, and their medians.
struct Figures {
  std::vector<double> bare, window, copies, paint, jump, loadGap, cutGap, saveGap, cut, undo, redo,
      windowAfterCopy, bareAfterCopy, windowLater, bareLater;

  // A copy, then two loads of each kind: in odd rounds the window's first
  // and last, in even rounds the bare ones, so that each kind comes right
  // after the copy in every other round.
  void Round(int round, const std::string& path, const QString& target) {
    copies.push_back(CopyAndSync(path));
    const bool windowFirst = round % 2 == 1;
    std::vector<WindowTimes> times;
    std::vector<double> bares;
    for (int k = 0; k < 4; ++k) {
      if ((k == 0 || k == 3) == windowFirst) {
        times.push_back(WindowRound(QString::fromStdString(path), target));
      } else {
        bares.push_back(BareLoad(path));
      }
    }
    if (windowFirst) {
      windowAfterCopy.push_back(times[0].load.seconds);
    } else {
      bareAfterCopy.push_back(bares[0]);
    }
    windowLater.push_back(times[windowFirst ? 1 : 0].load.seconds);
    bareLater.push_back(bares[windowFirst ? 0 : 1]);
    for (const WindowTimes& t : times) {
      window.push_back(t.load.seconds);
      paint.push_back(t.firstPaint);
      jump.push_back(t.jump);
      loadGap.push_back(t.load.longestGap);
      cutGap.push_back(t.cut.longestGap);
      saveGap.push_back(t.save.longestGap);
      cut.push_back(t.cut.seconds);
      undo.push_back(t.undo.seconds);
      redo.push_back(t.redo);
    }
    bare.insert(bare.end(), bares.begin(), bares.end());
  }

  void PrintMedians(int rounds) const {
    const auto median = [](const std::vector<double>& v) { return v.empty() ? 0.0 : Median(v); };
    const auto ratio = [&](const std::vector<double>& a, const std::vector<double>& b) {
      return a.empty() || b.empty() ? 0.0 : Median(a) / Median(b);
    };
    std::printf(
        "medians of %d rounds: window load %.3f s, bare load %.3f s, window / bare %.3f; "
        "right after the copy %.3f s / %.3f s = %.3f; later %.3f s / %.3f s = %.3f; "
        "cp + sync %.3f s, window / cp + sync %.3f; "
        "first paint %.3f ms, Ctrl+End and repaint %.3f ms; cut %.0f ms, undo %.0f ms, "
        "redo %.0f ms; longest gap in load %.0f ms, cut %.0f ms, save %.0f ms\n",
        rounds, median(window), median(bare), ratio(window, bare), median(windowAfterCopy),
        median(bareAfterCopy), ratio(windowAfterCopy, bareAfterCopy), median(windowLater),
        median(bareLater), ratio(windowLater, bareLater), median(copies), ratio(window, copies),
        median(paint) * 1e3, median(jump) * 1e3, median(cut) * 1e3, median(undo) * 1e3,
        median(redo) * 1e3, median(loadGap) * 1e3, median(cutGap) * 1e3, median(saveGap) * 1e3);
  }
};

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
  Figures figures;
  try {
    for (int round = 1; round <= rounds && !failed; ++round) {
      std::printf("round %d\n", round);
      figures.Round(round, path, target);
    }
  } catch (const std::exception& error) {
    (void)std::fprintf(stderr, "a run failed: %s\n", error.what());
    failed = true;
  }
  QFile::remove(target);
  if (failed) return 1;
  figures.PrintMedians(rounds);
  return 0;
}
