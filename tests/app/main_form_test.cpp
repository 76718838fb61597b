#include "app/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/file_name.h"
#include "platform/step_progress.h"
#include "tests/support/gzip_text.h"
#include "tests/support/qt_files.h"
#include "tests/support/qt_printers.h"
#include "tests/support/reference.h"
#include "tests/support/scoped_calls.h"
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace listtrim {
namespace {

// Three lines: a header, a Windows-1252 line ended by CR LF, and a line with
// a quoted semicolon ended by a lone LF.
constexpr char kList[] =
    "Name;Vorname;Ort;PLZ;Strasse;Telefon;Nr;Pfad;Extra\r\n"
    "M\xfcller;Anna;K\xf6ln;50667;Hauptstr. 1;0221 123;7;C:/daten/anna/profil.txt;x\r\n"
    "\"Schmidt; Sohn\";Bernd;Bonn;53111;;;8;/home/bernd/y\n";

class MainFormTest : public testing::Test {
 protected:
  void SetUp() override {
    savedBox_ = Application->SetErrorBox([this](const QString& caption, const QString& text) {
      errors.push_back(text);
      EXPECT_EQ(caption, Application->Title());
      // What the user sees behind the box.
      rowsBehindBox.push_back(form.liste->model()->rowCount());
      headerBehindBox.push_back(form.liste->horizontalHeader()->isVisibleTo(&form));
      busyBehindBox.push_back(QGuiApplication::overrideCursor() != nullptr);
    });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  void TearDown() override { Application->SetErrorBox(savedBox_); }

  QString WriteFile(const QString& name, const QByteArray& bytes) {
    return testing_support::WriteFile(folder, name, bytes);
  }

  static QByteArray ReadFile(const QString& path) { return testing_support::ReadFile(path); }

  void Load(const QString& path) {
    form.datei->setText(path);
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
  }

  // The texts shown: the header first (empty when there is none), then the
  // body rows.
  std::vector<QStringList> Shown() const {
    const QAbstractItemModel& model = *form.liste->model();
    std::vector<QStringList> rows(1);
    for (int c = 0; c < model.columnCount(); ++c) {
      rows[0] << model.headerData(c, Qt::Horizontal).toString();
    }
    for (int r = 0; r < model.rowCount(); ++r) {
      QStringList& row = rows.emplace_back();
      for (int c = 0; c < model.columnCount(); ++c) row << model.index(r, c).data().toString();
    }
    return rows;
  }

  std::vector<int> ColumnWidths() const {
    std::vector<int> widths;
    for (int c = 0; c < form.liste->model()->columnCount(); ++c) {
      widths.push_back(form.liste->columnWidth(c));
    }
    return widths;
  }

  TForm1 form;
  QTemporaryDir folder;
  std::vector<QString> errors;
  std::vector<int> rowsBehindBox;
  std::vector<bool> headerBehindBox;
  std::vector<bool> busyBehindBox;

 private:
  TApplication::ErrorBox savedBox_;
};

TEST_F(MainFormTest, StartsAsDesigned) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Form1"));
  EXPECT_EQ(form.objectName(), QStringLiteral("Form1"));
  EXPECT_EQ(form.pos(), QPoint(315, 199));
  EXPECT_EQ(form.size(), QSize(1088, 491));
  EXPECT_EQ(form.font().pointSize(), 8);

  struct Control {
    const char* name;
    QRect geometry;
    const char* text;
  };
  const Control controls[] = {
      {"Panel1", {0, 0, 1088, 41}, nullptr},
      {"datei", {25, 10, 321, 21}, "D:\\projekt\\Tolvak\\Quarndel\\run\\user.csv"},
      {"SpeedButton1", {350, 10, 23, 22}, "1"},
      {"SpeedButton2", {375, 10, 23, 22}, "2"},
      {"SpeedButton3", {405, 10, 23, 22}, "3"},
      {"liste", {0, 41, 1088, 450}, nullptr},
  };
  for (const Control& control : controls) {
    SCOPED_TRACE(control.name);
    const auto* widget = form.findChild<QWidget*>(QString::fromLatin1(control.name));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), control.geometry);
    EXPECT_TRUE(widget->isVisible());
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
      EXPECT_EQ(edit->text(), QString::fromUtf8(control.text));
    }
    if (const auto* button = qobject_cast<const QToolButton*>(widget)) {
      EXPECT_EQ(button->text(), QString::fromUtf8(control.text));
      EXPECT_EQ(button->accessibleName(), button->text());
      EXPECT_FALSE(button->toolTip().isEmpty());
      EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
  }
  EXPECT_EQ(form.findChild<TSaveDialog*>(QStringLiteral("Save")), form.Save);
  EXPECT_EQ(form.Save->Filter(), QStringLiteral("csv-Dateien|*.csv"));
  EXPECT_EQ(form.Save->FileName(), QString());

  const reference::GridShape& grid = reference::kWindowGrid;
  EXPECT_EQ(Shown(), std::vector<QStringList>(5, QStringList(grid.columns, QString())));
  EXPECT_TRUE(form.liste->horizontalHeader()->isVisible());
  EXPECT_EQ(ColumnWidths(), std::vector<int>(grid.columns, grid.colWidth));
  EXPECT_EQ(form.liste->rowHeight(0), grid.rowHeight);
  EXPECT_EQ(form.liste->horizontalHeader()->height(), grid.rowHeight);
}

