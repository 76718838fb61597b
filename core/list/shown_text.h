#pragma once

#include <cstddef>
#include <string_view>

namespace listtrim {

// What of a cell the window shows, in bytes: at most its first kShownBytes
// bytes, cut where a UTF-8 character starts. No column is wide enough for
// more, and a field of hundreds of megabytes must not be converted on every
// repaint. The window shows these bytes as UTF-8 when they are valid UTF-8 as
// a whole, else as Windows-1252; the search goes by the same rule.
inline constexpr std::size_t kShownBytes = 4096;
std::string_view ShownBytes(std::string_view cell);

// True when `bytes` are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
bool IsUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 sequence at the start of `bytes` (1 for
// an ASCII byte), 0 when there is none there.
std::size_t Utf8SequenceLength(std::string_view bytes);

}  // namespace listtrim
