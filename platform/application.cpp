#include "platform/application.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QMessageBox>
#endif

#include "core/failure/failure.h"

namespace listtrim {

TApplication* Application = nullptr;

namespace {

// A stop icon, one OK button, modal over the window the user works in.
#ifdef Q_OS_WIN
// Windows' own message box, with its sound and its texts.
void ShowMessageBox(const QString& caption, const QString& text) {
  const QWidget* active = QApplication::activeWindow();
  // With no window of the program's active, every window of its thread is
  // kept from input while the box is up.
  const HWND owner = active ? reinterpret_cast<HWND>(active->winId()) : nullptr;
  ::MessageBoxW(owner, text.toStdWString().c_str(), caption.toStdWString().c_str(),
                MB_OK | MB_ICONSTOP | (owner ? MB_APPLMODAL : MB_TASKMODAL));
}
#else
void ShowMessageBox(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}
#endif

}  // namespace

QString ApplicationTitle(const QString& executablePath) {
  const QString name = QFileInfo(executablePath).fileName();
  const QString stem = name.left(name.indexOf(u'.'));
  return stem.left(1) + stem.mid(1).toLower();
}

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString ErrorText(std::string_view message) { return FromUtf8(FailureText(message)); }

TApplication::TApplication(int& argc, char** argv, const QString& startedAs)
    : QApplication(argc, argv),
      title_(ApplicationTitle(startedAs.isEmpty() ? applicationFilePath() : startedAs)),
      errorBox_(ShowMessageBox) {
  Application = this;
  // Named as the program started, also to the window system.
  if (!startedAs.isEmpty()) setApplicationName(QFileInfo(startedAs).baseName());
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
#ifdef LISTTRIM_QT_TEXTS
  // Built into the program.
  const QString translations = QStringLiteral(LISTTRIM_QT_TEXTS);
#else
  const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
  if (qtTranslator_.load(QStringLiteral("qtbase_de"), translations)) {
    installTranslator(&qtTranslator_);
  } else {
    qWarning("Qt's German translations (qtbase_de.qm) are missing in %s",
             qUtf8Printable(translations));
  }
}

TApplication::~TApplication() { Application = nullptr; }

int TApplication::Run() { return exec(); }

void TApplication::CallHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const StepCancelled&) {
    // The user stopped the step; it left things as a failure would, and
    // there is nothing to tell.
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    // Nothing in this program throws anything else; should a library do so,
    // the user still learns that the step failed.
    errorBox_(title_, FromUtf8(kUnknownFailureText));
  }
}

void TApplication::ShowException(const std::exception& error) {
  errorBox_(title_, FromUtf8(FailureText(error)));
}

TApplication::ErrorBox TApplication::SetErrorBox(ErrorBox errorBox) {
  return std::exchange(errorBox_, std::move(errorBox));
}

}  // namespace listtrim
