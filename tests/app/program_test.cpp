// The program as a separate process: its command line, the batch mode and
// the start without a display. Every run has no display (kNoDisplay) unless a
// test says otherwise, which proves that none of these needs one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/version.h"
#include "tests/app/run_program.h"
#include "tests/support/gzip_text.h"
#include "tests/support/temp_folder.h"

namespace listtrim::testing_support {
namespace {

// The entry, which runs `--batch IN OUT` itself and hands every other call
// to the full program.
const std::string kProgram = LISTTRIM_PROGRAM;
const std::string kFullProgram = LISTTRIM_WINDOW_PROGRAM;

const std::string kUsage =
    "Aufruf: listtrim [DATEI]\n"
    "        listtrim --batch [--cuts N] EINGABE AUSGABE\n"
    "        listtrim --help | --version\n";

// --- --help and --version --------------------------------------------------

struct InfoCase {
  const char* name;
  std::vector<std::string> arguments;
  bool help;  // else the version
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class InfoTest : public testing::TestWithParam<InfoCase> {};

TEST_P(InfoTest, PrintsToStandardOutputAndSucceeds) {
  const InfoCase& c = GetParam();
  const ProgramResult result = RunProgram(kProgram, c.arguments);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  if (c.help) {
    EXPECT_EQ(result.out.substr(0, kUsage.size()), kUsage);
    for (const char* line :
         {"\n  --batch ", "\n  --cuts N ", "\n  -h, --help ", "\n  -v, --version ",
          "\nRückgabewert: 0 bei Erfolg; 1, wenn ein Schritt fehlschlägt"}) {
      EXPECT_NE(result.out.find(line), std::string::npos) << "no \"" << line << "\" in the help";
    }
    // Every line fits a terminal 80 columns wide: a column for each character,
    // that is each UTF-8 byte but the continuation bytes.
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      const auto columns = std::count_if(line.begin(), line.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
      });
      EXPECT_LE(columns, 80) << line;
    }
  } else {
    EXPECT_EQ(result.out, "listtrim " LISTTRIM_VERSION "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InfoTest,
    testing::Values(InfoCase{"Help", {"--help"}, true}, InfoCase{"ShortHelp", {"-h"}, true},
                    InfoCase{"HelpBeforeBatch", {"--batch", "--help"}, true},
                    InfoCase{"HelpWithFile", {"liste.csv", "-h"}, true},
                    InfoCase{"Version", {"--version"}, false},
                    InfoCase{"ShortVersion", {"-v"}, false},
                    InfoCase{"VersionWithBatch", {"--batch", "a", "b", "--version"}, false}),
    [](const testing::TestParamInfo<InfoCase>& param) { return std::string(param.param.name); });

TEST(ProgramTest, HelpToAFullDiskFails) {
  EXPECT_EQ(RunProgram(kProgram, {"--help"}, kNoDisplay, "/dev/full").status, 1);
}

// An entry with no window program beside it nor where it would be installed
// says which one is missing, and fails.
TEST(ProgramTest, AnEntryWithoutTheWindowProgramSaysSo) {
  const TempFolder folder;
  const std::string entry = folder / "listtrim";
  std::filesystem::copy_file(kProgram, entry);
  const ProgramResult result = RunProgram(entry, {"--version"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "listtrim: Das Programm des Fensters fehlt (listtrim-window).\n");
}

// --- a wrong command line ----------------------------------------------------

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string message;  // the first line on standard error
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, SaysWhatIsWrongShowsTheUsageAndExitsWithTwo) {
  const UsageCase& c = GetParam();
  const ProgramResult result = RunProgram(kProgram, c.arguments);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "listtrim: " + c.message + "\n" + kUsage);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageTest,
    testing::Values(
        UsageCase{"UnknownOption", {"--quiet"}, "Unbekannte Option „--quiet“."},
        UsageCase{"UnknownShortOption", {"-x", "a.csv"}, "Unbekannte Option „-x“."},
        UsageCase{"BatchWithoutFiles", {"--batch"}, "Nach --batch fehlen EINGABE und AUSGABE."},
        UsageCase{"BatchWithoutOutput", {"--batch", "a.csv"}, "Nach --batch fehlt AUSGABE."},
        UsageCase{"BatchWithThreeFiles",
                  {"--batch", "a.csv", "b.csv", "c.csv"},
                  "Nach --batch werden nur EINGABE und AUSGABE erwartet, nicht auch „c.csv“."},
        UsageCase{"CutsWithoutNumber",
                  {"--batch", "a.csv", "b.csv", "--cuts"},
                  "Nach --cuts fehlt die Anzahl N."},
        UsageCase{"CutsNegative",
                  {"--batch", "--cuts", "-1", "a.csv", "b.csv"},
                  "Ungültige Anzahl für --cuts: „-1“ (erwartet wird eine ganze Zahl von 0 bis "
                  "2147483647)."},
        UsageCase{"CutsNotANumber",
                  {"--batch", "--cuts=zwei", "a.csv", "b.csv"},
                  "Ungültige Anzahl für --cuts: „zwei“ (erwartet wird eine ganze Zahl von 0 bis "
                  "2147483647)."},
        UsageCase{"CutsTooLarge",
                  {"--batch", "--cuts", "99999999999", "a.csv", "b.csv"},
                  "Ungültige Anzahl für --cuts: „99999999999“ (erwartet wird eine ganze Zahl von 0 "
                  "bis 2147483647)."},
        UsageCase{
            "CutsWithoutBatch", {"--cuts", "2", "a.csv"}, "--cuts gilt nur zusammen mit --batch."},
        UsageCase{"BatchGivenAValue",
                  {"--batch=ja", "a.csv", "b.csv"},
                  "Die Option „--batch“ nimmt keinen Wert."},
        UsageCase{"TwoFilesForTheWindow",
                  {"a.csv", "b.csv"},
                  "Das Fenster öffnet nur eine DATEI, nicht auch „b.csv“."},
        // A name with a line feed or another control byte stays on the line.
        UsageCase{"ANameWithALineFeed",
                  {"a.csv", "b\n\\c\x1b.csv"},
                  "Das Fenster öffnet nur eine DATEI, nicht auch „b\\n\\\\c\\x1b.csv“."}),
    [](const testing::TestParamInfo<UsageCase>& param) { return std::string(param.param.name); });

// --- the window without a display ---------------------------------------------

struct NoDisplayCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<EnvironmentChange> environment;
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class NoDisplayTest : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, SaysSoInOneGermanLineAndExitsWithOne) {
  const NoDisplayCase& c = GetParam();
  const ProgramResult result = RunProgram(kProgram, c.arguments, c.environment);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "listtrim: Keine grafische Oberfläche gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist "
            "gesetzt).\n");
}

