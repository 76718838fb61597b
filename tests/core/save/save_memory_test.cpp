// How much memory a save asks for, and what it leaves when memory runs out,
// both through operator new, which this test program replaces for all of its
// code; hence a program of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "core/list/cell_grid.h"
#include "core/steps/list_steps.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/varied_text.h"
#include "tests/support/watched_new.h"

namespace listtrim {
namespace {

using testing_support::allocationsUntilFailure;
using testing_support::ErrorText;
using testing_support::largestAllocation;
using testing_support::Names;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::VariedText;
using testing_support::watchingAllocations;
using testing_support::WriteFile;

constexpr std::size_t kBuffer = std::size_t{1} << 20;  // the output file's buffer

TEST(OutputFile, AHugeCellIsSavedWithoutACopyOfItsOwn) {
  TempFolder folder;
  CellGrid liste(8, 120, 18);
  const std::string cell = VariedText(16 * kBuffer, 1);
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

// Whichever allocation of a save finds the memory full, the save fails with
// std::bad_alloc and leaves the file whole: the old list byte for byte, or,
// failing after the new list took its place, the new list; and nothing beside
// it. On the replacing route and in place alike.
TEST(OutputFile, RunningOutOfMemoryAnywhereLeavesAWholeFile) {
  CellGrid liste(8, 120, 18);
  liste.SetRowCount(3);
  liste.SetCell(0, 0, "Kopf");
  liste.SetCell(7, 1, "a/b");
  const std::string huge = VariedText(2 * kBuffer, 3);  // a line larger than the buffer
  liste.SetCell(2, 2, huge);
  const std::string saved = "Kopf;;;;;;;\r\n;;;;;;;a/b\r\n;;" + huge + ";;;;;\r\n";
  const std::string earlier = "earlier list\r\n";
  for (const bool inPlace : {false, true}) {
    long failed = 0;
    for (long failAt = 1;; ++failAt) {
      SCOPED_TRACE(std::string(inPlace ? "in place" : "replacing") + ", allocation " +
                   std::to_string(failAt));
      ASSERT_LT(failAt, 1000) << "the save never got through";
      TempFolder folder;
      const std::string name = folder / "list.csv";
      WriteFile(name, earlier);
      if (inPlace) std::filesystem::create_hard_link(name, folder.Path() / "other-name.csv");
      const std::vector<std::string> namesBefore = Names(folder.Path());

      bool outOfMemory = false;
      allocationsUntilFailure = failAt;
      try {
        SaveList(liste, name);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
      allocationsUntilFailure = -1;

      EXPECT_EQ(Names(folder.Path()), namesBefore);
      const std::string after = ReadFile(name);
      if (!outOfMemory) {
        EXPECT_TRUE(after == saved) << "the saved list differs";
        break;
      }
      ++failed;
      EXPECT_TRUE(after == earlier || after == saved)
          << "left " << after.size() << " bytes: " << after.substr(0, 40);
    }
    // Else the save allocates nothing, and this test shows nothing.
    EXPECT_GT(failed, 0);
  }
}

}  // namespace
}  // namespace listtrim