// Run on a full-HD screen with the other tests, and on a small one by a test
// of its own.
TEST(MainFormPlacementTest, KeepsTheDesignWhereItFitsElseMovesAndShrinksOnlyAsNeeded) {
  struct Placement {
    QSize screen;
    QPoint pos;
    QSize size;
  };
  const Placement table[] = {
      {{1920, 1080}, {315, 199}, {1088, 491}},  // as designed
      {{1024, 600}, {0, 82}, {1016, 491}},      // moved to the left and up, narrower
  };
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  const auto* placement = std::find_if(std::begin(table), std::end(table), [&](const Placement& p) {
    return p.screen == available.size();
  });
  ASSERT_NE(placement, std::end(table))
      << "screen " << available.width() << 'x' << available.height();
  TForm1 form;
  EXPECT_EQ(form.pos(), placement->pos);
  EXPECT_EQ(form.size(), placement->size);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(available.contains(form.frameGeometry()));
  // The grid still fills what the panel leaves.
  EXPECT_EQ(form.liste->geometry(), QRect(0, 41, placement->size.width(), 450));
}

TEST_F(MainFormTest, HasItsOwnIconAndFindsWithCtrlFAndF3) {
  EXPECT_FALSE(form.windowIcon().isNull());
  EXPECT_FALSE(form.windowIcon().pixmap(32, 32).isNull());
  Load(WriteFile(QStringLiteral("liste.csv"), kList));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(form.FindDialog1->isVisible());
  EXPECT_EQ(form.FindDialog1->windowTitle(), QStringLiteral("Suchen"));
  form.FindDialog1->Text()->setText(QStringLiteral("/HOME/"));
  form.FindDialog1->hide();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(form.liste, Qt::Key_F3);
  EXPECT_EQ(form.liste->currentIndex(), form.liste->model()->index(1, 7));
}

TEST_F(MainFormTest, FirstSaveOpensInTheListsFolderLaterOnesInTheLastOne) {
  std::vector<QString> folders;
  std::vector<QString> names;
  QTemporaryDir elsewhere;
  const QString target = elsewhere.filePath(QStringLiteral("kurz.csv"));
  form.Save->SetRunner([&](FileDialogRequest& request) {
    folders.push_back(QDir(request.folder).canonicalPath());
    names.push_back(request.fileName);
    return std::optional<QString>(target);
  });
  Load(WriteFile(QStringLiteral("liste.csv"), kList));
  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], QDir(folder.path()).canonicalPath());
  EXPECT_EQ(names[0], QString());  // no name offered the first time
  EXPECT_EQ(folders[1], QDir(elsewhere.path()).canonicalPath());
  EXPECT_EQ(names[1], QStringLiteral("kurz.csv"));
  EXPECT_EQ(errors, std::vector<QString>());
}

TEST_F(MainFormTest, ButtonOneLoadsTheListUnderItsHeader) {
  Load(WriteFile(QStringLiteral("user.csv"), kList));

  EXPECT_EQ(errors, std::vector<QString>());
  EXPECT_EQ(Shown(), (std::vector<QStringList>{
                         {"Name", "Vorname", "Ort", "PLZ", "Strasse", "Telefon", "Nr", "Pfad"},
                         {"Müller", "Anna", "Köln", "50667", "Hauptstr. 1", "0221 123", "7",
                          "C:/daten/anna/profil.txt"},
                         {"Schmidt; Sohn", "Bernd", "Bonn", "53111", "", "", "8", "/home/bernd/y"},
                     }));
  EXPECT_TRUE(form.liste->horizontalHeader()->isVisible());
  // The window's widths, but for the two columns the load widens.
  std::vector<int> widths(reference::kWindowGrid.columns, reference::kWindowGrid.colWidth);
  widths[6] = 50;
  widths[7] = 400;
  EXPECT_EQ(ColumnWidths(), widths);
  EXPECT_EQ(form.liste->rowHeight(1), reference::kWindowGrid.rowHeight);
}

TEST_F(MainFormTest, MissingFileIsReportedAndTheGridKeepsItsList) {
  Load(WriteFile(QStringLiteral("user.csv"), kList));
  const std::vector<QStringList> loaded = Shown();

  Load(folder.filePath(QStringLiteral("fehlt.csv")));

  EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Datei nicht gefunden.")});
  EXPECT_EQ(Shown(), loaded);
}

TEST_F(MainFormTest, OneLineFileIsReportedAndShownAsAnOrdinaryRow) {
  Load(WriteFile(QStringLiteral("kopf.csv"), "Name;Vorname\r\n"));

  EXPECT_EQ(errors, std::vector<QString>{QStringLiteral(
                        "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein.")});
  // The grid was brought up to date before the box came up.
  EXPECT_EQ(rowsBehindBox, std::vector<int>{1});
  EXPECT_EQ(headerBehindBox, std::vector<bool>{false});
  EXPECT_EQ(Shown(), (std::vector<QStringList>{
                         QStringList(8, QString()),
                         {"Name", "Vorname", "", "", "", "", "", ""},
                     }));
  EXPECT_EQ(ColumnWidths(),
            std::vector<int>(reference::kWindowGrid.columns, reference::kWindowGrid.colWidth));
}

TEST_F(MainFormTest, ButtonTwoCutsOnePathSegmentPerClick) {
  Load(WriteFile(QStringLiteral("user.csv"), kList));
  auto pathColumn = [this] {
    QStringList column;
    for (const QStringList& row : Shown()) column << row[7];
    return column;
  };

  QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
  EXPECT_EQ(pathColumn(), (QStringList{"Pfad", "C:/daten/anna", "/home/bernd"}));
  QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
  EXPECT_EQ(pathColumn(), (QStringList{"Pfad", "C:/daten", "/home"}));
  EXPECT_EQ(errors, std::vector<QString>());
}

