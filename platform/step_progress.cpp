#include "platform/step_progress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

#include "platform/application.h"

namespace listtrim {
namespace {

constexpr int kBarSteps = 1000;

ProgressTiming currentTiming;

}  // namespace

TProgressDialog::TProgressDialog(QWidget* owner, const QString& text, bool cancellable)
    : QDialog(owner),
      label_(new QLabel(text, this)),
      bar_(new QProgressBar(this)),
      rows_(new QLabel(this)) {
  setObjectName(QStringLiteral("Fortschritt"));
  setWindowTitle(Application ? Application->Title() : QString());
  setWindowModality(Qt::ApplicationModal);
  setMinimumWidth(320);

  bar_->setRange(0, kBarSteps);
  bar_->setValue(0);
  // As wide as the dialog was before the rows stood beside the bar.
  bar_->setMinimumWidth(300);

  rows_->setObjectName(QStringLiteral("Zeilen"));
  rows_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Room for "10.000.000 Zeilen von 10.000.000", so the bar keeps its width.
  rows_->setMinimumWidth(
      rows_->fontMetrics().horizontalAdvance(QStringLiteral("88.888.888 Zeilen von 88.888.888")));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  auto* progress = new QHBoxLayout;
  progress->addWidget(bar_, 1);
  progress->addWidget(rows_);
  layout->addLayout(progress);
  if (cancellable) {
    cancelButton_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancelButton_->setObjectName(QStringLiteral("Abbrechen"));
    connect(cancelButton_, &QPushButton::clicked, this, &TProgressDialog::Cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);
  }
}

void TProgressDialog::SetProgress(std::uint64_t done, std::uint64_t total) {
  if (total == 0) {
    bar_->setRange(0, 0);
    return;
  }
  bar_->setRange(0, kBarSteps);
  const double part = done >= total ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  bar_->setValue(static_cast<int>(part * kBarSteps));
}

void TProgressDialog::SetRows(std::uint64_t done, std::uint64_t total) {
  const QLocale german(QLocale::German, QLocale::Germany);
  QString text = german.toString(static_cast<qulonglong>(done)) + QStringLiteral(" Zeilen");
  if (total > 0) text += QStringLiteral(" von ") + german.toString(static_cast<qulonglong>(total));
  rows_->setText(text);
}

void TProgressDialog::Cancel() {
  if (!cancelButton_) return;
  cancelled_ = true;
  // The dialog stays up until the step has stopped, so the window behind it
  // takes no click in between.
  cancelButton_->setEnabled(false);
}

// Escape: the same as "Abbrechen" where it is offered. The dialog never
// closes itself; its step's end takes it away.
void TProgressDialog::reject() { Cancel(); }

void TProgressDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  Cancel();
}

ProgressTiming SetProgressTiming(ProgressTiming newTiming) {
  return std::exchange(currentTiming, newTiming);
}

TStepProgress::TStepProgress(QWidget* owner, QString text, Stop stop)
    : owner_(owner), text_(std::move(text)), stop_(stop), timing_(currentTiming) {
  running_.start();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  if (owner_) owner_->window()->installEventFilter(this);
}

TStepProgress::~TStepProgress() {
  delete dialog_.data();
  if (owner_) owner_->window()->removeEventFilter(this);
  QGuiApplication::restoreOverrideCursor();
}

bool TStepProgress::Report(std::uint64_t done, std::uint64_t total) {
  if (dialog_ && dialog_->WasCancelled()) return false;
  const std::chrono::milliseconds now(running_.elapsed());
  if (lastLook_.count() >= 0 && now - lastLook_ < timing_.lookEvery) return true;
  lastLook_ = now;

  const bool showing = !dialog_ && now >= timing_.showAfter;
  if (showing) {
    dialog_ =
        new TProgressDialog(owner_ ? owner_->window() : nullptr, text_, stop_ == Stop::kOffered);
    dialog_->show();
    // An arrow with the hourglass, to aim at "Abbrechen".
    if (stop_ == Stop::kOffered) QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
  }
  if (dialog_) {
    dialog_->SetProgress(done, total);
    dialog_->SetRows(rows_, rowsTotal_);
  }
  // Until the modal dialog is up, a click would reach the window in the
  // middle of the step: it waits, as it would behind a busy thread.
  QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents
                                          : QEventLoop::ExcludeUserInputEvents);
  if (showing) AwaitFirstPicture();
  // Drawn now, not when the window system next asks: with every core busy
  // the step may not look at the events again for a while.
  if (dialog_ && dialog_->isVisible()) dialog_->repaint();
  return !(dialog_ && dialog_->WasCancelled());
}

void TStepProgress::Rows(std::uint64_t rows, std::uint64_t total) {
  rows_ = rows;
  rowsTotal_ = total;
}

void TStepProgress::AwaitFirstPicture() {
  // A window manager maps a new window some time after show(); until the
  // window is exposed nothing drawn reaches the screen, and the step would
  // go on with a black dialog up until its next look at the events.
  constexpr std::chrono::milliseconds kLongest{150};
  QElapsedTimer waiting;
  waiting.start();
  const QWindow* window = dialog_->windowHandle();
  while (window && !window->isExposed() && waiting.elapsed() < kLongest.count()) {
    QThread::msleep(2);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

bool TStepProgress::eventFilter(QObject* watched, QEvent* event) {
  // The window stays open until its step has ended: the step works on what
  // the window holds.
  if (event->type() == QEvent::Close) {
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace listtrim
