#include "platform/save_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <vector>

#include "tests/support/qt_printers.h"

namespace listtrim {
namespace {

class SaveDialogTest : public testing::Test {
 protected:
  SaveDialogTest() { Save.SetFilter(QStringLiteral("csv-Dateien|*.csv")); }

  // Answers the next dialog with `answer`, noting where it opened and what
  // name it offered there.
  void Answer(const std::optional<QString>& answer) {
    Save.SetRunner([this, answer](FileDialogRequest& request) {
      folders.push_back(QDir(request.folder).canonicalPath());
      names.push_back(request.fileName);
      return answer;
    });
  }

  QWidget owner;
  TSaveDialog Save{&owner};
  std::vector<QString> folders;
  std::vector<QString> names;
};

TEST_F(SaveDialogTest, AsksForAFileToSaveWithTheCsvFilter) {
  Save.SetRunner([this](FileDialogRequest& request) -> std::optional<QString> {
    EXPECT_EQ(request.kind, FileDialogRequest::Kind::kSave);
    EXPECT_EQ(request.owner, &owner);
    EXPECT_EQ(request.filter, QStringLiteral("csv-Dateien|*.csv"));
    return std::nullopt;
  });
  EXPECT_FALSE(Save.Execute());
}

TEST_F(SaveDialogTest, KeepsTheChosenNameAndOffersItNextTime) {
  EXPECT_EQ(Save.FileName(), QString());
  const QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Müller Daten")));
  const QString chosen =
      QDir::toNativeSeparators(folder.filePath(QStringLiteral("Müller Daten/gekürzt.csv")));

  Answer(chosen);
  EXPECT_TRUE(Save.Execute());
  EXPECT_EQ(Save.FileName(), chosen);

  Answer(std::nullopt);
  EXPECT_FALSE(Save.Execute());
  EXPECT_EQ(Save.FileName(), chosen);  // a cancel forgets nothing

  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[1], QDir(folder.filePath(QStringLiteral("Müller Daten"))).canonicalPath());
  EXPECT_EQ(names[1], QStringLiteral("gekürzt.csv"));
}

TEST_F(SaveDialogTest, OpensInTheInitialFolderUntilANameIsChosen) {
  const QTemporaryDir list;
  const QTemporaryDir other;
  Answer(std::nullopt);  // nothing said yet: where nothing else names a folder
  EXPECT_FALSE(Save.Execute());
  Save.SetInitialDir(list.path());
  EXPECT_FALSE(Save.Execute());  // cancelled: still the first time
  Answer(other.filePath(QStringLiteral("kurz.csv")));
  EXPECT_TRUE(Save.Execute());
  Save.SetInitialDir(list.path());  // a new list does not move a chosen folder
  EXPECT_TRUE(Save.Execute());
  const QString listFolder = QDir(list.path()).canonicalPath();
  const QString otherFolder = QDir(other.path()).canonicalPath();
  EXPECT_EQ(folders, (std::vector<QString>{QDir(StartFolder()).canonicalPath(), listFolder,
                                           listFolder, otherFolder}));
  EXPECT_EQ(names,
            (std::vector<QString>{QString(), QString(), QString(), QStringLiteral("kurz.csv")}));
}

}  // namespace
}  // namespace listtrim
