#include "core/save/exit_registry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/os/system_calls.h"
#include "core/save/output_file.h"

namespace listtrim {
namespace {

std::mutex openFilesMutex;
std::vector<OutputFile*>& OpenFiles() {
  static std::vector<OutputFile*> files;
  return files;
}

void AbandonOpenFiles() {
  const std::lock_guard<std::mutex> lock(openFilesMutex);
  for (OutputFile* file : OpenFiles()) file->Abandon();
}

}  // namespace

void LeaveOffAtExit(OutputFile* file) {
  // The list first, so that exit destroys it only after the handler ran.
  OpenFiles();
  static const bool registered = [] {
    os::Calls().atExit(&AbandonOpenFiles);
    return true;
  }();
  static_cast<void>(registered);
  const std::lock_guard<std::mutex> lock(openFilesMutex);
  OpenFiles().push_back(file);
}

void ForgetAtExit(OutputFile* file) {
  const std::lock_guard<std::mutex> lock(openFilesMutex);
  std::erase(OpenFiles(), file);
}

}  // namespace listtrim
