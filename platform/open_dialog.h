#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include "platform/file_dialog.h"

namespace listtrim {

// An open-file dialog without a place in the window, "Öffnen". Execute()
// shows one of the program's file dialogs (see MakeFileDialog).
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

  // Asks for a file: in the folder of FileName() where that folder exists,
  // with the file chosen where it exists too; else in the folder the dialog
  // showed last in this run, at first in the working folder. True when the
  // user chose one, which FileName() then holds; false when the user
  // cancelled.
  bool Execute();

  // Replaces the code that shows the dialog, so that tests can answer it
  // without a modal dialog blocking them; returns the one replaced.
  Runner SetRunner(Runner runner);

 private:
  QString filter_;
  QString fileName_;
  QString lastFolder_;
  Runner runner_;
};

}  // namespace listtrim
