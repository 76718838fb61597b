#include "platform/open_dialog.h"

#include <QFileInfo>
#include <optional>
#include <utility>

#include "platform/file_place.h"

namespace listtrim {

TOpenDialog::TOpenDialog(QWidget* owner) : QObject(owner), runner_(RunFileDialog) {}

bool TOpenDialog::Execute() {
  FileDialogRequest request{FileDialogRequest::Kind::kOpen, qobject_cast<QWidget*>(parent()),
                            filter_, QString(), QString()};
  if (IsFile(fileName_)) {
    request.folder = QFileInfo(fileName_).absolutePath();
    request.fileName = BaseNameOf(fileName_);
  } else if (const QString folder = FolderOf(fileName_); IsFolder(folder)) {
    request.folder = folder;
  } else {
    request.folder = IsFolder(initialDir_) ? initialDir_ : StartFolder();
  }

  const std::optional<QString> chosen = runner_(request);
  initialDir_ = chosen ? FolderOf(*chosen) : request.folder;
  if (!chosen) return false;
  fileName_ = *chosen;
  return true;
}

TOpenDialog::Runner TOpenDialog::SetRunner(Runner runner) {
  return std::exchange(runner_, std::move(runner));
}

}  // namespace listtrim
