/*
 * Hands the SVG picture among the resources to SvgIcon.
 */
#include <QString>

#include "platform/program_icon.h"
#include "platform/svg_icon.h"

namespace listtrim {

QIcon ProgramIcon() { return SvgIcon(QStringLiteral(":/listtrim.svg")); }

}  // namespace listtrim
