/*
 * Searches a grid for the text typed into a small window that can stay open meanwhile. The button,
 * F3 and calls from outside all end in FindNext, which passes the text and the case setting to the
 * grid and keeps no position itself. The status label speaks for the last search only, so editing
 * the text or switching case clears it.
 */
#include "platform/find_dialog.h"

#include <QGridLayout>
#include <QKeySequence>
#include <QShortcut>

namespace listtrim {

TFindDialog::TFindDialog(TStringGrid* grid, QWidget* parent)
    : QDialog(parent),
      grid_(grid),
      text_(new QLineEdit(this)),
      matchCase_(new QCheckBox(QStringLiteral("Groß-/Kleinschreibung beachten"), this)),
      next_(new QPushButton(QStringLiteral("Weitersuchen"), this)),
      status_(new QLabel(this)) {
  setObjectName(QStringLiteral("FindDialog1"));
  setWindowTitle(QStringLiteral("Suchen"));
  setModal(false);
  text_->setObjectName(QStringLiteral("Suchtext"));
  text_->setAccessibleName(QStringLiteral("Suchen"));
  text_->setMinimumWidth(240);
  next_->setObjectName(QStringLiteral("Weitersuchen"));
  next_->setDefault(true);  // Enter in the field searches
  // The field starts empty; textChanged enables the button with the first character.
  next_->setEnabled(false);
  status_->setObjectName(QStringLiteral("Status"));

  auto* layout = new QGridLayout(this);
  layout->addWidget(text_, 0, 0);
  layout->addWidget(next_, 0, 1);
  layout->addWidget(matchCase_, 1, 0);
  layout->addWidget(status_, 2, 0, 1, 2);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(next_, &QPushButton::clicked, this, &TFindDialog::FindNext);
  // A result belongs to the search that gave it.
  connect(text_, &QLineEdit::textChanged, this, [this](const QString& text) {
    next_->setEnabled(!text.isEmpty());
    status_->clear();
  });
  connect(matchCase_, &QCheckBox::toggled, status_, &QLabel::clear);
  // F3 goes on searching while the dialog has the focus, as in the window.
  auto* again = new QShortcut(QKeySequence(Qt::Key_F3), this);
  // F3 also works while the button is disabled, as FindNext deals with empty text itself.
  connect(again, &QShortcut::activated, this, &TFindDialog::FindNext);
}

void TFindDialog::Execute() {
  show();
  raise();
  activateWindow();
  text_->setFocus();
  text_->selectAll();
}

void TFindDialog::FindNext() {
  if (text_->text().isEmpty()) {
    Execute();
    return;
  }
  if (grid_->FindNext(text_->text(), matchCase_->isChecked())) {
    status_->clear();
    return;
  }
  status_->setText(QStringLiteral("Nicht gefunden."));
  // A search started while the dialog is hidden would otherwise fail unseen. Execute leaves the
  // text unchanged, so the message set above stays.
  if (!isVisible()) Execute();
}

}  // namespace listtrim
