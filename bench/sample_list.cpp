/*
 * Generates a semicolon-separated list from a seeded generator and writes it to disk in large
 * chunks. WriteSampleList asks a SampleList for one line at a time; the first call gives the
 * header, and each later one draws a few shared choices and lets four helpers append their fields
 * in turn. All helpers advance the same generator state, so adding, dropping or moving a single
 * draw changes the bytes that follow it. The separators are shared out between the helpers too:
 * each leaves the line where the next one expects it.
 */
#include "bench/sample_list.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace listtrim::bench {
namespace {

// Latin-1 bytes are spelled as octal escapes, which end after three digits;
// a hex escape would run on into a following "e" or "f".
constexpr std::array<std::string_view, 18> kHeader = {
    "Kdnr",    "Name",   "Vorname", "Stra\337e", "PLZ",        "Ort",
    "Typ",     "Pfad",   "Datum",   "Betrag",    "W\344hrung", "Status",
    "Telefon", "E-Mail", "Firma",   "Bemerkung", "Bearbeiter", "Erstellt"};

// The length of a word list is part of the output: draws are taken modulo it, so adding a word
// changes which words a seed picks.
constexpr std::array<std::string_view, 12> kSurnames = {
    "M\374ller", "Schmidt", "Schneider",  "Fischer", "Weber", "Meyer",
    "Wagner",    "Becker",  "Sch\344fer", "Koch",    "Bauer", "Gro\337"};
constexpr std::array<std::string_view, 10> kFirstNames = {
    "Anna", "Lukas", "J\374rgen", "Maria", "Paul", "Sophie", "Felix", "Ute", "Heinz", "Lea"};
constexpr std::array<std::string_view, 8> kStreets = {
    "Hauptstra\337e", "Bahnhofstra\337e", "Gartenweg",     "Lindenallee",
    "Schulstra\337e", "Am M\374hlbach",   "Ringstra\337e", "Bergweg"};
constexpr std::array<std::string_view, 8> kCities = {
    "M\374nchen", "Berlin", "Hamburg", "K\366ln", "Dresden", "Leipzig", "N\374rnberg", "Bremen"};
constexpr std::array<std::string_view, 5> kDocuments = {"bericht", "rechnung", "vertrag", "angebot",
                                                        "lieferschein"};
constexpr std::array<std::string_view, 4> kExtensions = {"pdf", "docx", "xlsx", "txt"};
// Runs parallel to kExtensions: one index picks from both, so the two need the same length and
// order.
constexpr std::array<std::string_view, 4> kTypes = {"PDF", "DOCX", "XLSX", "TXT"};
constexpr std::array<std::string_view, 3> kStates = {"offen", "erledigt", "in Pr\374fung"};
constexpr std::array<std::string_view, 4> kCompanies = {"Meier; S\366hne GmbH", "Huber GmbH",
                                                        "Krause & Partner", "Vogel KG"};
constexpr std::array<std::string_view, 8> kCodes = {"J", "N", "0", "1", "A", "B7", "12", "X"};

constexpr int kFields = 42;
constexpr int kNamedFields = static_cast<int>(kHeader.size());

template <std::size_t N>
std::string_view Pick(const std::array<std::string_view, N>& words, std::size_t i) {
  return words[i % N];
}

// Digits are collected from the lowest up and then popped in reverse; zeros pad to `width`, so 7
// at width 3 gives 007. The loop runs at least once, which makes 0 print as "0". Twenty digits
// hold the largest 64-bit value, and `width` must not exceed that either.
void AppendNumber(std::string& out, std::uint64_t value, int width = 1) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 || n < width);
  while (n > 0) out.push_back(digits[--n]);
}

// Does not double quotes inside `text`, so callers pass only words without any.
void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}

// Each Latin-1 letter above ASCII is one byte and becomes one "e": "M\374ller" gives "meller".
void AppendLower(std::string& out, std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      out.push_back('e');  // mail addresses keep to ASCII
    } else {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
  }
}

}  // namespace

