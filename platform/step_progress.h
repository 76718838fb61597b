#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <chrono>
#include <cstdint>

#include "core/steps/step_progress.h"

namespace listtrim {

// The progress dialog of a long step: what is being done, a bar for how far
// it got, and for a step that can be stopped an "Abbrechen" button. It is
// modal over the whole application, so the window behind it takes no click
// while the step runs. Closing it, or Escape, asks the step to stop when it
// can be stopped and does nothing otherwise; the dialog stays up until its
// step has ended either way.
class TProgressDialog : public QDialog {
  Q_OBJECT

 public:
  TProgressDialog(QWidget* owner, const QString& text, bool cancellable);

  QString Text() const { return label_->text(); }
  // The button, or null for a step that cannot be stopped.
  QPushButton* CancelButton() const { return cancelButton_; }
  QProgressBar* Bar() const { return bar_; }
  // How far in rows, beside the bar.
  QString RowsText() const { return rows_->text(); }

  // `done` of `total`; a total of 0 means unknown and shows a busy bar.
  void SetProgress(std::uint64_t done, std::uint64_t total);
  // `done` rows of `total`, 0 when not known: "1.234 Zeilen von 10.000".
  void SetRows(std::uint64_t done, std::uint64_t total);

  // True once the user asked to stop.
  bool WasCancelled() const { return cancelled_; }
  void Cancel();

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* label_;
  QProgressBar* bar_;
  QLabel* rows_;
  QPushButton* cancelButton_ = nullptr;
  bool cancelled_ = false;
};

// When the progress of a step shows.
struct ProgressTiming {
  // How long a step runs before its dialog comes up: a quick step shows
  // only the busy cursor.
  std::chrono::milliseconds showAfter{500};
  // The least time between two looks at the window's events, so that a step
  // reporting often still spends its time on its own work.
  std::chrono::milliseconds lookEvery{25};
};

// Sets the timing of every step started later; returns the one replaced.
// Tests show the dialog at once this way.
ProgressTiming SetProgressTiming(ProgressTiming timing);

// The watcher a window hands to a step while it runs on the window's thread.
// From its construction to its end it shows the busy cursor, and the window
// `owner` refuses to close. Each Report() lets the application handle its
// events, so the windows repaint and can be moved, and draws the dialog's
// bar and rows at once; until the dialog is up,
// user input waits, and once it is up the modal dialog keeps it from the
// window. A step that runs past ProgressTiming::showAfter gets the dialog.
//
// One lives for one step, in the scope of the handler that runs it; its end
// takes the cursor and the dialog away, also when the step fails.
class TStepProgress final : public QObject, public StepProgress {
 public:
  enum class Stop { kOffered, kNotOffered };

  TStepProgress(QWidget* owner, QString text, Stop stop);
  ~TStepProgress() override;
  TStepProgress(const TStepProgress&) = delete;
  TStepProgress& operator=(const TStepProgress&) = delete;

  bool Report(std::uint64_t done, std::uint64_t total) override;
  void Rows(std::uint64_t rows, std::uint64_t total) override;

  // The dialog while it is up, else null.
  TProgressDialog* Dialog() const { return dialog_.data(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AwaitFirstPicture();

  QPointer<QWidget> owner_;
  QString text_;
  Stop stop_;
  ProgressTiming timing_;
  QElapsedTimer running_;
  std::chrono::milliseconds lastLook_{-1};
  std::uint64_t rows_ = 0;
  std::uint64_t rowsTotal_ = 0;
  QPointer<TProgressDialog> dialog_;  // a child of the owner's window
};

}  // namespace listtrim
