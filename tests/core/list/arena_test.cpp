#include "core/list/arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace listtrim {
namespace {

TEST(Arena, GivesBackABlockOnceNothingInItIsUsed) {
  Arena arena;
  std::vector<std::uint8_t*> old;
  for (int i = 0; i < 64; ++i) {
    old.push_back(arena.Allocate(100'000));
    std::memset(old.back(), i, 100'000);
  }
  const std::size_t full = arena.Used();
  // Replacing each allocation in turn, as a second load replaces rows, must
  // not hold both generations.
  for (std::uint8_t*& p : old) {
    std::uint8_t* fresh = arena.Allocate(100'000);
    std::memcpy(fresh, p, 100'000);
    arena.Release(p, 100'000);
    p = fresh;
  }
  EXPECT_EQ(arena.Live(), 64u * 100'000);
  EXPECT_LT(arena.Used(), full + (std::size_t{17} << 20));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(old[i][99'999], i);
}

TEST(Arena, CountsPartialReleases) {
  Arena arena;
  std::uint8_t* p = arena.Allocate(1000);
  arena.Release(p + 10, 300);
  EXPECT_EQ(arena.Live(), 700u);
  EXPECT_EQ(arena.Used(), 1000u);
  arena.StartNewBlock();
  arena.Allocate(10);
  arena.Release(p, 700);
  EXPECT_EQ(arena.Used(), 10u) << "the emptied block is gone";
}

// A block that empties while it is the current one must not stay mapped once
// later allocations have moved on, nor hold a large size for nothing.
TEST(Arena, GivesBackAnEmptiedCurrentBlock) {
  Arena arena;
  arena.Allocate(12);
  for (std::size_t mb = 20; mb <= 50; mb += 10) {
    arena.StartNewBlock();
    std::uint8_t* big = arena.Allocate(mb << 20);
    std::memset(big, 1, mb << 20);
    arena.Release(big, mb << 20);
    arena.Allocate(12);
  }
  EXPECT_EQ(arena.Live(), 5u * 12);
  EXPECT_LT(arena.Mapped(), std::size_t{34} << 20) << "two ordinary blocks at most";
}

}  // namespace
}  // namespace listtrim
