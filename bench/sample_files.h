#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace listtrim::bench {

// Sample lists written once per run into a fresh folder under the system's
// temporary folder ($TMPDIR or /tmp), which goes away when the run ends.
class SampleFiles {
 public:
  struct List {
    std::string path;
    std::uint64_t bytes = 0;      // the file's size
    int rows = 0;                 // its lines, the header included
    std::uint64_t keptBytes = 0;  // the bytes of the fields a load keeps
  };

  static SampleFiles& Get();

  // The sample list with `dataLines` lines under its header; written on first use.
  const List& ListOf(int dataLines);
  // A path in the folder for a file a benchmark writes.
  std::string Scratch(std::string_view name) const;

  SampleFiles(const SampleFiles&) = delete;
  SampleFiles& operator=(const SampleFiles&) = delete;

 private:
  SampleFiles();
  ~SampleFiles();

  std::string folder_;
  std::map<int, List> lists_;
};

// The fields of a line a load stores: those the window shows and a save
// writes. The others can never be seen, so they are not kept.
inline constexpr int kShownFields = 8;

// The bytes of the first kShownFields fields of every line of `path`, taken
// apart as a load takes them: what a grid has to keep at the least.
std::uint64_t KeptFieldBytes(const std::string& path);

}  // namespace listtrim::bench
