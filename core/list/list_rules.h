#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "core/os/bytes.h"

namespace listtrim {

// The rules of a list file, in one place: how its bytes become lines and
// fields, which rows are the header, what a cut of the path column leaves,
// how a saved line looks and how the window's grid is laid out. The load,
// the cut, the save, the batch mode's stream, the cut history and the look
// of a list all go by what is written here.
//
// Lines. A line ends at a line feed; a carriage return right before it
// belongs to the line end, any other one is dropped from the line. The last
// line may lack its end. A byte 26 (Ctrl-Z) where a line would begin ends
// the input; inside a line it is a byte like any other.
//
// Fields. A line is taken apart field by field, kListFields of them; once
// the line is used up, every further field is empty. A field that starts
// with a quote runs to the first quote directly followed by the separator
// (or to the end of the line), the opening quote not part of it; any other
// field runs to the next separator. Bytes of value 32 or less are trimmed
// from both ends, then one trailing quote is dropped. The separator or the
// quote and separator that ended the field go with it. Its code is one loop,
// SplitFieldsWith in split_loop.h, which each kernel of SplitFields
// (field_splitter.h) runs with its own byte searches.
//
// The grid shows the first kShownColumns fields of every line; the last of
// them is the path column, which a cut shortens in every row under the
// kHeaderRows header rows: the list's first line is the header, never cut. A
// save writes exactly the shown fields of every row.
inline constexpr char kListSeparator = ';';
inline constexpr char kQuote = '"';
inline constexpr char kLineFeed = '\n';
inline constexpr char kEndOfInput = 26;
inline constexpr int kListFields = 42;
inline constexpr int kShownColumns = 8;
inline constexpr int kPathColumn = 7;
inline constexpr int kHeaderRows = 1;

// The window's grid. A fresh window shows kShownColumns columns of
// kDefaultColWidth pixels and rows kDefaultRowHeight high. A load fixes the
// header rows at the top (FixedRows) and gives two columns widths of their
// own: the narrow column and the path column.
inline constexpr int kDefaultColWidth = 120;
inline constexpr int kDefaultRowHeight = 18;
inline constexpr int kNarrowColumn = 6;
inline constexpr int kNarrowColumnWidth = 50;
inline constexpr int kPathColumnWidth = 400;

// Whether a field's end trims byte `c`.
inline bool IsFieldBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The line rule in code, which every reader of a list's bytes goes by: the
// block reader, the lines of a block, the look of a list.
//
// Where the text in `bytes` ends, looking from `from` on: at the first byte
// 26 that begins a line (at the start of `bytes` or right after a line
// feed); bytes.size() where the text goes on.
std::size_t TextEnd(std::string_view bytes, std::size_t from = 0);
// Where the line that begins at `at` in `text` ends: at its line feed, or at
// the end of `text` where it has none yet.
inline std::size_t LineEnd(std::string_view text, std::size_t at) {
  const char* feed = os::FirstByte(text.data() + at, text.size() - at, kLineFeed);
  return feed ? static_cast<std::size_t>(feed - text.data()) : text.size();
}
// Where the whole lines in `bytes` end, looking from `from` on: just after
// the last line feed there; 0 where there is none.
std::size_t WholeLinesEnd(std::string_view bytes, std::size_t from);
// The text of a line from the `size` bytes at `piece` between two line
// feeds: the carriage returns to be dropped are dropped in place, and the
// text views the start of `piece`.
std::string_view LineText(char* piece, std::size_t size);
// Calls `take(line)` for each line of the whole lines in [begin, end), in
// order: its text (LineText), without its line feed. The last line may lack
// its feed.
template <typename Take>
void ForEachLine(char* begin, char* end, Take&& take) {
  const std::string_view lines(begin, static_cast<std::size_t>(end - begin));
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t lineEnd = LineEnd(lines, at);
    take(LineText(begin + at, lineEnd - at));
    at = lineEnd + 1;
  }
}

// The cut. One cut drops a path's last slash and what follows it; a path
// without a slash becomes empty. So a cut only ever leaves a prefix of the
// path, and each cut takes one slash off it.
//
// How many bytes of `path` one cut leaves, and `cuts` cuts.
std::size_t CutLength(std::string_view path);
std::size_t CutLength(std::string_view path, int cuts);
// A number of cuts after which `path` is surely empty, and every further
// cut changes nothing: one more than its slashes, none for an empty path.
std::size_t CutsToEmpty(std::string_view path);

// The saved line of a row: its kShownColumns fields, each as stored, joined
// by the separator, and CR LF. A row with fewer fields has empty ones in
// their place. Nothing is quoted or escaped.
//
// Its length, for shown fields of `fieldBytes` bytes in all.
constexpr std::size_t SavedLineLength(std::size_t fieldBytes) {
  return fieldBytes + (kShownColumns - 1) + 2;
}

// Hands the saved line of a row to `out` in pieces (saved_line_writers.h
// writes it into memory so, in the ways the save and the stream need): out.Field(bytes, size)
// for each field and out.Byte(c) for every byte between and after them.
// The row's fields lie one after another from `bytes`, field i ending at
// ends[i]; fields from ends.size() on are empty, and more than
// kShownColumns ends are not looked at.
template <typename Out>
void PutSavedLine(const char* bytes, std::span<const std::size_t> ends, Out& out) {
  std::size_t begin = 0;
  for (std::size_t c = 0; c < static_cast<std::size_t>(kShownColumns); ++c) {
    const std::size_t end = c < ends.size() ? ends[c] : begin;
    out.Field(bytes + begin, end - begin);
    out.Byte(c + 1 < static_cast<std::size_t>(kShownColumns) ? kListSeparator : '\r');
    begin = end;
  }
  out.Byte(kLineFeed);
}

}  // namespace listtrim
