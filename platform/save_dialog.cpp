/*
 * Asks for a name to save under, in a dialog made afresh for each call. What must last between
 * calls, such as the chosen name, is therefore kept in this object.
 */
#include "platform/save_dialog.h"

#include <memory>
#include <utility>

#include "platform/file_dialog.h"

namespace listtrim {
TSaveDialog::TSaveDialog(QWidget* owner) : QObject(owner), runner_(RunFileDialog) {}

bool TSaveDialog::Execute() {
  // No title of our own: Qt's translated "Save As" shows.
  const std::unique_ptr<QFileDialog> dialog =
      MakeFileDialog(qobject_cast<QWidget*>(parent()), filter_);
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  if (!fileName_.isEmpty()) {
    dialog->selectFile(fileName_);
  } else if (!initialDir_.isEmpty()) {
    dialog->setDirectory(initialDir_);
  }

  const std::optional<QString> chosen = runner_(*dialog);
  // Cancelling leaves fileName_ as it was, so the earlier name is offered again next time.
  if (!chosen) return false;
  fileName_ = *chosen;
  return true;
}

TSaveDialog::Runner TSaveDialog::SetRunner(Runner runner) {
  return std::exchange(runner_, std::move(runner));
}

}  // namespace listtrim
