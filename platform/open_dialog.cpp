#include "platform/open_dialog.h"

#include <QFileInfo>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/file_name.h"

namespace listtrim {
namespace {

// Asked of the bytes, which name a folder that is no UTF-8 too.
bool IsFolder(const QString& name) {
  std::error_code error;
  return !name.isEmpty() && std::filesystem::is_directory(FileNameBytes(name), error);
}

bool IsFile(const QString& name) {
  std::error_code error;
  return !name.isEmpty() && std::filesystem::is_regular_file(FileNameBytes(name), error);
}

// The folder of the file `name` names; empty for an empty name.
QString FolderOf(const QString& name) {
  return name.isEmpty() ? QString() : QFileInfo(name).absolutePath();
}

}  // namespace

TOpenDialog::TOpenDialog(QWidget* owner) : QObject(owner), runner_(RunFileDialog) {}

bool TOpenDialog::Execute() {
  // No title of our own: Qt's translated "Open" shows.
  const std::unique_ptr<QFileDialog> dialog =
      MakeFileDialog(qobject_cast<QWidget*>(parent()), filter_);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // Any name, not only existing files: Qt would look a typed name up in its
  // own decoding of the folder, which has no names that are no UTF-8, and
  // refuse those. A name that names no file fails in the load, as one typed
  // into the path field does.
  dialog->setFileMode(QFileDialog::AnyFile);
  const QString folder = FolderOf(fileName_);
  if (IsFile(fileName_)) {
    dialog->selectFile(QFileInfo(fileName_).absoluteFilePath());
  } else if (IsFolder(folder)) {
    dialog->setDirectory(folder);
  } else if (!lastFolder_.isEmpty()) {
    dialog->setDirectory(lastFolder_);
  }

  const std::optional<QString> chosen = runner_(*dialog);
  lastFolder_ = chosen ? FolderOf(*chosen) : dialog->directory().absolutePath();
  if (!chosen) return false;
  fileName_ = *chosen;
  return true;
}

TOpenDialog::Runner TOpenDialog::SetRunner(Runner runner) {
  return std::exchange(runner_, std::move(runner));
}

}  // namespace listtrim
