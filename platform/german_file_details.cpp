#include "platform/german_file_details.h"

#include <QDateTime>
#include <QFileSystemModel>

namespace listtrim {
namespace {

// The file system model's "Size" and "Date Modified" columns.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

}  // namespace

QLocale DialogLocale(const QLocale& system) {
  if (system.language() == QLocale::German) return system;
  return QLocale(QLocale::German, QLocale::Germany);
}

GermanFileDetails::GermanFileDetails(QObject* parent)
    : QIdentityProxyModel(parent), locale_(DialogLocale(QLocale::system())) {}

QVariant GermanFileDetails::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || files == nullptr) return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  switch (index.column()) {
    case kSizeColumn:
      // A folder has no size of its own; Qt shows none.
      if (files->isDir(source)) break;
      return locale_.formattedDataSize(files->size(source));
    case kDateColumn:
      return locale_.toString(files->lastModified(source), QLocale::ShortFormat);
    default:
      break;
  }
  return QIdentityProxyModel::data(index, role);
}

}  // namespace listtrim
