#pragma once

namespace listtrim {

// The lines of the help that differ by system (help_text_<system>.cpp):
// what the batch mode reads and writes as streams, after "(eine Datei", and
// when the program ends with 1 and what its messages say, after "1, wenn ein
// Schritt fehlschlägt".
extern const char kHelpStreams[];
extern const char kHelpStatus[];

}  // namespace listtrim
