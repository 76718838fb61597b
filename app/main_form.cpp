#include "app/main_form.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "core/failure/failure.h"
#include "core/failure/in_out_error.h"
#include "core/os/system_calls.h"
#include "core/steps/list_steps.h"
#include "core/steps/step_progress.h"
#include "platform/application.h"
#include "platform/display_text.h"
#include "platform/file_drop.h"
#include "platform/file_name.h"
#include "platform/program_icon.h"
#include "platform/step_progress.h"
#include "platform/window_place.h"

namespace listtrim {
namespace {

// The window was designed in "MS Sans Serif" 8 pt; where that font is
// missing, as on most systems today, the system's sans-serif font at the
// same size keeps the captions and the grid close to the designed look.
QFont FormFont() {
  const QString designed = QStringLiteral("MS Sans Serif");
  QFont font = QFontDatabase::hasFamily(designed)
                   ? QFont(designed)
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

// Where the status line starts, right of the buttons, and the room it keeps
// at least, its right margin included.
constexpr int kStatusLeft = 440;
constexpr int kStatusRoom = 168;

// The path field's designed width, and the least it gives way to.
constexpr int kFieldWidth = 321;
constexpr int kShortestField = 80;

// The panel's row as designed while the panel is wide enough for it and the
// status line's least room; in a narrower panel the path field gives way, and
// the buttons and the status line move left with its right edge, so that
// they stay in view down to the narrowest panel, which the window keeps to
// where the window system lets it.
class PanelRow : public QObject {
 public:
  static constexpr int kNarrowest = kStatusLeft + kStatusRoom - (kFieldWidth - kShortestField);

  PanelRow(QWidget* panel, QLineEdit* field, std::vector<QWidget*> rightOfField, StatusLine* status)
      : QObject(panel),
        panel_(panel),
        field_(field),
        rightOfField_(std::move(rightOfField)),
        status_(status) {
    for (const QWidget* control : rightOfField_) designedLeft_.push_back(control->x());
    panel->setMinimumWidth(kNarrowest);
    panel->installEventFilter(this);
    Arrange();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == panel_ && event->type() == QEvent::Resize) Arrange();
    return false;
  }

 private:
  void Arrange() {
    const int lacking = std::max(0, kStatusLeft + kStatusRoom - panel_->width());
    const int shift = std::min(lacking, kFieldWidth - kShortestField);
    field_->resize(kFieldWidth - shift, field_->height());
    for (std::size_t i = 0; i < rightOfField_.size(); ++i) {
      rightOfField_[i]->move(designedLeft_[i] - shift, rightOfField_[i]->y());
    }
    status_->SetLeft(kStatusLeft - shift);
  }

  QWidget* panel_;
  QLineEdit* field_;
  std::vector<QWidget*> rightOfField_;
  std::vector<int> designedLeft_;
  StatusLine* status_;
};

// The tooltip names the button's key, Ctrl and its caption; a screen reader
// keeps the plain hint as the button's description.
QToolButton* SpeedButton(QWidget* parent, const QString& name, const QString& caption,
                         const QString& hint, int left) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setAccessibleName(caption);
  button->setAccessibleDescription(hint);
  button->setToolTip(QStringLiteral("%1 (Strg+%2)").arg(hint, caption));
  // Not in the tab order, so Tab only moves between the path field and the
  // grid; the keyboard reaches the buttons through Ctrl and their captions.
  button->setFocusPolicy(Qt::NoFocus);
  button->setGeometry(left, 10, 23, 22);
  return button;
}

// Ctrl+`key` anywhere in `window` clicks `button`, so the step runs exactly
// as it does for the mouse, its failures shown in the error box.
void ClickOnCtrl(QWidget* window, Qt::Key key, QToolButton* button) {
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), window);
  QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
}

// Ctrl+Z and Ctrl+Y in the path field undo and redo its own typing while it
// has any, and else reach the window, which takes back a cut: the field keeps
// the focus while the buttons run the steps, and a step ends its typing.
class PathFieldKeys : public QObject {
 public:
  explicit PathFieldKeys(QLineEdit* field) : QObject(field), field_(field) {
    field->installEventFilter(this);
  }

