#include "platform/file_dialog.h"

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

std::vector<FilterEntry> FilterEntries(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  std::vector<FilterEntry> entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

bool IsFolder(const QString& name) { return IsOfKind(name, os::FileFacts::Kind::kFolder); }

bool IsFile(const QString& name) { return IsOfKind(name, os::FileFacts::Kind::kRegular); }

QString FolderOf(const QString& name) {
#ifdef Q_OS_WIN
  const bool bare = !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':');
#else
  const bool bare = !name.contains(u'/');
#endif
  return bare ? QString() : QFileInfo(name).absolutePath();
}

QString BaseNameOf(const QString& name) { return QFileInfo(name).fileName(); }

}  // namespace listtrim
