#pragma once

namespace listtrim {

// The environment variable in which the program the user started, when it
// hands its call on to the full program, names its own path: the full
// program takes its title and name from it. Qt-free, for the entry too.
inline constexpr const char* kEntryVariable = "LISTTRIM_ENTRY";

}  // namespace listtrim
