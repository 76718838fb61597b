#include "app/display_check.h"

namespace listtrim {

// Windows always has its desktop, whatever the environment says.
QString NoDisplayText() { return QString(); }

}  // namespace listtrim