  // What was typed before a step is no longer the field's to undo.
  void EndTyping() { field_->setText(field_->text()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != field_ || event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool own = key->matches(QKeySequence::Undo)   ? field_->isUndoAvailable()
                     : key->matches(QKeySequence::Redo) ? field_->isRedoAvailable()
                                                        : true;
    // Left unaccepted, the key goes to the window's shortcuts.
    return !own;
  }

 private:
  QLineEdit* field_;
};

// The name of the file `path` names, as the status shows it: what follows
// its folder by the system's syntax (os::BaseOf), nothing for a path without
// a name of its own ("", "folder/"); its bytes by the rule a cell's are shown
// by, so that a Latin-1 "\xfc" shows as "ü".
QString ShownFileName(const QString& path) {
  const std::string bytes = FileNameBytes(path);
  std::string base = os::BaseOf(bytes);
  // BaseOf's "." for such a path.
  if (!bytes.ends_with(base)) base.clear();
  QString name;
  AppendDisplayText(name, base);
  return name;
}

QString German(qulonglong number) {
  return QLocale(QLocale::German, QLocale::Germany).toString(number);
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The I/O codes of a file that another program holds open in a way that lets
// no other program at it as asked (Windows' sharing violation), or of which it
// has locked the part asked for (its lock violation); the error box says only
// "E/A-Fehler 32." or "E/A-Fehler 33.".
constexpr int kHeldByAnotherProgram = 32;
constexpr int kLockedByAnotherProgram = 33;

// Whether the failure being handled is one of those.
bool HeldByAnotherProgram() {
  try {
    throw;
  } catch (const EInOutError& error) {
    return error.ErrorCode() == kHeldByAnotherProgram ||
           error.ErrorCode() == kLockedByAnotherProgram;
  } catch (...) {
    return false;
  }
}

// What the status line says of a file that another program held, and what
// became of the step: "in einem anderen Programm geöffnet, nicht geladen".
QString HeldText(const char* outcome) {
  return QStringLiteral("in einem anderen Programm geöffnet, ") + QString::fromUtf8(outcome);
}

// The list's lines, its header counted, as the progress dialog counts them.
QString RowsText(int rows) {
  return rows == 1 ? QStringLiteral("1 Zeile") : German(static_cast<qulonglong>(rows)) + " Zeilen";
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Form1"));
  setFont(FormFont());
  setWindowIcon(ProgramIcon());
  // Where designed, as far as the screen it opens on allows.
  PlaceWindow(this, QRect(315, 199, 1096, 518), QSize(1088, 491));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  Panel1->setFixedHeight(41);

  datei = new QLineEdit(QStringLiteral("D:\\projekt\\Tolvak\\Quarndel\\run\\user.csv"), Panel1);
  datei->setObjectName(QStringLiteral("datei"));
  datei->setAccessibleName(QStringLiteral("Pfad der Liste"));
  datei->setGeometry(25, 10, kFieldWidth, 21);

  SpeedButton1 = SpeedButton(Panel1, QStringLiteral("SpeedButton1"), QStringLiteral("1"),
                             QStringLiteral("Liste laden"), 350);
  SpeedButton2 = SpeedButton(Panel1, QStringLiteral("SpeedButton2"), QStringLiteral("2"),
                             QStringLiteral("Pfade in Spalte 8 kürzen"), 375);
  SpeedButton3 = SpeedButton(Panel1, QStringLiteral("SpeedButton3"), QStringLiteral("3"),
                             QStringLiteral("Liste speichern"), 405);

  liste = new TStringGrid(kShownColumns, kDefaultColWidth, kDefaultRowHeight, this);
  liste->setObjectName(QStringLiteral("liste"));
  liste->setAccessibleName(QStringLiteral("Liste"));

  Save = new TSaveDialog(this);
  Save->setObjectName(QStringLiteral("Save"));
  Save->SetFilter(QStringLiteral("csv-Dateien|*.csv"));

  // The panel along the top edge, the grid filling the rest.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addWidget(liste);
  setTabOrder(datei, liste);

  Application->Bind(SpeedButton1, this, &TForm1::SpeedButton1Click);
  Application->Bind(SpeedButton2, this, &TForm1::SpeedButton2Click);
  Application->Bind(SpeedButton3, this, &TForm1::SpeedButton3Click);

  // The keyboard reaches every step: Enter in the path field loads, as "1".
  connect(datei, &QLineEdit::returnPressed, SpeedButton1, &QAbstractButton::click);
  ClickOnCtrl(this, Qt::Key_1, SpeedButton1);
  ClickOnCtrl(this, Qt::Key_2, SpeedButton2);
  ClickOnCtrl(this, Qt::Key_3, SpeedButton3);

  // A list file dropped on the window only names the file, as typing would.
  new FileDrop(this, datei);

  MakeOpenDialog();
  MakeFindDialog();
  MakeHistoryActions();
  ShowHistory();
  MakeStatusLine();
}

void TForm1::MakeStatusLine() {
  // In the free space right of the buttons, as high as they are.
  status = new StatusLine(Panel1, kStatusLeft, 10, 22);
  status->setObjectName(QStringLiteral("status"));
  status->setAccessibleName(QStringLiteral("Geladene Liste"));
  ShowStatus();
  // However narrow the window is made, the buttons and the start of the
  // status line stay in view.
  new PanelRow(Panel1, datei, {SpeedButton1, SpeedButton2, SpeedButton3}, status);
}

void TForm1::MakeOpenDialog() {
  Open = new TOpenDialog(this);
  Open->setObjectName(QStringLiteral("Open"));
  Open->SetFilter(QStringLiteral("csv-Dateien|*.csv|Alle Dateien|*"));
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this), &QShortcut::activated, this,
          [this] { Application->CallHandler([this] { OpenClick(); }); });
}

