/*
 * Converts file names between bytes and text in one pass each way. Both functions rest on the same
 * offset, kEscapeBase, so a change to one must be matched in the other.
 */
#include "platform/file_name.h"

#include <cstddef>

#include "core/list/shown_text.h"

namespace listtrim {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

QString FileNameText(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  while (!bytes.empty()) {
    const std::size_t length = Utf8SequenceLength(bytes);
    if (length == 0) {
      // Byte 0xFC becomes U+DCFC. Only this one byte is consumed, so decoding resumes at the very
      // next one.
      text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[0])));
      bytes.remove_prefix(1);
      continue;
    }
    const char32_t c = Utf8CodePoint(bytes.substr(0, length));
    if (QChar::requiresSurrogates(c)) {
      text += QChar(QChar::highSurrogate(c));
      text += QChar(QChar::lowSurrogate(c));
    } else {
      text += QChar(static_cast<char16_t>(c));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

std::string FileNameBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // Pairs must be tested first, since a real low half can lie in the escape range: U+1F4FC is
    // D83D DCFC, and its second half would otherwise come out as byte 0xFC.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      AppendUtf8(bytes, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
      ++i;
    } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      bytes += static_cast<char>(c - kEscapeBase);
    } else if (QChar::isSurrogate(c)) {
      AppendUtf8(bytes, kReplacement);
    } else {
      AppendUtf8(bytes, c);
    }
  }
  return bytes;
}

}  // namespace listtrim