// The buttons leave the focus in the path field: there Ctrl+Z and Ctrl+Y
// undo and redo what was typed since the last step, and once there is
// nothing of that, the cuts.
TEST_F(MainFormTest, UndoKeysInThePathFieldReachTheCutsOnceItsTypingIsDone) {
  const QString path = WriteFile(QStringLiteral("user.csv"), kList);
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.datei->setFocus();
  form.datei->selectAll();
  QTest::keyClicks(form.datei, path);
  QTest::keyClick(form.datei, Qt::Key_Return);
  const std::vector<QStringList> loaded = Shown();
  ASSERT_EQ(loaded[1][7], QStringLiteral("C:/daten/anna/profil.txt"));
  QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
  const std::vector<QStringList> cut = Shown();
  ASSERT_NE(cut, loaded);
  ASSERT_TRUE(form.datei->hasFocus());
  const auto press = [this](Qt::Key key) { QTest::keyClick(form.datei, key, Qt::ControlModifier); };

  press(Qt::Key_Z);
  EXPECT_EQ(Shown(), loaded) << "the cut is taken back";
  EXPECT_EQ(form.datei->text(), path);
  QTest::keyClicks(form.datei, QStringLiteral("x"));
  press(Qt::Key_Z);
  EXPECT_EQ(form.datei->text(), path) << "the typing is taken back";
  EXPECT_EQ(Shown(), loaded);
  press(Qt::Key_Y);
  EXPECT_EQ(form.datei->text(), path + u'x') << "and done again";
  EXPECT_EQ(Shown(), loaded);
  press(Qt::Key_Y);
  EXPECT_EQ(Shown(), cut) << "then the cut is done again";
  EXPECT_EQ(form.datei->text(), path + u'x');
  EXPECT_EQ(errors, std::vector<QString>());
}

TEST_F(MainFormTest, ButtonThreeWritesTheShownColumnsToTheChosenFile) {
  Load(WriteFile(QStringLiteral("user.csv"), kList));
  const QString target = folder.filePath(QStringLiteral("gekürzt.csv"));
  form.Save->SetRunner([&](FileDialogRequest&) { return std::optional<QString>(target); });

  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);

  EXPECT_EQ(errors, std::vector<QString>());
  EXPECT_EQ(ReadFile(target), QByteArray("Name;Vorname;Ort;PLZ;Strasse;Telefon;Nr;Pfad\r\n"
                                         "M\xfcller;Anna;K\xf6ln;50667;Hauptstr. 1;0221 123;7;"
                                         "C:/daten/anna/profil.txt\r\n"
                                         "Schmidt; Sohn;Bernd;Bonn;53111;;;8;/home/bernd/y\r\n"));
}

TEST_F(MainFormTest, CancellingTheSaveDialogWritesNothing) {
  const QString existing = WriteFile(QStringLiteral("alt.csv"), "alter Inhalt\r\n");
  int asked = 0;
  form.Save->SetRunner([&](FileDialogRequest&) {
    ++asked;
    return std::optional<QString>();
  });

  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);

  EXPECT_EQ(asked, 1);
  EXPECT_EQ(errors, std::vector<QString>());
  EXPECT_EQ(ReadFile(existing), QByteArray("alter Inhalt\r\n"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("alt.csv")});
}

#ifndef _WIN32
// Windows names files in UTF-16, so that every name there is text.
// A name that is no valid UTF-8 names the same file in the window as in the
// batch mode: loaded from the path field, saved through Qt's own save dialog
// (typed into its name field), and offered again by it for the next save.
TEST_F(MainFormTest, NamesThatAreNoUtf8NameTheirFilesInBothSteps) {
  // Qt cannot remove what it cannot name, so not in `folder`.
  const testing_support::TempFolder bytesFolder;
  const std::string source = bytesFolder /
                             "\xfc"
                             "ber.csv";
  const std::string target = bytesFolder /
                             "gek\xfc"
                             "rzt.csv";
  testing_support::WriteFile(source, kList);

  Load(FileNameText(source));
  EXPECT_EQ(errors, std::vector<QString>());
  ASSERT_EQ(Shown().size(), 3u);
  EXPECT_EQ(Shown()[1][0], QStringLiteral("Müller"));

  // Answers the real dialog as a user would, once it is up: notes the name it
  // offers, types `typed` over it when there is one, and presses Enter.
  std::vector<QString> offered;
  std::optional<QString> typed;
  QTimer answer;
  answer.setSingleShot(true);
  QObject::connect(&answer, &QTimer::timeout, &form, [&offered, &typed] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    offered.push_back(dialog->directory().path() + u'|' + name->text());
    if (typed) name->setText(*typed);
    QTest::keyClick(name, Qt::Key_Return);
    if (dialog->isVisible()) dialog->reject();  // no answer taken: no save
  });
  const auto answerDialog = [&answer, &typed](const std::optional<QString>& name) {
    typed = name;
    answer.start(0);
  };
  const std::string header = "Name;Vorname;Ort;PLZ;Strasse;Telefon;Nr;Pfad\r\n";
  const auto saved = [&header](const char* anna, const char* bernd) {
    return header + "M\xfcller;Anna;K\xf6ln;50667;Hauptstr. 1;0221 123;7;" + anna +
           "\r\nSchmidt; Sohn;Bernd;Bonn;53111;;;8;" + bernd + "\r\n";
  };
  const QString chosen = FileNameText(target);
  answerDialog(chosen);
  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
  EXPECT_EQ(errors, std::vector<QString>());
  EXPECT_EQ(form.Save->FileName(), chosen);
  EXPECT_EQ(testing_support::ReadFile(target), saved("C:/daten/anna/profil.txt", "/home/bernd/y"));

  // The next save offers that name again, and Enter saves there once more.
  QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
  answerDialog(std::nullopt);
  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
  EXPECT_EQ(errors, std::vector<QString>());
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[1], FileNameText(bytesFolder.Path().string()) + u'|' +
                            FileNameText("gek\xfc"
                                         "rzt.csv"));
  EXPECT_EQ(testing_support::ReadFile(target), saved("C:/daten/anna", "/home/bernd"));

  // Nothing else was written beside them, no name with U+FFFD in its place.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(bytesFolder.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"gek\xfc"
                                             "rzt.csv",
                                             "\xfc"
                                             "ber.csv"}));
}
#endif

