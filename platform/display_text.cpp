#include "platform/display_text.h"

namespace listtrim {

QString DisplayText(std::string_view bytes) {
  QString text;
  AppendDisplayText(text, ShownBytes(bytes));
  return text;
}

void AppendDisplayText(QString& text, std::string_view bytes) {
  // A byte gives at most one UTF-16 unit: the characters go straight into
  // the text, which then drops the room they did not need.
  const qsizetype start = text.size();
  text.resize(start + static_cast<qsizetype>(bytes.size()));
  auto* const out = reinterpret_cast<char16_t*>(text.data() + start);
  text.truncate(start + static_cast<qsizetype>(ShownUnits(bytes, out)));
}

}  // namespace listtrim
