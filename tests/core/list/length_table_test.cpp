#include "core/list/length_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace listtrim {
namespace {

constexpr std::size_t kRows = LengthTable::kChunkRows;

// A chunk takes the width of its largest number, and none for zeros only.
TEST(LengthTable, AChunkTakesTheWidthItsLargestNumberNeeds) {
  struct Case {
    std::size_t largest;
    std::size_t bytes;
  };
  const Case table[] = {
      {0, 0},
      {1, kRows},
      {0xFF, kRows},
      {0x100, 2 * kRows},
      {0xFFFF, 2 * kRows},
      {0x10000, 4 * kRows},
      {0xFFFFFFFF, 4 * kRows},
      {std::size_t{0x100000000}, 8 * kRows},
  };
  for (const Case& c : table) {
    std::vector<std::size_t> values(kRows);
    for (std::size_t i = 0; i < kRows; ++i) values[i] = c.largest == 0 ? 0 : (i * 7919) % c.largest;
    values[kRows - 1] = c.largest;
    const LengthTable::Chunk chunk = LengthTable::Chunk::Pack(values);
    EXPECT_EQ(chunk.Bytes(), c.bytes) << c.largest;
    std::vector<std::size_t> unpacked(kRows, 1);
    chunk.Unpack(unpacked);
    EXPECT_EQ(unpacked, values) << c.largest;
    EXPECT_EQ(chunk.Get(kRows - 1), c.largest);
  }
}

// Single rows widen their chunk where they must; zeroing frees whole chunks.
TEST(LengthTable, SetWidensAChunkAndZeroBelowClearsRows) {
  LengthTable table;
  EXPECT_EQ(table.Get(123456), 0u);
  table.Set(5, 0);
  EXPECT_EQ(table.Chunks(), 0u);
  table.Set(kRows + 3, 200);
  table.Set(kRows + 4, 70000);
  table.Set(3 * kRows + 1, 9);
  EXPECT_EQ(table.Get(kRows + 3), 200u);
  EXPECT_EQ(table.Get(kRows + 4), 70000u);
  EXPECT_EQ(table.Get(3 * kRows + 1), 9u);
  EXPECT_EQ(table.Get(kRows + 5), 0u);
  EXPECT_EQ(table.ChunkAt(1).Bytes(), 4 * kRows);
  EXPECT_TRUE(table.ChunkAt(2).Zero());

  table.ZeroBelow(kRows + 4);
  EXPECT_EQ(table.Get(kRows + 3), 0u);
  EXPECT_EQ(table.Get(kRows + 4), 70000u);
  table.ZeroBelow(4 * kRows);
  for (std::size_t chunk = 0; chunk < table.Chunks(); ++chunk) {
    EXPECT_TRUE(table.ChunkAt(chunk).Zero()) << chunk;
  }
}

}  // namespace
}  // namespace listtrim
