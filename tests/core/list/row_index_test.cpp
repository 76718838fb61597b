#include "core/list/row_index.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace listtrim {
namespace {

// Growing moves the table to larger mappings; what was written stays, and
// every entry never written reads as null.
TEST(RowIndex, KeepsItsEntriesAndGrowsWithNullOnes) {
  static const std::uint8_t mark = 0;
  RowIndex index;
  std::size_t written = 0;
  for (const std::size_t size : {1u, 2u, 8191u, 8192u, 8193u, 300'000u, 3'000'000u}) {
    index.Grow(size);
    ASSERT_EQ(index.size(), size);
    for (std::size_t i = 0; i < size; ++i) {
      ASSERT_EQ(index[i], i < written && i % 3 == 0 ? &mark : nullptr) << i << " of " << size;
    }
    for (std::size_t i = written; i < size; ++i) {
      if (i % 3 == 0) index[i] = &mark;
    }
    written = size;
  }
  index.Grow(5);
  EXPECT_EQ(index.size(), 3'000'000u) << "it never shrinks";
}

}  // namespace
}  // namespace listtrim
