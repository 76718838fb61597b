// The window as a desktop program: keyboard, dropped files, screen readers.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>
#include <optional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "platform/application.h"
#include "platform/file_name.h"
#include "tests/support/qt_files.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

// A header and one record, in Windows-1252 bytes: \xfc is ü and \xf6 is ö. The record's path ends
// in a file name, so a cut visibly shortens it.
constexpr char kList[] =
    "Name;Vorname;Ort;PLZ;Strasse;Telefon;Nr;Pfad\r\n"
    "M\xfcller;Anna;K\xf6ln;50667;Hauptstr. 1;0221 123;7;C:/daten/anna/profil.txt\r\n";

class MainFormDesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    savedBox_ = Application->SetErrorBox(
        [this](const QString& /*caption*/, const QString& text) { errors.push_back(text); });
    form.Save->SetRunner([this](FileDialogRequest&) {
      ++saveAsked;
      return std::optional<QString>(folder.filePath(QStringLiteral("neu.csv")));
    });
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  void TearDown() override { Application->SetErrorBox(savedBox_); }

  QString WriteList() {
    return testing_support::WriteFile(folder, QStringLiteral("user.csv"), kList);
  }

  QString PathCell() const {
    // Row 0 is the first record, as the header is no row of the model, and column 7 is the list's
    // eighth, "Pfad". The result is empty for a model without rows and for an empty cell alike.
    const QAbstractItemModel& model = *form.liste->model();
    return model.rowCount() > 0 ? model.index(0, 7).data().toString() : QString();
  }

  // Sends `key` to the widget that has the focus, as the keyboard would.
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Looked up at each press, because the key before may have moved the focus.
    QWidget* target = QApplication::focusWidget();
    // A failure here ends only this helper; the test that called it goes on.
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
  }

  // GoogleTest builds a new fixture for each test, so no list, error or count carries over from
  // another.
  TForm1 form;
  QTemporaryDir folder;
  std::vector<QString> errors;
  int saveAsked = 0;

 private:
  TApplication::ErrorBox savedBox_;
};

TEST_F(MainFormDesktopTest, EnterInThePathFieldLoadsTheList) {
  form.datei->setText(WriteList());
  form.datei->setFocus();

  // Return and the keypad's Enter are different keys to Qt, so the test presses one here and the
  // other below.
  Press(Qt::Key_Return);
  EXPECT_EQ(PathCell(), QStringLiteral("C:/daten/anna/profil.txt"));
  EXPECT_EQ(errors, std::vector<QString>());

  // A failure takes the usual road to the error box.
  form.datei->setText(folder.filePath(QStringLiteral("fehlt.csv")));
  Press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Datei nicht gefunden.")});
}

TEST_F(MainFormDesktopTest, CtrlAndTheCaptionRunTheStepFromAnywhere) {
  const QString list = WriteList();
  // The field would take a digit as text and the grid uses keys to move about, so the shortcuts
  // are tried from both.
  for (QWidget* focus : {static_cast<QWidget*>(form.datei), static_cast<QWidget*>(form.liste)}) {
    SCOPED_TRACE(focus->objectName().toStdString());
    // The second round starts with what the first left: an error, a save and the name of a missing
    // file in the field.
    errors.clear();
    saveAsked = 0;
    form.datei->setText(list);
    focus->setFocus();

    Press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(PathCell(), QStringLiteral("C:/daten/anna/profil.txt"));
    EXPECT_EQ(form.datei->text(), list) << "the key must not type into the field";

    // Works on the list just loaded: the last part of the path, "/profil.txt", goes.
    Press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(PathCell(), QStringLiteral("C:/daten/anna"));

    Press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(saveAsked, 1);
    QFile saved(folder.filePath(QStringLiteral("neu.csv")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Shows that the cut list was saved, not the one that was loaded.
    EXPECT_TRUE(saved.readAll().endsWith(";C:/daten/anna\r\n"));

    form.datei->setText(folder.filePath(QStringLiteral("fehlt.csv")));
    Press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Datei nicht gefunden.")});
  }
}

TEST_F(MainFormDesktopTest, TabAndShiftTabMoveBetweenPathFieldAndGrid) {
  form.datei->setFocus();
  // Two full rounds: Tab gets out of the grid again, and no button takes the focus in between.
  const QWidget* expected[] = {form.liste, form.datei, form.liste, form.datei};
  for (const QWidget* next : expected) {
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
  // Also after moving about in the grid.
  Press(Qt::Key_Tab);
  // Counted from the top left cell, one down and one to the right is row 1, column 1.
  Press(Qt::Key_Down);
  Press(Qt::Key_Right);
  EXPECT_EQ(form.liste->currentIndex(), form.liste->model()->index(1, 1));
  // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still held.
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), form.datei);
  // With only two stops, going back from the field wraps round to the grid.
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), form.liste);
}

