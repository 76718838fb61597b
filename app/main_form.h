#pragma once

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <string>

#include "core/steps/cut_history.h"
#include "core/steps/list_look.h"
#include "platform/find_dialog.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"
#include "platform/status_line.h"
#include "platform/string_grid.h"

namespace listtrim {

// The program's one window: the path of the list file and the three step
// buttons on a panel along the top, the list grid below. "1" loads the list,
// "2" cuts its path column, "3" saves it. Ctrl+O picks the list in an open
// dialog and loads it. Right of the buttons, the status line says which list
// the grid holds, how many rows and cuts it has, what looks wrong with it, and
// where it was saved.
// Ctrl+F opens the find dialog, F3 finds the next match.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  QFrame* Panel1;
  QLineEdit* datei;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QToolButton* SpeedButton3;
  StatusLine* status;
  TStringGrid* liste;
  TOpenDialog* Open;
  TSaveDialog* Save;
  TFindDialog* FindDialog1;

  void SpeedButton1Click(QObject* Sender);
  void SpeedButton2Click(QObject* Sender);
  void SpeedButton3Click(QObject* Sender);

  // Ctrl+O: the open dialog; the file chosen goes into the path field and is
  // loaded, as Enter there would.
  void OpenClick();

  // Ctrl+Z and "Rückgängig" take back the last cut, Ctrl+Y, Ctrl+Shift+Z and
  // "Wiederholen" do it again; each is enabled only when there is one.
  QAction* undoAction;
  QAction* redoAction;
  void UndoClick();
  void RedoClick();

 private:
  void MakeStatusLine();
  void MakeOpenDialog();
  void MakeFindDialog();
  void MakeHistoryActions();
  void ShowHistory();
  // The list just read from the file `name`, whose first bytes were `head`,
  // is the grid's now.
  void NewList(const QString& name, const std::string& head);
  // The status line of the grid, with `notice_` after it.
  void ShowStatus();

  // A cut, an undo or a redo: `step` of the history on the list, under a
  // progress dialog with `caption` that offers no stop, the grid refreshed
  // once, also when the step fails; then the history's actions as it allows,
  // and the status line without the last load's notice.
  using HistoryStep = void (CutHistory::*)(CellGrid& liste, StepProgress* progress);
  void RunHistoryStep(const QString& caption, HistoryStep step);

  // The cuts since the last load.
  CutHistory history_;
  // The list the grid holds: the name of its file as shown, empty before the
  // first load, and how it looks.
  QString listName_;
  ListLook listLook_ = ListLook::kList;
  // What the last load or save has to say: a load that left the grid as it
  // was, or one that another program cut short; a save done, or refused
  // because another program held the file.
  QString notice_;
};

}  // namespace listtrim
