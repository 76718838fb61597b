#include "platform/save_dialog.h"

#include <utility>

#include "platform/dialog_dates.h"

namespace listtrim {
namespace {

std::optional<QString> RunModal(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace

QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    filters << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
  }
  return filters;
}

TSaveDialog::TSaveDialog(QWidget* owner) : QObject(owner), runner_(RunModal) {}

bool TSaveDialog::Execute() {
  // No title of our own: Qt's translated "Save As" shows.
  QFileDialog dialog(qobject_cast<QWidget*>(parent()));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new GermanFileDates(&dialog));  // dates as the rest of it: German
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(NameFilters(filter_));
  if (!fileName_.isEmpty()) {
    dialog.selectFile(fileName_);
  } else if (!initialDir_.isEmpty()) {
    dialog.setDirectory(initialDir_);
  }

  const std::optional<QString> chosen = runner_(dialog);
  if (!chosen) return false;
  fileName_ = *chosen;
  return true;
}

TSaveDialog::Runner TSaveDialog::SetRunner(Runner runner) {
  return std::exchange(runner_, std::move(runner));
}

}  // namespace listtrim
