/*
 * Cuts a field by moving views over the line's bytes: each branch picks the raw field and moves
 * the line past it, then both share the trim and the quote drop.
 */
#include "core/take_field.h"

namespace listtrim {
namespace {

constexpr char kQuote = '"';

// Without the cast, bytes from 128 up would be negative where char is signed, and count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void TakeField(std::string_view& line, char separator, std::string_view& field) {
  std::string_view raw;
  if (!line.empty() && line.front() == kQuote) {
    // The raw field keeps its closing quote; the trim below must see it.
    const std::string_view rest = line.substr(1);
    const char closer[] = {kQuote, separator};
    const std::size_t end = rest.find(std::string_view(closer, 2));
    if (end == std::string_view::npos) {
      raw = rest;
      line = {};
    } else {
      // With ';' the line "a;b";c has its closing pair at 3 in rest: raw becomes a;b" and the line
      // goes on at c.
      raw = rest.substr(0, end + 1);
      line = rest.substr(end + 2);
    }
  } else {
    const std::size_t end = line.find(separator);
    if (end == std::string_view::npos) {
      raw = line;
      line = {};
    } else {
      raw = line.substr(0, end);
      line = line.substr(end + 1);
    }
  }
  field = Trim(raw);
  if (!field.empty() && field.back() == kQuote) field.remove_suffix(1);
}

}  // namespace listtrim
