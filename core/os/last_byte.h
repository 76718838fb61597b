#pragma once

#include <cstddef>
#include <cstring>

namespace listtrim::os {

// The last `byte` in [data, data + size), or null; data may be null where
// size is 0. glibc's memrchr where the C library has one, a plain loop
// where it has not (Windows).
inline const char* LastByte(const char* data, std::size_t size, char byte) {
  if (size == 0) return nullptr;
#if defined(__GLIBC__)
  return static_cast<const char*>(::memrchr(data, byte, size));
#else
  for (const char* at = data + size; at != data;) {
    if (*--at == byte) return at;
  }
  return nullptr;
#endif
}

}  // namespace listtrim::os
