#pragma once

#include <string>

#include "core/os/system_calls.h"
#include "core/save/save_route.h"

namespace listtrim {

// Where a save's bytes go (SystemCalls::findTarget). Throws EInOutError for
// an empty name, a folder that is missing or cannot be searched, and links
// that go round in circles.
os::Target FindSaveTarget(const std::string& name);

// Looks at the target as ChooseRoute needs it. Throws EInOutError when the
// target cannot be looked at.
TargetFacts LookAtTarget(const os::Target& target);

}  // namespace listtrim
