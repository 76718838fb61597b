/*
 * Rewrites the display text of a file model's date column in a locale chosen once, when the proxy
 * is built.
 */
#include "platform/dialog_dates.h"

#include <QDateTime>
#include <QFileSystemModel>

namespace listtrim {
namespace {

// The file system model's "Date Modified" column.
constexpr int kDateColumn = 3;

}  // namespace

QLocale DialogDateLocale(const QLocale& system) {
  if (system.language() == QLocale::German) return system;
  return QLocale(QLocale::German, QLocale::Germany);
}

GermanFileDates::GermanFileDates(QObject* parent)
    : QIdentityProxyModel(parent), locale_(DialogDateLocale(QLocale::system())) {}

QVariant GermanFileDates::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  // The cast gives null for any other source model, which has no lastModified() to ask.
  if (role != Qt::DisplayRole || index.column() != kDateColumn || files == nullptr) {
    return QIdentityProxyModel::data(index, role);
  }
  // The index is this proxy's own, so it is mapped before the source model gets it.
  return locale_.toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
}

}  // namespace listtrim
