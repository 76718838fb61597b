#pragma once

#include <QIcon>
#include <QString>

namespace listtrim {

// An icon drawn from the SVG file `path` (a Qt resource, say) at the sizes
// title bars, task switchers and menus ask for. Drawn here rather than by
// an image plugin, which a system need not have.
QIcon SvgIcon(const QString& path);

}  // namespace listtrim
