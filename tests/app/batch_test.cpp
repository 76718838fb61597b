#include "app/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/watched_new.h"

namespace listtrim {
namespace {

using testing_support::allocationsUntilFailure;
using testing_support::Names;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Whichever allocation of the run finds the memory full, in the load, the
// cut or the save, the run says so in German and leaves the output whole: the
// earlier output as it was, or, failing after the new list took its place,
// the new list; and nothing beside it.
TEST(BatchTest, RunningOutOfMemoryAnywhereSaysSoAndLeavesTheOutput) {
  const std::string list =
      "Name;Vorname;Ort;PLZ;Strasse;Telefon;Nr;Pfad\r\n"
      "M\xfcller;Anna;K\xf6ln;50667;Hauptstr. 1;0221 123;7;C:/daten/anna/profil.txt\r\n"
      "kurz;a/b/c\n";
  const std::string earlier = "die fr\xfchere Ausgabe\r\n";
  const std::string saved =
      "Name;Vorname;Ort;PLZ;Strasse;Telefon;Nr;Pfad\r\n"
      "M\xfcller;Anna;K\xf6ln;50667;Hauptstr. 1;0221 123;7;C:/daten/anna\r\n"
      "kurz;a/b/c;;;;;;\r\n";
  long failed = 0;
  for (long failAt = 1;; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    ASSERT_LT(failAt, 10000) << "the run never got through";
    const TempFolder folder;
    const std::string input = folder / "liste.csv";
    const std::string output = folder / "aus.csv";
    WriteFile(input, list);
    WriteFile(output, earlier);

    allocationsUntilFailure = failAt;
    const std::optional<std::string> error = RunBatch(input, output, 1);
    allocationsUntilFailure = -1;

    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"aus.csv", "liste.csv"}));
    const std::string after = ReadFile(output);
    if (!error) {
      EXPECT_EQ(after, saved);
      break;
    }
    ++failed;
    EXPECT_EQ(*error, "Zu wenig Arbeitsspeicher.");
    EXPECT_TRUE(after == earlier || after == saved) << after;
  }
  // Else the run allocates nothing, and this test shows nothing.
  EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace listtrim
