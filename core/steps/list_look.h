#pragma once

#include <cstddef>
#include <string_view>

namespace listtrim {

// What the first bytes of a list file say about it, told to the user beside
// the grid: a comma or tab list, a binary file or an empty file loads without
// a failure, but as one column or as garbage, or not at all, and step "2"
// then does nothing.
enum class ListLook {
  kList,         // a ';' in one of its first lines
  kEmpty,        // no line at all: no bytes, or the end-of-input byte first
  kBinary,       // NUL bytes, or control bytes in numbers no text has
  kCommas,       // no ';' in its first lines, but commas
  kTabs,         // no ';' in its first lines, but tabs (at least as many)
  kNoSeparator,  // no ';', no comma and no tab in its first lines
};

// How many lines from the top, and how many bytes at most, LookOfList reads.
inline constexpr int kLookLines = 5;
inline constexpr std::size_t kLookBytes = std::size_t{64} << 10;

// The look of a list whose first bytes (kLookBytes of them, or all of a
// shorter file) are `head`. Its lines are what a load reads: nothing after an
// end-of-input byte where a line begins; a list without any is empty, and a
// load leaves the grid unchanged by it. Its binary bytes are looked for in
// all of `head`.
ListLook LookOfList(std::string_view head);

// What the status says of a list that looks so, in German, as UTF-8; empty
// for kList.
std::string_view LookText(ListLook look);

}  // namespace listtrim
