#include "platform/open_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <optional>

#include "tests/support/qt_files.h"
#include "tests/support/qt_printers.h"

namespace listtrim {
namespace {

class OpenDialogTest : public testing::Test {
 protected:
  OpenDialogTest() { Open.SetFilter(QStringLiteral("csv-Dateien|*.csv|Alle Dateien|*")); }

  // Declared before Open, which is given its address, so the owner also outlives the dialog
  // object.
  QWidget owner;
  TOpenDialog Open{&owner};
};

TEST_F(OpenDialogTest, AsksForAFileToOpenWithBothFilters) {
  bool asked = false;
  Open.SetRunner([this, &asked](FileDialogRequest& request) -> std::optional<QString> {
    asked = true;
    EXPECT_EQ(request.kind, FileDialogRequest::Kind::kOpen);
    EXPECT_EQ(request.owner, &owner);
    EXPECT_EQ(request.filter, QStringLiteral("csv-Dateien|*.csv|Alle Dateien|*"));
    return std::nullopt;
  });
  EXPECT_FALSE(Open.Execute());
  EXPECT_TRUE(asked);
}

QString Canonical(const QString& folder) { return QDir(folder).canonicalPath(); }

// One dialog through a run: where it opens, the name it offers, and what
// it keeps.
TEST_F(OpenDialogTest, StartsInTheNamedFilesFolderElseInTheLastFolderOfTheRun) {
  const QTemporaryDir lists;
  const QTemporaryDir other;
  const QTemporaryDir third;
  ASSERT_TRUE(QDir(lists.path()).mkdir(QStringLiteral("Müller Daten")));
  const QString list = testing_support::WriteFile(lists, QStringLiteral("user.csv"), "a;b\r\n");
  const QString umlauts = testing_support::WriteFile(
      lists, QStringLiteral("Müller Daten/Liste für Jürgen.csv"), "a;b\r\n");
  const QString chosen = testing_support::WriteFile(other, QStringLiteral("neu.csv"), "c;d\r\n");
  const QString listsFolder = Canonical(lists.path());
  const QString otherFolder = Canonical(other.path());
  const QString thirdFolder = Canonical(third.path());
  struct Step {
    const char* name;
    QString named;                  // the path field's text
    QString lastList;               // the folder of a list loaded since, if any
    std::optional<QString> answer;  // what the user chooses; none: cancels
    QString wentTo;                 // where the user went before answering
    QString folder;                 // where the dialog opens
    QString offered;                // the name in its name field
  };
  const Step steps[] = {
      // Where the path field names no folder there is: the working folder
      // here, the user's documents on Windows, never the program's folder.
      {"nothing named yet", QStringLiteral("D:\\projekt\\user.csv"), QString(), std::nullopt,
       QString(), Canonical(StartFolder()), QString()},
      {"an existing file", list, QString(), chosen, QString(), listsFolder,
       QStringLiteral("user.csv")},
      {"a file in a folder with umlauts and a space", QDir::toNativeSeparators(umlauts), QString(),
       std::nullopt, QString(), Canonical(lists.filePath(QStringLiteral("Müller Daten"))),
       QStringLiteral("Liste für Jürgen.csv")},
      {"a missing file in an existing folder", lists.filePath(QStringLiteral("fehlt.csv")),
       QString(), std::nullopt, thirdFolder, listsFolder, QString()},
      {"a missing folder: where the user went last", QStringLiteral("/fehlt/user.csv"), QString(),
       std::nullopt, QString(), thirdFolder, QString()},
      {"a missing folder, a list loaded since: its folder", QStringLiteral("/fehlt/user.csv"),
       listsFolder, std::nullopt, QString(), listsFolder, QString()},
      {"an empty path field", QString(), QString(), chosen, QString(), listsFolder, QString()},
      {"again: the folder of the last choice", QString(), QString(), std::nullopt, QString(),
       otherFolder, QString()},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    QString folder;
    QString offered;
    Open.SetRunner([&](FileDialogRequest& request) {
      folder = Canonical(request.folder);
      offered = request.fileName;
      if (!step.wentTo.isEmpty()) request.folder = step.wentTo;
      return step.answer;
    });
    if (!step.lastList.isEmpty()) Open.SetInitialDir(step.lastList);
    Open.SetFileName(step.named);
    EXPECT_EQ(Open.Execute(), step.answer.has_value());
    EXPECT_EQ(folder, step.folder);
    EXPECT_EQ(offered, step.offered);
    EXPECT_EQ(Open.FileName(), step.answer.value_or(step.named));
  }
}

}  // namespace
}  // namespace listtrim
