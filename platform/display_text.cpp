#include "platform/display_text.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace listtrim {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<char16_t, 32> kCp1252High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

QChar Cp1252Char(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? QChar(kCp1252High[byte - 0x80]) : QChar(byte);
}

namespace {

// Writes one character per byte from `out` on.
QChar* FromCp1252(std::string_view bytes, QChar* out) {
  for (const char c : bytes) *out++ = Cp1252Char(static_cast<unsigned char>(c));
  return out;
}

}  // namespace

QString DisplayText(std::string_view bytes) {
  QString text;
  AppendDisplayText(text, ShownBytes(bytes));
  return text;
}

void AppendDisplayText(QString& text, std::string_view bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  // Most cells are plain ASCII, which needs no decoder.
  if (IsAscii(bytes)) {
    text.append(QLatin1StringView(bytes.data(), size));
    return;
  }
  // Either way a byte gives at most one UTF-16 unit: decode in place, and
  // write over the result when the bytes turn out not to be UTF-8.
  const qsizetype start = text.size();
  text.resize(start + size);
  QChar* const out = text.data() + start;
  // Stateless: every call starts afresh; ConvertInitialBom: a leading BOM is
  // a byte sequence of the cell like any other and stays visible as U+FEFF.
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QChar* end = utf8.appendToBuffer(out, QByteArrayView(bytes.data(), size));
  if (utf8.hasError()) end = FromCp1252(bytes, out);
  text.truncate(start + (end - out));
}

}  // namespace listtrim
