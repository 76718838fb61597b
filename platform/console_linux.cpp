#include <cstdio>
#include <string_view>

#include "platform/console.h"

namespace listtrim {

// A terminal takes the bytes and shows them in its own encoding, as it shows
// every other program's.
bool WriteText(std::FILE* stream, std::string_view text) { return WriteBytes(stream, text); }

}  // namespace listtrim
