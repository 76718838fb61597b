// How much memory a save asks for, watched through operator new, which this
// test program replaces for all of its code; hence a program of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "core/cell_grid.h"
#include "core/list_steps.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_folder.h"

// The largest block asked of operator new while a test watches: a text
// copied into a buffer of its own size shows up here.
namespace {
std::atomic<bool> watchingAllocations{false};
std::atomic<std::size_t> largestAllocation{0};
}  // namespace

void* operator new(std::size_t size) {
  if (watchingAllocations.load(std::memory_order_relaxed)) {
    std::size_t largest = largestAllocation.load(std::memory_order_relaxed);
    while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
    }
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// GCC takes free() after an inlined operator new for a mismatch; here the
// two belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace listtrim {
namespace {

using testing_support::ErrorText;
using testing_support::ReadFile;
using testing_support::TempFolder;

constexpr std::size_t kBuffer = std::size_t{1} << 20;  // the output file's buffer

// Bytes that differ from place to place, so that a piece written twice,
// left out or out of order shows.
std::string Text(std::size_t size, std::size_t seed) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('!' + (i * 7 + seed) % 90);
  return text;
}

TEST(OutputFile, AHugeCellIsSavedWithoutACopyOfItsOwn) {
  TempFolder folder;
  CellGrid liste(8, 120, 18);
  const std::string cell = Text(16 * kBuffer, 1);
  liste.SetRowCount(2);
  liste.SetCell(3, 1, cell);
  largestAllocation = 0;
  watchingAllocations = true;
  const std::string error = ErrorText([&] { SaveList(liste, folder / "list.csv"); });
  watchingAllocations = false;
  ASSERT_EQ(error, "no error");
  EXPECT_LT(largestAllocation.load(), cell.size());
  EXPECT_TRUE(ReadFile(folder / "list.csv") == ";;;;;;;\r\n;;;" + cell + ";;;;\r\n");
}

}  // namespace
}  // namespace listtrim
