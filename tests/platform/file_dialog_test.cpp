#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "platform/file_dialog_request.h"
#include "platform/file_place.h"
#include "tests/support/qt_files.h"
#include "tests/support/qt_printers.h"

namespace listtrim {
namespace {

TEST(FilterEntriesTest, EachDescriptionAndPatternPairIsOneEntry) {
  EXPECT_EQ(FilterEntries(QStringLiteral("csv-Dateien|*.csv")),
            (std::vector<FilterEntry>{{QStringLiteral("csv-Dateien"), QStringLiteral("*.csv")}}));
  EXPECT_EQ(FilterEntries(QStringLiteral("Listen|*.csv;*.txt|Alle|*")),
            (std::vector<FilterEntry>{{QStringLiteral("Listen"), QStringLiteral("*.csv;*.txt")},
                                      {QStringLiteral("Alle"), QStringLiteral("*")}}));
  EXPECT_EQ(FilterEntries(QStringLiteral("ohne Muster")), std::vector<FilterEntry>());
  EXPECT_EQ(FilterEntries(QString()), std::vector<FilterEntry>());
}

// Where the dialogs look before they open: a folder with umlauts and a space
// in its name, as an office user's lists are kept in, is found as it is, on
// Windows too, where a name in the ANSI code page would lose its umlauts.
TEST(FileDialogNamesTest, FoldersAndFilesAreFoundByTheirOwnNames) {
  const QTemporaryDir root;
  ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Müller Daten")));
  const QString folder = root.filePath(QStringLiteral("Müller Daten"));
  const QString list = QDir(folder).filePath(QStringLiteral("Liste für Jürgen.csv"));
  testing_support::WriteFile(root, QStringLiteral("Müller Daten/Liste für Jürgen.csv"), "a;b\r\n");
  struct Case {
    QString name;
    bool folder;
    bool file;
  };
  const Case cases[] = {
      {folder, true, false},
      {QDir::toNativeSeparators(folder), true, false},
      {list, false, true},
      {QDir::toNativeSeparators(list), false, true},
      {root.filePath(QStringLiteral("Mueller Daten")), false, false},
      {QDir(folder).filePath(QStringLiteral("fehlt.csv")), false, false},
      {QString(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(IsFolder(c.name), c.folder);
    EXPECT_EQ(IsFile(c.name), c.file);
  }
  EXPECT_EQ(FolderOf(QDir::toNativeSeparators(list)), QFileInfo(folder).absoluteFilePath());
  EXPECT_EQ(BaseNameOf(QDir::toNativeSeparators(list)), QStringLiteral("Liste für Jürgen.csv"));
}

// A bare name names no folder of its own: the dialogs then open where the
// program was working last, not in the folder the program happens to run in.
TEST(FileDialogNamesTest, BareNamesNameNoFolder) {
  EXPECT_EQ(FolderOf(QStringLiteral("user.csv")), QString());
  EXPECT_EQ(FolderOf(QString()), QString());
  EXPECT_EQ(FolderOf(QStringLiteral("daten/user.csv")),
            QDir::current().absoluteFilePath(QStringLiteral("daten")));
  EXPECT_EQ(FolderOf(QStringLiteral("./user.csv")), QDir::current().absolutePath());
#ifdef _WIN32
  EXPECT_EQ(FolderOf(QStringLiteral("C:\\Daten\\user.csv")), QStringLiteral("C:/Daten"));
#else
  // A backslash is an ordinary character of a name here.
  EXPECT_EQ(FolderOf(QStringLiteral("D:\\projekt\\user.csv")), QString());
#endif
}

}  // namespace
}  // namespace listtrim