const std::vector<EnvironmentChange> kNothingSet = {{"QT_QPA_PLATFORM", std::nullopt},
                                                    {"DISPLAY", std::nullopt},
                                                    {"WAYLAND_DISPLAY", std::nullopt}};
const std::vector<EnvironmentChange> kAllEmpty = {
    {"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplayTest,
                         testing::Values(NoDisplayCase{"DisplayEmpty", {}, kNoDisplay},
                                         NoDisplayCase{"NothingSet", {}, kNothingSet},
                                         NoDisplayCase{"AllEmpty", {}, kAllEmpty},
                                         NoDisplayCase{"WithAFile", {"liste.csv"}, kNoDisplay}),
                         [](const testing::TestParamInfo<NoDisplayCase>& param) {
                           return std::string(param.param.name);
                         });

// --- the batch mode ----------------------------------------------------------

// A header, a Windows-1252 line ended by CR LF with a ninth field, a line with
// a quoted semicolon, blanks and a quoted path ended by a lone LF, and a line
// of two fields.
const std::string kList =
    "Name;Vorname;Ort;PLZ;Strasse;Telefon;Nr;Pfad;Extra\r\n"
    "M\xfcller;Anna;K\xf6ln;50667;Hauptstr. 1;0221 123;7;C:/daten/anna/profil.txt;x\r\n"
    "\"Schmidt; Sohn\"; Bernd ;Bonn;53111;;;8;\"/home/bernd/y\"\n"
    "kurz;a/b/c\n";

// The same list saved after `pathAnna` and `pathBernd` became its paths.
std::string Saved(const std::string& pathAnna, const std::string& pathBernd) {
  return "Name;Vorname;Ort;PLZ;Strasse;Telefon;Nr;Pfad\r\n"
         "M\xfcller;Anna;K\xf6ln;50667;Hauptstr. 1;0221 123;7;" +
         pathAnna +
         "\r\n"
         "Schmidt; Sohn;Bernd;Bonn;53111;;;8;" +
         pathBernd +
         "\r\n"
         "kurz;a/b/c;;;;;;\r\n";
}

const std::string kEarlier = "die fr\xfchere Ausgabe\r\n";

// Where AUSGABE names before the run.
enum class OutputPlace {
  kFile,             // a file, holding `earlierOutput` when there is one
  kReadOnlyFile,     // a file its owner may only read, holding `earlierOutput`
  kFolder,           // a folder, holding a file with `earlierOutput`
  kInMissingFolder,  // a file in a folder that is not there
};

struct BatchCase {
  const char* name;
  std::optional<std::string> input;  // none: there is no input file
  std::vector<std::string> options;
  std::optional<std::string> earlierOutput;  // none: nothing at the output's place
  int status;
  std::string err;  // "EINGABE" and "AUSGABE" stand for the names given
  // What the output's place holds after the run, as `earlierOutput` stands
  // for it before; none: nothing is there.
  std::optional<std::string> output;
  OutputPlace place = OutputPlace::kFile;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class BatchTest : public testing::TestWithParam<BatchCase> {};

// The entry and the full program alike.
TEST_P(BatchTest, RunsTheStepsOrStopsAtTheFirstFailure) {
  const BatchCase& c = GetParam();
  if (c.place == OutputPlace::kReadOnlyFile && ::geteuid() == 0) {
    GTEST_SKIP() << "root may replace a read-only file";
  }
  for (const std::string& program : {kProgram, kFullProgram}) {
    SCOPED_TRACE(program);
    const TempFolder folder;
    const std::string input = folder / "liste.csv";
    const std::string output =
        folder / (c.place == OutputPlace::kInMissingFolder ? "fehlt/gekürzt.csv" : "gekürzt.csv");
    // For a folder, the file in it.
    const std::string outputFile = c.place == OutputPlace::kFolder ? output + "/darin.csv" : output;
    if (c.input) WriteFile(input, *c.input);
    if (c.place == OutputPlace::kFolder) std::filesystem::create_directory(output);
    if (c.earlierOutput) WriteFile(outputFile, *c.earlierOutput);
    if (c.place == OutputPlace::kReadOnlyFile) {
      std::filesystem::permissions(output, std::filesystem::perms::owner_read);
    }

    std::vector<std::string> arguments = {"--batch"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {input, output});
    const ProgramResult result = RunProgram(program, arguments);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    std::string err = c.err;
    for (const auto& [placeholder, name] : {std::pair{"EINGABE", input}, {"AUSGABE", output}}) {
      if (const auto at = err.find(placeholder); at != std::string::npos) {
        err.replace(at, std::string_view(placeholder).size(), name);
      }
    }
    EXPECT_EQ(result.err, err);
    ASSERT_EQ(std::filesystem::exists(output), c.output.has_value());
    if (c.output) {
      EXPECT_EQ(std::filesystem::is_directory(output), c.place == OutputPlace::kFolder);
      EXPECT_EQ(ReadFile(outputFile), *c.output);
    }
    // Nothing is left behind beside the output, and the input is untouched;
    // a missing folder is not made.
    EXPECT_EQ(Names(folder.Path()).size(),
              static_cast<std::size_t>(c.input.has_value() + c.output.has_value()));
    if (c.input) {
      EXPECT_EQ(ReadFile(input), *c.input);
    }
  }
}

const std::string kEmptyRow = ";;;;;;;\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchTest,
    testing::Values(
        BatchCase{"OneCut", kList, {}, std::nullopt, 0, "", Saved("C:/daten/anna", "/home/bernd")},
        BatchCase{"NoCut",
                  kList,
                  {"--cuts", "0"},
                  std::nullopt,
                  0,
                  "",
                  Saved("C:/daten/anna/profil.txt", "/home/bernd/y")},
        BatchCase{"TwoCuts", kList, {"--cuts=2"}, std::nullopt, 0, "", Saved("C:/daten", "/home")},
        BatchCase{"ThreeCuts", kList, {"--cuts", "3"}, std::nullopt, 0, "", Saved("C:", "")},
        // Far more cuts than slashes: all paths empty, and soon.
        BatchCase{"MostCuts", kList, {"--cuts", "2147483647"}, std::nullopt, 0, "", Saved("", "")},
        BatchCase{"ReplacesAnEarlierOutput",
                  kList,
                  {},
                  kEarlier,
                  0,
                  "",
                  Saved("C:/daten/anna", "/home/bernd")},
        // As in a fresh window: an empty list changes no row of the grid,
        // whose five empty rows are then saved.
        BatchCase{"EmptyInput",
                  "",
                  {},
                  std::nullopt,
                  0,
                  "",
                  kEmptyRow + kEmptyRow + kEmptyRow + kEmptyRow + kEmptyRow},
        // A gzip file, whatever its name, is read as the list it holds; a
        // damaged or cut-short one fails as a read does, before a byte is
        // saved.
        BatchCase{"GzipInput",
                  Gzipped(kList),
                  {},
                  kEarlier,
                  0,
                  "",
                  Saved("C:/daten/anna", "/home/bernd")},
        BatchCase{"GzipMembers",
                  Gzipped(kList.substr(0, 60)) + Gzipped(kList.substr(60), 9),
                  {"--cuts", "2"},
                  std::nullopt,
                  0,
                  "",
                  Saved("C:/daten", "/home")},
        BatchCase{"GzipCutShort",
                  Gzipped(kList).substr(0, Gzipped(kList).size() - 4),
                  {},
                  kEarlier,
                  1,
                  "listtrim: EINGABE: Versuch hinter dem Dateiende zu lesen.\n",
                  kEarlier},
        BatchCase{"GzipDamaged",
                  Gzipped(kList) + "kein gzip",
                  {},
                  kEarlier,
                  1,
                  "listtrim: EINGABE: E/A-Fehler 30.\n",
                  kEarlier},
        BatchCase{"MissingInput",
                  std::nullopt,
                  {},
                  kEarlier,
                  1,
                  "listtrim: EINGABE: Datei nicht gefunden.\n",
                  kEarlier},
        BatchCase{"MissingInputNoOutput",
                  std::nullopt,
                  {},
                  std::nullopt,
                  1,
                  "listtrim: EINGABE: Datei nicht gefunden.\n",
                  std::nullopt},
        // The load fails when it makes the only line the fixed header row,
        // so nothing is saved.
        BatchCase{"OneLineInput",
                  "Kopf;a;b;c;d;e;f;x/y\r\n",
                  {},
                  kEarlier,
                  1,
                  "listtrim: EINGABE: Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl "
                  "sein.\n",
                  kEarlier},
        BatchCase{"OneLineInputNoOutput",
                  "Kopf;a;b;c;d;e;f;x/y\r\n",
                  {},
                  std::nullopt,
                  1,
                  "listtrim: EINGABE: Die Anzahl fester Zeilen muß kleiner als die Zeilenanzahl "
                  "sein.\n",
                  std::nullopt},
        // An output that cannot be written: the run fails with the save's
        // text and leaves what was there before.
        BatchCase{"OutputThatIsAFolder",
                  kList,
                  {},
                  kEarlier,
                  1,
                  "listtrim: AUSGABE: Ist ein Ordner.\n",
                  kEarlier,
                  OutputPlace::kFolder},
        BatchCase{"OutputInAMissingFolder",
                  kList,
                  {},
                  std::nullopt,
                  1,
                  "listtrim: AUSGABE: Ungültiger Dateiname.\n",
                  std::nullopt,
                  OutputPlace::kInMissingFolder},
        BatchCase{"ReadOnlyOutput",
                  kList,
                  {},
                  kEarlier,
                  1,
                  "listtrim: AUSGABE: Dateizugriff verweigert.\n",
                  kEarlier,
                  OutputPlace::kReadOnlyFile}),
    [](const testing::TestParamInfo<BatchCase>& param) { return std::string(param.param.name); });

// Names are taken as they are: the input may be the output, and names in
// Windows-1252 that are no UTF-8 work as well.
TEST(BatchTest, TakesFileNamesAsTheyAre) {
  struct Case {
    const char* input;
    const char* output;
  };
  const Case cases[] = {{"liste.csv", "liste.csv"}, {"M\xfcller.csv", "gek\xfcrzt.csv"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const TempFolder folder;
    WriteFile(folder / c.input, kList);
    const ProgramResult result =
        RunProgram(kProgram, {"--batch", folder / c.input, folder / c.output});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(folder / c.output), Saved("C:/daten/anna", "/home/bernd"));
  }
}

// --- standard input and output -----------------------------------------------

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  return bytes;
}

