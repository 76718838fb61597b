#pragma once

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "core/steps/cut_history.h"
#include "platform/find_dialog.h"
#include "platform/save_dialog.h"
#include "platform/string_grid.h"

namespace listtrim {

// The program's one window: the path of the list file and the three step
// buttons on a panel along the top, the list grid below. "1" loads the list,
// "2" cuts its path column, "3" saves it. Ctrl+F opens the find dialog, F3
// finds the next match.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  QFrame* Panel1;
  QLineEdit* datei;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QToolButton* SpeedButton3;
  TStringGrid* liste;
  TSaveDialog* Save;
  TFindDialog* FindDialog1;

  void SpeedButton1Click(QObject* Sender);
  void SpeedButton2Click(QObject* Sender);
  void SpeedButton3Click(QObject* Sender);

  // Ctrl+Z and "Rückgängig" take back the last cut, Ctrl+Y, Ctrl+Shift+Z and
  // "Wiederholen" do it again; each is enabled only when there is one.
  QAction* undoAction;
  QAction* redoAction;
  void UndoClick();
  void RedoClick();

 private:
  void MakeFindDialog();
  void MakeHistoryActions();
  void ShowHistory();

  // The cuts since the last load.
  CutHistory history_;
};

}  // namespace listtrim
