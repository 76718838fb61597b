/*
 * Renders the SVG anew for each size, so none is scaled from another; a path that gives no valid
 * SVG yields a null icon.
 */
#include "platform/svg_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace listtrim {

QIcon SvgIcon(const QString& path) {
  QSvgRenderer renderer(path);
  QIcon icon;
  if (!renderer.isValid()) return icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // The painter must let go of the pixmap before it is handed on.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace listtrim
