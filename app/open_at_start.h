#pragma once

#include <QString>

#include "app/main_form.h"

namespace listtrim {

// The start with a file named on the command line: puts `fileName` into the
// path field at once and clicks "1" once the window is on the screen and
// drawn (or after two seconds without that). The load is an ordinary click, so a failure shows in
// the application's error box.
void LoadAtStart(TForm1& form, const QString& fileName);

}  // namespace listtrim
