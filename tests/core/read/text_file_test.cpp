#include "core/read/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/os/errors.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;

int OpenError(const std::string& name) {
  try {
    InputFile file(name);
  } catch (const EInOutError& e) {
    return e.ErrorCode();
  }
  return 0;
}

TEST(InputFile, RefusesWhatCannotBeReadWithTheFileLayersCodes) {
  TempFolder folder;
  WriteFile(folder / "list.csv", "a;b\n");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string name;
    int code;
  };
  const std::vector<Case> table = {
      {folder / "list.csv", 0},
      {folder / "missing.csv", 2},
      {folder / "missing/list.csv", 3},
      {folder / "list.csv/x", 3},
      {"", 3},
      {folder.Path().string(), 5},
      {folder / "fifo", 5},  // must not wait for a writer
      {"/dev/zero", 5},      // must not read forever
  };
  for (const Case& c : table) EXPECT_EQ(OpenError(c.name), c.code) << "'" << c.name << "'";
}

}  // namespace
}  // namespace listtrim
