/*
 * Checks the progress display of a long step: creating a TStepProgress sets the busy cursor, each
 * Report passes on how far the step is and answers whether to go on, and destroying it restores
 * cursor and window. The fixture sets the global progress timing to zero, so a dialog appears with
 * the first report and events are handled at each one; tests that need delays set their own
 * timing. The dialog is created by a report, so it is fetched only after one.
 */
#include "platform/step_progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/application.h"
#include "tests/support/qt_printers.h"

namespace listtrim {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

constexpr TStepProgress::Stop kOffered = TStepProgress::Stop::kOffered;
constexpr TStepProgress::Stop kNotOffered = TStepProgress::Stop::kNotOffered;

// The shape of the application-wide override cursor, or nullopt when none is set. That lets the
// tests tell "no cursor" from any particular shape.
std::optional<Qt::CursorShape> BusyCursor() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  if (!cursor) return std::nullopt;
  return cursor->shape();
}

class StepProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    // The timing is global, so the old values are kept and put back in TearDown; otherwise one
    // test's delays would leak into the next.
    saved_ = SetProgressTiming({milliseconds(0), milliseconds(0)});
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Runs after the test body, when its TStepProgress objects are already destroyed. It therefore
  // checks for each test that the step left neither an override cursor nor a dialog under the
  // window.
  void TearDown() override {
    SetProgressTiming(saved_);
    EXPECT_EQ(BusyCursor(), std::nullopt);
    EXPECT_EQ(window.findChildren<TProgressDialog*>().size(), 0);
  }

  QWidget window;

 private:
  ProgressTiming saved_;
};

