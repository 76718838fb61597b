#pragma once

#include <QString>

namespace listtrim {

// The German help, several lines ended by a line feed.
QString HelpText();
// "listtrim" and the program's version, ended by a line feed.
QString VersionText();
// The short forms of the call, ended by a line feed; shown after a usage error.
QString UsageText();

}  // namespace listtrim
