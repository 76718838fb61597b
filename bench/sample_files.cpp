/*
 * Hands benchmarks their input lists from one process-wide cache: the first request for a line
 * count writes the file, measures it and stores the result in a map, and later requests return
 * that entry. The folder is made when the cache is first used and removed at static destruction.
 */
#include "bench/sample_files.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "bench/sample_list.h"
#include "core/read/text_file.h"
#include "core/steps/list_steps.h"
#include "tests/support/reference.h"

namespace listtrim::bench {

SampleFiles& SampleFiles::Get() {
  static SampleFiles files;
  return files;
}

SampleFiles::SampleFiles() {
  std::string pattern = (std::filesystem::temp_directory_path() / "listtrim-bench-XXXXXX").string();
  // mkdtemp overwrites the X's in the buffer itself, so the folder's real name is known only after
  // this call.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a folder like " + pattern);
  }
  folder_ = pattern;
}

SampleFiles::~SampleFiles() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor,
  // which would end the process.
  std::filesystem::remove_all(folder_, ignored);
}

const SampleFiles::List& SampleFiles::ListOf(int dataLines) {
  auto found = lists_.find(dataLines);
  if (found != lists_.end()) return found->second;
  List list;
  list.path = Scratch("list-" + std::to_string(dataLines) + ".csv");
  list.bytes = WriteSampleList(list.path, dataLines);
  list.rows = dataLines + 1;
  list.keptBytes = KeptFieldBytes(list.path);
  return lists_.emplace(dataLines, std::move(list)).first->second;
}

std::string SampleFiles::Scratch(std::string_view name) const {
  return (std::filesystem::path(folder_) / name).string();
}

std::uint64_t KeptFieldBytes(const std::string& path) {
  InputFile file(path);
  reference::TextReader reader(file);
  std::uint64_t kept = 0;
  while (!reader.AtEnd()) {
    const std::string text = reader.ReadLine();
    std::string_view line = text;
    std::string_view field;
    for (int i = 0; i < kShownFields; ++i) {
      reference::TakeField(line, kListSeparator, field);
      kept += field.size();
    }
  }
  file.Close();
  return kept;
}

}  // namespace listtrim::bench
