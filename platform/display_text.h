#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

#include "core/list/shown_text.h"

namespace listtrim {

// How a cell's bytes appear on screen. The list files come from Windows
// tools and are usually Windows-1252, but a file saved as UTF-8 should not
// show its umlauts as two odd characters each: a text that is valid UTF-8 as
// a whole is shown as UTF-8, any other as Windows-1252. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) show as the
// control characters of the same value. The cell itself is never changed.
//
// A cell shows at most its ShownBytes(), as the search reads it too.
QString DisplayText(std::string_view bytes);

// Appends the whole of `bytes` as characters, by the same rule but without
// the cut: for copying, where the user expects every character of a cell. Many
// cells appended to one text cost no QString each.
void AppendDisplayText(QString& text, std::string_view bytes);

// The character byte `byte` stands for where a cell is shown as
// Windows-1252.
QChar Cp1252Char(unsigned char byte);

}  // namespace listtrim
