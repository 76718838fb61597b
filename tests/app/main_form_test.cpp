#include "app/main_form.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <optional>
#include <vector>

#include "platform/application.h"
#include "tests/support/qt_printers.h"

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
    });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  void TearDown() override { Application->SetErrorBox(savedBox_); }

  QString WriteFile(const QString& name, const QByteArray& bytes) {
    QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }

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

  EXPECT_EQ(Shown(), std::vector<QStringList>(5, QStringList(8, QString())));
  EXPECT_TRUE(form.liste->horizontalHeader()->isVisible());
  EXPECT_EQ(ColumnWidths(), std::vector<int>(8, 120));
  EXPECT_EQ(form.liste->rowHeight(0), 18);
  EXPECT_EQ(form.liste->horizontalHeader()->height(), 18);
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
  EXPECT_EQ(ColumnWidths(), (std::vector<int>{120, 120, 120, 120, 120, 120, 50, 400}));
  EXPECT_EQ(form.liste->rowHeight(1), 18);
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
  EXPECT_EQ(ColumnWidths(), std::vector<int>(8, 120));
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

TEST_F(MainFormTest, ButtonThreeWritesTheShownColumnsToTheChosenFile) {
  Load(WriteFile(QStringLiteral("user.csv"), kList));
  const QString target = folder.filePath(QStringLiteral("gekürzt.csv"));
  form.Save->SetRunner([&](QFileDialog&) { return std::optional<QString>(target); });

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
  form.Save->SetRunner([&](QFileDialog&) {
    ++asked;
    return std::optional<QString>();
  });

  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);

  EXPECT_EQ(asked, 1);
  EXPECT_EQ(errors, std::vector<QString>());
  EXPECT_EQ(ReadFile(existing), QByteArray("alter Inhalt\r\n"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("alt.csv")});
}

}  // namespace
}  // namespace listtrim