// "-" stands for standard input as EINGABE and standard output as AUSGABE,
// pipes included; a name for a descriptor (/dev/stdout) is written where
// the descriptor stands, after what others wrote to it, never replaced.
TEST(BatchTest, StandardInputAndOutput) {
  struct Case {
    const char* name;
    bool inputFromPipe;    // else the input file's name
    bool outputToPipe;     // else to a file that already holds kEarlier
    const char* output;    // AUSGABE, or "" for a file's name
    bool gzipped = false;  // the input is kList as a gzip file
  };
  const Case cases[] = {
      {"pipe-to-pipe", true, true, "-"},
      {"pipe-to-file", true, false, ""},
      {"file-to-pipe", false, true, "-"},
      {"file-to-appending-file", false, false, "-"},
      {"file-to-dev-stdout", false, false, "/dev/stdout"},
      {"gzip-pipe-to-pipe", true, true, "-", true},
      {"gzip-file-to-pipe", false, true, "-", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    const std::string input = folder / "liste.csv";
    const std::string output = folder / "aus.csv";
    const std::string bytes = c.gzipped ? Gzipped(kList) : kList;
    WriteFile(input, bytes);
    WriteFile(output, kEarlier);
    int in[2];
    int out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    // As a shell's ">>": standard output appends to the file.
    const int appending = ::open(output.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appending, 0);
    const std::string target = *c.output ? c.output : output;
    StartedProgram program(kProgram, {"--batch", c.inputFromPipe ? "-" : input, target}, in[0],
                           c.outputToPipe ? out[1] : appending);
    ::close(in[0]);
    ::close(out[1]);
    ::close(appending);
    ASSERT_EQ(::write(in[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(in[1]);
    const std::string piped = ReadAll(out[0]);
    ::close(out[0]);
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_EQ(program.Err(), "");
    const std::string saved = Saved("C:/daten/anna", "/home/bernd");
    if (c.outputToPipe) {
      EXPECT_EQ(piped, saved);
      EXPECT_EQ(ReadFile(output), kEarlier);
    } else {
      EXPECT_EQ(piped, "");
      EXPECT_EQ(ReadFile(output), *c.output ? kEarlier + saved : saved);
    }
  }
}

// To a stream, a failure keeps what was written and ends with status 1.
TEST(BatchTest, AFailingStreamEndsWithStatusOne) {
  const TempFolder folder;
  const std::string input = folder / "liste.csv";
  WriteFile(input, kList);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  StartedProgram program(kProgram, {"--batch", input, "-"}, none, full);
  ::close(full);
  ::close(none);
  EXPECT_EQ(program.Wait(), 1);
  EXPECT_EQ(program.Err(), "listtrim: Standardausgabe: Zu wenig Speicherplatz.\n");
}

// A file-size limit (ulimit -f) fails the run with its own text, not the end
// of the program by SIGXFSZ: the output stays as it was, on either route.
TEST(BatchTest, AFileSizeLimitFailsTheRunAndKeepsTheOutput) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "replacing");
    const TempFolder folder;
    const std::string input = folder / "liste.csv";
    const std::string output = folder / "aus.csv";
    std::string list = kList;
    for (int i = 0; i < 2000; ++i) list += "Zeile " + std::to_string(i) + ";a;b;c;d;e;f;/x/y/z\n";
    WriteFile(input, list);
    WriteFile(output, kEarlier);
    if (inPlace) std::filesystem::create_hard_link(output, folder.Path() / "zweiter-name.csv");
    const int none = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    StartedProgram program(kProgram, {"--batch", input, output}, none, none,
                           {kNoDisplay, 16 << 10});
    ::close(none);
    EXPECT_EQ(program.Wait(), 1);
    EXPECT_EQ(program.Err(),
              "listtrim: " + output + ": Die Grenze für die Dateigröße ist erreicht.\n");
    EXPECT_EQ(ReadFile(output), kEarlier);
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      ++names;
    }
    EXPECT_EQ(names, inPlace ? 3u : 2u);
  }
}