// The status line after each step on one window, and whether the cuts can
// still be taken back: a load that changed no row (a missing file, a folder,
// an empty file) keeps the list and its cuts, and says so.
TEST_F(MainFormTest, StatusLineSaysWhatTheGridHoldsAfterEveryStep) {
  using namespace std::string_literals;
  const QString user = WriteFile(QStringLiteral("user.csv"), kList);
  const auto file = [this](const char* name, const std::string& bytes) {
    return WriteFile(QString::fromUtf8(name),
                     QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  };
  const auto load = [this](const QString& path) { return [this, path] { Load(path); }; };
  const std::string packed = testing_support::Gzipped(kList);
#ifdef _WIN32
  // Windows names files in UTF-16: there a name with an umlaut.
  const QString noUtf8 = file(
      "\xc3\xbc"
      "ber.csv",
      "a;b\nc;d\n");
#else
  // Qt cannot remove what it cannot name, so not in `folder`.
  const testing_support::TempFolder bytesFolder;
  const std::string noUtf8Bytes = bytesFolder /
                                  "\xfc"
                                  "ber.csv";
  testing_support::WriteFile(noUtf8Bytes, "a;b\nc;d\n");
  const QString noUtf8 = FileNameText(noUtf8Bytes);
#endif
  const auto click = [](QToolButton* button) {
    return [button] { QTest::mouseClick(button, Qt::LeftButton); };
  };
  const auto trigger = [](QAction* action) { return [action] { action->trigger(); }; };
  const auto save = [this](const QString& target) {
    return [this, target] {
      form.Save->SetRunner([target](FileDialogRequest&) { return std::optional<QString>(target); });
      QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    };
  };
  const QString saved = folder.filePath(QStringLiteral("gekürzt.csv"));
#ifdef _WIN32
  // Another program has the file open and lets no other at it meanwhile.
  const auto held = [](const QString& path, const std::function<void()>& act) {
    return [path, act] {
      const HANDLE holder = ::CreateFileW(path.toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE,
                                          0, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
      act();
      ::CloseHandle(holder);
    };
  };
  // Another program changes the list while it is read, or has locked a part
  // of it: a read past the first one fails with the system's code.
  const auto failsAfterFirstRead = [](DWORD code, const std::function<void()>& act) {
    return [code, act] {
      testing_support::ScopedCalls calls;
      static int reads;
      static DWORD failure;
      reads = 0;
      failure = code;
      calls->read = [](os::Handle handle, char* buffer,
                       std::size_t size) -> os::Result<std::size_t> {
        if (++reads > 1) return os::SystemError{os::Call::kRead, static_cast<int>(failure)};
        return os::OwnCalls().read(handle, buffer, size);
      };
      act();
    };
  };
#endif
  struct Step {
    const char* name;
    std::function<void()> act;
    std::u16string status;
    bool canUndo;
    const char* error;  // in the error box, or none
  };
  const Step steps[] = {
      {"start", [] {}, u"Keine Liste geladen (Strg+O: Liste öffnen)", false, nullptr},
      {"load", load(user), u"user.csv · 3 Zeilen", false, nullptr},
      {"load by the system's own separators", load(QDir::toNativeSeparators(user)),
       u"user.csv · 3 Zeilen", false, nullptr},
      {"cut", click(form.SpeedButton2), u"user.csv · 3 Zeilen · 1 × gekürzt", true, nullptr},
      {"cut again", click(form.SpeedButton2), u"user.csv · 3 Zeilen · 2 × gekürzt", true, nullptr},
      {"undo", trigger(form.undoAction), u"user.csv · 3 Zeilen · 1 × gekürzt", true, nullptr},
      {"redo", trigger(form.redoAction), u"user.csv · 3 Zeilen · 2 × gekürzt", true, nullptr},
      {"save", save(saved), u"user.csv · 3 Zeilen · 2 × gekürzt — gespeichert als gekürzt.csv",
       true, nullptr},
      {"a failed save ends the notice", save(folder.filePath(QStringLiteral("fehlt/neu.csv"))),
       u"user.csv · 3 Zeilen · 2 × gekürzt", true, "Ungültiger Dateiname."},
#ifdef _WIN32
      {"a list another program holds", held(user, load(user)),
       u"user.csv · 3 Zeilen · 2 × gekürzt — user.csv: in einem anderen Programm geöffnet, "
       u"nicht geladen, Liste unverändert",
       true, "E/A-Fehler 32."},
      {"a target another program holds", held(saved, save(saved)),
       u"user.csv · 3 Zeilen · 2 × gekürzt — gekürzt.csv: in einem anderen Programm geöffnet, "
       u"nicht gespeichert",
       true, "E/A-Fehler 32."},
#endif
      {"missing file", load(folder.filePath(QStringLiteral("fehlt.csv"))),
       u"user.csv · 3 Zeilen · 2 × gekürzt — fehlt.csv: nicht geladen, Liste unverändert", true,
       "Datei nicht gefunden."},
      {"folder", load(folder.path()),
       u"user.csv · 3 Zeilen · 2 × gekürzt — " +
           QFileInfo(folder.path()).fileName().toStdU16String() +
           u": nicht geladen, Liste unverändert",
       true, "Dateizugriff verweigert."},
      // A path that ends where a name would begin names no file to show.
      {"folder with its separator", load(folder.path() + u'/'),
       u"user.csv · 3 Zeilen · 2 × gekürzt — : nicht geladen, Liste unverändert", true,
       "Dateizugriff verweigert."},
      {"empty path", load(QString()),
       u"user.csv · 3 Zeilen · 2 × gekürzt — : nicht geladen, Liste unverändert", true,
       "Ungültiger Dateiname."},
      {"empty file", load(file("leer.csv", "")),
       u"user.csv · 3 Zeilen · 2 × gekürzt — leer.csv: Datei ist leer, Liste unverändert", true,
       nullptr},
      {"a cut ends the notice", click(form.SpeedButton2), u"user.csv · 3 Zeilen · 3 × gekürzt",
       true, nullptr},
      {"comma list", load(file("komma.csv", "Name,Vorname\r\nM\xfcller,Anna\r\n")),
       u"komma.csv · 2 Zeilen · kein „;“ in den ersten Zeilen, durch Kommas getrennt?", false,
       nullptr},
      {"binary file",
       load(file("a.out",
                 "\x7f"
                 "ELF\x02\x01\x01\0\0\n\0\x03\0>\0\n"s)),
       u"a.out · 2 Zeilen · keine Textliste: Binärdaten in den ersten Zeilen", false, nullptr},
      // Told by its bytes, whatever its name.
      {"gzip list", load(file("liste.gz", packed)), u"liste.gz · 3 Zeilen", false, nullptr},
      {"gzip list cut short", load(file("kurz.csv.gz", packed.substr(0, packed.size() - 1))),
       u"kurz.csv.gz · 3 Zeilen", false, "Versuch hinter dem Dateiende zu lesen."},
      {"a list of one line, loaded but failing", load(file("kopf.csv", "Name;Vorname\r\n")),
       u"kopf.csv · 1 Zeile", false,
       "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein."},
      {"a name that is no UTF-8", load(noUtf8), u"über.csv · 2 Zeilen", false, nullptr},
#ifdef _WIN32
      {"a list another program changes while it is read",
       failsAfterFirstRead(ERROR_SHARING_VIOLATION, load(user)),
       u"user.csv · 3 Zeilen — in einem anderen Programm geöffnet, nicht ganz geladen", false,
       "E/A-Fehler 32."},
      {"a list of which another program has locked a part",
       failsAfterFirstRead(ERROR_LOCK_VIOLATION, load(user)),
       u"user.csv · 3 Zeilen — in einem anderen Programm geöffnet, nicht ganz geladen", false,
       "E/A-Fehler 33."},
#endif
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    errors.clear();
    step.act();
    EXPECT_EQ(form.status->Text(), QString::fromStdU16String(step.status));
    EXPECT_EQ(form.undoAction->isEnabled(), step.canUndo);
    EXPECT_EQ(errors, step.error ? std::vector<QString>{QString::fromUtf8(step.error)}
                                 : std::vector<QString>());
  }
}

// The status line keeps to the panel's free space right of the buttons,
// whatever the window's size; a long name gives way to what follows it. In a
// window narrower than the row needs, the path field gives way, and the
// buttons and the start of the status line stay in view, down to the
// narrowest window there can be, as the whole panel does in the lowest.
TEST_F(MainFormTest, StatusLineFillsThePanelRightOfTheButtons) {
  const QString name = QString(80, u'x') + QStringLiteral(".csv");
  Load(WriteFile(name, kList));
  struct Case {
    QSize asked;
    int width;  // the window's then
    int field;  // the path field's
  };
  const Case cases[] = {
      {{1088, 491}, 1088, 321}, {{700, 491}, 700, 321}, {{608, 491}, 608, 321},
      {{450, 491}, 450, 163},   {{100, 10}, 367, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    form.resize(c.asked);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.width(), c.width);
    EXPECT_TRUE(form.rect().contains(form.Panel1->geometry()));
    EXPECT_EQ(form.Panel1->height(), 41);
    EXPECT_EQ(form.datei->geometry(), QRect(25, 10, c.field, 21));
    // The buttons follow the field's right edge at their designed distances.
    const int shift = 321 - c.field;
    EXPECT_EQ(form.SpeedButton1->geometry(), QRect(350 - shift, 10, 23, 22));
    EXPECT_EQ(form.SpeedButton2->geometry(), QRect(375 - shift, 10, 23, 22));
    EXPECT_EQ(form.SpeedButton3->geometry(), QRect(405 - shift, 10, 23, 22));
    EXPECT_TRUE(form.Panel1->contentsRect().contains(form.SpeedButton3->geometry()));
    const QRect line = form.status->geometry();
    EXPECT_GT(line.left(), form.SpeedButton3->geometry().right());
    EXPECT_EQ(line.top(), form.SpeedButton3->geometry().top());
    EXPECT_LE(line.right(), form.Panel1->contentsRect().right());
    EXPECT_GE(line.width(), 160);
    const QString shown = form.status->text();
    EXPECT_LE(form.status->fontMetrics().horizontalAdvance(shown), line.width());
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" · 3 Zeilen"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(u'x')) << shown.toStdString();
    EXPECT_EQ(form.status->toolTip(), name + QStringLiteral(" · 3 Zeilen"));
  }
  EXPECT_TRUE(form.status->text().contains(u'…'));
  // In the narrowest window, a rest longer than the line: it starts with the
  // name all the same.
  form.datei->setText(folder.filePath(QStringLiteral("fehlt.csv")));
  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
  const QString shown = form.status->text();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("xxx"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
  EXPECT_LE(form.status->fontMetrics().horizontalAdvance(shown), form.status->width());
}

// Ctrl+O asks for a file in the folder of the one in the path field, puts
// the chosen name there and loads it; cancelled, it changes nothing.
TEST_F(MainFormTest, CtrlOPicksAFileAndLoadsItAsEnterWould) {
  const QString first = WriteFile(QStringLiteral("user.csv"), kList);
  const QString chosen = WriteFile(QStringLiteral("zwei.csv"), "Kopf;Zeile\r\nx;y\r\n");
  form.datei->setText(first);
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  std::vector<QString> offered;
  std::optional<QString> answer;
  form.Open->SetRunner([&](FileDialogRequest& request) {
    offered.push_back(QDir(request.folder).filePath(request.fileName));
    return answer;
  });

  QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(form.datei->text(), first);
  EXPECT_EQ(Shown(), std::vector<QStringList>(5, QStringList(8, QString())));

  answer = chosen;
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(form.datei->text(), chosen);
  EXPECT_EQ(Shown(), (std::vector<QStringList>{{"Kopf", "Zeile", "", "", "", "", "", ""},
                                               {"x", "y", "", "", "", "", "", ""}}));
  EXPECT_EQ(form.status->Text(), QStringLiteral("zwei.csv · 2 Zeilen"));
  EXPECT_EQ(offered, (std::vector<QString>{first, first}));
  EXPECT_EQ(errors, std::vector<QString>());
}

#ifndef _WIN32
// Windows names files in UTF-16, so that every name there is text.
// Qt's own open dialog, answered as a user would: a name that is no UTF-8,
// typed into its name field, names its file in the path field and loads it.
TEST_F(MainFormTest, OpenDialogTakesNamesThatAreNoUtf8) {
  const testing_support::TempFolder bytesFolder;
  const std::string source = bytesFolder /
                             "\xfc"
                             "ber.csv";
  testing_support::WriteFile(source, kList);
  QTimer::singleShot(0, &form, [&source] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Öffnen"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(FileNameText(source));
    QTest::keyClick(name, Qt::Key_Return);
    if (dialog->isVisible()) dialog->reject();
  });
  form.OpenClick();
  EXPECT_EQ(FileNameBytes(form.datei->text()), source);
  EXPECT_EQ(errors, std::vector<QString>());
  ASSERT_EQ(Shown().size(), 3u);
  EXPECT_EQ(Shown()[1][0], QStringLiteral("Müller"));
  EXPECT_EQ(form.status->Text(), QStringLiteral("über.csv · 3 Zeilen"));
}
#endif

// The steps on a list long enough to report several times, with the progress
// dialog up from a step's first report and the window's events handled at
// every report.
class MainFormProgressTest : public MainFormTest {
 protected:
  static constexpr int kLines = 50000;  // the header and 49,999 rows

  void SetUp() override {
    savedTiming_ = SetProgressTiming({std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    QObject::connect(&ticker_, &QTimer::timeout, &ticker_, [this] {
      if (TProgressDialog* dialog = Dialog(); dialog && look) look(*dialog, ++looks_);
    });
    MainFormTest::SetUp();
  }
  void TearDown() override {
    MainFormTest::TearDown();
    SetProgressTiming(savedTiming_);
  }

  // Line r of the long list: the header, then texts naming their line and a
  // path of three segments.
  static QStringList Line(int r, int cuts = 0) {
    if (r == 0) return {"Name", "Vorname", "Ort", "PLZ", "Strasse", "Telefon", "Nr", "Pfad"};
    const QString n = QString::number(r);
    const QString paths[] = {"/daten/" + n + "/liste.csv", "/daten/" + n, "/daten", ""};
    return {"n" + n, "v" + n, "Ort", "PLZ", "Str. " + n, "Tel", n, paths[cuts]};
  }
  // Made once for each number of cuts (0 to 3): the tests compare with it
  // after every step.
  static const std::vector<QStringList>& LongList(int cuts = 0) {
    static std::array<std::vector<QStringList>, 4> made;
    std::vector<QStringList>& lines = made.at(static_cast<std::size_t>(cuts));
    if (lines.empty()) {
      lines.reserve(kLines);
      for (int r = 0; r < kLines; ++r) lines.push_back(Line(r, cuts));
    }
    return lines;
  }
  static QByteArray Bytes(const std::vector<QStringList>& lines) {
    QByteArray bytes;
    for (const QStringList& line : lines) bytes += line.join(u';').toLatin1() + "\r\n";
    return bytes;
  }

  TProgressDialog* Dialog() const { return form.findChild<TProgressDialog*>(); }

  // Clicks `button` while `look` sees each look the step takes at the
  // window's events with its dialog up, numbered from 1.
  void ClickWatched(QToolButton* button) {
    looks_ = 0;
    ticker_.start(0);
    QTest::mouseClick(button, Qt::LeftButton);
    ticker_.stop();
  }

  // Nothing of the step is left: no dialog, no busy cursor, a grid that
  // repaints.
  void ExpectStepGone() const {
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form.liste->updatesEnabled());
  }

  std::function<void(TProgressDialog& dialog, int look)> look;

 private:
  ProgressTiming savedTiming_;
  QTimer ticker_;
  int looks_ = 0;
};

TEST_F(MainFormProgressTest, EveryStepShowsWhatItDoesUntilItEnds) {
  const QString target = folder.filePath(QStringLiteral("gekürzt.csv"));
  form.Save->SetRunner([&](FileDialogRequest&) { return std::optional<QString>(target); });
  struct Seen {
    QString text;
    bool stopOffered = false;
    bool modal = false;
    std::optional<Qt::CursorShape> cursor;
    bool pictureKept = false;
    int rowsShown = 0;
    QStringList rowsTexts;
  };
  struct Case {
    const char* name;
    QToolButton* TForm1::*button;
    const char16_t* text;
    bool stopOffered;
    Qt::CursorShape cursor;
    int rowsShownDuring;  // body rows: the list as it was before the step
    const char16_t* rowsText;
  };
  // One after the other on the same window: load, cut, save.
  const Case cases[] = {
      {"load", &TForm1::SpeedButton1, u"Liste wird geladen …", true, Qt::BusyCursor, 4,
       u"4.096 Zeilen"},
      {"cut", &TForm1::SpeedButton2, u"Pfade werden gekürzt …", false, Qt::WaitCursor, kLines - 1,
       u"4.096 Zeilen von 50.000"},
      {"save", &TForm1::SpeedButton3, u"Liste wird gespeichert …", true, Qt::BusyCursor, kLines - 1,
       u"4.096 Zeilen von 50.000"},
  };
  form.datei->setText(WriteFile(QStringLiteral("lang.csv"), Bytes(LongList())));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    QCoreApplication::processEvents();  // the layout after the step before
    const QImage before = form.liste->grab().toImage();
    look = [&](TProgressDialog& dialog, int number) {
      seen.rowsTexts << dialog.RowsText();
      if (number > 1) return;
      seen.text = dialog.Text();
      seen.stopOffered = dialog.CancelButton() != nullptr && dialog.CancelButton()->isVisible();
      seen.modal = dialog.isVisible() && QApplication::activeModalWidget() == &dialog &&
                   dialog.windowModality() == Qt::ApplicationModal;
      if (const QCursor* cursor = QGuiApplication::overrideCursor()) seen.cursor = cursor->shape();
      seen.pictureKept = form.liste->grab().toImage() == before;
      seen.rowsShown = form.liste->model()->rowCount();
    };
    ClickWatched(form.*c.button);

    EXPECT_EQ(seen.text, QString::fromUtf16(c.text));
    EXPECT_EQ(seen.stopOffered, c.stopOffered);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.cursor, c.cursor);
    EXPECT_TRUE(seen.pictureKept);
    EXPECT_EQ(seen.rowsShown, c.rowsShownDuring);
    EXPECT_TRUE(seen.rowsTexts.contains(QString::fromUtf16(c.rowsText)))
        << seen.rowsTexts.join(u'|').toStdString();
    ExpectStepGone();
  }
  EXPECT_EQ(errors, std::vector<QString>());
  EXPECT_EQ(Shown(), LongList(1));
  EXPECT_EQ(ReadFile(target), Bytes(LongList(1)));
}

