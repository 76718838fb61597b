#include "platform/file_dialog_linux.h"

#include <QDir>
#include <QHeaderView>
#include <QTreeView>

#include "platform/german_file_details.h"
#include "platform/qt_dialog_state.h"

namespace listtrim {

QStringList NameFilters(const QString& filter) {
  QStringList filters;
  for (const FilterEntry& entry : FilterEntries(filter)) {
    filters << QStringLiteral("%1 (%2)").arg(entry.description, entry.patterns);
  }
  return filters;
}

std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request) {
  // Before the dialog is made, which reads the settings.
  KeepNoDialogState();
  // No title of our own: Qt's translated "Open" or "Save As" shows.
  auto dialog = std::make_unique<QFileDialog>(request.owner);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setProxyModel(new GermanFileDetails(dialog.get()));
  dialog->setNameFilters(NameFilters(request.filter));
  if (request.kind == FileDialogRequest::Kind::kSave) {
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
  } else {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
  }
  // Any name, also to open, not only existing files: Qt would look a typed
  // name up in its own decoding of the folder, which has no names that are
  // no UTF-8, and refuse those. A name that names no file fails in the load,
  // as one typed into the path field does.
  dialog->setFileMode(QFileDialog::AnyFile);
  if (!request.folder.isEmpty()) dialog->setDirectory(request.folder);
  if (!request.fileName.isEmpty()) dialog->selectFile(request.fileName);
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

std::optional<QString> RunFileDialog(FileDialogRequest& request) {
  const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request);
  const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
  request.folder = dialog->directory().absolutePath();
  if (!chosen) return std::nullopt;
  return dialog->selectedFiles().constFirst();
}

QString StartFolder() { return QDir::currentPath(); }

}  // namespace listtrim
