#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/string_grid.h"

namespace listtrim {

// The find dialog of a string grid: a small window beside it, not modal,
// with the text sought, "Groß-/Kleinschreibung beachten" and "Weitersuchen".
// Each search starts after the grid's current cell and wraps round (see
// TStringGrid::FindNext); when nothing matches, the dialog says so.
class TFindDialog : public QDialog {
  Q_OBJECT

 public:
  TFindDialog(TStringGrid* grid, QWidget* parent);

  // Shows the dialog with its text selected, ready for a new one.
  void Execute();
  // Finds the next match of the text last entered; opens the dialog when
  // there is no text yet, and shows it when nothing matches.
  void FindNext();

  QLineEdit* Text() const { return text_; }
  QCheckBox* MatchCase() const { return matchCase_; }
  QPushButton* Next() const { return next_; }
  QLabel* Status() const { return status_; }

 private:
  TStringGrid* grid_;
  QLineEdit* text_;
  QCheckBox* matchCase_;
  QPushButton* next_;
  QLabel* status_;
};

}  // namespace listtrim