TEST_F(MainFormProgressTest, WindowTakesNoClickWhileAStepRuns) {
  int asked = 0;
  form.Save->SetRunner([&](FileDialogRequest&) {
    ++asked;
    return std::optional<QString>();
  });
  // A click as the window system delivers it, through the window.
  auto clickInWindow = [this](QToolButton* button) {
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                      button->mapTo(&form, button->rect().center()));
  };
  look = [&](TProgressDialog&, int number) {
    if (number > 1) return;
    clickInWindow(form.SpeedButton2);
    clickInWindow(form.SpeedButton3);
  };
  form.datei->setText(WriteFile(QStringLiteral("lang.csv"), Bytes(LongList())));
  ClickWatched(form.SpeedButton1);

  EXPECT_EQ(Shown(), LongList());
  EXPECT_EQ(asked, 0);
  ExpectStepGone();

  // The same click after the step reaches its button.
  look = nullptr;
  clickInWindow(form.SpeedButton2);
  EXPECT_EQ(Shown(), LongList(1));
  EXPECT_EQ(errors, std::vector<QString>());
}

// "Abbrechen" takes the load back wherever it comes: the grid shows what it
// showed before, header and widths included, and the cuts done before can
// still be taken back.
TEST_F(MainFormProgressTest, AbbrechenDuringALoadLeavesTheGridAsItWasWithoutABox) {
  const QString shortList = WriteFile(QStringLiteral("user.csv"), kList);
  const QString longList = WriteFile(QStringLiteral("lang.csv"), Bytes(LongList()));
  struct Case {
    const char* name;
    bool loadedBefore;
    int cancelAtLook;
  };
  const Case cases[] = {
      {"fresh window, first look", false, 1},  {"fresh window, later", false, 4},
      {"loaded and cut, first look", true, 1}, {"loaded and cut, second", true, 2},
      {"loaded and cut, later", true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1 window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (c.loadedBefore) {
      window.datei->setText(shortList);
      QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
      QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);
    }
    const auto state = [&window] {
      const QAbstractItemModel& model = *window.liste->model();
      std::vector<QStringList> rows(1);
      for (int col = 0; col < model.columnCount(); ++col) {
        rows[0] << model.headerData(col, Qt::Horizontal).toString();
        rows[0] << QString::number(window.liste->columnWidth(col));
      }
      rows[0] << QString::number(window.liste->horizontalHeader()->isVisible());
      for (int r = 0; r < model.rowCount(); ++r) {
        QStringList& row = rows.emplace_back();
        for (int col = 0; col < model.columnCount(); ++col)
          row << model.index(r, col).data().toString();
      }
      return rows;
    };
    const std::vector<QStringList> before = state();
    const QImage picture = window.liste->grab().toImage();
    bool cancelled = false;
    int looks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
      auto* dialog = window.findChild<TProgressDialog*>();
      if (!dialog || ++looks != c.cancelAtLook) return;
      QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
      cancelled = true;
    });
    ticker.start(0);
    window.datei->setText(longList);
    QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
    ticker.stop();

    ASSERT_TRUE(cancelled);
    EXPECT_EQ(errors, std::vector<QString>());
    EXPECT_EQ(window.findChild<TProgressDialog*>(), nullptr);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(window.liste->grab().toImage(), picture);
    EXPECT_EQ(window.undoAction->isEnabled(), c.loadedBefore);
  }
}