TEST_F(StepProgressTest, DialogComesUpOnlyWhenTheStepRunsPastTheDelay) {
  struct Case {
    const char* name;
    milliseconds showAfter;
    bool dialog;
  };
  // Zero and an hour lie far from any real running time, so the outcome does not depend on how
  // fast the machine is.
  const Case cases[] = {{"at once", milliseconds(0), true}, {"after an hour", hours(1), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetProgressTiming({c.showAfter, milliseconds(0)});
    {
      TStepProgress progress(&window, QStringLiteral("Liste wird geladen …"), kOffered);
      // The busy cursor comes with the step, before its first report.
      EXPECT_NE(BusyCursor(), std::nullopt);
      EXPECT_TRUE(progress.Report(0, 100));
      EXPECT_TRUE(progress.Report(50, 100));
      EXPECT_EQ(progress.Dialog() != nullptr, c.dialog);
      // Also counts the window's children: a dialog created too early but kept hidden would show
      // up here.
      EXPECT_EQ(window.findChildren<TProgressDialog*>().size(), c.dialog ? 1 : 0);
      if (c.dialog) {
        EXPECT_TRUE(progress.Dialog()->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), progress.Dialog());
      }
    }
    // The block above has ended, so the destructor must have taken away both cursor and dialog.
    EXPECT_EQ(BusyCursor(), std::nullopt);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST_F(StepProgressTest, DialogSaysWhatIsDoneAndHowFar) {
  TStepProgress progress(&window, QStringLiteral("Liste wird gespeichert …"), kOffered);
  ASSERT_TRUE(progress.Report(0, 4));
  TProgressDialog* dialog = progress.Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Text(), QStringLiteral("Liste wird gespeichert …"));
  EXPECT_EQ(dialog->windowTitle(), Application->Title());
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  ASSERT_NE(dialog->CancelButton(), nullptr);
  EXPECT_EQ(dialog->CancelButton()->text(), QStringLiteral("Abbrechen"));
  EXPECT_TRUE(dialog->CancelButton()->isVisible());
  // An arrow with the hourglass while "Abbrechen" can be clicked.
  EXPECT_EQ(BusyCursor(), Qt::BusyCursor);

  struct Case {
    std::uint64_t done;
    std::uint64_t total;
    int minimum, maximum, value;
  };
  // The bar runs from 0 to 1000 whatever the total: 1 of 4 gives 250, and 9 of 4 stops at 1000.
  // The large total, 2,500,000,000, exceeds the 2,147,483,647 of a 32-bit int, so the scaling has
  // to come before the value is handed to the bar. Qt draws a bar whose minimum and maximum are
  // both 0 as a busy indicator.
  const Case cases[] = {
      {0, 4, 0, 1000, 0},
      {1, 4, 0, 1000, 250},
      {4, 4, 0, 1000, 1000},
      {1'250'000'000, 2'500'000'000, 0, 1000, 500},  // bytes of a file beyond int
      {9, 4, 0, 1000, 1000},
      {7, 0, 0, 0, 0},  // size unknown: a busy bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.done << " of " << c.total);
    ASSERT_TRUE(progress.Report(c.done, c.total));
    const QProgressBar& bar = *dialog->Bar();
    EXPECT_EQ(bar.minimum(), c.minimum);
    EXPECT_EQ(bar.maximum(), c.maximum);
    // In the busy state only the range matters, so the value is left unchecked.
    if (c.maximum > 0) {
      EXPECT_EQ(bar.value(), c.value);
    }
  }
}

TEST_F(StepProgressTest, StepThatCannotStopOffersNoButtonAndKeepsItsCursor) {
  TStepProgress progress(&window, QStringLiteral("Pfade werden gekürzt …"), kNotOffered);
  ASSERT_TRUE(progress.Report(1, 4));
  ASSERT_NE(progress.Dialog(), nullptr);
  EXPECT_EQ(progress.Dialog()->CancelButton(), nullptr);
  // Unlike the arrow with the hourglass, this shape tells the user that there is nothing to click.
  EXPECT_EQ(BusyCursor(), Qt::WaitCursor);
}

// Every way of asking to stop: stops a step that can stop, at its next
// report and every one after; changes nothing for one that cannot. The
// dialog stays up either way until the step ends, so the window behind it
// still takes no click.
TEST_F(StepProgressTest, AskingToStopStopsOnlyAStepThatCanStop) {
  // One way of asking to stop. `needsButton` marks a way that has to be left out when the dialog
  // has no cancel button.
  struct Way {
    const char* name;
    bool needsButton;
    void (*ask)(TProgressDialog& dialog);
  };
  const Way ways[] = {
      {"Abbrechen clicked", true,
       [](TProgressDialog& d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton); }},
      {"Escape", false, [](TProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"dialog closed", false, [](TProgressDialog& d) { EXPECT_FALSE(d.close()); }},
  };
  for (const Way& way : ways) {
    for (const TStepProgress::Stop stop : {kOffered, kNotOffered}) {
      SCOPED_TRACE(testing::Message() << way.name << (stop == kOffered ? ", can stop" : ""));
      TStepProgress progress(&window, QStringLiteral("Schritt …"), stop);
      ASSERT_TRUE(progress.Report(1, 4));
      // CancelButton is null for a step that cannot stop, so there is nothing to click.
      if (stop == kNotOffered && way.needsButton) continue;
      way.ask(*progress.Dialog());
      const bool goOn = stop == kNotOffered;
      EXPECT_EQ(progress.Report(2, 4), goOn);
      // Reported twice on purpose: the request has to persist, not just answer the one report that
      // follows it.
      EXPECT_EQ(progress.Report(3, 4), goOn);
      EXPECT_TRUE(progress.Dialog()->isVisible());
      EXPECT_EQ(QApplication::activeModalWidget(), progress.Dialog());
    }
  }
}

TEST_F(StepProgressTest, WindowHandlesItsEventsWhileTheStepReports) {
  // With a delay of an hour no dialog comes up, yet the report must still handle events.
  for (const milliseconds showAfter : {milliseconds(0), milliseconds(hours(1))}) {
    SCOPED_TRACE(showAfter.count());
    SetProgressTiming({showAfter, milliseconds(0)});
    TStepProgress progress(&window, QStringLiteral("Schritt …"), kOffered);
    int fired = 0;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    // A zero timer fires only when events are processed, and between here and the check only
    // Report can do that.
    timer.start(0);
    EXPECT_TRUE(progress.Report(1, 4));
    EXPECT_EQ(fired, 1);
  }
}

TEST_F(StepProgressTest, LooksAtEventsNoMoreOftenThanAsked) {
  // The dialog delay stays zero; only the interval between two looks at the events is an hour, so
  // just the first report may process any.
  SetProgressTiming({milliseconds(0), hours(1)});
  TStepProgress progress(&window, QStringLiteral("Schritt …"), kOffered);
  EXPECT_TRUE(progress.Report(1, 4));  // the first report looks at once
  int fired = 0;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
  timer.start(0);
  EXPECT_TRUE(progress.Report(2, 4));
  EXPECT_TRUE(progress.Report(3, 4));
  EXPECT_EQ(fired, 0);
  QCoreApplication::processEvents();  // not to leave the timer behind
}

TEST_F(StepProgressTest, WindowStaysOpenUntilItsStepHasEnded) {
  {
    TStepProgress progress(&window, QStringLiteral("Schritt …"), kOffered);
    // Refused even before the first report, when there is no dialog yet to block the window.
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(progress.Report(1, 4));
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
  }
  // The same call succeeds once the step is destroyed, so the block on closing ends with it.
  EXPECT_TRUE(window.close());
}

}  // namespace
}  // namespace listtrim
