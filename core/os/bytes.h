#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace listtrim::os {

// Searching and copying the bytes of lines, fields and rows: the C
// library's calls where it is glibc, whose calls are fast at any size, and
// our own elsewhere (Windows, whose C library as wine has it searches a byte
// at a time and starts every copy with string instructions).

// The first and the last `byte` in [data, data + size), or null; data may be
// null where size is 0. glibc's memchr and memrchr, else our own, 64 bytes
// at a time with SSE2.

#if defined(__SSE2__)
namespace sse2 {

inline __m128i Load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Which of the 64 bytes from `p` are `wanted`, one bit each, lowest first.
inline unsigned long long Matches64(const char* p, __m128i wanted) {
  const auto bits = [&](int at) {
    return static_cast<unsigned long long>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(p + at), wanted))));
  };
  return bits(0) | bits(16) << 16 | bits(32) << 32 | bits(48) << 48;
}

inline const char* FirstByte(const char* data, std::size_t size, char byte) {
  const __m128i wanted = _mm_set1_epi8(byte);
  std::size_t at = 0;
  for (; size - at >= 64; at += 64) {
    // One test for all four: the bits only where one of them matched.
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(Load16(data + at), wanted),
                                                  _mm_cmpeq_epi8(Load16(data + at + 16), wanted)),
                                     _mm_or_si128(_mm_cmpeq_epi8(Load16(data + at + 32), wanted),
                                                  _mm_cmpeq_epi8(Load16(data + at + 48), wanted)));
    if (_mm_movemask_epi8(any) != 0)
      return data + at + __builtin_ctzll(Matches64(data + at, wanted));
  }
  for (; size - at >= 16; at += 16) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(Load16(data + at), wanted));
    if (mask != 0) return data + at + __builtin_ctz(static_cast<unsigned>(mask));
  }
  for (; at < size; ++at) {
    if (data[at] == byte) return data + at;
  }
  return nullptr;
}

inline const char* LastByte(const char* data, std::size_t size, char byte) {
  const __m128i wanted = _mm_set1_epi8(byte);
  std::size_t end = size;
  for (; end >= 64; end -= 64) {
    const unsigned long long bits = Matches64(data + end - 64, wanted);
    if (bits != 0) return data + end - 1 - __builtin_clzll(bits);
  }
  for (; end >= 16; end -= 16) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(Load16(data + end - 16), wanted));
    if (mask != 0) return data + end - 16 + (31 - __builtin_clz(static_cast<unsigned>(mask)));
  }
  while (end > 0) {
    if (data[--end] == byte) return data + end;
  }
  return nullptr;
}

}  // namespace sse2
#endif

inline const char* FirstByte(const char* data, std::size_t size, char byte) {
  if (size == 0) return nullptr;
#if defined(__GLIBC__) || !defined(__SSE2__)
  return static_cast<const char*>(std::memchr(data, byte, size));
#else
  return sse2::FirstByte(data, size, byte);
#endif
}

inline const char* LastByte(const char* data, std::size_t size, char byte) {
  if (size == 0) return nullptr;
#if defined(__GLIBC__)
  return static_cast<const char*>(::memrchr(data, byte, size));
#elif defined(__SSE2__)
  return sse2::LastByte(data, size, byte);
#else
  for (const char* at = data + size; at != data;) {
    if (*--at == byte) return at;
  }
  return nullptr;
#endif
}

// Beyond this many bytes a copy goes through the C library's memcpy: glibc's
// starts fast at any size; others may pay a string instruction's start-up
// on every call (Windows' as wine has it does), which only long copies
// outweigh.
#if defined(__GLIBC__)
inline constexpr std::size_t kLongCopy = 64;
#else
inline constexpr std::size_t kLongCopy = 512;
#endif

// memcpy for the many short copies of fields and rows: moves of fixed size,
// which the compiler makes single instructions, the last one overlapping.
inline void MemCopy(void* to, const void* from, std::size_t size) {
  auto* out = static_cast<char*>(to);
  const auto* in = static_cast<const char*>(from);
  if (size >= 16) {
    if (size > kLongCopy) {
      std::memcpy(out, in, size);
      return;
    }
    for (std::size_t at = 0; at + 16 < size; at += 16) std::memcpy(out + at, in + at, 16);
    std::memcpy(out + size - 16, in + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + size - 8, in + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + size - 4, in + size - 4, 4);
  } else if (size > 0) {
    out[0] = in[0];
    out[size / 2] = in[size / 2];
    out[size - 1] = in[size - 1];
  }
}

}  // namespace listtrim::os
