#pragma once

#include "core/os/system_calls.h"

namespace listtrim {

// What a save needs to know of its target to choose how to write it. Each
// fact is found by looking, before a byte is written.
struct TargetFacts {
  bool descriptor = false;          // an open handle of this process (a stream)
  bool descriptorWritable = false;  // ... opened for writing
  bool descriptorFolder = false;    // ... on a folder
  bool exists = false;              // a file of that name is there
  bool regular = false;             // ... and it is a regular file
  bool writable = false;            // ... that this process may write
  std::uint64_t links = 0;          // ... known by this many names
  bool folder = false;              // the file of that name, or the descriptor's, is a folder
  bool namedStreams = false;        // a FIFO or a device of that name may be written as a stream
  // A new file may take the name's place: true until the system, asked for
  // one, says that none may (SystemCalls::makeReplacement).
  bool replaceable = true;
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
// with `error` (SystemCalls::replace): a file mounted over its name (busy),
// a folder that lets no name be replaced (not permitted).
bool InPlaceServesRefusedReplace(const os::SystemError& error);

}  // namespace listtrim
