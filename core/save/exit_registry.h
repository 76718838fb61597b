#pragma once

namespace listtrim {

class OutputFile;

// The saves under way while the program may exit from under them (Qt ends
// the program with exit() when the display goes away): at the exit each is
// left off (OutputFile::Abandon), so that no target stays half written and
// no name is left over. A file is registered once it is open and forgotten
// before it goes.
void LeaveOffAtExit(OutputFile* file);
void ForgetAtExit(OutputFile* file);

}  // namespace listtrim
