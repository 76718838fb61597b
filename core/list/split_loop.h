#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "core/list/list_rules.h"

namespace listtrim {

// The field rule of list_rules.h as one pass over a line, for SplitFields.
// `Scan` finds and copies bytes, each kernel in its own way:
//   FindSeparator(p, end, separator): the first separator in [p, end), or end;
//   FindCloser(p, end, separator): the first quote in [p, end) directly
//     followed by the separator, or end;
//   CopyField(to, from, length, lineEnd): copies a field's bytes; may write
//     up to kSplitSlack bytes past them and read up to `lineEnd`.
template <typename Scan>
void SplitFieldsWith(std::string_view line, char separator, std::span<std::size_t> ends,
                     char* out) {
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
      const char* closer = Scan::FindCloser(first, end, separator);
      last = closer == end ? end : closer + 1;
      p = closer == end ? end : closer + 2;
    } else {
      last = Scan::FindSeparator(p, end, separator);
      p = last == end ? end : last + 1;
    }
    while (first < last && IsFieldBlank(*first)) ++first;
    while (first < last && IsFieldBlank(last[-1])) --last;
    if (first < last && last[-1] == kQuote) --last;

    const std::size_t length = static_cast<std::size_t>(last - first);
    Scan::CopyField(out + written, first, length, end);
    written += length;
    fieldEnd = written;
  }
}

}  // namespace listtrim
