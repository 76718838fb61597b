#include "core/read/gzip_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/failure/in_out_error.h"
#include "core/read/block_reader.h"
#include "core/steps/list_look.h"
#include "core/steps/list_steps.h"
#include "core/steps/list_stream.h"
#include "core/steps/step_progress.h"
#include "tests/support/error_text.h"
#include "tests/support/fake_source.h"
#include "tests/support/few_threads.h"
#include "tests/support/gzip_text.h"
#include "tests/support/reference.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

using testing_support::ErrorText;
using testing_support::FakeSource;
using testing_support::FewThreads;
using testing_support::Gzipped;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// A list of `lines` lines of eight fields, a path last, varied enough that
// it does not shrink to nothing.
std::string List(int lines) {
  std::mt19937 random(1909);
  std::string text = "Name;Vorname;Ort;PLZ;Nr;Datum;Art;Pfad\r\n";
  for (int i = 0; i < lines; ++i) {
    text += "M\xfcller " + std::to_string(random() % 100000) + ";\"Anna;B\";Stra\xdf" + "e;" +
            std::to_string(random() % 99999) + ";" + std::to_string(i) +
            ";2026-12-15;x;/srv/daten/" + std::to_string(random() % 5000) + "/liste_" +
            std::to_string(random()) + ".csv\r\n";
  }
  return text;
}

// What reads of `ask` bytes at a time get from a GzipSource over `file`,
// handed out in `pieces`, and the code of the failure that ended them (0 at
// the end), which a read after it meets again.
std::pair<std::string, int> ReadAll(const std::string& file, std::vector<std::size_t> pieces,
                                    std::size_t ask) {
  FakeSource source(file, std::move(pieces));
  GzipSource text(source);
  std::string got;
  std::vector<char> buffer(ask);
  try {
    while (const std::size_t n = text.Read(buffer.data(), buffer.size())) {
      EXPECT_LE(n, ask);
      got.append(buffer.data(), n);
    }
  } catch (const EInOutError& e) {
    EXPECT_EQ(ErrorText([&] { static_cast<void>(text.Read(buffer.data(), buffer.size())); }),
              ErrorText([&] { throw e; }));
    return {got, e.ErrorCode()};
  }
  return {got, 0};
}

const std::vector<std::vector<std::size_t>> kPieces = {{}, {1}, {3, 1, 70000}};
const std::vector<std::size_t> kAsks = {std::size_t{256} << 10, 5};

// Runs `check` with the source's bytes handed out in each of kPieces' ways,
// and each inflated ahead on a thread of its own (every thread start
// granted) and on the calling thread where no thread is to be had (none).
template <typename Check>
void EachWay(const Check& check) {
  for (const int threads : {-1, 0}) {
    const FewThreads few(threads);
    for (const auto& pieces : kPieces) {
      SCOPED_TRACE(testing::Message() << "threads " << threads << ", pieces " << pieces.size());
      check(pieces);
    }
  }
}

TEST(GzipSource, GivesTheTextOfAGzipFileAndAnyOtherFileAsItIs) {
  const std::string list = List(40);
  const std::string big = List(12000);  // over 1 MB, several reads
  struct Case {
    const char* name;
    std::string file;
    std::string text;
    bool gzipped;
  };
  const Case cases[] = {
      {"empty file", "", "", false},
      {"plain list", list, list, false},
      {"the magic's two bytes alone", "\x1f\x8b", "\x1f\x8b", false},
      {"the magic and another method", "\x1f\x8b\x07;x\r\n", "\x1f\x8b\x07;x\r\n", false},
      {"gzip of a list", Gzipped(list), list, true},
      {"gzip of nothing", Gzipped(""), "", true},
      {"gzip of a large list, stored", Gzipped(big, 0), big, true},
      {"gzip of a large list, best", Gzipped(big, 9), big, true},
      {"members one after another", Gzipped(list) + Gzipped("") + Gzipped(big, 1), list + big,
       true},
      {"members whose headers hold every field", Gzipped(list, 6, true) + Gzipped(big, 1, true),
       list + big, true},
      {"gzip of a gzip file: inflated once", Gzipped(Gzipped(list)), Gzipped(list), true},
  };
  for (const Case& c : cases) {
    EachWay([&](const std::vector<std::size_t>& pieces) {
      for (const std::size_t ask : kAsks) {
        SCOPED_TRACE(testing::Message() << c.name << ", reads of " << ask);
        const auto [got, code] = ReadAll(c.file, pieces, ask);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(got == c.text) << got.size() << " bytes instead of " << c.text.size();
      }
    });
    FakeSource source(c.file);
    GzipSource text(source);
    char byte = 0;
    static_cast<void>(text.Read(&byte, 1));
    EXPECT_EQ(text.Gzipped(), c.gzipped) << c.name;
  }
}