void TForm1::MakeFindDialog() {
  FindDialog1 = new TFindDialog(liste, this);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated,
          FindDialog1, &TFindDialog::Execute);
  connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, FindDialog1,
          &TFindDialog::FindNext);
}

void TForm1::MakeHistoryActions() {
  // Beside "Kopieren" in the grid's menu; the keys work anywhere in the
  // window, in the path field once it has no typing of its own to undo.
  undoAction = new QAction(QStringLiteral("Rückgängig"), this);
  undoAction->setObjectName(QStringLiteral("Rückgängig"));
  undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redoAction = new QAction(QStringLiteral("Wiederholen"), this);
  redoAction->setObjectName(QStringLiteral("Wiederholen"));
  redoAction->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  for (QAction* action : {undoAction, redoAction}) {
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    liste->addAction(action);
  }
  connect(undoAction, &QAction::triggered, this,
          [this] { Application->CallHandler([this] { UndoClick(); }); });
  connect(redoAction, &QAction::triggered, this,
          [this] { Application->CallHandler([this] { RedoClick(); }); });
  auto* pathKeys = new PathFieldKeys(datei);
  for (QToolButton* step : {SpeedButton1, SpeedButton2}) {
    connect(step, &QAbstractButton::clicked, pathKeys, &PathFieldKeys::EndTyping);
  }
}

void TForm1::ShowHistory() {
  undoAction->setEnabled(history_.CanUndo());
  redoAction->setEnabled(history_.CanRedo());
}

void TForm1::SpeedButton1Click(QObject* /*Sender*/) {
  notice_.clear();
  const QString name = datei->text();
  std::string head;
  // Says what became of the load, however it ended: the grid as it was, with
  // its cuts, or the new list.
  const auto leftAsItWas = [this, &name](const QString& why) {
    notice_ = ShownFileName(name) + QStringLiteral(": ") + why;
    ShowStatus();
  };
  try {
    const TStringGrid::RefreshGuard refresh(*liste);
    TStepProgress progress(this, QStringLiteral("Liste wird geladen …"),
                           TStepProgress::Stop::kOffered);
    LoadList(liste->Cells(), FileNameBytes(name), &progress, &head);
  } catch (const StepCancelled&) {
    // Stopped, the load left the list and so its cuts as they were.
    leftAsItWas(QStringLiteral("Laden abgebrochen, Liste unverändert"));
    throw;
  } catch (...) {
    // A load that read no line (the file is missing, a folder, or cannot be
    // read) changed no row; one that did replaced the list. Where another
    // program held the file, the status says so, which the error box does
    // not in words.
    const bool held = HeldByAnotherProgram();
    if (LookOfList(head) == ListLook::kEmpty) {
      leftAsItWas(held ? HeldText("nicht geladen, Liste unverändert")
                       : QStringLiteral("nicht geladen, Liste unverändert"));
    } else {
      NewList(name, head);
      if (held) {
        notice_ = HeldText("nicht ganz geladen");
        ShowStatus();
      }
    }
    throw;
  }
  if (LookOfList(head) == ListLook::kEmpty) {
    leftAsItWas(FromUtf8(LookText(ListLook::kEmpty)));
    return;
  }
  NewList(name, head);
  // The first save then offers the list's own folder, and Ctrl+O opens there
  // while the path field names no folder that exists.
  const QString listFolder = QFileInfo(name).absolutePath();
  Save->SetInitialDir(listFolder);
  Open->SetInitialDir(listFolder);
}

