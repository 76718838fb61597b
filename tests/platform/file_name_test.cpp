#include "platform/file_name.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "tests/support/qt_printers.h"

namespace listtrim {
namespace {

// A text from UTF-16 units, so that lone surrogates can be written down.
QString Units(std::u16string_view units) {
  return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

// Every name comes back as the same bytes; valid UTF-8 reads as its
// characters, and each byte outside it as its escape.
TEST(FileNameTest, BytesComeBackAsTheyWere) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"ascii", "/tmp/liste.csv", u"/tmp/liste.csv"},
      {"empty", "", u""},
      {"umlauts-in-utf8",
       "/tmp/\xc3\xbc"
       "ber gr\xc3\xb6\xc3\x9f"
       "e.csv",
       u"/tmp/\u00fcber gr\u00f6\u00dfe.csv"},
      {"latin1",
       "/tmp/\xfc"
       "ber.csv",
       u"/tmp/\xdcfc"
       u"ber.csv"},
      {"latin1-umlaut-before-ascii-like-utf8-lead", "\xc3(", u"\xdcc3("},
      {"lone-continuation-bytes",
       "a\x80\xbf"
       "b",
       u"a\xdc80\xdcbf"
       u"b"},
      {"truncated-two-byte", "x\xc3", u"x\xdcc3"},
      {"truncated-three-byte",
       "\xe2\x82"
       "x",
       u"\xdce2\xdc82x"},
      {"truncated-four-byte-at-end", "\xf0\x9f\x98", u"\xdcf0\xdc9f\xdc98"},
      {"overlong-slash", "\xc0\xaf", u"\xdcc0\xdcaf"},
      {"overlong-three-byte", "\xe0\x80\xaf", u"\xdce0\xdc80\xdcaf"},
      {"overlong-four-byte", "\xf0\x80\x80\xaf", u"\xdcf0\xdc80\xdc80\xdcaf"},
      {"encoded-high-surrogate", "\xed\xa0\x80", u"\xdced\xdca0\xdc80"},
      {"encoded-low-surrogate", "\xed\xbf\xbf", u"\xdced\xdcbf\xdcbf"},
      {"last-before-surrogates", "\xed\x9f\xbf", u"\xd7ff"},
      {"four-byte", "\xf0\x9f\x98\x80.csv", u"\U0001F600.csv"},
      {"highest-code-point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
      {"beyond-highest-code-point", "\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"},
      {"bytes-never-in-utf8", "\xc1\xf5\xff", u"\xdcc1\xdcf5\xdcff"},
      {"escape-then-valid", "\xfc\xc3\xbc", u"\xdcfc\u00fc"},
      {"control-bytes", "\x01\x1f\x7f", u"\x01\x1f\x7f"},
  };
  for (const Case& c : cases) {
    const QString text = FileNameText(c.bytes);
    EXPECT_EQ(text, Units(c.text)) << c.name;
    EXPECT_EQ(FileNameBytes(text), c.bytes) << c.name;
  }
}

// Every byte value, alone and after each possible lead byte, comes back.
TEST(FileNameTest, EveryPairOfBytesComesBack) {
  for (int first = 1; first < 256; ++first) {
    for (int second = 1; second < 256; ++second) {
      const std::string bytes{static_cast<char>(first), static_cast<char>(second)};
      ASSERT_EQ(FileNameBytes(FileNameText(bytes)), bytes) << first << ' ' << second;
    }
  }
}

// Text typed or pasted that FileNameText never makes: as UTF-8, a lone
// surrogate of no byte as U+FFFD.
TEST(FileNameTest, OtherTextBecomesUtf8) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"lone-high-surrogate",
       u"a\xd800"
       u"b",
       "a\xef\xbf\xbd"
       "b"},
      {"low-surrogate-below-the-escapes", u"\xdc7f", "\xef\xbf\xbd"},
      {"low-surrogate-above-the-escapes", u"\xdd00", "\xef\xbf\xbd"},
      {"replacement-character", u"\xfffd", "\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameBytes(Units(c.text)), c.bytes) << c.name;
  }
}

}  // namespace
}  // namespace listtrim
