// The main of every widget test: the application object first, on Qt's
// offscreen platform unless told otherwise, then GoogleTest. A Qt warning or
// critical message during a test fails that test, so that a model the views
// complain about, or a layout Qt cannot satisfy, does not pass unnoticed.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <string>
#include <vector>

#include "platform/application.h"

namespace {

std::vector<std::string> qtWarnings;
QtMessageHandler defaultHandler = nullptr;

// The offscreen platform says this whenever a window gets a minimum or
// maximum size, which any window with a layout does, is raised, or opens a
// menu that takes the keyboard; on a real desktop the same code is silent.
bool IsOffscreenNoise(const QString& message) {
  return message == QLatin1String("This plugin does not support propagateSizeHints()") ||
         message == QLatin1String("This plugin does not support raise()") ||
         message == QLatin1String("This plugin does not support grabbing the keyboard");
}

void RecordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if ((type == QtWarningMsg || type == QtCriticalMsg) && !IsOffscreenNoise(message)) {
    qtWarnings.push_back(message.toStdString());
  }
  defaultHandler(type, context, message);
}

class FailOnQtWarnings : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& /*test*/) override { qtWarnings.clear(); }
  void OnTestEnd(const testing::TestInfo& /*test*/) override {
    for (const std::string& warning : qtWarnings) ADD_FAILURE() << "Qt warned: " << warning;
    qtWarnings.clear();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef Q_OS_WIN
  // The offscreen platform looks for fonts in a folder beside Qt; Windows
  // keeps them in its own.
  if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
    qputenv("QT_QPA_FONTDIR", qgetenv("WINDIR") + "\\Fonts");
  }
#endif
  defaultHandler = qInstallMessageHandler(RecordWarnings);
  listtrim::TApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FailOnQtWarnings);
  return RUN_ALL_TESTS();
}
