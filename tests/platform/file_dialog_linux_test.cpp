#include "platform/file_dialog_linux.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/german_file_details.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"
#include "tests/support/qt_files.h"
#include "tests/support/qt_printers.h"

namespace listtrim {
namespace {

TEST(NameFiltersTest, EachDescriptionAndPatternPairIsOneEntry) {
  EXPECT_EQ(NameFilters(QStringLiteral("csv-Dateien|*.csv")),
            QStringList{QStringLiteral("csv-Dateien (*.csv)")});
  EXPECT_EQ(NameFilters(QStringLiteral("Listen|*.csv;*.txt|Alle|*")),
            (QStringList{QStringLiteral("Listen (*.csv;*.txt)"), QStringLiteral("Alle (*)")}));
  EXPECT_EQ(NameFilters(QString()), QStringList());
}

TEST(DialogLocaleTest, SystemsOwnGermanElseGermanAsInGermany) {
  struct Case {
    QLocale system;
    QLocale dialog;
  };
  const QLocale germany(QLocale::German, QLocale::Germany);
  const Case cases[] = {
      {QLocale::c(), germany},
      {QLocale(QLocale::English, QLocale::UnitedStates), germany},
      {QLocale(QLocale::French, QLocale::France), germany},
      {germany, germany},
      {QLocale(QLocale::German, QLocale::Austria), QLocale(QLocale::German, QLocale::Austria)},
      {QLocale(QLocale::German, QLocale::Switzerland),
       QLocale(QLocale::German, QLocale::Switzerland)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DialogLocale(c.system).name(), c.dialog.name()) << c.system.name().toStdString();
  }
}

// Qt's German dialog for each request: its mode, filters, title and
// buttons, the folder it opens in and the name it offers there.
TEST(FileDialogTest, IsQtsGermanDialogAsAsked) {
  struct Case {
    FileDialogRequest::Kind kind;
    const char* filter;
    const char* fileName;
  };
  const Case cases[] = {
      {FileDialogRequest::Kind::kOpen, "csv-Dateien|*.csv|Alle Dateien|*", "user.csv"},
      {FileDialogRequest::Kind::kSave, "csv-Dateien|*.csv", "gekürzt.csv"},
      {FileDialogRequest::Kind::kSave, "csv-Dateien|*.csv", ""},
  };
  const QTemporaryDir folder;
  testing_support::WriteFile(folder, QStringLiteral("user.csv"), "a;b\r\n");
  QWidget owner;
  for (const Case& c : cases) {
    const bool save = c.kind == FileDialogRequest::Kind::kSave;
    SCOPED_TRACE(std::string(save ? "save " : "open ") + c.fileName);
    const auto dialog = MakeFileDialog({c.kind, &owner, QString::fromUtf8(c.filter), folder.path(),
                                        QString::fromUtf8(c.fileName)});
    EXPECT_EQ(dialog->parentWidget(), &owner);
    EXPECT_EQ(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->testOption(QFileDialog::DontConfirmOverwrite), save);
    EXPECT_EQ(dialog->defaultSuffix(), QString());
    EXPECT_EQ(dialog->nameFilters(),
              (save ? QStringList{"csv-Dateien (*.csv)"}
                    : QStringList{"csv-Dateien (*.csv)", "Alle Dateien (*)"}));
    EXPECT_EQ(dialog->windowTitle(),
              save ? QStringLiteral("Speichern unter") : QStringLiteral("Öffnen"));
    QStringList buttons;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
      buttons << QString(button->text()).remove(u'&');
    }
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Abbrechen", save ? "Speichern" : "Öffnen"}));
    EXPECT_EQ(dialog->directory().canonicalPath(), QDir(folder.path()).canonicalPath());
    const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString::fromUtf8(c.fileName));
  }
}

