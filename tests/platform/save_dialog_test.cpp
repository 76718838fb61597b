/*
 * Checks the save dialog without a user: a runner receives the prepared QFileDialog, records what
 * it shows and returns the chosen path, or nullopt for a cancel. One test examines the dialog's
 * setup, the others call Execute repeatedly on the same object to see which name and folder carry
 * over. The runner has to be set before Execute and stays in place for later calls until it is
 * replaced.
 */
#include "platform/save_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/QTest>
#include <vector>

#include "tests/support/qt_printers.h"

namespace listtrim {
namespace {

class SaveDialogTest : public testing::Test {
 protected:
  SaveDialogTest() { Save.SetFilter(QStringLiteral("csv-Dateien|*.csv")); }

  // Answers the next dialog with `answer`, noting what it offered first.
  void Answer(const std::optional<QString>& answer) {
    // `answer` is captured by value because the runner is called after Answer has returned.
    Save.SetRunner([this, answer](QFileDialog& dialog) {
      // value(0) yields an empty string when the dialog has nothing selected, where indexing would
      // be out of range.
      offered.push_back(dialog.selectedFiles().value(0));
      return answer;
    });
  }

  QWidget owner;
  TSaveDialog Save{&owner};
  std::vector<QString> offered;
};

TEST_F(SaveDialogTest, IsQtsGermanSaveDialogWithTheCsvFilter) {
  Save.SetRunner([this](QFileDialog& dialog) -> std::optional<QString> {
    EXPECT_EQ(dialog.parentWidget(), &owner);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    // Qt itself asks nothing about an existing file, and with no default suffix it adds none to
    // the typed name.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.defaultSuffix(), QString());
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("csv-Dateien (*.csv)")});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Speichern unter"));
    QStringList buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
      buttons << QString(button->text()).remove(u'&');
    }
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Speichern")}));
    return std::nullopt;
  });
  Save.Execute();
}

TEST_F(SaveDialogTest, KeepsTheChosenNameAndOffersItNextTime) {
  EXPECT_EQ(Save.FileName(), QString());
  const QTemporaryDir folder;
  const QString chosen = folder.filePath(QStringLiteral("gekürzt.csv"));

  Answer(chosen);
  EXPECT_TRUE(Save.Execute());
  EXPECT_EQ(Save.FileName(), chosen);

  Answer(std::nullopt);
  EXPECT_FALSE(Save.Execute());
  EXPECT_EQ(Save.FileName(), chosen);  // a cancel forgets nothing

  // Stops the test here if a runner was not called, since the next line reads the second entry.
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[1], chosen);
}

TEST_F(SaveDialogTest, OpensInTheInitialFolderUntilANameIsChosen) {
  const QTemporaryDir list;
  const QTemporaryDir other;
  Save.SetInitialDir(list.path());
  std::vector<QString> folders;
  std::vector<QString> names;
  auto answer = [&](const std::optional<QString>& chosen) {
    // The lists are captured by reference so they fill up across calls; `chosen` is copied, as the
    // parameter is gone by the time the dialog runs.
    Save.SetRunner([&, chosen](QFileDialog& dialog) {
      folders.push_back(dialog.directory().canonicalPath());
      const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      names.push_back(name ? name->text() : QStringLiteral("?"));
      return chosen;
    });
  };
  answer(std::nullopt);  // cancelled: still the first time
  EXPECT_FALSE(Save.Execute());
  answer(other.filePath(QStringLiteral("kurz.csv")));
  EXPECT_TRUE(Save.Execute());
  Save.SetInitialDir(list.path());  // a new list does not move a chosen folder
  // No new answer is set: the same runner chooses kurz.csv once more.
  EXPECT_TRUE(Save.Execute());
  const QString listFolder = QDir(list.path()).canonicalPath();
  const QString otherFolder = QDir(other.path()).canonicalPath();
  // The second dialog still opens in the list's folder because the first was cancelled. The third
  // opens where the second one's choice lies, although SetInitialDir was called in between.
  EXPECT_EQ(folders, (std::vector<QString>{listFolder, listFolder, otherFolder}));
  // A name is offered only in the third dialog, after the first choice, and without its folder.
  EXPECT_EQ(names, (std::vector<QString>{QString(), QString(), QStringLiteral("kurz.csv")}));
}

}  // namespace
}  // namespace listtrim
