// The standard streams on Linux: descriptors 0 and 1.
#include <unistd.h>

#include "core/os/system_calls.h"

namespace listtrim::os {

Handle StandardInput() { return Handle(STDIN_FILENO); }

Handle StandardOutput() { return Handle(STDOUT_FILENO); }

}  // namespace listtrim::os
