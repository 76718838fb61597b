#include "core/list/field_splitter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace listtrim {
namespace {

constexpr char kQuote = '"';
// Beyond this many bytes a field is long: the C library's search, which
// reads wider than 16 bytes, wins over ours.
constexpr std::ptrdiff_t kShortScan = 64;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

#if defined(__SSE2__)
__m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

// The first `separator` in [p, end), or end.
const char* FindSeparator(const char* p, const char* end, char separator) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(separator);
  const char* shortEnd = end - p > kShortScan ? p + kShortScan : end;
  for (; shortEnd - p >= 16; p += 16) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(Load16(p), wanted));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
  if (shortEnd != end) {
    const void* found = std::memchr(p, separator, static_cast<std::size_t>(end - p));
    return found ? static_cast<const char*>(found) : end;
  }
#endif
  while (p < end && *p != separator) ++p;
  return p;
}

// The first quote in [p, end) that is directly followed by `separator`, or
// end when there is none.
const char* FindCloser(const char* p, const char* end, char separator) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8(kQuote);
  const __m128i wanted = _mm_set1_epi8(separator);
  for (; end - p >= 17; p += 16) {
    const __m128i pairs =
        _mm_and_si128(_mm_cmpeq_epi8(Load16(p), quote), _mm_cmpeq_epi8(Load16(p + 1), wanted));
    const int mask = _mm_movemask_epi8(pairs);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; end - p >= 2; ++p) {
    if (p[0] == kQuote && p[1] == separator) return p;
  }
  return end;
}

// Copies a field's `length` bytes from `from` to `to`; a short one in one
// 16-byte move where the line has 16 bytes from `from` (the target has the
// slack for it).
void CopyField(char* to, const char* from, std::size_t length, const char* lineEnd) {
#if defined(__SSE2__)
  if (length <= 16 && lineEnd - from >= 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), Load16(from));
    return;
  }
#else
  (void)lineEnd;
#endif
  if (length > 0) std::memcpy(to, from, length);
}

}  // namespace

void SplitFields(std::string_view line, char separator, std::span<std::size_t> ends, char* out) {
  const char* p = line.data();
  const char* const end = p + line.size();
  std::size_t written = 0;
  for (std::size_t& fieldEnd : ends) {
    const char* first = p;
    const char* last = p;  // the raw field is [first, last)
    if (p == end) {
      // Once the line is used up, every further field is empty.
    } else if (*p == kQuote) {
      // The raw field keeps its closing quote; the trim below must see it.
      first = p + 1;
      const char* closer = FindCloser(first, end, separator);
      last = closer == end ? end : closer + 1;
      p = closer == end ? end : closer + 2;
    } else {
      last = FindSeparator(p, end, separator);
      p = last == end ? end : last + 1;
    }
    while (first < last && IsBlank(*first)) ++first;
    while (first < last && IsBlank(last[-1])) --last;
    if (first < last && last[-1] == kQuote) --last;

    const std::size_t length = static_cast<std::size_t>(last - first);
    CopyField(out + written, first, length, end);
    written += length;
    fieldEnd = written;
  }
}

}  // namespace listtrim
