#pragma once

#include <QIcon>

namespace listtrim {

// The program's icon for its window, from the pictures the build puts among
// its resources: drawn from ":/listtrim.svg" where Qt draws SVG, else made of
// the pictures ":/listtrim-N.png" (N pixels square) rendered from that SVG
// when the program was built.
QIcon ProgramIcon();

}  // namespace listtrim
