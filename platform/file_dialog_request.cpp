#include "platform/file_dialog_request.h"

#include <QStringList>

namespace listtrim {

std::vector<FilterEntry> FilterEntries(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  std::vector<FilterEntry> entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

}  // namespace listtrim
