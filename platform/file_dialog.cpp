#include "platform/file_dialog.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSettings>
#include <QTreeView>

namespace listtrim {
namespace {

// The file system model's "Size" and "Date Modified" columns.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// The settings of the user's scope, where Qt's dialogs keep their state, in a
// folder that cannot be: what the dialog reads is empty and what it writes
// goes nowhere, quietly.
void KeepNoDialogState() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

#ifdef Q_OS_WIN
// On Windows Qt keeps that state in the registry (the user's
// Software\QtProject), where no path can be set: before a dialog is made,
// the state other programs left there is taken away, so that the dialog reads
// none; when it goes, what it wrote is replaced by that state as it was, or,
// where there was none, by nothing.
struct DialogState {
  bool existed = false;  // Software\QtProject
  QVariantMap values;    // its FileDialog group
};

const QString kSoftware = QStringLiteral("HKEY_CURRENT_USER\\Software");
const QString kQtProject = QStringLiteral("QtProject");
const QString kGroup = QStringLiteral("FileDialog");

DialogState TakeDialogState() {
  DialogState earlier;
  earlier.existed =
      QSettings(kSoftware, QSettings::NativeFormat).childGroups().contains(kQtProject);
  QSettings state(QSettings::UserScope, kQtProject);
  state.beginGroup(kGroup);
  for (const QString& key : state.allKeys()) earlier.values.insert(key, state.value(key));
  state.remove(QString());
  return earlier;
}

void PutBackWhenGone(QFileDialog* dialog, const DialogState& earlier) {
  QObject::connect(dialog, &QObject::destroyed, [earlier] {
    if (!earlier.existed) {
      QSettings(kSoftware, QSettings::NativeFormat).remove(kQtProject);
      return;
    }
    QSettings state(QSettings::UserScope, kQtProject);
    state.beginGroup(kGroup);
    state.remove(QString());
    for (auto value = earlier.values.cbegin(); value != earlier.values.cend(); ++value) {
      state.setValue(value.key(), value.value());
    }
  });
}
#endif

}  // namespace

QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    filters << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
  }
  return filters;
}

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

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* owner, const QString& filter) {
  // Before the dialog is made, which reads the settings.
  KeepNoDialogState();
#ifdef Q_OS_WIN
  const DialogState earlier = TakeDialogState();
#endif
  auto dialog = std::make_unique<QFileDialog>(owner);
#ifdef Q_OS_WIN
  PutBackWhenGone(dialog.get(), earlier);
#endif
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setProxyModel(new GermanFileDetails(dialog.get()));
  dialog->setNameFilters(NameFilters(filter));
  // Qt would restore its columns' widths from the settings; without them
  // "447 Bytes" and "CSV-Dokument" are cut off at its defaults. The names
  // take what the details leave.
  if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView& header = *view->header();
    header.setStretchLastSection(false);
    header.setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header.count(); ++column) {
      header.setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
  }
  return dialog;
}

std::optional<QString> RunFileDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace listtrim
