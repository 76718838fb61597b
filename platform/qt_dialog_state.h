#pragma once

namespace listtrim {

// Qt's file dialog reads its history, its last folder and its view from the
// user's configuration when it is made, and writes them back when it goes
// (QtProject.conf). After this call it finds nothing there and writes
// nothing, in the whole program: the settings of the user's scope, where Qt's
// dialogs keep their state, lie in a folder that cannot be, so that what a
// dialog reads is empty and what it writes goes nowhere, quietly. The
// program's dialogs keep their last folder for the run only, in their own
// objects.
void KeepNoDialogState();

}  // namespace listtrim
