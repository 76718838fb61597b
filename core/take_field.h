#pragma once

#include <string_view>

namespace listtrim {

// Cuts the next field off the front of `line` and stores it, trimmed, in
// `field`; `line` keeps what follows the field and the byte that ended it.
//
// A field that starts with a double quote runs up to the first quote that is
// directly followed by `separator` (or to the end of the line), so separators
// inside it belong to the value; any other field runs up to the next
// separator. Bytes of value 32 or less are trimmed from both ends, then one
// trailing quote is dropped. Doubled quotes are kept as they are.
//
// `field` views bytes of the text `line` viewed on entry; nothing is copied.
void TakeField(std::string_view& line, char separator, std::string_view& field);

}  // namespace listtrim
