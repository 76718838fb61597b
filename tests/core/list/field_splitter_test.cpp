#include "core/list/field_splitter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/reference.h"

namespace listtrim {
namespace {

// TakeField is the contract: `count` calls of it, one after another.
std::vector<std::string> ByTakeField(std::string_view line, std::size_t count) {
  return reference::Fields(line, count);
}

constexpr char kCanary = '\x5a';

// Every kernel the build has, and SplitFields itself, which uses one of them.
std::vector<SplitKernel> Splitters() {
  std::vector<SplitKernel> all(SplitKernels().begin(), SplitKernels().end());
  all.push_back({"SplitFields", &SplitFields});
  return all;
}

// A split into a target of exactly the room it may use, followed by canary
// bytes that must stay untouched.
std::vector<std::string> BySplitFields(const SplitKernel& kernel, const std::string& text,
                                       std::size_t count) {
  // The line in a buffer of its own size, so reading past it is caught by
  // the sanitizer build.
  const std::unique_ptr<char[]> line(new char[text.size()]);
  text.copy(line.get(), text.size());
  std::vector<char> out(text.size() + kSplitSlack + 32, kCanary);
  std::vector<std::size_t> ends(count, 999);
  kernel.split(std::string_view(line.get(), text.size()), ';', ends, out.data());
  for (std::size_t i = text.size() + kSplitSlack; i < out.size(); ++i) {
    EXPECT_EQ(out[i], kCanary) << "written past the room at " << i;
  }
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (const std::size_t end : ends) {
    EXPECT_LE(begin, end);
    fields.emplace_back(out.data() + begin, end - begin);
    begin = end;
  }
  return fields;
}

// The lines of the splitter's own rules, and lines that reach the ends of
// its 16-byte steps.
const std::vector<std::string> kLines = {
    "",
    "a;b;c",
    ";x",
    "\"\";x",
    "\"",
    "\"\"",
    "\"abc\"",
    "\"a;b\";c",
    "\"x\"\"y\";z",
    "\" a \";",
    " \"abc\";",
    "\"abc\" ;d",
    "  x  ",
    "   ;y",
    "\t\x01x\x1f;y",
    "ab\";c",
    "\xe4\xf6\xfc\xdf;x",
    std::string("a\0b;c", 5),
    "a\"b;c",
    "\"0123456789abcdef\";0123456789abcdefg;\"0123456789abcde\"\";x",
    std::string(40, ';'),
    std::string(40, '"'),
    "\"" + std::string(100, 'q') + "\";" + std::string(100, 'u') + ";" + std::string(17, ' '),
};

TEST(SplitFields, GivesWhatTakeFieldGivesOnTheRulesCases) {
  for (const SplitKernel& kernel : Splitters()) {
    SCOPED_TRACE(kernel.name);
    for (const std::string& line : kLines) {
      for (const std::size_t count : {std::size_t{1}, std::size_t{8}, std::size_t{42}}) {
        EXPECT_EQ(BySplitFields(kernel, line, count), ByTakeField(line, count))
            << "'" << line << "', " << count << " fields";
      }
    }
  }
}

void ExpectEveryKernelSplitsAsTakeField(const std::string& line, std::size_t count) {
  const std::vector<std::string> expected = ByTakeField(line, count);
  for (const SplitKernel& kernel : SplitKernels()) {
    ASSERT_EQ(BySplitFields(kernel, line, count), expected) << kernel.name;
  }
}

// Random lines over the bytes that matter (quotes, separators, blanks, CR,
// NUL, high bytes) and ordinary ones, every prefix of each, so that fields
// and line ends fall on every position of the vector steps.
TEST(SplitFields, GivesWhatTakeFieldGivesOnGeneratedLines) {
  const std::string alphabet =
      std::string("\"\";;; \t\r\x01\x1f\x20\x21\x7f\x80\xff,aZ/", 19) + std::string(1, '\0');
  std::mt19937 random(6061);
  for (int n = 0; n < 400; ++n) {
    std::string line;
    const std::size_t length = n % 50 == 0 ? 2000 + random() % 3000 : random() % 160;
    // Some lines are mostly one byte, to make long fields and long quotes.
    const bool plain = n % 7 == 0;
    for (std::size_t i = 0; i < length; ++i) {
      line.push_back(plain && random() % 30 != 0 ? 'p' : alphabet[random() % alphabet.size()]);
    }
    for (std::size_t cut = 0; cut <= line.size(); cut += line.size() > 300 ? 37 : 1) {
      const std::string prefix = line.substr(0, cut);
      for (const std::size_t count : {std::size_t{8}, std::size_t{45}}) {
        ASSERT_NO_FATAL_FAILURE(ExpectEveryKernelSplitsAsTakeField(prefix, count))
            << "line " << n << " cut at " << cut << ", " << count << " fields";
      }
    }
  }
}

}  // namespace
}  // namespace listtrim