SampleList::SampleList(std::uint64_t seed) : state_(seed) {}

std::uint64_t SampleList::Next() {
  // splitmix64: tiny, fast and the same on every platform.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

// `n` must not be 0. One call uses up exactly one random number, whatever the range.
std::size_t SampleList::Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

bool SampleList::Chance(unsigned percent) { return Next() % 100 < percent; }

void SampleList::AppendLine(std::string& out) {
  // The counter moves on before the line is built, so AppendDataLine already sees 2 for the first
  // data line.
  if (linesWritten_++ > 0) {
    AppendDataLine(out);
  } else {
    for (int i = 0; i < kFields; ++i) {
      if (i > 0) out.push_back(';');
      if (i < kNamedFields) {
        out.append(kHeader[static_cast<std::size_t>(i)]);
      } else {
        out.append("Feld");
        // Counts columns from 1, so the first unnamed one, at index 18, is Feld19.
        AppendNumber(out, static_cast<std::uint64_t>(i) + 1);
      }
    }
  }
  out.append("\r\n");
}

void SampleList::AppendDataLine(std::string& out) {
  // The parts in this order draw the random numbers in the same order as
  // ever, so that a seed still gives the same bytes.
  const std::uint64_t customer = 10000 + Below(90000);
  // Each draw stands in a statement of its own: C++ leaves the order of evaluating a call's
  // arguments open, and two draws in one call could swap between compilers.
  const std::string_view surname = Pick(kSurnames, Below(kSurnames.size()));
  const std::string_view firstName = Pick(kFirstNames, Below(kFirstNames.size()));
  // Drawn once and passed to both the type field and the path, so that "PDF" goes with ".pdf".
  const std::size_t kind = Below(kTypes.size());

  AppendCustomer(out, surname, firstName, kind);
  AppendPath(out, customer, kind);
  AppendDocument(out, surname, firstName);
  AppendCodes(out);
}

void SampleList::AppendCustomer(std::string& out, std::string_view surname,
                                std::string_view firstName, std::size_t kind) {
  // Numbers the lines in sequence without a draw: with the counter at 2, the first data line gets
  // 100001.
  AppendNumber(out, static_cast<std::uint64_t>(100000 + linesWritten_ - 1));
  out.push_back(';');
  AppendQuoted(out, surname);
  out.push_back(';');
  out.push_back('"');
  if (Chance(10)) out.push_back(' ');  // a blank after the quote is trimmed
  out.append(firstName);
  out.append("\";");
  out.push_back('"');
  out.append(Pick(kStreets, Below(kStreets.size())));
  out.push_back(' ');
  AppendNumber(out, 1 + Below(120));
  out.append("\";");
  if (Chance(30)) out.append("  ");
  AppendNumber(out, 10000 + Below(89999), 5);
  if (Chance(30)) out.push_back(' ');
  out.push_back(';');
  AppendQuoted(out, Pick(kCities, Below(kCities.size())));
  out.push_back(';');
  out.append(kTypes[kind]);
  out.push_back(';');
}

void SampleList::AppendPath(std::string& out, std::uint64_t customer, std::size_t kind) {
  // Quoted or not, four to six slashes.
  const bool quotedPath = Chance(50);
  if (quotedPath) out.push_back('"');
  out.append("/srv/daten/kunden/");
  AppendNumber(out, customer);
  out.push_back('/');
  // Up to here the path has five slashes; the year folder adds a sixth.
  if (Chance(40)) {
    AppendNumber(out, 2015 + Below(10));
    out.push_back('/');
  }
  out.append(Pick(kDocuments, Below(kDocuments.size())));
  if (Chance(50)) {
    out.push_back('_');
    AppendNumber(out, 1 + Below(999), 3);
  }
  out.push_back('.');
  out.append(kExtensions[kind]);
  if (quotedPath) out.push_back('"');
  out.push_back(';');
}

void SampleList::AppendDocument(std::string& out, std::string_view surname,
                                std::string_view firstName) {
  // Days stop at 28, so that any month drawn with them gives a real date.
  AppendNumber(out, 1 + Below(28), 2);
  out.push_back('.');
  AppendNumber(out, 1 + Below(12), 2);
  out.push_back('.');
  AppendNumber(out, 2015 + Below(10));
  out.push_back(';');
  AppendNumber(out, Below(20000));
  out.push_back(',');
  // Two digits keep the cents in place: 5 is written as ",05", not ",5".
  AppendNumber(out, Below(100), 2);
  out.append(";EUR;");
  AppendQuoted(out, Pick(kStates, Below(kStates.size())));
  out.push_back(';');
  if (Chance(60)) {
    out.append("\"0");
    AppendNumber(out, 30 + Below(970));
    out.push_back(' ');
    AppendNumber(out, Below(10000000), 7);
    out.push_back('"');
  }
  out.push_back(';');
  if (Chance(70)) {
    AppendLower(out, firstName);
    out.push_back('.');
    AppendLower(out, surname);
    out.append("@example.de");
  }
  out.push_back(';');
  // The quotes are needed here, since one company name holds a semicolon that would otherwise
  // split the field.
  if (Chance(40)) AppendQuoted(out, Pick(kCompanies, Below(kCompanies.size())));
  out.push_back(';');
  // One roll settles all three cases: 0 to 9 gives the quoted remark, 10 to 14 the blanks, and 15
  // to 99 an empty field.
  const std::size_t remark = Below(100);
  if (remark < 10) {
    out.append("\"Lieferung \"\"dringend\"\" \"");
  } else if (remark < 15) {
    out.append("   ");  // a field of blanks only
  }
  out.append(";\"");
  out.append(Pick(kFirstNames, Below(kFirstNames.size())));
  out.push_back(' ');
  out.append(Pick(kSurnames, Below(kSurnames.size())));
  out.append("\";");
  AppendNumber(out, 2015 + Below(10));
  out.push_back('-');
  AppendNumber(out, 1 + Below(12), 2);
  out.push_back('-');
  AppendNumber(out, 1 + Below(28), 2);
  out.push_back(' ');
  AppendNumber(out, Below(24), 2);
  out.push_back(':');
  AppendNumber(out, Below(60), 2);
  out.push_back(':');
  AppendNumber(out, Below(60), 2);
}

// Puts the separator before each field, because AppendDocument ends without one. The 18 named
// fields and these 24 make 42, with no semicolon at the end of the line.
void SampleList::AppendCodes(std::string& out) {
  for (int i = kNamedFields; i < kFields; ++i) {
    out.push_back(';');
    // Of 100 rolls, 45 leave the field empty, 5 give a single blank and 50 a code; only a code
    // takes a second draw.
    const std::size_t roll = Below(100);
    if (roll < 45) continue;  // most trailing fields are empty
    if (roll < 50) {
      out.append(" ");
    } else {
      out.append(Pick(kCodes, Below(kCodes.size())));
    }
  }
}

std::uint64_t WriteSampleList(const std::string& path, int dataLines, std::uint64_t seed) {
  struct Closer {
    void operator()(std::FILE* f) const { (void)std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot create " + path);

  SampleList list(seed);
  std::string chunk;
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  // The slack takes the line that carries the chunk past 1 MiB, so the buffer need not grow before
  // it is flushed.
  chunk.reserve(kChunk + 4096);
  std::uint64_t written = 0;
  auto flush = [&] {
    if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) {
      throw std::runtime_error("cannot write " + path);
    }
    written += chunk.size();
    chunk.clear();
  };
  // Runs to `dataLines` inclusive because the header is a line as well; 0 writes the header alone.
  for (int line = 0; line <= dataLines; ++line) {
    list.AppendLine(chunk);
    if (chunk.size() >= kChunk) flush();
  }
  flush();
  // Buffered bytes may fail to reach the file only at closing, so the result is checked here;
  // release() keeps the deleter from closing the file a second time.
  if (std::fclose(file.release()) != 0) throw std::runtime_error("cannot write " + path);
  return written;
}

}  // namespace listtrim::bench
