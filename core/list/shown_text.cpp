#include "core/list/shown_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace listtrim {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<char16_t, 32> kCp1252High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// How many bytes from the start of `bytes` are ASCII, eight at a time.
std::size_t AsciiPrefix(std::string_view bytes) {
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    // Some byte of these eight is not ASCII; the loop below finds which, and also handles a
    // remainder shorter than eight.
    if ((word & kHighBits) != 0) break;
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

// One unit a byte, for ASCII and Latin-1 alike.
void Widen(std::string_view bytes, char16_t* out) {
  // Without the cast, a signed char 0xE9 would widen to 0xFFE9 instead of 0x00E9.
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
}

// Decodes bytes known to be valid UTF-8.
std::size_t FromUtf8(std::string_view bytes, char16_t* out) {
  char16_t* const start = out;
  while (!bytes.empty()) {
    const auto lead = static_cast<unsigned char>(bytes.front());
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const char32_t c = Utf8CodePoint(bytes.substr(0, length));
    // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
    // Four bytes become two units, so the output still fits.
    if (c >= 0x10000) {
      *out++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(c);
    }
    bytes.remove_prefix(length);
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace

std::string_view ShownBytes(std::string_view cell) {
  if (cell.size() <= kShownBytes) return cell;
  // cell[end] exists, as the cell is longer than the limit. A three-byte character starting at
  // 4094 moves the end back to 4094; three steps are enough, as no sequence has more than three
  // continuation bytes.
  std::size_t end = kShownBytes;
  // Back off continuation bytes (10xxxxxx) to the start of a character.
  for (int i = 0; i < 3 && (static_cast<unsigned char>(cell[end]) & 0xC0) == 0x80; ++i) --end;
  return cell.substr(0, end);
}

std::size_t Utf8SequenceLength(std::string_view bytes) {
  const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.empty()) return 0;
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The second byte's range narrows where the first alone would allow an
  // overlong form, a surrogate or a code point beyond U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are left out, as they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // 0xE0 0x9F 0xBF would be U+07FF, which fits in two bytes; 0xED 0xA0 would begin the
    // surrogates.
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : low;
    // 0xF4 0x90 would already be U+110000.
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return 0;
  }
  // The size is tested first, so a sequence cut short is refused before its missing bytes are
  // read.
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((at(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The view's size alone picks the layout, so it must hold exactly one well-formed sequence: 0xC3
// 0xA4 gives 0xC0 | 0x24, U+00E4.
char32_t Utf8CodePoint(std::string_view sequence) {
  const auto at = [&sequence](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(sequence[i]));
  };
  switch (sequence.size()) {
    case 1:
      return at(0);
    case 2:
      return ((at(0) & 0x1F) << 6) | (at(1) & 0x3F);
    case 3:
      return ((at(0) & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F);
    default:
      return ((at(0) & 0x07) << 18) | ((at(1) & 0x3F) << 12) | ((at(2) & 0x3F) << 6) |
             (at(3) & 0x3F);
  }
}

void AppendUtf8(std::string& bytes, char32_t c) {
  const auto byte = [&bytes](char32_t value) { bytes += static_cast<char>(value); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC becomes 0xE2 0x82 0xAC: the top four bits, then six and six.
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    // ASCII runs are the common case: no call for each of their bytes.
    if (static_cast<unsigned char>(bytes.front()) < 0x80) {
      bytes.remove_prefix(1);
      continue;
    }
    const std::size_t length = Utf8SequenceLength(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

char16_t Cp1252Unit(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? kCp1252High[byte - 0x80] : char16_t{byte};
}

std::size_t ShownUnits(std::string_view bytes, char16_t* out) {
  // Most cells are plain ASCII, the same either way.
  const std::size_t ascii = AsciiPrefix(bytes);
  Widen(bytes.substr(0, ascii), out);
  const std::string_view rest = bytes.substr(ascii);
  if (rest.empty()) return ascii;
  // The ASCII start is valid UTF-8 and splits no sequence, so judging the rest decides for the
  // whole text.
  if (IsUtf8(rest)) return ascii + FromUtf8(rest, out + ascii);
  for (std::size_t i = 0; i < rest.size(); ++i) {
    out[ascii + i] = Cp1252Unit(static_cast<unsigned char>(rest[i]));
  }
  return bytes.size();
}

std::string OneLine(std::string_view text) {
  const auto control = [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; };
  if (std::none_of(text.begin(), text.end(), control)) return std::string(text);
  std::string line;
  for (const char c : text) {
    switch (c) {
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      case '\t':
        line += "\\t";
        break;
      case '\\':
        line += "\\\\";
        break;
      default:
        if (control(c)) {
          const auto byte = static_cast<unsigned char>(c);
          line += "\\x";
          line += "0123456789abcdef"[byte >> 4];
          line += "0123456789abcdef"[byte & 15];
        } else {
          line += c;
        }
    }
  }
  return line;
}

}  // namespace listtrim
