#include "app/open_at_start.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/application.h"
#include "tests/support/qt_files.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

// The program started with a file: the window opens with its path in the
// path field and loads it once the event loop runs, as a click on "1" would.
class OpenAtStartTest : public testing::Test {
 protected:
  void SetUp() override {
    savedBox_ = Application->SetErrorBox(
        [this](const QString& /*caption*/, const QString& text) { errors.push_back(text); });
  }
  void TearDown() override { Application->SetErrorBox(savedBox_); }

  QString WriteFile(const QString& name, const QByteArray& bytes) {
    return testing_support::WriteFile(folder, name, bytes);
  }

  // The cell texts shown under the header, row by row.
  std::vector<QStringList> Rows() const {
    const QAbstractItemModel& model = *form.liste->model();
    std::vector<QStringList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
      QStringList& row = rows.emplace_back();
      for (int c = 0; c < model.columnCount(); ++c) row << model.index(r, c).data().toString();
    }
    return rows;
  }

  TForm1 form;
  QTemporaryDir folder;
  std::vector<QString> errors;

 private:
  TApplication::ErrorBox savedBox_;
};

TEST_F(OpenAtStartTest, ShowsThePathAndLoadsTheListOnceTheLoopRuns) {
  const QString path = WriteFile(QStringLiteral("user.csv"),
                                 "Name;Vorname;Ort;PLZ;Strasse;Telefon;Nr;Pfad\r\n"
                                 "M\xc3\xbcller;Anna;K\xc3\xb6ln;50667;;;7;/a/b/c\r\n");
  form.show();
  LoadAtStart(form, path);
  EXPECT_EQ(form.datei->text(), path);
  const std::vector<QStringList> before = Rows();
  EXPECT_EQ(before.size(), 4u);  // the fresh grid: four empty rows under the header

  ASSERT_TRUE(QTest::qWaitFor([this] { return Rows().size() == 1; }, 5000));
  EXPECT_EQ(Rows(),
            (std::vector<QStringList>{{"Müller", "Anna", "Köln", "50667", "", "", "7", "/a/b/c"}}));
  EXPECT_EQ(form.liste->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Pfad"));
  EXPECT_EQ(form.datei->text(), path);
  EXPECT_EQ(errors, std::vector<QString>());
}

TEST_F(OpenAtStartTest, AMissingFileShowsInTheErrorBoxAndTheWindowStays) {
  const QString path = folder.filePath(QStringLiteral("fehlt.csv"));
  form.show();
  LoadAtStart(form, path);

  ASSERT_TRUE(QTest::qWaitFor([this] { return !errors.empty(); }, 5000));
  QTest::qWait(50);  // no second box follows
  EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Datei nicht gefunden.")});
  EXPECT_EQ(form.datei->text(), path);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(Rows(), std::vector<QStringList>(4, QStringList(8, QString())));
}

#ifndef _WIN32
// Windows names files in UTF-16, so that every name there is text.
// A name that is no valid UTF-8, as the shell hands it over: the window
// loads that very file, as the batch mode would.
TEST_F(OpenAtStartTest, ANameThatIsNoUtf8LoadsItsFile) {
  // Qt cannot remove what it cannot name, so not in `folder`.
  const testing_support::TempFolder bytesFolder;
  const std::string name = bytesFolder /
                           "\xfc"
                           "ber.csv";
  testing_support::WriteFile(name, "Kopf\r\nM\xfcller;;;;;;;/a/b\r\n");
  const CommandLine command = ParseCommandLine({"listtrim", name});
  ASSERT_TRUE(command.file);
  form.show();
  LoadAtStart(form, *command.file);

  ASSERT_TRUE(QTest::qWaitFor([this] { return Rows().size() == 1 || !errors.empty(); }, 5000));
  EXPECT_EQ(errors, std::vector<QString>());
  EXPECT_EQ(Rows(), (std::vector<QStringList>{{"Müller", "", "", "", "", "", "", "/a/b"}}));
}
#endif

}  // namespace
}  // namespace listtrim
