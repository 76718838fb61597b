// Where Qt has no SVG support (the Windows build), the icon comes as
// pictures rendered at build time, one for each size a title bar, the task
// bar or the task switcher asks for.
#include <QDir>
#include <QPixmap>
#include <QString>

#include "platform/program_icon.h"

namespace listtrim {

QIcon ProgramIcon() {
  QIcon icon;
  const QDir resources(QStringLiteral(":/"));
  for (const QString& name :
       resources.entryList({QStringLiteral("listtrim-*.png")}, QDir::Files, QDir::Name)) {
    const QPixmap picture(resources.filePath(name));
    if (!picture.isNull()) icon.addPixmap(picture);
  }
  return icon;
}

}  // namespace listtrim
