#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace listtrim {

// Bytes a SplitFields() target needs beyond the line's length: short fields
// are copied in whole 16-byte moves.
inline constexpr std::size_t kSplitSlack = 16;

// Takes the first ends.size() fields off `line` exactly as that many
// TakeField() calls would, in one pass: each field's trimmed bytes go to
// `out` right after the previous one's, and ends[i] becomes the offset in
// `out` where field i ends. `out` needs room for line.size() + kSplitSlack
// bytes and must not overlap `line`. The rest of the line is not looked at.
void SplitFields(std::string_view line, char separator, std::span<std::size_t> ends, char* out);

}  // namespace listtrim
