#include "platform/file_place.h"

#include <QFileInfo>
#include <string>

#include "core/os/system_calls.h"
#include "platform/file_name.h"

namespace listtrim {
namespace {

bool IsOfKind(const QString& name, os::FileFacts::Kind kind) {
  if (name.isEmpty()) return false;
  const std::string bytes = FileNameBytes(name);
  const os::Result<os::FileFacts> facts = os::Calls().factsOf(bytes.c_str());
  return facts && facts->kind == kind;
}

}  // namespace

bool IsFolder(const QString& name) { return IsOfKind(name, os::FileFacts::Kind::kFolder); }

bool IsFile(const QString& name) { return IsOfKind(name, os::FileFacts::Kind::kRegular); }

QString FolderOf(const QString& name) {
  const std::string bytes = FileNameBytes(name);
  // A bare name is its own name within its folder, whole.
  const bool bare = bytes.empty() || os::BaseOf(bytes) == bytes;
  return bare ? QString() : QFileInfo(name).absolutePath();
}

QString BaseNameOf(const QString& name) { return QFileInfo(name).fileName(); }

}  // namespace listtrim
