#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include "platform/file_dialog.h"

namespace listtrim {

// An open-file dialog without a place in the window, "Öffnen". Execute()
// shows one of the program's file dialogs (see RunFileDialog).
class TOpenDialog : public QObject {
  Q_OBJECT

 public:
  using Runner = FileDialogRunner;

  // `owner` is the window the dialog is modal over.
  explicit TOpenDialog(QWidget* owner);

  const QString& Filter() const { return filter_; }
  void SetFilter(const QString& filter) { filter_ = filter; }

  // The file name the dialog starts from, and after Execute() the one
  // chosen. Names that are no UTF-8 keep their bytes as FileNameText escapes
  // them, as in the save dialog.
  const QString& FileName() const { return fileName_; }
  void SetFileName(const QString& name) { fileName_ = name; }

  // The folder the dialog opens in when FileName() names no folder that
  // exists; afterwards the one it showed last. While it is empty or gone,
  // StartFolder().
  const QString& InitialDir() const { return initialDir_; }
  void SetInitialDir(const QString& folder) { initialDir_ = folder; }

  // Asks for a file: where FileName() names an existing file, in its folder
  // with that file offered; else in the folder FileName() names where that
  // folder exists; else in InitialDir(). True when the user chose one, which
  // FileName() then holds; false when the user cancelled.
  bool Execute();

  // Replaces the code that shows the dialog, so that tests can answer it
  // without a modal dialog blocking them; returns the one replaced.
  Runner SetRunner(Runner runner);

 private:
  QString filter_;
  QString fileName_;
  QString initialDir_;
  Runner runner_;
};

}  // namespace listtrim
