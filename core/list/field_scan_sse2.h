#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstring>

#include "core/list/field_scan_scalar.h"
#include "core/list/list_rules.h"
#include "core/os/bytes.h"

namespace listtrim::sse2 {

// The field splitter's scans 16 bytes at a time, for x86-64 (which always
// has SSE2).
struct FieldScan {
  static const char* FindSeparator(const char* p, const char* end, char separator) {
    const __m128i wanted = _mm_set1_epi8(separator);
    const char* shortEnd = end - p > kShortScan ? p + kShortScan : end;
    for (; shortEnd - p >= 16; p += 16) {
      const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(Load16(p), wanted));
      if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
    if (shortEnd != end) {
      const char* found = os::FirstByte(p, static_cast<std::size_t>(end - p), separator);
      return found ? found : end;
    }
    while (p < end && *p != separator) ++p;
    return p;
  }

  static const char* FindCloser(const char* p, const char* end, char separator) {
    const __m128i quote = _mm_set1_epi8(kQuote);
    const __m128i wanted = _mm_set1_epi8(separator);
    for (; end - p >= 17; p += 16) {
      const __m128i pairs =
          _mm_and_si128(_mm_cmpeq_epi8(Load16(p), quote), _mm_cmpeq_epi8(Load16(p + 1), wanted));
      const int mask = _mm_movemask_epi8(pairs);
      if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
    return scalar::FieldScan::FindCloser(p, end, separator);
  }

  // A short field in one 16-byte move where the line has 16 bytes from
  // `from` (the target has the slack for it).
  static void CopyField(char* to, const char* from, std::size_t length, const char* lineEnd) {
    if (length <= 16 && lineEnd - from >= 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), Load16(from));
      return;
    }
    os::MemCopy(to, from, length);
  }

 private:
  // Beyond this many bytes a field is long: the wider search of
  // os::FirstByte wins over ours.
  static constexpr std::ptrdiff_t kShortScan = 64;

  static __m128i Load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
};

}  // namespace listtrim::sse2
