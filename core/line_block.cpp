/*
 * Cuts a block at its LFs and packs the lines' records into one growing buffer, noting each end
 * table's place.
 */
#include "core/line_block.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/field_splitter.h"
#include "core/row_record.h"
#include "core/text_file.h"

namespace listtrim {

void SplitBlock(LineBlock& block, char separator, std::size_t kept) {
  // Only the tables are emptied; records keeps its size for reuse and is overwritten from 0.
  block.tables.clear();
  std::vector<std::size_t> ends(kept);
  std::size_t used = 0;
  const char* p = block.input.data();
  const char* const end = p + block.size;
  std::string withoutCr;
  while (p < end) {
    const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* lineEnd = feed ? static_cast<const char*>(feed) : end;
    const std::string_view line =
        LineText(std::string_view(p, static_cast<std::size_t>(lineEnd - p)), withoutCr);
    p = feed ? lineEnd + 1 : end;
    const std::size_t room = RowRecord::MaxSize(line.size(), kept) + kSplitSlack;
    if (block.records.size() < used + room) {
      // With 120 bytes held, 100 used and room 50, this grows to 240.
      block.records.resize(std::max(2 * block.records.size(), used + room));
    }
    std::uint8_t* out = block.records.data() + used;
    SplitFields(line, separator, ends, reinterpret_cast<char*>(out));
    const RowRecord record = RowRecord::Finish(out, ends);
    // An offset, as a later resize may move the buffer.
    block.tables.push_back(static_cast<std::size_t>(record.Table() - block.records.data()));
    // Unused room goes to the next line.
    used += record.Size();
  }
}

}  // namespace listtrim
