#include "platform/application.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <utility>

#include "core/failure/failure.h"
#include "platform/error_box.h"

namespace listtrim {

TApplication* Application = nullptr;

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
      errorBox_(ShowErrorBox) {
  Application = this;
  // Named as the program started, also to the window system.
  if (!startedAs.isEmpty()) setApplicationName(QFileInfo(startedAs).baseName());
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Built into the program where the build put them there (Windows), else
  // beside Qt's libraries.
  const QString builtIn = QStringLiteral(LISTTRIM_QT_TEXTS);
  const QString translations =
      builtIn.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : builtIn;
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
