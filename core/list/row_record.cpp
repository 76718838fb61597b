#include "core/list/row_record.h"

#include <algorithm>

#include "core/list/number_width.h"

namespace listtrim {
namespace {

// Writes the end table for texts ending at `ends` at `table`.
void WriteTable(std::uint8_t* table, std::span<const std::size_t> ends) {
  const std::size_t count = ends.size();
  const unsigned width = WidthFor(std::max<std::size_t>(count ? ends.back() : 0, count));
  table[0] = static_cast<std::uint8_t>(width);
  Store(table + 1, width, count);
  for (std::size_t i = 0; i < count; ++i) Store(table + 1 + width * (1 + i), width, ends[i]);
}

}  // namespace

RowRecord RowRecord::Finish(std::uint8_t* bytes, std::span<const std::size_t> ends) {
  // A text is empty when its end equals the one before it, or 0 for the first: ends 3, 5, 5 give
  // count 2 and a table at byte 5.
  std::size_t count = ends.size();
  while (count > 0 && ends[count - 1] == (count > 1 ? ends[count - 2] : 0)) --count;
  std::uint8_t* table = bytes + (count ? ends[count - 1] : 0);
  WriteTable(table, ends.first(count));
  return RowRecord(table);
}

std::size_t RowRecord::SizeOf(std::span<const std::string_view> texts) {
  std::size_t total = 0;
  for (const std::string_view text : texts) total += text.size();
  // Empty texts at the end are counted here although Write drops them, so the result may exceed
  // what Write uses but is never less.
  return total + TableSize(WidthFor(std::max(total, texts.size())), texts.size());
}

RowRecord RowRecord::Write(std::uint8_t* to, std::span<const std::string_view> texts) {
  std::size_t count = texts.size();
  while (count > 0 && texts[count - 1].empty()) --count;
  // Room for all the texts' ends at once would cost a heap block per row;
  // the table is written as the bytes go.
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) total += texts[i].size();
  std::uint8_t* table = to + total;
  const unsigned width = WidthFor(std::max(total, count));
  table[0] = static_cast<std::uint8_t>(width);
  Store(table + 1, width, count);
  std::size_t end = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!texts[i].empty()) std::memcpy(to + end, texts[i].data(), texts[i].size());
    end += texts[i].size();
    Store(table + 1 + width * (1 + i), width, end);
  }
  return RowRecord(table);
}

std::size_t RowRecord::Shrink(RowRecord& record, std::size_t i, std::string_view text) {
  const std::size_t count = record.Count();
  const std::size_t total = record.Total();
  const unsigned width = record.table_[0];
  // Number 0 is the count, not an end, so text 0 needs its begin of 0 given here.
  const std::size_t begin = i == 0 ? 0 : record.WithNumbers([i](auto at) { return at(i); });
  const std::size_t end = record.WithNumbers([i](auto at) { return at(i + 1); });
  auto* bytes = const_cast<std::uint8_t*>(record.Start());
  const std::size_t gap = end - begin - text.size();
  // Done before the later bytes move, and with memmove, so `text` may be a view into this same
  // record.
  if (!text.empty()) std::memmove(bytes + begin, text.data(), text.size());
  if (gap == 0) return 0;
  // The later texts must move before the table, whose new place can overlap their old bytes.
  std::memmove(bytes + begin + text.size(), bytes + end, total - end);
  std::uint8_t* table = bytes + total - gap;
  std::memmove(table, record.table_, TableSize(width, count));
  // The ends are read from the moved table, as the move may have overwritten the old one. Cutting
  // "abc", "de" to "a", "de" has gap 2: the table goes from byte 5 to 3 and ends 3, 5 become 1, 3.
  record = RowRecord(table);
  for (std::size_t k = i; k < count; ++k) {
    const std::size_t old = record.WithNumbers([k](auto at) { return at(k + 1); });
    Store(table + 1 + width * (1 + k), width, old - gap);
  }
  return gap;
}

}  // namespace listtrim
