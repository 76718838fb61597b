#include "core/list/row_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace listtrim {
namespace {

// A record of `texts` written the way PutRecord writes one, in `memory`.
RowRecord Written(std::vector<std::uint8_t>& memory, const std::vector<std::string>& texts) {
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  memory.assign(RowRecord::SizeOf(views), 0);
  return RowRecord::Write(memory.data(), views);
}

// The same texts as a load's split leaves them: bytes first, then ends.
RowRecord Finished(std::vector<std::uint8_t>& memory, const std::vector<std::string>& texts) {
  std::string bytes;
  std::vector<std::size_t> ends;
  ends.reserve(texts.size());
  for (const std::string& text : texts) ends.push_back((bytes += text).size());
  memory.assign(RowRecord::MaxSize(bytes.size(), texts.size()), 0);
  bytes.copy(reinterpret_cast<char*>(memory.data()), bytes.size());
  return RowRecord::Finish(memory.data(), ends);
}

std::vector<std::string> TextsOf(const RowRecord& record, std::size_t count) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) texts.emplace_back(record.Text(i));
  return texts;
}

// Both writers make the same record: texts that read back, no empty ones at
// the end, numbers as wide as the bytes need, and nothing more than its size.
TEST(RowRecord, WrittenAndFinishedRecordsHoldTheirTexts) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::size_t count;
    std::size_t width;
  };
  const std::vector<Case> table = {
      {"none", {}, 0, 1},
      {"only empty ones", {"", "", ""}, 0, 1},
      {"empty ones at the end go", {"a", "", "bc", "", ""}, 3, 1},
      {"255 bytes", {std::string(200, 'x'), std::string(55, 'y')}, 2, 1},
      {"256 bytes", {std::string(200, 'x'), std::string(56, 'y')}, 2, 2},
      {"65535 bytes", {std::string(65535, 'z')}, 1, 2},
      {"65536 bytes", {"", std::string(65536, 'z')}, 2, 4},
  };
  for (const Case& c : table) {
    for (const bool finished : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (finished ? ", finished" : ", written"));
      std::vector<std::uint8_t> memory;
      const RowRecord record = finished ? Finished(memory, c.texts) : Written(memory, c.texts);
      EXPECT_EQ(record.Count(), c.count);
      EXPECT_EQ(record.Empty(), c.count == 0);
      std::vector<std::string> expected = c.texts;
      expected.resize(c.texts.size() + 2);  // texts past the count read as empty
      EXPECT_EQ(TextsOf(record, expected.size()), expected);
      EXPECT_EQ(record.Start(), memory.data());
      EXPECT_EQ(record.Table()[0], c.width);
      EXPECT_EQ(record.Size(), record.Total() + 1 + c.width * (c.count + 1));
      EXPECT_LE(record.Size(), memory.size());
    }
  }
}

// A text made shorter in place: the later texts and the table move down by
// the difference, the record starts where it did.
TEST(RowRecord, ShrinkKeepsTheOtherTexts) {
  const std::vector<std::string> texts = {"first", "/a/b/c", std::string(300, 'w'), "last"};
  struct Case {
    std::size_t column;
    std::string text;
  };
  const Case table[] = {{0, "fir"}, {1, "/a/b"}, {1, ""}, {2, std::string(10, 'w')},
                        {3, ""},    {3, "last"}};
  for (const Case& c : table) {
    std::vector<std::uint8_t> memory;
    RowRecord record = Written(memory, texts);
    const std::size_t size = record.Size();
    const std::size_t gap = RowRecord::Shrink(record, c.column, c.text);
    std::vector<std::string> expected = texts;
    expected[c.column] = c.text;
    EXPECT_EQ(TextsOf(record, 4), expected) << c.column << " " << c.text;
    EXPECT_EQ(gap, texts[c.column].size() - c.text.size());
    EXPECT_EQ(record.Start(), memory.data());
    EXPECT_EQ(record.Size(), size - gap);
  }
}

}  // namespace
}  // namespace listtrim
