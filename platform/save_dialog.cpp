#include "platform/save_dialog.h"

#include <utility>

#include "platform/file_place.h"

namespace listtrim {

TSaveDialog::TSaveDialog(QWidget* owner) : QObject(owner), runner_(RunFileDialog) {}

bool TSaveDialog::Execute() {
  FileDialogRequest request{FileDialogRequest::Kind::kSave, qobject_cast<QWidget*>(parent()),
                            filter_, QString(), BaseNameOf(fileName_)};
  if (const QString chosenFolder = FolderOf(fileName_); IsFolder(chosenFolder)) {
    request.folder = chosenFolder;
  } else {
    request.folder = IsFolder(initialDir_) ? initialDir_ : StartFolder();
  }

  const std::optional<QString> chosen = runner_(request);
  if (!chosen) return false;
  fileName_ = *chosen;
  return true;
}

TSaveDialog::Runner TSaveDialog::SetRunner(Runner runner) {
  return std::exchange(runner_, std::move(runner));
}

}  // namespace listtrim
