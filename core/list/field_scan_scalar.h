#pragma once

#include <cstddef>
#include <cstring>

#include "core/list/list_rules.h"

namespace listtrim::scalar {

// The field splitter's scans a byte at a time (and the C library's memchr),
// for every target: the one to compare the others with.
struct FieldScan {
  static const char* FindSeparator(const char* p, const char* end, char separator) {
    const void* found = std::memchr(p, separator, static_cast<std::size_t>(end - p));
    return found ? static_cast<const char*>(found) : end;
  }

  static const char* FindCloser(const char* p, const char* end, char separator) {
    for (; end - p >= 2; ++p) {
      if (p[0] == kQuote && p[1] == separator) return p;
    }
    return end;
  }

  static void CopyField(char* to, const char* from, std::size_t length, const char* /*lineEnd*/) {
    if (length > 0) std::memcpy(to, from, length);
  }
};

}  // namespace listtrim::scalar
