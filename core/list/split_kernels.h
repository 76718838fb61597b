#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// SplitFields by each kernel this target has, each in a file of its own: the
// plain one everywhere, SSE2 on x86-64 (which always has it).
namespace listtrim::scalar {
void SplitFields(std::string_view line, char separator, std::span<std::size_t> ends, char* out);
}  // namespace listtrim::scalar

#if defined(__SSE2__)
namespace listtrim::sse2 {
void SplitFields(std::string_view line, char separator, std::span<std::size_t> ends, char* out);
}  // namespace listtrim::sse2
#endif
