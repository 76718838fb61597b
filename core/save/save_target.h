#pragma once

#include <string>

#include "core/os/system_calls.h"
#include "core/save/save_route.h"

namespace listtrim {

// Where a save's bytes go, once every symbolic link on the way is followed:
// a name in a folder, or an open handle of this process.
struct SaveTarget {
  std::string folder;  // "." for a bare name, "/" for one at the root
  std::string base;    // the name within `folder`
  os::Handle handle;   // what /dev/fd/N, /proc/self/fd/N and the links to them stand for
};

// Follows `name` through its links. A link that names a handle of this
// process (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is not read further:
// what it stands for is the open file, not a name. Throws EInOutError for an
// empty name and for links that go round in circles.
SaveTarget FollowToSaveTarget(const std::string& name);

// Opens the folder of a named target, for the calls relative to it. Throws
// EInOutError when it is missing or cannot be searched.
os::Handle OpenTargetFolder(const SaveTarget& target);

// Looks at the target as ChooseRoute needs it; `existing` gets the file's
// facts when there is one. `folder` is OpenTargetFolder's handle, or a
// closed one for a handle target. Throws EInOutError when the target cannot
// be looked at.
TargetFacts LookAtTarget(const SaveTarget& target, os::Handle folder, os::FileFacts& existing);

}  // namespace listtrim