// The inode of `name` as /proc/locks writes it.
std::string LockedInode(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return "?";
  return ":" + std::to_string(info.st_ino) + " ";
}

// Whether some process waits for a lock on the file with that inode.
bool SomeoneWaitsForALockOn(const std::string& inode) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
  }
  return false;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Bytes the process `pid` has read so far.
std::uint64_t BytesReadBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string key; io >> key;) {
    std::uint64_t value = 0;
    io >> value;
    if (key == "rchar:") return value;
  }
  return 0;
}
#endif

// SIGTERM during a save ends the program as SIGTERM does (status 143),
// after the save was cleaned up: an output written in place has its old
// bytes, and a stream keeps what reached it. The signal comes at a point
// where the save surely waits: for the lock another save holds, on a full
// pipe, or for a FIFO's reader; or where it never waits, inside a line that
// grows without end.
TEST(BatchTest, SigtermDuringASaveEndsTheProgramCleanly) {
  const TempFolder folder;
  const std::string input = folder / "liste.csv";
  // Larger than a pipe holds.
  std::string list = kList;
  for (int i = 0; i < 4000; ++i) list += "Zeile " + std::to_string(i) + ";a;b;c;d;e;f;/x/y/z\n";
  WriteFile(input, list);

  {
    SCOPED_TRACE("in place, waiting for the lock");
    const std::string output = folder / "aus.csv";
    WriteFile(output, kEarlier);
    std::filesystem::create_hard_link(output, folder.Path() / "zweiter-name.csv");
    const int held = ::open(output.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const int none = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    StartedProgram program(kProgram, {"--batch", input, output}, none, none);
    ::close(none);
    const std::string inode = LockedInode(output);
    for (int i = 0; i < 1000 && !SomeoneWaitsForALockOn(inode); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(SomeoneWaitsForALockOn(inode)) << "the program never waited for the lock";
    ::kill(program.Pid(), SIGTERM);
    ::close(held);
    EXPECT_EQ(program.Wait(), 128 + SIGTERM);
    EXPECT_EQ(program.Err(), "");
    EXPECT_EQ(ReadFile(output), kEarlier);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"aus.csv", "liste.csv", "zweiter-name.csv"}));
  }
  {
    SCOPED_TRACE("a stream, on a full pipe");
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    StartedProgram program(kProgram, {"--batch", input, "-"}, none, out[1]);
    ::close(none);
    ::close(out[1]);
    // The pipe is full once it holds what it can: the program waits to write.
    const int capacity = ::fcntl(out[0], F_GETPIPE_SZ);
    int queued = 0;
    for (int i = 0; i < 1000 && queued < capacity; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ::ioctl(out[0], FIONREAD, &queued);
    }
    ASSERT_GE(queued, capacity) << "the program never filled the pipe";
    ::kill(program.Pid(), SIGTERM);
    // Read on, should the signal have come between two writes.
    const std::string written = ReadAll(out[0]);
    ::close(out[0]);
    EXPECT_EQ(program.Wait(), 128 + SIGTERM);
    EXPECT_EQ(program.Err(), "");
    EXPECT_GE(written.size(), static_cast<std::size_t>(capacity));
    EXPECT_LT(written.size(), list.size());
  }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  {
    // Under a memory limit, for the system's sake should the signal go
    // unseen; a sanitizer's shadow memory needs more than any such limit.
    SCOPED_TRACE("inside a line that grows, reading zeros");
    const std::string output = folder / "neu.csv";
    WriteFile(output, kEarlier);
    const int none = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    StartedProgram program(kProgram, {"--batch", "/dev/zero", output}, none, none,
                           {kNoDisplay, 0, rlim_t{4} << 30});
    ::close(none);
    for (int i = 0; i < 1000 && BytesReadBy(program.Pid()) < (std::uint64_t{64} << 20); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(BytesReadBy(program.Pid()), std::uint64_t{64} << 20) << "the line never grew";
    ::kill(program.Pid(), SIGTERM);
    rusage usage{};
    EXPECT_EQ(program.Wait(&usage), 128 + SIGTERM);
    // It stopped there, rather than once the line had taken what it could.
    EXPECT_LT(usage.ru_maxrss, 1 << 20) << "KiB at most";
    EXPECT_EQ(program.Err(), "");
    EXPECT_EQ(ReadFile(output), kEarlier);
  }
#endif
  {
    SCOPED_TRACE("a FIFO, waiting for its reader");
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int none = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    StartedProgram program(kProgram, {"--batch", input, fifo}, none, none);
    ::close(none);
    const std::string wchan = "/proc/" + std::to_string(program.Pid()) + "/wchan";
    for (int i = 0; i < 1000 && ReadFile(wchan) != "wait_for_partner"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(ReadFile(wchan), "wait_for_partner") << "the program never waited for a reader";
    ::kill(program.Pid(), SIGTERM);
    EXPECT_EQ(program.Wait(), 128 + SIGTERM);
    EXPECT_EQ(program.Err(), "");
  }
}

// --- the batch mode as a shell filter ----------------------------------------

// Longer than a pipe holds, for a reader that goes away and a size limit.
std::string LongList() {
  std::string list = kList;
  for (int i = 0; i < 40000; ++i) list += "Zeile " + std::to_string(i) + ";a;b;c;d;e;f;/x/y/z\n";
  return list;
}

struct FilterCase {
  const char* name;
  // Run by bash in a folder that holds liste.csv (kList), lang.csv
  // (LongList()) and d.csv (kList too); $P is the program.
  const char* script;
  int status;  // the script's, which is the program's where it runs last
  std::string err;
  // What files of the folder hold afterwards; none: the file is not there.
  std::vector<std::pair<std::string, std::optional<std::string>>> files;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FilterTest : public testing::TestWithParam<FilterCase> {};

// Inputs and outputs that are no regular file are read and written as
// streams; every message names its file, "-" as the standard stream.
TEST_P(FilterTest, ReadsAndWritesWhatAShellHandsIt) {
  const FilterCase& c = GetParam();
  for (const std::string& program : {kProgram, kFullProgram}) {
    SCOPED_TRACE(program);
    const TempFolder folder;
    WriteFile(folder / "liste.csv", kList);
    WriteFile(folder / "lang.csv", LongList());
    WriteFile(folder / "d.csv", kList);
    const std::string script =
        "cd '" + folder.Path().string() + "' && P='" + program + "' && " + c.script;
    const ProgramResult result = RunProgram("/bin/bash", {"-c", script});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    for (const auto& [name, bytes] : c.files) {
      SCOPED_TRACE(name);
      ASSERT_EQ(std::filesystem::exists(folder / name), bytes.has_value());
      if (bytes) {
        EXPECT_EQ(ReadFile(folder / name), *bytes);
      }
    }
  }
}

const std::string kSaved = Saved("C:/daten/anna", "/home/bernd");

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTest,
    testing::Values(
        FilterCase{"ProcessSubstitution",
                   "$P --batch <(cat liste.csv) aus.csv",
                   0,
                   "",
                   {{"aus.csv", kSaved}}},
        FilterCase{"DevStdinFromAPipe",
                   "cat liste.csv | $P --batch /dev/stdin aus.csv",
                   0,
                   "",
                   {{"aus.csv", kSaved}}},
        FilterCase{"FifoIn",
                   "mkfifo f && { cat liste.csv > f & } && $P --batch f aus.csv",
                   0,
                   "",
                   {{"aus.csv", kSaved}}},
        FilterCase{"FifoOut",
                   "mkfifo f && { $P --batch liste.csv f & } && cat f > aus.csv && wait $!",
                   0,
                   "",
                   {{"aus.csv", kSaved}}},
        // A gzip list through each of them is read as the list it holds,
        // with the same bytes as the shell's zcat before the program gives.
        FilterCase{"GzipThroughProcessSubstitution",
                   "$P --batch <(gzip -c liste.csv) aus.csv",
                   0,
                   "",
                   {{"aus.csv", kSaved}}},
        FilterCase{"GzipFromAPipe",
                   "gzip -c liste.csv | $P --batch - aus.csv",
                   0,
                   "",
                   {{"aus.csv", kSaved}}},
        FilterCase{"GzipThroughAFifo",
                   "mkfifo f && { gzip -c liste.csv > f & } && $P --batch f aus.csv",
                   0,
                   "",
                   {{"aus.csv", kSaved}}},
        FilterCase{"GzipAsZcatGivesIt",
                   "gzip -c lang.csv > lang.csv.gz && $P --batch lang.csv.gz a.csv && "
                   "zcat lang.csv.gz | $P --batch - - > b.csv && cmp a.csv b.csv && "
                   "$P --batch lang.csv c.csv && cmp a.csv c.csv",
                   0,
                   "",
                   {}},
        FilterCase{"GzipCutShortFromAPipe",
                   "gzip -c lang.csv | head -c 5000 | $P --batch - aus.csv",
                   1,
                   "listtrim: Standardeingabe: Versuch hinter dem Dateiende zu lesen.\n",
                   {{"aus.csv", std::nullopt}}},
        FilterCase{"DevNullOut", "$P --batch liste.csv /dev/null", 0, "", {}},
        FilterCase{"DevFullOut",
                   "$P --batch liste.csv /dev/full",
                   1,
                   "listtrim: /dev/full: Zu wenig Speicherplatz.\n",
                   {}},
        FilterCase{"DevNullIn",
                   "$P --batch /dev/null aus.csv",
                   0,
                   "",
                   {{"aus.csv", kEmptyRow + kEmptyRow + kEmptyRow + kEmptyRow + kEmptyRow}}},
        FilterCase{"MissingInput",
                   "$P --batch fehlt.csv aus.csv",
                   1,
                   "listtrim: fehlt.csv: Datei nicht gefunden.\n",
                   {{"aus.csv", std::nullopt}}},
        // A name that is no UTF-8 shows as Windows-1252, as on screen.
        FilterCase{"MissingInputOfALatin1Name",
                   "$P --batch $'M\\xfcller.csv' aus.csv",
                   1,
                   "listtrim: Müller.csv: Datei nicht gefunden.\n",
                   {{"aus.csv", std::nullopt}}},
        // An empty name, and one with a line feed, in quotes and on one line.
        FilterCase{"AnEmptyName",
                   "$P --batch liste.csv ''",
                   1,
                   "listtrim: „“: Ungültiger Dateiname.\n",
                   {}},
        FilterCase{"ANameWithALineFeed",
                   "$P --batch $'fehlt\\n.csv' aus.csv",
                   1,
                   "listtrim: „fehlt\\n.csv“: Datei nicht gefunden.\n",
                   {{"aus.csv", std::nullopt}}},
        FilterCase{"FolderIn",
                   "mkdir ordner && $P --batch ordner aus.csv",
                   1,
                   "listtrim: ordner: Ist ein Ordner.\n",
                   {{"aus.csv", std::nullopt}}},
        FilterCase{"FolderOut",
                   "mkdir ordner && $P --batch liste.csv ordner/",
                   1,
                   "listtrim: ordner/: Ist ein Ordner.\n",
                   {}},
        FilterCase{"NoTerminal",
                   "setsid --wait $P --batch liste.csv /dev/tty",
                   1,
                   "listtrim: /dev/tty: Das Gerät ist nicht bereit.\n",
                   {}},
        FilterCase{"StandardOutputOpenForReading",
                   "$P --batch liste.csv - < /dev/null 1< liste.csv",
                   1,
                   "listtrim: Standardausgabe: Dateizugriff verweigert.\n",
                   {{"liste.csv", kList}}},
        // As cat refuses "input file is output file": the list would be
        // overwritten while it is read.
        FilterCase{"SameFileThroughADescriptor",
                   "$P --batch d.csv - 1<>d.csv",
                   1,
                   "listtrim: d.csv: Eingabe und Ausgabe sind dieselbe Datei.\n",
                   {{"d.csv", kList}}},
        FilterCase{"SameFileThroughDevStdout",
                   "$P --batch d.csv /dev/stdout >> d.csv",
                   1,
                   "listtrim: d.csv: Eingabe und Ausgabe sind dieselbe Datei.\n",
                   {{"d.csv", kList}}},
        FilterCase{"SameFileAsStandardStreams",
                   "$P --batch - - < d.csv 1<>d.csv",
                   1,
                   "listtrim: Standardeingabe: Eingabe und Ausgabe sind dieselbe Datei.\n",
                   {{"d.csv", kList}}},
        // A FIFO read and written would never end: the program's own
        // write end keeps it open.
        FilterCase{"SameFifoInAndOut",
                   "mkfifo f && { cat liste.csv > f & } && timeout 20 $P --batch f f",
                   1,
                   "listtrim: f: Eingabe und Ausgabe sind dieselbe Datei.\n",
                   {}},
        // By name, the list is replaced once it is read whole.
        FilterCase{"SameFileByName", "$P --batch d.csv d.csv", 0, "", {{"d.csv", kSaved}}},
        // The reader goes: SIGPIPE ends the program as it ends any filter,
        // or, ignored, a German sentence does.
        FilterCase{"ClosedPipe",
                   "$P --batch lang.csv - | head -c 1 > /dev/null; exit ${PIPESTATUS[0]}",
                   128 + SIGPIPE,
                   "",
                   {}},
        FilterCase{"ClosedPipeWithSigpipeIgnored",
                   "trap '' PIPE; $P --batch lang.csv - | head -c 1 > /dev/null; "
                   "exit ${PIPESTATUS[0]}",
                   1,
                   "listtrim: Standardausgabe: Der Leser am anderen Ende der Pipe hat sie "
                   "geschlossen.\n",
                   {}},
        FilterCase{"FileSizeLimit",
                   "ulimit -f 16 && $P --batch lang.csv aus.csv",
                   1,
                   "listtrim: aus.csv: Die Grenze für die Dateigröße ist erreicht.\n",
                   {{"aus.csv", std::nullopt}}},
        FilterCase{"FileSizeLimitOnAStream",
                   "ulimit -f 16 && $P --batch lang.csv - > aus.csv",
                   1,
                   "listtrim: Standardausgabe: Die Grenze für die Dateigröße ist erreicht.\n",
                   {}}),
    [](const testing::TestParamInfo<FilterCase>& param) { return std::string(param.param.name); });

// Under a memory limit (ulimit -v), the run uses fewer helper threads rather
// than fail: once a limit lets it through, every higher one does.
TEST(BatchTest, AMemoryLimitThatSufficesOnceSufficesAbove) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory is far beyond any limit tried here";
#endif
  const TempFolder folder;
  WriteFile(folder / "lang.csv", LongList());
  std::optional<int> first;  // the lowest limit that let the run through
  std::string saved;
  for (int limit = 4000; limit <= 120000; limit += 2000) {
    SCOPED_TRACE("ulimit -v " + std::to_string(limit));
    std::filesystem::remove(folder / "aus.csv");
    const ProgramResult result =
        RunProgram("/bin/bash", {"-c", "ulimit -v " + std::to_string(limit) + " && exec '" +
                                           kProgram + "' --batch '" + (folder / "lang.csv") +
                                           "' '" + (folder / "aus.csv") + "'"});
    if (result.status == 0) {
      if (!first) {
        first = limit;
        saved = ReadFile(folder / "aus.csv");
      }
      EXPECT_EQ(ReadFile(folder / "aus.csv"), saved);
    } else {
      // Below, the program may not even be loaded.
      EXPECT_FALSE(first) << "it went through at " << *first << " KiB: " << result.err;
    }
  }
  ASSERT_TRUE(first) << "no limit let the run through";
  const ProgramResult unlimited =
      RunProgram(kProgram, {"--batch", folder / "lang.csv", folder / "ohne.csv"});
  EXPECT_EQ(unlimited.status, 0);
  EXPECT_EQ(ReadFile(folder / "ohne.csv"), saved);
}