TEST_F(MainFormDesktopTest, TooltipsNameTheKeys) {
  struct Button {
    QToolButton* button;
    const char* toolTip;
    // The tooltip's text without its key.
    const char* description;
  };
  const Button buttons[] = {
      {form.SpeedButton1, "Liste laden (Strg+1)", "Liste laden"},
      {form.SpeedButton2, "Pfade in Spalte 8 kürzen (Strg+2)", "Pfade in Spalte 8 kürzen"},
      {form.SpeedButton3, "Liste speichern (Strg+3)", "Liste speichern"},
  };
  for (const Button& b : buttons) {
    EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.toolTip));
    // The interface belongs to Qt and is not deleted here; it is null for an object that has none.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(b.button);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), b.button->text());
    EXPECT_EQ(access->text(QAccessible::Description), QString::fromUtf8(b.description));
  }
}

TEST_F(MainFormDesktopTest, ScreenReadersFindNamedControls) {
  struct Named {
    QWidget* widget;
    const char* name;
    // The kind of control a screen reader announces along with the name.
    QAccessible::Role role;
  };
  const Named controls[] = {
      {&form, "Form1", QAccessible::Client},  // a plain top-level widget
      {form.datei, "Pfad der Liste", QAccessible::EditableText},
      {form.liste, "Liste", QAccessible::Table},
  };
  for (const Named& c : controls) {
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(c.widget);
    ASSERT_NE(access, nullptr) << c.name;
    EXPECT_EQ(access->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_EQ(access->role(), c.role) << c.name;
  }
}

// Sends a drag's enter event, and when accepted its drop, to `target`.
// True when the drop was taken.
bool Drop(QWidget* target, const QMimeData& mime) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // Qt sends no drop to a widget that refused the drag, so neither does this helper.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

TEST_F(MainFormDesktopTest, DroppedFileNamesTheListWithoutLoadingIt) {
  const QString list = WriteList();
  const QString odd = folder.filePath(QStringLiteral("Liste neu #1 ü.csv"));
  QFile::copy(list, odd);
  const QString preset = form.datei->text();

  struct Case {
    const char* name;
    QWidget* target;
    QList<QUrl> urls;
    QString text;  // a file manager also offers the URLs as text
    QString path;  // empty: the drop is refused
  };
  const Case cases[] = {
      {"on_the_grid", form.liste, {QUrl::fromLocalFile(list)}, {}, list},
      {"on_the_field",
       form.datei,
       {QUrl::fromLocalFile(odd)},
       QUrl::fromLocalFile(odd).toString(),
       odd},
      {"on_the_panel", form.Panel1, {QUrl::fromLocalFile(odd)}, {}, odd},
      {"first_local_file",
       &form,
       {QUrl(QStringLiteral("https://example.org/a.csv")), QUrl::fromLocalFile(list)},
       {},
       list},
      {"no_local_file", &form, {QUrl(QStringLiteral("https://example.org/a.csv"))}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.datei->setText(preset);
    QMimeData mime;
    mime.setUrls(c.urls);
    if (!c.text.isEmpty()) mime.setText(c.text);

    EXPECT_EQ(Drop(c.target, mime), !c.path.isEmpty());
    // With the system's own separators, as the path field shows every name.
    EXPECT_EQ(form.datei->text(), c.path.isEmpty() ? preset : QDir::toNativeSeparators(c.path));
  }
  EXPECT_EQ(PathCell(), QString()) << "nothing loaded";
  EXPECT_EQ(errors, std::vector<QString>());

  // The step reads what was dropped.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(list)});
  ASSERT_TRUE(Drop(&form, mime));
  Press(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(PathCell(), QStringLiteral("C:/daten/anna/profil.txt"));
}

#ifndef _WIN32
// Windows names files in UTF-16, so that every name there is text.
// A file manager sends a name that is no UTF-8 as %XX escapes of its bytes:
// the path field gets them as FileNameText does, and "1" loads that file.
TEST_F(MainFormDesktopTest, DroppedNameThatIsNoUtf8NamesItsFile) {
  // Qt cannot remove what it cannot name, so not in `folder`.
  const testing_support::TempFolder bytesFolder;
  const std::string name = bytesFolder /
                           "\xfc"
                           "ber #1.csv";
  testing_support::WriteFile(name, kList);
  QMimeData mime;
  mime.setData(QStringLiteral("text/uri-list"),
               "file://" +
                   QUrl::toPercentEncoding(QString::fromStdString(bytesFolder.Path()), "/") +
                   "/%FCber%20%231.csv\r\n");

  ASSERT_TRUE(Drop(&form, mime));
  EXPECT_EQ(form.datei->text(), FileNameText(name));
  Press(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(PathCell(), QStringLiteral("C:/daten/anna/profil.txt"));
  EXPECT_EQ(errors, std::vector<QString>());
}
#endif

}  // namespace
}  // namespace listtrim
