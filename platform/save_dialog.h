#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <optional>

#include "platform/file_dialog.h"

namespace listtrim {

// A save-file dialog without a place in the window. Execute() shows one of the
// program's file dialogs (see RunFileDialog); it asks nothing before an
// existing file is replaced and adds no extension.
class TSaveDialog : public QObject {
  Q_OBJECT

 public:
  using Runner = FileDialogRunner;

  // `owner` is the window the dialog is modal over.
  explicit TSaveDialog(QWidget* owner);

  const QString& Filter() const { return filter_; }
  void SetFilter(const QString& filter) { filter_ = filter; }

  // The folder the dialog opens in while no file name was chosen yet;
  // StartFolder() while it is empty or gone.
  const QString& InitialDir() const { return initialDir_; }
  void SetInitialDir(const QString& folder) { initialDir_ = folder; }

  // The file name last chosen in this run; empty at first. Typed or offered,
  // a name that is no UTF-8 keeps its bytes as FileNameText escapes them;
  // the dialog's list of files does not show such a file, as Qt leaves names
  // it cannot decode out of its folder listings.
  const QString& FileName() const { return fileName_; }

  // Asks for a file name, offering FileName() first, in its folder (in
  // InitialDir() should that folder be gone); in InitialDir() with an empty
  // name when there is none yet. True when the user chose one, which
  // FileName() then holds; false when the user cancelled.
  bool Execute();

  // Replaces the code that shows the dialog, so that tests can answer it
  // without a modal dialog blocking them; returns the one replaced.
  Runner SetRunner(Runner runner);

 private:
  QString filter_;
  QString initialDir_;
  QString fileName_;
  Runner runner_;
};

}  // namespace listtrim