// What the detail view of the program's dialogs shows for a file of 447 bytes
// and one of 1,234 bytes, both last changed on 3 December 2026 at 14:05, and
// for a folder.
TEST(FileDialogTest, SizeAndDateColumnsAreGerman) {
  if (QLocale::system().language() == QLocale::German) {
    GTEST_SKIP() << "the system's own locale is German; Qt already writes German sizes and dates";
  }
  const QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("ordner")));
  for (const auto& [name, size] : {std::pair{"a.csv", 447}, std::pair{"b.csv", 1234}}) {
    QFile file(folder.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    ASSERT_TRUE(file.flush());  // before the time is set, or the write sets it again
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 3), QTime(14, 5)),
                                 QFileDevice::FileModificationTime));
  }

  QWidget owner;
  const auto dialog = MakeFileDialog({FileDialogRequest::Kind::kOpen, &owner,
                                      QStringLiteral("Alle Dateien|*"), folder.path(), QString()});
  const auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(view, nullptr);
  const QAbstractItemModel& model = *view->model();
  // Name, size and date of each row, a folder's without its date; the dialog
  // lists the folder on a thread of its own.
  QStringList rows;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    rows.clear();
    const QModelIndex files = view->rootIndex();
    for (int r = 0; r < model.rowCount(files); ++r) {
      QStringList row;
      for (const int column : {0, 1, 3}) row << model.index(r, column, files).data().toString();
      if (row[0] == QStringLiteral("ordner")) row.removeLast();
      rows << row.join(u'|');
    }
    rows.sort();
    return rows.size() == 3 && !rows[0].endsWith(u'|');
  }));
  EXPECT_EQ(rows, (QStringList{QStringLiteral("a.csv|447 Bytes|03.12.26 14:05"),
                               QStringLiteral("b.csv|1,21 KiB|03.12.26 14:05"),
                               QStringLiteral("ordner|")}));
}

// Set for the run of this program as a child of the test below.
constexpr char kChildVariable[] = "LISTTRIM_DIALOG_STATE_TEST";

// Answers the next modal file dialog, once it is up: notes where it is and
// what history it has, types `name` into its name field and presses Enter.
void AnswerWith(const QString& name, QString* folder, QStringList* history) {
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    *folder = dialog->directory().canonicalPath();
    *history = dialog->history();
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
    if (dialog->isVisible()) dialog->reject();
  });
}

// Qt's file dialog keeps its history and last folder in the user's
// configuration (QtProject.conf), read when a dialog is made and written when
// it goes. The program's dialogs, run in a program of their own whose
// configuration folder already holds such a file, start where the program
// says, and leave that file as it was and no other.
TEST(FileDialogStateTest, DialogsNeitherReadNorWriteTheUsersConfiguration) {
  if (qEnvironmentVariableIsSet(kChildVariable)) {
    const QDir work(qEnvironmentVariable(kChildVariable));
    QWidget owner;
    QString folder;
    QStringList history;

    TOpenDialog open(&owner);
    open.SetFilter(QStringLiteral("csv-Dateien|*.csv|Alle Dateien|*"));
    AnswerWith(work.filePath(QStringLiteral("liste.csv")), &folder, &history);
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(folder, QDir::current().canonicalPath()) << "not in the configuration's folder";
    EXPECT_FALSE(history.join(u'|').contains(QStringLiteral("elsewhere")))
        << history.join(u'|').toStdString();
    EXPECT_EQ(open.FileName(), work.filePath(QStringLiteral("liste.csv")));

    TSaveDialog save(&owner);
    save.SetFilter(QStringLiteral("csv-Dateien|*.csv"));
    save.SetInitialDir(work.path());
    AnswerWith(work.filePath(QStringLiteral("neu.csv")), &folder, &history);
    EXPECT_TRUE(save.Execute());
    EXPECT_FALSE(history.join(u'|').contains(QStringLiteral("elsewhere")))
        << history.join(u'|').toStdString();
    EXPECT_EQ(save.FileName(), work.filePath(QStringLiteral("neu.csv")));
    return;
  }

  QTemporaryDir root;
  QDir dir(root.path());
  for (const char* sub : {"config", "home", "work", "elsewhere"}) {
    ASSERT_TRUE(dir.mkdir(QString::fromLatin1(sub)));
  }
  testing_support::WriteFile(root, QStringLiteral("work/liste.csv"), "a;b\r\n");
  const QString elsewhere =
      QUrl::fromLocalFile(dir.filePath(QStringLiteral("elsewhere"))).toString();
  const QByteArray earlier =
      "[FileDialog]\nhistory=" + elsewhere.toUtf8() + "\nlastVisited=" + elsewhere.toUtf8() + "\n";
  const QString conf =
      testing_support::WriteFile(root, QStringLiteral("config/QtProject.conf"), earlier);

  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kChildVariable), dir.filePath(QStringLiteral("work")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(environment);
  child.setWorkingDirectory(dir.filePath(QStringLiteral("home")));
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=FileDialogStateTest.*")});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();

  QStringList written;
  for (const char* sub : {"config", "home"}) {
    QDirIterator files(dir.filePath(QString::fromLatin1(sub)), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) written << QDir(root.path()).relativeFilePath(files.next());
  }
  written.sort();
  EXPECT_EQ(written, QStringList{QStringLiteral("config/QtProject.conf")});
  EXPECT_EQ(testing_support::ReadFile(conf), earlier);
}

}  // namespace
}  // namespace listtrim
