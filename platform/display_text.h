#pragma once

#include <QString>
#include <string_view>

#include "core/list/shown_text.h"

namespace listtrim {

// How a cell's bytes appear on screen, as the display rule of
// core/list/shown_text.h has them: at most its ShownBytes(), as the search
// reads them too.
QString DisplayText(std::string_view bytes);

// Appends the whole of `bytes` as characters, by the same rule but without
// the cut: for copying, where the user expects every character of a cell.
// Many cells appended to one text cost no QString each.
void AppendDisplayText(QString& text, std::string_view bytes);

}  // namespace listtrim