// A load that fails by itself keeps the rows read up to the failure and
// says so, as it always did.
TEST_F(MainFormTest, ALoadFailingByItselfKeepsTheRowsReadSoFar) {
  Load(WriteFile(QStringLiteral("user.csv"), kList));
  QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
  Load(WriteFile(QStringLiteral("kopf.csv"), "Kopf;Zeile\r\n"));
  EXPECT_EQ(errors, std::vector<QString>{QStringLiteral(
                        "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein.")});
  EXPECT_EQ(Shown()[1][0], QStringLiteral("Kopf"));
  EXPECT_FALSE(form.undoAction->isEnabled()) << "the list the cut was made on is gone";
}

TEST_F(MainFormProgressTest, AbbrechenDuringASaveLeavesTheEarlierFileWithoutABox) {
  Load(WriteFile(QStringLiteral("lang.csv"), Bytes(LongList())));
  const QString target = WriteFile(QStringLiteral("alt.csv"), "alter Inhalt\r\n");
  form.Save->SetRunner([&](FileDialogRequest&) { return std::optional<QString>(target); });
  look = [](TProgressDialog& dialog, int number) {
    if (number == 2) QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  };
  ClickWatched(form.SpeedButton3);

  EXPECT_EQ(errors, std::vector<QString>());
  ExpectStepGone();
  EXPECT_EQ(ReadFile(target), QByteArray("alter Inhalt\r\n"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("alt.csv"), QStringLiteral("lang.csv")}));
}

