#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace listtrim {

// The display rule: how a cell's bytes appear on screen, which the window,
// the copy, the find and file names all go by. The list files come from
// Windows tools and are usually Windows-1252, but a file saved as UTF-8
// should not show its umlauts as two odd characters each: bytes that are
// valid UTF-8 as a whole (IsUtf8) show as the characters they encode, any
// others as Windows-1252, one character a byte. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) show as the
// control characters of the same value. A leading byte order mark is a
// character like any other. The cell itself is never changed.
//
// What of a cell the window shows, in bytes: at most its first kShownBytes
// bytes, cut where a UTF-8 character starts. No column is wide enough for
// more, and a field of hundreds of megabytes must not be converted on every
// repaint. The rule applies to these bytes, for the window and the find.
inline constexpr std::size_t kShownBytes = 4096;
std::string_view ShownBytes(std::string_view cell);

// True when `bytes` are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short. The rule's one decision.
bool IsUtf8(std::string_view bytes);

// The characters `bytes` show as by the rule, in UTF-16 units from `out`,
// which needs room for bytes.size() units (a byte never gives more than one
// unit); returns how many were written.
std::size_t ShownUnits(std::string_view bytes, char16_t* out);

// The character byte `byte` shows as where a text shows as Windows-1252.
char16_t Cp1252Unit(unsigned char byte);

// UTF-8 one character at a time, for file names and the find's patterns:
// the length of the well-formed UTF-8 sequence at the start of `bytes` (1
// for an ASCII byte), 0 when there is none there; the code point of such a
// sequence; and the bytes of code point `c` (at most U+10FFFF) appended to
// `bytes`.
std::size_t Utf8SequenceLength(std::string_view bytes);
char32_t Utf8CodePoint(std::string_view sequence);
void AppendUtf8(std::string& bytes, char32_t c);

// A text as one line of a message shows it: as it is where it holds no
// control byte (below 32, or 127); else with each of them as C writes it in
// a string ("\n", "\t", "\x1b") and each backslash doubled, so that a
// message naming it stays on its line and still tells what the text is.
std::string OneLine(std::string_view text);

}  // namespace listtrim
