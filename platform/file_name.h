#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace listtrim {

// File names are bytes; on screen and in Qt's widgets they are text. These
// two turn one into the other without loss, so that a name that is no valid
// UTF-8 (a Latin-1 "\xfc" from an old disk or archive) still names its file
// when it has been through the path field, the command line or the save
// dialog.
//
// Valid UTF-8 becomes the characters it encodes; every other byte b becomes
// the lone low surrogate U+DC00 + b (U+DC80 to U+DCFF), which no valid UTF-8
// yields, and which FileNameBytes turns back into b. Such a character shows
// as a replacement glyph.
QString FileNameText(std::string_view bytes);

// The bytes a text made by FileNameText came from; any other text as UTF-8.
// A surrogate that is neither half of a pair nor an escaped byte has no
// bytes of its own and becomes U+FFFD, as in Qt's own conversion.
std::string FileNameBytes(const QString& text);

}  // namespace listtrim