void TForm1::NewList(const QString& name, const std::string& head) {
  history_.Clear();
  ShowHistory();
  listName_ = ShownFileName(name);
  listLook_ = LookOfList(head);
  // At its first row and column, wherever the list before was scrolled to.
  liste->scrollToTop();
  liste->horizontalScrollBar()->setValue(liste->horizontalScrollBar()->minimum());
  ShowStatus();
}

// "user.csv · 1.000.000 Zeilen · 2 × gekürzt": the file's name, the list's
// lines (its header counted), and the cuts in it, where there are any; then
// what looks wrong with the list, and what the last load or save has to say.
void TForm1::ShowStatus() {
  QString rest;
  if (listName_.isEmpty() && notice_.isEmpty()) {
    rest = QStringLiteral("Keine Liste geladen (Strg+O: Liste öffnen)");
  } else if (listName_.isEmpty()) {
    rest = QStringLiteral("Keine Liste geladen");
  } else {
    rest = QStringLiteral(" · ") + RowsText(liste->Cells().RowCount());
    if (history_.Done() > 0) {
      rest += QStringLiteral(" · %1 × gekürzt").arg(German(history_.Done()));
    }
    if (const std::string_view look = LookText(listLook_); !look.empty()) {
      rest += QStringLiteral(" · ") + FromUtf8(look);
    }
  }
  if (!notice_.isEmpty()) rest += QStringLiteral(" — ") + notice_;
  status->Show(listName_, rest);
}

void TForm1::OpenClick() {
  Open->SetFileName(datei->text());
  if (!Open->Execute()) return;
  datei->setText(Open->FileName());
  SpeedButton1->click();
}

void TForm1::SpeedButton2Click(QObject* /*Sender*/) {
  RunHistoryStep(QStringLiteral("Pfade werden gekürzt …"), &CutHistory::Cut);
}

void TForm1::UndoClick() {
  if (!history_.CanUndo()) return;
  RunHistoryStep(QStringLiteral("Kürzen wird rückgängig gemacht …"), &CutHistory::Undo);
}

void TForm1::RedoClick() {
  if (!history_.CanRedo()) return;
  RunHistoryStep(QStringLiteral("Pfade werden gekürzt …"), &CutHistory::Redo);
}

void TForm1::RunHistoryStep(const QString& caption, HistoryStep step) {
  const TStringGrid::RefreshGuard refresh(*liste);
  TStepProgress progress(this, caption, TStepProgress::Stop::kNotOffered);
  (history_.*step)(liste->Cells(), &progress);
  ShowHistory();
  notice_.clear();
  ShowStatus();
}

void TForm1::SpeedButton3Click(QObject* /*Sender*/) {
  if (!Save->Execute()) return;
  const QString savedAs = ShownFileName(Save->FileName());
  notice_.clear();
  try {
    TStepProgress progress(this, QStringLiteral("Liste wird gespeichert …"),
                           TStepProgress::Stop::kOffered);
    SaveList(liste->Cells(), FileNameBytes(Save->FileName()), &progress);
  } catch (...) {
    // The error box says why; where another program held the file, the
    // status line says so in words.
    if (HeldByAnotherProgram()) {
      notice_ = savedAs + QStringLiteral(": ") + HeldText("nicht gespeichert");
    }
    ShowStatus();
    throw;
  }
  notice_ = QStringLiteral("gespeichert als ") + savedAs;
  ShowStatus();
}

}  // namespace listtrim