// A line without end ends the run as memory running out does, before the
// system has to end the program: the output as a failed run leaves it, the
// rows before that line kept in a stream. Under a memory limit, for the
// system's sake should this ever fail.
TEST(BatchTest, ALineWithoutEndRunsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory is far beyond the limit";
#endif
  struct Case {
    const char* name;
    const char* script;  // after the limit, in a folder with liste.csv
    std::string output;  // what aus.csv holds after it
  };
  const Case cases[] = {
      {"zeros", "$P --batch /dev/zero /dev/null", kEarlier},
      {"after rows, to a file", "{ cat liste.csv; cat /dev/zero; } | $P --batch - aus.csv",
       kEarlier},
      {"after rows, to a stream", "{ cat liste.csv; cat /dev/zero; } | $P --batch - - > aus.csv",
       Saved("C:/daten/anna", "/home/bernd")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    WriteFile(folder / "liste.csv", kList);
    WriteFile(folder / "aus.csv", kEarlier);
    const ProgramResult result =
        RunProgram("/bin/bash", {"-c", "cd '" + folder.Path().string() + "' && P='" + kProgram +
                                           "' && ulimit -v 2000000 && " + c.script});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "listtrim: Zu wenig Arbeitsspeicher.\n");
    EXPECT_EQ(ReadFile(folder / "aus.csv"), c.output);
  }
}

}  // namespace
}  // namespace listtrim::testing_support
