#include "core/steps/list_look.h"

#include <algorithm>

#include "core/list/list_rules.h"
#include "core/steps/list_steps.h"

namespace listtrim {
namespace {

// Below the space, but the tab, the line ends, the form feed and the
// end-of-input byte, which text files have.
bool IsControl(unsigned char byte) {
  return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' &&
         byte != kEndOfInput;
}

}  // namespace

ListLook LookOfList(std::string_view head) {
  head = head.substr(0, kLookBytes);
  // The bytes a load reads of it.
  const std::string_view read = head.substr(0, TextEnd(head));
  if (read.empty()) return ListLook::kEmpty;

  // One control byte in sixteen is more than any list has; most binary files
  // have a NUL byte within their first bytes. Those after an end-of-input
  // byte count too: a PNG file has one in its first line end.
  const auto controls = std::count_if(head.begin(), head.end(), [](char byte) {
    return IsControl(static_cast<unsigned char>(byte));
  });
  if (head.find('\0') != std::string_view::npos ||
      static_cast<std::size_t>(controls) * 16 > head.size()) {
    return ListLook::kBinary;
  }

  // The first lines, the last of them maybe cut off by the head's end.
  std::size_t end = 0;
  for (int line = 0; line < kLookLines && end < read.size(); ++line) {
    end = std::min(LineEnd(read, end) + 1, read.size());
  }
  const std::string_view lines = read.substr(0, end);
  if (lines.find(kListSeparator) != std::string_view::npos) return ListLook::kList;
  const auto commas = std::count(lines.begin(), lines.end(), ',');
  const auto tabs = std::count(lines.begin(), lines.end(), '\t');
  if (tabs > 0 && tabs >= commas) return ListLook::kTabs;
  if (commas > 0) return ListLook::kCommas;
  return ListLook::kNoSeparator;
}

std::string_view LookText(ListLook look) {
  switch (look) {
    case ListLook::kList:
      return {};
    case ListLook::kEmpty:
      return "Datei ist leer, Liste unverändert";
    case ListLook::kBinary:
      return "keine Textliste: Binärdaten in den ersten Zeilen";
    case ListLook::kCommas:
      return "kein „;“ in den ersten Zeilen, durch Kommas getrennt?";
    case ListLook::kTabs:
      return "kein „;“ in den ersten Zeilen, durch Tabulatoren getrennt?";
    case ListLook::kNoSeparator:
      return "kein „;“ in den ersten Zeilen";
  }
  return {};
}

}  // namespace listtrim
