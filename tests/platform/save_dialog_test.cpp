#include "platform/save_dialog.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWidget>
#include <QtTest/QTest>
#include <vector>

#include "platform/dialog_dates.h"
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

class SaveDialogTest : public testing::Test {
 protected:
  SaveDialogTest() { Save.SetFilter(QStringLiteral("csv-Dateien|*.csv")); }

  // Answers the next dialog with `answer`, noting what it offered first.
  void Answer(const std::optional<QString>& answer) {
    Save.SetRunner([this, answer](QFileDialog& dialog) {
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
  EXPECT_TRUE(Save.Execute());
  const QString listFolder = QDir(list.path()).canonicalPath();
  const QString otherFolder = QDir(other.path()).canonicalPath();
  EXPECT_EQ(folders, (std::vector<QString>{listFolder, listFolder, otherFolder}));
  EXPECT_EQ(names, (std::vector<QString>{QString(), QString(), QStringLiteral("kurz.csv")}));
}

TEST(DialogDateLocaleTest, SystemsOwnGermanElseGermanAsInGermany) {
  struct Case {
    QLocale system;
    QLocale dates;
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
    EXPECT_EQ(DialogDateLocale(c.system).name(), c.dates.name()) << c.system.name().toStdString();
  }
}

// What the dialog's detail view shows for a file of 1,234 bytes last changed
// on 3 December 2026 at 14:05.
TEST_F(SaveDialogTest, DateColumnIsGermanAndSizesKeepTheSystemsNumbers) {
  if (QLocale::system().language() == QLocale::German) {
    GTEST_SKIP() << "the system's own locale is German; Qt already writes German dates";
  }
  const QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("alt.csv")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(1234, 'x'));
  ASSERT_TRUE(file.flush());  // before the time is set, or the write sets it again
  ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 3), QTime(14, 5)),
                               QFileDevice::FileModificationTime));
  file.close();

  QString date;
  QString size;
  Save.SetRunner([&](QFileDialog& dialog) -> std::optional<QString> {
    dialog.setDirectory(folder.path());
    const auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return std::nullopt;
    const QAbstractItemModel& model = *view->model();
    // The dialog lists the folder on a thread of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      const QModelIndex files = view->rootIndex();
      if (model.rowCount(files) != 1) return false;
      date = model.index(0, 3, files).data().toString();
      size = model.index(0, 1, files).data().toString();
      return !date.isEmpty() && !size.isEmpty();
    }));
    return std::nullopt;
  });
  Save.Execute();

  EXPECT_EQ(date, QStringLiteral("03.12.26 14:05"));
  EXPECT_EQ(size, QLocale::system().formattedDataSize(1234));
}

}  // namespace
}  // namespace listtrim