// What a load's blocks of lines get from a GzipSource over `file`, handed
// out in `pieces`, and the code of the failure that ended them (0 at the
// end): the text up to a byte 26 that begins a line, if one does.
std::pair<std::string, int> ReadLines(const std::string& file, std::vector<std::size_t> pieces) {
  FakeSource source(file, std::move(pieces));
  GzipSource text(source);
  BlockReader reader(text);
  LineBlock block;
  std::string got;
  while (!reader.Ended()) {
    reader.Fill(block);
    got.append(block.input.data(), block.size);
  }
  if (!reader.Failure()) return {got, 0};
  try {
    std::rethrow_exception(reader.Failure());
  } catch (const EInOutError& e) {
    return {got, e.ErrorCode()};
  }
}

// A damaged file and one cut short fail as a read that fails part-way, after
// the text that came before the fault: never a part of a list without a
// failure. So does one whose text a byte 26 ends early: what follows is
// never loaded, but checked all the same.
TEST(GzipSource, ADamagedOrCutShortFileFailsAfterTheTextBefore) {
  const std::string list = List(3000);
  const std::string second = List(10);
  struct Case {
    std::string name;
    std::string file;
    int code;
    bool wholeText;        // all of `list` comes before the failure
    bool garbled = false;  // what comes before may differ from `list`
  };
  const auto changed = [](std::string bytes, std::size_t at, char mask) {
    bytes[at] = static_cast<char>(bytes[at] ^ mask);
    return bytes;
  };
  std::vector<Case> cases;
  for (const bool ended : {false, true}) {
    const std::string text = ended ? list + "\x1a" + List(400) : list;
    const std::string file = Gzipped(text);
    // A header with every field: the file name begins after the extra field.
    const std::string fields = Gzipped(text, 6, true);
    const std::size_t name = 12 + testing_support::kGzipExtraBytes;
    const std::vector<Case> rows = {
        {"cut after the magic", file.substr(0, 3), io_code::kReadPastEnd, false},
        {"cut in the header", file.substr(0, 7), io_code::kReadPastEnd, false},
        {"cut in the middle", file.substr(0, file.size() / 2), io_code::kReadPastEnd, false},
        {"cut in the trailer", file.substr(0, file.size() - 1), io_code::kReadPastEnd, true},
        {"cut in a second member", file + Gzipped(second).substr(0, 20), io_code::kReadPastEnd,
         true},
        {"cut after a second member's first byte", file + "\x1f", io_code::kReadPastEnd, true},
        {"cut in the header's file name", fields.substr(0, name + 10), io_code::kReadPastEnd,
         false},
        {"header flags no gzip has", changed(file, 3, '\xe0'), io_code::kReadFault, false},
        {"the header's check sum wrong", changed(fields, name + 10, '\x01'), io_code::kReadFault,
         false},
        {"a byte of the data changed", changed(file, file.size() / 3, '\x10'), io_code::kReadFault,
         false, true},
        {"check sum wrong", changed(file, file.size() - 8, '\x01'), io_code::kReadFault, true},
        {"check sum wrong, cut in the length after it",
         changed(file, file.size() - 8, '\x01').substr(0, file.size() - 2), io_code::kReadFault,
         true},
        {"length wrong", changed(file, file.size() - 1, '\x01'), io_code::kReadFault, true},
        {"text after the last member", file + "x;y\r\n", io_code::kReadFault, true},
        {"one byte after the last member", file + "x", io_code::kReadFault, true},
        {"zeros after the last member", file + std::string(4, '\0'), io_code::kReadFault, true},
        {"a member of another method after the last", file + changed(Gzipped(second), 2, '\x0f'),
         io_code::kReadFault, true},
        {"that member's first bytes alone", file + "\x1f\x8b\x07", io_code::kReadFault, true},
        {"a damaged member after the last", file + changed(Gzipped(second), 3, '\xe0'),
         io_code::kReadFault, true},
    };
    for (Case row : rows) {
      if (ended) row.name += ", the list ended by a 26";
      cases.push_back(std::move(row));
    }
  }
  for (const Case& c : cases) {
    EachWay([&](const std::vector<std::size_t>& pieces) {
      SCOPED_TRACE(c.name);
      const auto [got, code] = ReadLines(c.file, pieces);
      EXPECT_EQ(code, c.code);
      EXPECT_TRUE(c.garbled || (got.size() <= list.size() && list.compare(0, got.size(), got) == 0))
          << "not the text's start";
      EXPECT_TRUE(!c.wholeText || got.size() == list.size()) << got.size() << " bytes";
    });
  }
}

