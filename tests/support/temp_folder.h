/*
 * Gives a test a directory of its own, and helpers that list a folder and write and read whole
 * files in binary mode, so that line ends are not translated. TempFolder makes the directory when
 * constructed and deletes it when destroyed, so it must outlive every use of the paths taken from
 * it.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace listtrim::testing_support {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the test ends.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    const auto under = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const auto path = under / ("listtrim-test-" + std::to_string(random()));
      // A name already taken and a failed call both give false here, and the loop tries another
      // random number.
      std::error_code error;
      // Made only where no folder of that name was: no other test shares it.
      if (std::filesystem::create_directory(path, error)) {
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
        path_ = path;
        return;
      }
    }
    ADD_FAILURE() << "cannot make a temporary folder";
  }
  ~TempFolder() {
    std::error_code ignored;
    // A test may have taken rights from the folder; the owner needs them back before remove_all
    // can empty it. The error_code overloads keep file system errors from throwing out of the
    // destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The names in `folder`, sorted.
inline std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so comparisons need the sort.
  std::sort(names.begin(), names.end());
  return names;
}

inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
  // ASSERT_TRUE returns from this function only, which must therefore be void; the caller carries
  // on.
  ASSERT_TRUE(out.good()) << "cannot write " << name;
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace listtrim::testing_support
