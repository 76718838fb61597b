#include "platform/application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QToolButton>
#include <QtTest/QTest>
#include <new>
#include <string>
#include <vector>

#include "core/failure/failure.h"
#include "core/failure/in_out_error.h"
#include "core/list/cell_grid.h"
#include "tests/support/qt_printers.h"
#include "tests/support/reference.h"

namespace listtrim {
namespace {

TEST(ApplicationTitleTest, FileNameUpToFirstDotWithTheRestInLowerCase) {
  struct Case {
    const char* path;
    const char16_t* title;
  };
  // The folder goes first, then everything from the first dot: "LISTTRIM.EXE" becomes "LISTTRIM"
  // and then "Listtrim". The first letter keeps its case, lower-casing also covers letters outside
  // ASCII, and a name that begins with a dot leaves nothing.
  const Case cases[] = {
      {"/usr/bin/listtrim", u"listtrim"},
      {"/opt/tools/ListTrim", u"Listtrim"},
      {"/opt/tools/LISTTRIM.EXE", u"Listtrim"},
      {"listtrim.tar.gz", u"listtrim"},
      {"/opt/ÄRGER.bin", u"Ärger"},
      {"/opt/tools/x", u"x"},
      {"/opt/tools/.hidden", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplicationTitle(QString::fromUtf8(c.path)), QString::fromUtf16(c.title)) << c.path;
  }
}

// The expected text is the name of the test executable, so renaming that target breaks this test,
// as would a title left behind by another one.
TEST(ApplicationTitleTest, ComesFromTheRunningExecutable) {
  EXPECT_EQ(Application->Title(), QStringLiteral("platform_test"));
}

TEST(ErrorTextTest, FullStopAfterLastByteAboveDot) {
  struct Case {
    const char* message;
    const char* text;
  };
  // The byte is compared with '.', 0x2e: '2' is 0x32 and gets a full stop, a blank is 0x20 and
  // gets none. The last byte of the UTF-8 "ß" is 0x9f, which is above '.' only when compared as
  // unsigned. An empty message has no last byte and stays empty.
  const Case cases[] = {
      {"Datei nicht gefunden", "Datei nicht gefunden."},
      {"E/A-Fehler 32", "E/A-Fehler 32."},
      {"Schon zu Ende.", "Schon zu Ende."},
      {"Fertig!", "Fertig!"},     // '!' sorts below '.'
      {"Pfad C:/", "Pfad C:/."},  // '/' sorts just above '.'
      {"Falsches Ma\xc3\x9f", "Falsches Ma\xc3\x9f."},
      {"Leerzeichen ", "Leerzeichen "},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorText(c.message), QString::fromUtf8(c.text)) << c.message;
  }
}

// Without a loaded translation, translate() returns the English source text, so the button texts
// also show that Qt's German catalogue is installed.
TEST(ApplicationLocaleTest, SpeaksGerman) {
  EXPECT_EQ(QLocale().language(), QLocale::German);
  // Qt's own dialogs take their button texts from its translations.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Speichern"));
}

struct Shown {
  QString caption;
  QString text;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
  *out << '{' << shown.caption.toStdString() << ", " << shown.text.toStdString() << '}';
}

class CentralCatchTest : public testing::Test {
 protected:
  void SetUp() override {
    savedTitle_ = Application->Title();
    Application->SetTitle(ApplicationTitle(QStringLiteral("/usr/bin/listtrim")));
    // SetErrorBox hands back the box it replaces. The new one captures this fixture, so it must be
    // gone before the fixture is destroyed; TearDown sees to that.
    savedBox_ = Application->SetErrorBox([this](const QString& caption, const QString& text) {
      shown_.push_back({caption, text});
    });
  }
  void TearDown() override {
    Application->SetErrorBox(savedBox_);
    Application->SetTitle(savedTitle_);
  }

  std::vector<Shown> shown_;

 private:
  QString savedTitle_;
  TApplication::ErrorBox savedBox_;
};

// The second handler runs only if the first one's exception does not leave CallHandler.
TEST_F(CentralCatchTest, ShowsTheFailureAndCarriesOn) {
  bool carriedOn = false;
  Application->CallHandler([] { throw EInOutError(io_code::kFileNotFound); });
  Application->CallHandler([&] { carriedOn = true; });

  EXPECT_TRUE(carriedOn);
  EXPECT_EQ(shown_, (std::vector<Shown>{{"listtrim", "Datei nicht gefunden."}}));
}

TEST_F(CentralCatchTest, StepStoppedByTheUserShowsNoBox) {
  bool carriedOn = false;
  Application->CallHandler([] { throw StepCancelled(); });
  Application->CallHandler([&] { carriedOn = true; });

  EXPECT_TRUE(carriedOn);
  EXPECT_EQ(shown_, std::vector<Shown>());
}

TEST_F(CentralCatchTest, ShowsGridFailuresWithTheirGermanText) {
  CellGrid grid = reference::WindowGrid();
  Application->CallHandler([&] { grid.SetFixedRows(grid.RowCount()); });

  EXPECT_EQ(shown_,
            (std::vector<Shown>{
                {"listtrim", "Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl sein."}}));
}

TEST_F(CentralCatchTest, OutOfMemoryInGerman) {
  Application->CallHandler([] { throw std::bad_alloc(); });

  EXPECT_EQ(shown_, (std::vector<Shown>{{"listtrim", "Zu wenig Arbeitsspeicher."}}));
}

// The thrown int is no std::exception and has no message of its own, yet must still give a text.
// Only non-empty texts are asked for, since the wording of at() differs between standard
// libraries.
TEST_F(CentralCatchTest, ShowsFailuresOfLibraries) {
  Application->CallHandler([] { (void)std::vector<int>().at(1); });
  Application->CallHandler([] { throw 42; });

  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_FALSE(shown_[0].text.isEmpty());
  EXPECT_FALSE(shown_[1].text.isEmpty());
}

// A form-like receiver for Bind.
class Handlers : public QObject {
 public:
  // The sender is recorded before the throw, otherwise the test could not tell that the handler
  // was reached.
  void Click(QObject* Sender) {
    senders.push_back(Sender);
    throw EInOutError(io_code::kAccessDenied);
  }
  std::vector<QObject*> senders;
};

// Qt does not support exceptions passing through its event handling, so the bound call has to
// catch them itself. The second click shows that the binding outlives a failure.
TEST_F(CentralCatchTest, BoundHandlerGetsTheButtonAndItsFailureIsShown) {
  Handlers handlers;
  QToolButton button;
  Application->Bind(&button, &handlers, &Handlers::Click);

  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);

  EXPECT_EQ(handlers.senders, (std::vector<QObject*>{&button, &button}));
  EXPECT_EQ(shown_, (std::vector<Shown>(2, {"listtrim", "Dateizugriff verweigert."})));
}

}  // namespace
}  // namespace listtrim
