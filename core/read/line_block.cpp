/*
 * Turns a block's lines into row records laid end to end in one byte buffer, keeping where each
 * record's end table starts.
 */
#include "core/read/line_block.h"

#include <algorithm>
#include <string_view>

#include "core/list/field_splitter.h"
#include "core/list/row_record.h"

namespace listtrim {

void SplitBlock(LineBlock& block, char separator, std::size_t kept) {
  block.tables.clear();
  std::vector<std::size_t> ends(kept);
  std::size_t used = 0;
  ForEachLine(block, [&](std::string_view line) {
    const std::size_t room = RowRecord::MaxSize(line.size(), kept) + kSplitSlack;
    if (block.records.size() < used + room) {
      block.records.resize(std::max(2 * block.records.size(), used + room));
    }
    // Taken only after the resize, which may move the buffer; for the same reason the tables are
    // kept as offsets, not pointers.
    std::uint8_t* out = block.records.data() + used;
    SplitFields(line, separator, ends, reinterpret_cast<char*>(out));
    const RowRecord record = RowRecord::Finish(out, ends);
    block.tables.push_back(static_cast<std::size_t>(record.Table() - block.records.data()));
    used += record.Size();
  });
}

}  // namespace listtrim
