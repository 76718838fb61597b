#include "platform/qt_dialog_state.h"

#include <QSettings>
#include <QString>

namespace listtrim {

void KeepNoDialogState() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

}  // namespace listtrim