// A new list opens at its first row and column; a load that changes no row,
// refused or stopped, leaves the view where it was, and the status says so.
TEST_F(MainFormProgressTest, NewListOpensAtItsTopLeftOtherLoadsLeaveTheView) {
  const QString longList = WriteFile(QStringLiteral("lang.csv"), Bytes(LongList()));
  struct Case {
    const char* name;
    QString path;
    bool stop;
    bool toTopLeft;
    const char16_t* status;
  };
  const Case cases[] = {
      {"missing file", folder.filePath(QStringLiteral("fehlt.csv")), false, false,
       u"lang.csv · 50.000 Zeilen — fehlt.csv: nicht geladen, Liste unverändert"},
      {"empty file", WriteFile(QStringLiteral("leer.csv"), ""), false, false,
       u"lang.csv · 50.000 Zeilen — leer.csv: Datei ist leer, Liste unverändert"},
      {"stopped", longList, true, false,
       u"lang.csv · 50.000 Zeilen — lang.csv: Laden abgebrochen, Liste unverändert"},
      {"new list", longList, false, true, u"lang.csv · 50.000 Zeilen"},
  };
  QScrollBar& down = *form.liste->verticalScrollBar();
  QScrollBar& across = *form.liste->horizontalScrollBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look = nullptr;
    Load(longList);
    QCoreApplication::processEvents();
    ASSERT_GT(down.maximum(), 0);
    ASSERT_GT(across.maximum(), 0);
    down.setValue(down.maximum() / 2);
    across.setValue(across.maximum());
    const int row = down.value();
    const int column = across.value();
    errors.clear();

    look = [&c](TProgressDialog& dialog, int number) {
      if (c.stop && number == 2) QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    };
    form.datei->setText(c.path);
    ClickWatched(form.SpeedButton1);
    QCoreApplication::processEvents();

    EXPECT_EQ(down.value(), c.toTopLeft ? 0 : row);
    EXPECT_EQ(across.value(), c.toTopLeft ? 0 : column);
    EXPECT_EQ(form.status->Text(), QString::fromUtf16(c.status));
    EXPECT_EQ(Shown(), LongList());
  }
}

