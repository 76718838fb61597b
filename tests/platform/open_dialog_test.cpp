/*
 * Checks the open dialog without a user: the runner set with SetRunner receives the prepared
 * QFileDialog, looks at it and returns the chosen path, or nullopt for a cancel. The first test
 * examines how the dialog is set up. The second drives one dialog object through a run of steps,
 * where the starting folder of a step can depend on what earlier steps left behind. The runner and
 * the file name must therefore be set before Execute, and the steps keep their order.
 */
#include "platform/open_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <optional>
#include <vector>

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

TEST_F(OpenDialogTest, IsQtsGermanOpenDialogWithBothFilters) {
  bool asked = false;
  Open.SetRunner([this, &asked](QFileDialog& dialog) -> std::optional<QString> {
    asked = true;
    EXPECT_EQ(dialog.parentWidget(), &owner);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.nameFilters(), (QStringList{QStringLiteral("csv-Dateien (*.csv)"),
                                                 QStringLiteral("Alle Dateien (*)")}));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Öffnen"));
    QStringList buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
      // Qt marks a button's shortcut letter with an ampersand; without it the text compares as the
      // user reads it.
      buttons << QString(button->text()).remove(u'&');
    }
    // Sorted, so the check does not depend on the order in which Qt creates or lays out the
    // buttons.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Öffnen")}));
    return std::nullopt;
  });
  EXPECT_FALSE(Open.Execute());
  // Without this flag the test would also pass if Execute returned false without ever calling the
  // runner.
  EXPECT_TRUE(asked);
}

// One dialog through a run: where it opens, the name it offers, and what
// it keeps.
TEST_F(OpenDialogTest, StartsInTheNamedFilesFolderElseInTheLastFolderOfTheRun) {
  const QTemporaryDir lists;
  const QTemporaryDir other;
  const QString list = testing_support::WriteFile(lists, QStringLiteral("user.csv"), "a;b\r\n");
  const QString chosen = testing_support::WriteFile(other, QStringLiteral("neu.csv"), "c;d\r\n");
  // A temporary folder may be reached through a symbolic link; both sides are compared in
  // canonical form.
  const QString listsFolder = QDir(lists.path()).canonicalPath();
  const QString otherFolder = QDir(other.path()).canonicalPath();
  struct Step {
    const char* name;
    QString named;                  // the path field's text
    std::optional<QString> answer;  // what the user chooses; none: cancels
    QString folder;                 // where the dialog opens
    QString offered;                // the name in its name field
  };
  // The steps build on each other. Step two chooses a file in `other`, but step three opens in
  // `lists` and is cancelled there, so step four falls back to `lists`: a cancelled dialog moves
  // the last folder too. Step five chooses in `other` again, which is where step six opens.
  const Step steps[] = {
      {"nothing named yet", QStringLiteral("D:\\projekt\\user.csv"), std::nullopt,
       QDir::current().canonicalPath(), QString()},
      {"an existing file", list, chosen, listsFolder, QStringLiteral("user.csv")},
      {"a missing file in an existing folder", lists.filePath(QStringLiteral("fehlt.csv")),
       std::nullopt, listsFolder, QString()},
      {"a missing folder: where it was last", QStringLiteral("/fehlt/user.csv"), std::nullopt,
       listsFolder, QString()},
      {"an empty path field", QString(), chosen, listsFolder, QString()},
      {"again: the folder of the last choice", QString(), std::nullopt, otherFolder, QString()},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    QString folder;
    QString offered;
    Open.SetRunner([&](QFileDialog& dialog) {
      folder = dialog.directory().canonicalPath();
      const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      // A question mark matches no expected name, so a missing name field fails the check instead
      // of passing as an empty one.
      offered = name ? name->text() : QStringLiteral("?");
      return step.answer;
    });
    Open.SetFileName(step.named);
    EXPECT_EQ(Open.Execute(), step.answer.has_value());
    EXPECT_EQ(folder, step.folder);
    EXPECT_EQ(offered, step.offered);
    // A cancel leaves the name as it was set, even when that file does not exist.
    EXPECT_EQ(Open.FileName(), step.answer.value_or(step.named));
  }
}

}  // namespace
}  // namespace listtrim
