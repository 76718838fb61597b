#include "core/shown_text.h"

namespace listtrim {

std::string_view ShownBytes(std::string_view cell) {
  if (cell.size() <= kShownBytes) return cell;
  std::size_t end = kShownBytes;
  // Back off continuation bytes (10xxxxxx) to the start of a character.
  for (int i = 0; i < 3 && (static_cast<unsigned char>(cell[end]) & 0xC0) == 0x80; ++i) --end;
  return cell.substr(0, end);
}

namespace {

// The length of the well-formed UTF-8 sequence of several bytes at `p`, or 0.
// The second byte's range carries the rules against overlong forms,
// surrogates and code points above U+10FFFF.
std::size_t SequenceLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = *p;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const std::size_t length = SequenceLength(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

}  // namespace listtrim
