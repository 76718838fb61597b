#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/save/save_route.h"

struct stat;

namespace listtrim {

// Where a save's bytes go, once every symbolic link on the way is followed:
// a name in a folder, or an open descriptor of this process.
struct SaveTarget {
  std::string folder;   // "." for a bare name, "/" for one at the root
  std::string base;     // the name within `folder`
  int descriptor = -1;  // N for /dev/fd/N, /proc/self/fd/N and the links to them
};

// Follows `name` through its links. A link that names a descriptor of this
// process (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is not read further:
// what it stands for is the open file, not a name. Throws EInOutError for an
// empty name and for links that go round in circles.
SaveTarget FollowToSaveTarget(const std::string& name);

// N when `name` is /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N or
// /proc/<this process>/fd/N, else -1.
int DescriptorNamed(const std::string& name);

// Opens the folder of a named target, for the calls relative to it. Throws
// EInOutError when it is missing or cannot be searched.
int OpenTargetFolder(const SaveTarget& target);

// Looks at the target as ChooseRoute needs it; `existing` gets the file's
// status when there is one. `folder` is OpenTargetFolder's descriptor, or
// -1 for a descriptor target. Throws EInOutError when the target cannot be
// looked at.
TargetFacts LookAtTarget(const SaveTarget& target, int folder, struct stat& existing);

// For tests: puts `readLink` in the place of ::readlink, with which links are
// read, so that a test can make a link misreport its size. Returns the
// function used until then.
using ReadLinkFunction = ssize_t (*)(const char* path, char* buffer, std::size_t size);
ReadLinkFunction SetReadLinkForTesting(ReadLinkFunction readLink);

}  // namespace listtrim
