#include "core/save/save_target.h"

#include <algorithm>

#include "core/failure/in_out_error.h"

namespace listtrim {
namespace {

// Longer than any path the system takes: a link text that seems to grow
// beyond it is given up on.
constexpr std::size_t kLongestLinkText = std::size_t{1} << 20;
// As many links as the kernel follows before it gives up.
constexpr int kMostLinks = 40;

// The whole text of the symbolic link `name`, or false when it cannot be read.
// `sizeGuess` is what the link's facts say, which links under /proc get
// wrong and which is stale when the link changes in between.
bool ReadLinkText(const std::string& name, std::uint64_t sizeGuess, std::string& text) {
  text.assign(std::clamp<std::uint64_t>(sizeGuess + 1, 64, kLongestLinkText), '\0');
  for (;;) {
    const auto length = os::Calls().readLink(name.c_str(), text.data(), text.size());
    if (!length) return false;
    // A link's text that does not fit is cut without notice: only an answer
    // shorter than the buffer is surely whole.
    if (*length < text.size()) {
      text.resize(*length);
      return true;
    }
    if (text.size() >= kLongestLinkText) throw EInOutError(io_code::kPathNotFound);
    text.resize(text.size() * 2);
  }
}

}  // namespace

os::Handle OpenTargetFolder(const SaveTarget& target) {
  const auto folder =
      os::Calls().open(os::Handle(), target.folder.c_str(), os::OpenFor::kFolder, 0);
  if (folder) return *folder;
  const int code = folder.Error().IoCode(io_code::kWriteFault);
  throw EInOutError(folder.Error().Is(os::Condition::kMissing) ? io_code::kPathNotFound : code);
}

TargetFacts LookAtTarget(const SaveTarget& target, os::Handle folder, os::FileFacts& existing) {
  TargetFacts facts;
  if (target.handle.IsOpen()) {
    facts.descriptor = true;
    const auto modes = os::Calls().modes(target.handle);
    facts.descriptorWritable = modes && modes->writable;
    const auto info = os::Calls().facts(target.handle);
    if (info) existing = *info;
    facts.descriptorFolder = info && info->kind == os::FileFacts::Kind::kFolder;
    return facts;
  }
  const auto info = os::Calls().factsAt(folder, target.base.c_str(), os::Follow::kYes);
  if (info) {
    existing = *info;
    facts.exists = true;
    facts.regular = info->kind == os::FileFacts::Kind::kRegular;
    facts.folder = info->kind == os::FileFacts::Kind::kFolder;
    facts.links = info->links;
    facts.writable = os::Calls().mayWrite(folder, target.base.c_str());
    facts.ownerKeepable = os::Calls().mayGiveOwner(info->owner, info->group);
  } else if (!info.Error().Is(os::Condition::kMissing)) {
    throw EInOutError(info.Error(), io_code::kWriteFault);
  }
  facts.folderTakesNewFiles = os::Calls().takesNewNames(folder);
  facts.folderAppendOnly = os::Calls().keepsEveryName(folder);
  return facts;
}

SaveTarget FollowToSaveTarget(const std::string& given) {
  if (given.empty()) throw EInOutError(io_code::kPathNotFound);
  std::string name = given;
  std::string link;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    SaveTarget target;
    target.handle = os::HandleNamed(name);
    if (target.handle.IsOpen()) return target;
    const auto info = os::Calls().factsAt(os::Handle(), name.c_str(), os::Follow::kNo);
    if (!info || info->kind != os::FileFacts::Kind::kLink ||
        !ReadLinkText(name, info->size, link)) {
      target.folder = os::FolderOf(name);
      target.base = os::BaseOf(name);
      return target;
    }
    const std::size_t slash = name.find_last_of('/');
    if (link.starts_with('/') || slash == std::string::npos) {
      name = link;
    } else {
      name.resize(slash + 1);
      name += link;
    }
  }
  throw EInOutError(io_code::kPathNotFound);
}

}  // namespace listtrim
