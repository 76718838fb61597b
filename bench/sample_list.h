#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace listtrim::bench {

// The seed every run uses, so that two runs measure the same bytes.
inline constexpr std::uint64_t kSampleSeed = 0x6C69737474726D31;

// Lines of a list as the customer system exports it: a header line, then one
// customer document per line with 42 fields of about 250 bytes in all, ended
// by CR LF. Text fields are quoted (some holding a semicolon or doubled
// quotes), numbers are not; some fields carry blanks to trim; most of the 24
// trailing fields are short codes or empty; names use Latin-1 umlauts. Column 7
// is the document's path, /srv/daten/kunden/<number>/... with four to six
// slashes, so four cuts in a row all still find one.
//
// The bytes depend on the seed only: the random source and every choice are
// our own, not the standard library's distributions.
class SampleList {
 public:
  explicit SampleList(std::uint64_t seed = kSampleSeed);

  // Appends the next line to `out`, the header first, with its CR LF.
  void AppendLine(std::string& out);

 private:
  std::uint64_t Next();
  std::size_t Below(std::size_t n);
  bool Chance(unsigned percent);
  void AppendDataLine(std::string& out);
  // The parts of a data line, in the order they are written.
  void AppendCustomer(std::string& out, std::string_view surname, std::string_view firstName,
                      std::size_t kind);
  void AppendPath(std::string& out, std::uint64_t customer, std::size_t kind);
  void AppendDocument(std::string& out, std::string_view surname, std::string_view firstName);
  void AppendCodes(std::string& out);

  std::uint64_t state_;
  int linesWritten_ = 0;
};

// Writes the header and `dataLines` lines of a SampleList to `path`, replacing
// the file. Returns the number of bytes written; throws std::runtime_error
// when the file cannot be written.
std::uint64_t WriteSampleList(const std::string& path, int dataLines,
                              std::uint64_t seed = kSampleSeed);

}  // namespace listtrim::bench
