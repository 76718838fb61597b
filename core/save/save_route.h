#pragma once

#include "core/os/system_calls.h"

namespace listtrim {

// What a save needs to know of its target to choose how to write it. Each
// fact is found by looking, before a byte is written.
struct TargetFacts {
  bool descriptor = false;           // an open descriptor of this process
  bool descriptorWritable = false;   // ... opened for writing
  bool descriptorFolder = false;     // ... on a folder
  bool exists = false;               // a file of that name is there
  bool regular = false;              // ... and it is a regular file
  bool writable = false;             // ... that this process may write
  std::uint64_t links = 0;           // ... known by this many names
  bool ownerKeepable = false;        // ... whose owner and group a new file can get
  bool folderTakesNewFiles = false;  // names may be added to the folder
  bool folderAppendOnly = false;     // names in the folder may not be removed or replaced
  bool folder = false;               // the file of that name, or the descriptor's, is a folder
  bool namedStreams = false;         // a FIFO or a device of that name may be written as a stream
};

enum class Route {
  kReplace,  // a new file beside the target takes its name when complete
  kInPlace,  // the target's own bytes are overwritten, with a copy to restore
  kStream,   // written at the descriptor's position, or to the FIFO or device of the
             // name as it comes, nothing replaced
  kRefuse,   // not written at all
};

// Whether a target of a name that is no regular file, a FIFO or a device, is
// written as a stream (the batch mode, as a shell's filter) or refused.
enum class NamedStreams : std::uint8_t { kRefused, kWritten };

struct RouteChoice {
  Route route = Route::kRefuse;
  int ioCode = 0;  // the file layer's code of a refusal
};

// The one place that decides between the routes. Pure: it looks at nothing
// but `facts`.
RouteChoice ChooseRoute(const TargetFacts& facts);

// Whether writing in place serves a target that refused to be replaced
// with `renameError`: a file mounted over its name (busy), a folder that
// lets no name be replaced (not permitted).
bool InPlaceServesRefusedRename(const os::SystemError& renameError);

}  // namespace listtrim