// The source's own failure comes after the text read before it: at least
// what the file cut two of the source's reads before the failing one gives.
// The first read of a few bytes tells a gzip file, so that the failure comes
// while it is inflated, as well as while its first bytes are read.
TEST(GzipSource, TheSourcesFailureComesAfterTheTextBefore) {
  const std::string list = List(3000);
  const std::string file = Gzipped(list);
  constexpr std::size_t kPiece = 4096;  // the source's reads
  for (const auto& [failAt, threads] : {std::pair{std::size_t{1}, -1},
                                        {std::size_t{10}, -1},
                                        {file.size() / 2, -1},
                                        {file.size() - 2, -1},
                                        {file.size() / 2, 0}}) {
    const FewThreads few(threads);
    FakeSource source(file, {kPiece}, failAt);
    GzipSource text(source);
    std::string got;
    std::vector<char> buffer(4096);
    EXPECT_EQ(ErrorText([&] {
                while (const std::size_t n = text.Read(buffer.data(), buffer.size())) {
                  got.append(buffer.data(), n);
                }
              }),
              "E/A-Fehler 30");
    EXPECT_TRUE(list.compare(0, got.size(), got) == 0) << failAt;
    if (failAt > 2 * kPiece) {
      const std::string before = ReadAll(file.substr(0, failAt - 2 * kPiece), {}, 4096).first;
      EXPECT_GE(got.size(), before.size()) << failAt;
    }
  }
}

