#include "core/save/save_target.h"

#include <utility>

#include "core/failure/in_out_error.h"

namespace listtrim {

os::Target FindSaveTarget(const std::string& name) {
  if (name.empty()) throw EInOutError(io_code::kPathNotFound);
  auto found = os::Calls().findTarget(name.c_str());
  if (found) return std::move(*found);
  const os::SystemError& error = found.Error();
  throw EInOutError(error.Is(os::Condition::kMissing) ? io_code::kPathNotFound
                                                      : error.IoCode(io_code::kWriteFault));
}

TargetFacts LookAtTarget(const os::Target& target) {
  TargetFacts facts;
  if (target.handle.IsOpen()) {
    facts.descriptor = true;
    const auto modes = os::Calls().modes(target.handle);
    facts.descriptorWritable = modes && modes->writable;
    const auto info = os::Calls().facts(target.handle);
    facts.descriptorFolder = info && info->kind == os::FileFacts::Kind::kFolder;
    return facts;
  }
  const auto info = os::Calls().targetFacts(target);
  if (info) {
    facts.exists = true;
    facts.regular = info->kind == os::FileFacts::Kind::kRegular;
    facts.folder = info->kind == os::FileFacts::Kind::kFolder;
    facts.links = info->links;
    facts.writable = os::Calls().mayWrite(target);
  } else if (!info.Error().Is(os::Condition::kMissing)) {
    throw EInOutError(info.Error(), io_code::kWriteFault);
  }
  return facts;
}

}  // namespace listtrim