TEST_F(MainFormProgressTest, CutRunsToItsEndWhateverTheUserPresses) {
  Load(WriteFile(QStringLiteral("lang.csv"), Bytes(LongList())));
  bool offered = true;
  bool stayedUp = false;
  look = [&](TProgressDialog& dialog, int number) {
    if (number > 1) return;
    offered = dialog.CancelButton() != nullptr;
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    stayedUp = dialog.isVisible();
  };
  ClickWatched(form.SpeedButton2);

  EXPECT_FALSE(offered);
  EXPECT_TRUE(stayedUp);
  EXPECT_EQ(errors, std::vector<QString>());
  EXPECT_EQ(Shown(), LongList(1));
  ExpectStepGone();
}

TEST_F(MainFormProgressTest, BusyCursorIsGoneWhenAFailingStepIsReported) {
  form.Save->SetRunner([&](FileDialogRequest&) {
    return std::optional<QString>(folder.filePath(QStringLiteral("fehlt/neu.csv")));
  });
  form.datei->setText(folder.filePath(QStringLiteral("fehlt.csv")));
  for (QToolButton* button : {form.SpeedButton1, form.SpeedButton3}) {
    SCOPED_TRACE(button->text().toStdString());
    errors.clear();
    busyBehindBox.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(busyBehindBox, std::vector<bool>{false});
    ExpectStepGone();
  }
}

// Ctrl+Z takes back one cut after the other down to the list as loaded,
// Ctrl+Y and Ctrl+Shift+Z do them again, each through a step like the cut's;
// the grid's menu offers both beside "Kopieren" where they can be done.
TEST_F(MainFormProgressTest, UndoAndRedoWalkBackAndForthThroughTheCuts) {
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const QString path = WriteFile(QStringLiteral("lang.csv"), Bytes(LongList()));
  const auto menu = [this] {
    QStringList enabled;
    for (QAction* action : form.liste->actions()) {
      enabled << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (aus)"));
    }
    return enabled;
  };
  const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The step before had its dialog active; offscreen, no window manager
    // gives the activation back.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.liste->setFocus();
    QTest::keyClick(form.liste, key, modifiers);
  };
  for (const int cuts : {1, 2, 3}) {
    SCOPED_TRACE(cuts);
    Load(path);
    EXPECT_EQ(menu(), (QStringList{"Kopieren", "Rückgängig (aus)", "Wiederholen (aus)"}));
    for (int n = 0; n < cuts; ++n) QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    ASSERT_EQ(Shown(), LongList(cuts));
    EXPECT_EQ(menu(), (QStringList{"Kopieren", "Rückgängig", "Wiederholen (aus)"}));
    for (int n = cuts - 1; n >= 0; --n) {
      press(Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(Shown(), LongList(n)) << "after undo to " << n;
    }
    EXPECT_EQ(menu(), (QStringList{"Kopieren", "Rückgängig (aus)", "Wiederholen"}));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shown(), LongList(0)) << "nothing further back than the load";
    for (int n = 1; n <= cuts; ++n) {
      press(n % 2 ? Qt::Key_Y : Qt::Key_Z,
            n % 2 ? Qt::KeyboardModifiers(Qt::ControlModifier)
                  : Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier));
      EXPECT_EQ(Shown(), LongList(n)) << "after redo to " << n;
    }
    EXPECT_EQ(menu(), (QStringList{"Kopieren", "Rückgängig", "Wiederholen (aus)"}));
    // The menu's entries do the same as the keys.
    form.undoAction->trigger();
    EXPECT_EQ(Shown(), LongList(cuts - 1));
    form.redoAction->trigger();
    EXPECT_EQ(Shown(), LongList(cuts));
  }
  EXPECT_EQ(errors, std::vector<QString>());
  ExpectStepGone();
}

}  // namespace
}  // namespace listtrim