// Records every report of a step, and stops it once `stopFrom` bytes are
// done.
class Reports final : public StepProgress {
 public:
  bool Report(std::uint64_t done, std::uint64_t total) override {
    seen.emplace_back(done, total);
    return done < stopFrom;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
  std::uint64_t stopFrom = UINT64_MAX;
};

// A gzip list loads and streams as the list it holds, with progress by the
// file's bytes, the head of its text for its look, and a cut-short file
// failing where a read of the same text would, with the rows read before.
TEST(GzipSource, ALoadAndTheBatchModeReadTheListItHolds) {
  TempFolder folder;
  const std::string list = List(20000);
  const std::string plain = folder / "liste.csv";
  const std::string packed = folder / "liste.csv.gz";
  const std::string named = folder / "liste.txt";  // told by its bytes, not its name
  const std::string members = Gzipped(list.substr(0, 1000)) + Gzipped(list.substr(1000), 9);
  WriteFile(plain, list);
  WriteFile(packed, Gzipped(list));
  WriteFile(named, members);

  const auto load = [](const std::string& name, Reports* reports, std::string* head) {
    CellGrid grid = reference::WindowGrid();
    const std::string error = ErrorText([&] { LoadList(grid, name, reports, head); });
    std::string rows = error + "\n";
    for (int r = 0; r < grid.RowCount(); ++r) {
      for (int c = 0; c < grid.ColCount(); ++c) rows.append(grid.Cell(c, r)).append("|");
      rows += "\n";
    }
    return rows;
  };
  std::string plainHead;
  const std::string expected = load(plain, nullptr, &plainHead);
  ASSERT_EQ(LookOfList(plainHead), ListLook::kList);
  for (const std::string& name : {packed, named}) {
    SCOPED_TRACE(name);
    Reports reports;
    std::string head;
    EXPECT_TRUE(load(name, &reports, &head) == expected);
    EXPECT_EQ(head, plainHead);
    const std::uint64_t size = ReadFile(name).size();
    ASSERT_FALSE(reports.seen.empty());
    EXPECT_EQ(reports.seen.back(), std::make_pair(size, size));
    EXPECT_TRUE(std::is_sorted(reports.seen.begin(), reports.seen.end()));

    for (const int cuts : {0, 1, 3}) {
      const std::string fromPlain = folder / "aus-liste.csv";
      const std::string fromPacked = folder / "aus-gz.csv";
      InputFile plainFile(plain);
      StreamList(plainFile, fromPlain, cuts);
      InputFile packedFile(name);
      StreamList(packedFile, fromPacked, cuts);
      EXPECT_TRUE(ReadFile(fromPacked) == ReadFile(fromPlain)) << cuts << " cuts";
    }
  }

  // Cut short in its trailer, after all of its text: the rows of a read
  // failing at the text's end, and the file layer's text for a cut-short file.
  const std::string cut = folder / "kurz.csv.gz";
  WriteFile(cut, Gzipped(list).substr(0, Gzipped(list).size() - 3));
  CellGrid failing = reference::WindowGrid();
  FakeSource failsAtTheEnd(list, {}, list.size());
  EXPECT_EQ(ErrorText([&] { LoadList(failing, failsAtTheEnd); }), "E/A-Fehler 30");
  const std::string loaded = load(cut, nullptr, nullptr);
  EXPECT_EQ(loaded.substr(0, loaded.find('\n')), "Versuch hinter dem Dateiende zu lesen");
  std::string failed;
  for (int r = 0; r < failing.RowCount(); ++r) {
    for (int c = 0; c < failing.ColCount(); ++c) failed.append(failing.Cell(c, r)).append("|");
    failed += "\n";
  }
  EXPECT_TRUE(loaded.substr(loaded.find('\n') + 1) == failed);

  // The batch mode keeps an earlier target as it was.
  const std::string target = folder / "ziel.csv";
  WriteFile(target, "vorher\r\n");
  InputFile cutFile(cut);
  EXPECT_EQ(ErrorText([&] { StreamList(cutFile, target, 1); }),
            "Versuch hinter dem Dateiende zu lesen");
  EXPECT_EQ(ReadFile(target), "vorher\r\n");

  // A byte 26 ends the text, as DOS lists have it; the file is read on to its
  // end, megabytes more, with the load's progress and stop going by them, and
  // a fault there fails the load after the rows before the 26, as a fault at
  // the text's end does, and the batch mode before a byte is saved.
  const std::string first = Gzipped(list + "\x1a");
  const std::string ended = first + Gzipped(List(40000), 0);
  const std::string endedName = folder / "ende.csv.gz";
  WriteFile(endedName, ended);
  Reports reports;
  EXPECT_TRUE(load(endedName, &reports, nullptr) == expected);
  EXPECT_EQ(reports.seen.back(), std::make_pair(ended.size(), ended.size()));
  // Well past the text's end, before the file's.
  const std::uint64_t inTheRest = first.size() + (std::uint64_t{1} << 20);
  EXPECT_TRUE(std::any_of(reports.seen.begin(), reports.seen.end(), [&](const auto& report) {
    return report.first > inTheRest && report.first < ended.size();
  })) << "no progress in the rest after the text";
  Reports stopping;
  stopping.stopFrom = inTheRest;
  const std::string stopped = load(endedName, &stopping, nullptr);
  EXPECT_EQ(stopped.substr(0, stopped.find('\n')), "Abgebrochen");
  EXPECT_EQ(stopped.find("M\xfcller"), std::string::npos) << "a stopped load leaves the grid";
  WriteFile(endedName, ended.substr(0, ended.size() - 1));
  EXPECT_TRUE(load(endedName, nullptr, nullptr) == loaded);
  InputFile endedFile(endedName);
  EXPECT_EQ(ErrorText([&] { StreamList(endedFile, target, 1); }),
            "Versuch hinter dem Dateiende zu lesen");
  EXPECT_EQ(ReadFile(target), "vorher\r\n");
}

}  // namespace
}  // namespace listtrim
