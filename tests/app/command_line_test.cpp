/*
 * Checks how a command line is parsed and when the program finds no display, each with a table of
 * cases run through one test body. A parse case spells out the whole expected result, so it also
 * shows which values stay at their defaults. The display cases work through the environment of the
 * test process, so their fixture saves three variables before a case and puts them back after it.
 * Two plain tests beside them cover a usage error and the version and help texts.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "app/display_check.h"
#include "app/help_text.h"
#include "app/version.h"
#include "tests/support/qt_printers.h"

namespace listtrim {
namespace {

using Action = CommandLine::Action;

// Command lines that parse; their wrong siblings and the texts they get are
// tested on the real program (program_test.cpp).
struct ParseCase {
  // Becomes the last part of the test's name, so it must be unique in its table and made of
  // letters, digits and underscores.
  const char* name;
  std::vector<std::string> arguments;  // after the program's name
  Action action;
  // No file and an empty file name are different results: no arguments give nullopt, one empty
  // argument gives an empty string.
  std::optional<QString> file;
  // Plain bytes, unlike `file`: a batch name must come out exactly as it went in, even where it is
  // not UTF-8.
  std::string input;
  std::string output;
  // Stays 1 where the command line gives no --cuts, also for the actions that cut nothing.
  int cuts;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside ParseCase; without it
// a failure would print the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsWhatTheCommandLineAsksFor) {
  const ParseCase& c = GetParam();
  // The program's name comes first, as in argv.
  std::vector<std::string> arguments = {"/usr/bin/listtrim"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const CommandLine command = ParseCommandLine(arguments);
  // The error text is printed with a wrong action, so that a case unexpectedly refused says why.
  EXPECT_EQ(command.action, c.action) << command.error.toStdString();
  EXPECT_EQ(command.file, c.file);
  EXPECT_EQ(command.input, c.input);
  EXPECT_EQ(command.output, c.output);
  EXPECT_EQ(command.cuts, c.cuts);
  EXPECT_EQ(command.error, QString());
}

// A repeated option is no error: --cuts=5 followed by --cuts=2 gives 2. A literal is broken after
// an escape where the next letter would be read as a further hex digit, as the e after \x9f. In
// the window's name the byte FC becomes the single UTF-16 unit DCFC, that is DC00 plus the byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    testing::Values(
        ParseCase{"Nothing", {}, Action::kWindow, std::nullopt, "", "", 1},
        ParseCase{
            "WindowWithFile", {"/daten/user.csv"}, Action::kWindow, "/daten/user.csv", "", "", 1},
        ParseCase{"WindowWithEmptyName", {""}, Action::kWindow, "", "", "", 1},
        ParseCase{
            "FileThatLooksLikeAnOption", {"--", "-x.csv"}, Action::kWindow, "-x.csv", "", "", 1},
        ParseCase{"Batch",
                  {"--batch", "ein.csv", "aus.csv"},
                  Action::kBatch,
                  std::nullopt,
                  "ein.csv",
                  "aus.csv",
                  1},
        ParseCase{"BatchOptionsAfterFiles",
                  {"ein.csv", "aus.csv", "--cuts", "3", "--batch"},
                  Action::kBatch,
                  std::nullopt,
                  "ein.csv",
                  "aus.csv",
                  3},
        ParseCase{"BatchNoCut",
                  {"--batch", "--cuts=0", "ein.csv", "aus.csv"},
                  Action::kBatch,
                  std::nullopt,
                  "ein.csv",
                  "aus.csv",
                  0},
        ParseCase{"BatchLastCutsCounts",
                  {"--batch", "--cuts=5", "--cuts=2", "e", "a"},
                  Action::kBatch,
                  std::nullopt,
                  "e",
                  "a",
                  2},
        ParseCase{"BatchLargestCount",
                  {"--batch", "--cuts", "2147483647", "e", "a"},
                  Action::kBatch,
                  std::nullopt,
                  "e",
                  "a",
                  2147483647},
        ParseCase{"BatchFilesWithBlanksAndUmlauts",
                  {"--batch", "mein ö.csv", "Straße 1.csv"},
                  Action::kBatch,
                  std::nullopt,
                  "mein ö.csv",
                  "Straße 1.csv",
                  1},
        // Names in Windows-1252 are no UTF-8; they still name their files.
        ParseCase{"BatchFilesInWindows1252",
                  {"--batch", "M\xfcller.csv", "gek\xfcrzt.csv"},
                  Action::kBatch,
                  std::nullopt,
                  "M\xfcller.csv",
                  "gek\xfcrzt.csv",
                  1},
        ParseCase{"WindowWithUmlautFile",
                  {"/daten/Stra\xc3\x9f"
                   "e.csv"},
                  Action::kWindow,
                  QStringLiteral("/daten/Straße.csv"),
                  "",
                  "",
                  1},
        // The window keeps such a name's bytes too, each as its escape.
        ParseCase{"WindowWithFileInWindows1252",
                  {"/daten/M\xfcller.csv"},
                  Action::kWindow,
                  QString::fromUtf16(u"/daten/M\xdcfc"
                                     u"ller.csv"),
                  "",
                  "",
                  1},
        ParseCase{"Help", {"--help"}, Action::kHelp, std::nullopt, "", "", 1},
        ParseCase{
            "HelpWinsOverErrors", {"--batch", "--help"}, Action::kHelp, std::nullopt, "", "", 1},
        ParseCase{"HelpAndVersion", {"-hv"}, Action::kHelp, std::nullopt, "", "", 1},
        ParseCase{"Version", {"--version"}, Action::kVersion, std::nullopt, "", "", 1}),
    [](const testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

TEST(CommandLineTest, ErrorsCarryAMessageAndNothingElse) {
  const CommandLine command = ParseCommandLine({"listtrim", "--batch", "nur-eine.csv"});
  EXPECT_EQ(command.action, Action::kUsageError);
  EXPECT_EQ(command.error, QStringLiteral("Nach --batch fehlt AUSGABE."));
  // The one name that was given is not handed on, so a caller cannot mistake half a command line
  // for a usable one.
  EXPECT_EQ(command.input, "");
  EXPECT_EQ(command.file, std::nullopt);
}

TEST(CommandLineTest, VersionIsTheProjectsVersion) {
  // The macro must be a string literal, as it is joined with its neighbours when compiled.
  EXPECT_EQ(VersionText(), QStringLiteral("listtrim " LISTTRIM_VERSION "\n"));
  EXPECT_TRUE(HelpText().startsWith(UsageText()));
}

// --- whether there is a display -------------------------------------------------

struct DisplayCase {
  const char* name;
  const char* platform;  // null: not set
  // Here and in the two fields around it null removes the variable while "" sets it to nothing;
  // the cases expect both to count as no display.
  const char* display;
  const char* wayland;
  // Not looked at on Windows, where the test expects a display in each case.
  bool missing;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

// The environment belongs to the whole process: a value left behind by a case would change what
// later tests see.
class NoDisplayTextTest : public testing::TestWithParam<DisplayCase> {
 protected:
  // The test program's own environment comes back after each case.
  void SetUp() override {
    // An unset variable and an empty one both read as an empty array, so whether it was set is
    // noted separately.
    for (const char* name : kNames)
      saved_.push_back(Saved{name, qgetenv(name), qEnvironmentVariableIsSet(name)});
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      if (s.set) {
        qputenv(s.name, s.value);
      } else {
        // Putting back an empty value instead would leave the variable set where it was not
        // before.
        qunsetenv(s.name);
      }
    }
  }
  static void Set(const char* name, const char* value) {
    if (value) {
      qputenv(name, QByteArray(value));
    } else {
      qunsetenv(name);
    }
  }

  // Must name each variable the test body sets, or its change would outlast the case.
  static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};

 private:
  struct Saved {
    const char* name;
    QByteArray value;
    bool set;
  };
  std::vector<Saved> saved_;
};

TEST_P(NoDisplayTextTest, IsEmptyWhenAWindowCanBeShown) {
  // All three variables are set or removed in each case, so the desktop the tests run on has no
  // say in the result.
  const DisplayCase& c = GetParam();
  Set("QT_QPA_PLATFORM", c.platform);
  Set("DISPLAY", c.display);
  Set("WAYLAND_DISPLAY", c.wayland);
#ifdef Q_OS_WIN
  // Windows always has its desktop, whatever the variables say.
  EXPECT_TRUE(NoDisplayText().isEmpty()) << NoDisplayText().toStdString();
#else
  EXPECT_EQ(NoDisplayText().isEmpty(), !c.missing) << NoDisplayText().toStdString();
#endif
}

// A chosen platform such as "offscreen" is enough without either display variable, and an empty
// DISPLAY does not hide a Wayland display.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoDisplayTextTest,
    testing::Values(DisplayCase{"X11", nullptr, ":0", nullptr, false},
                    DisplayCase{"Wayland", nullptr, nullptr, "wayland-0", false},
                    DisplayCase{"WaylandWithEmptyDisplay", nullptr, "", "wayland-0", false},
                    DisplayCase{"PlatformChosen", "offscreen", nullptr, nullptr, false},
                    DisplayCase{"NothingSet", nullptr, nullptr, nullptr, true},
                    DisplayCase{"AllEmpty", "", "", "", true}),
    [](const testing::TestParamInfo<DisplayCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace listtrim
