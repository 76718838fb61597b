#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace listtrim {

// Bytes a SplitFields() target needs beyond the line's length: short fields
// are copied in whole 16-byte moves.
inline constexpr std::size_t kSplitSlack = 16;

// Takes the first ends.size() fields off `line` by the field rule of
// list_rules.h, in one pass: each field's trimmed bytes go to `out` right
// after the previous one's, and ends[i] becomes the offset in `out` where
// field i ends. `out` needs room for line.size() + kSplitSlack bytes and must
// not overlap `line`. The rest of the line is not looked at.
void SplitFields(std::string_view line, char separator, std::span<std::size_t> ends, char* out);

// Each way of splitting this build has, as SplitFields would split: the
// plain one, which every target has, first; then those for the target's
// vector instructions, of which SplitFields uses the last. For the tests and
// benchmarks, which hold every kernel to the same cases.
struct SplitKernel {
  const char* name;
  void (*split)(std::string_view line, char separator, std::span<std::size_t> ends, char* out);
};
std::span<const SplitKernel> SplitKernels();

}  // namespace listtrim
