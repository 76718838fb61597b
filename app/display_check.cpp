/*
 * Judges by environment variables alone, so it can run before any application object exists.
 */
#include "app/display_check.h"

#include <QtGlobal>

namespace listtrim {

QString NoDisplayText() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  // A variable set to the empty string counts as missing too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    return QStringLiteral(
        "Keine grafische Oberfläche gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt).");
  }
#endif
  return QString();
}

}  // namespace listtrim
