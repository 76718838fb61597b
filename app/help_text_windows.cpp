#include "app/help_text_system.h"

namespace listtrim {

// Windows has no FIFOs, /dev or <(...), and no SIGPIPE: a pipe closed by its
// reader fails the write like any other.
extern const char kHelpStreams[] = R"(                 namens - heißt .\-); als Filter in cmd etwa:
                   type liste.csv | listtrim --batch - - > kurz.csv
                 Pipes und Geräte wie NUL werden als Datenstrom gelesen
                 und geschrieben; ein Ordner wird abgelehnt, ebenso ein
                 Datenstrom in die Datei, die gelesen wird
)";

extern const char kHelpStatus[] = R"( oder
listtrim.exe fehlt; 2 bei einem falschen Aufruf. Die Meldung eines
Fehlers nennt die Datei, die er betrifft, etwa „listtrim: liste.csv:
Datei nicht gefunden.“; - heißt dort Standardeingabe oder
Standardausgabe. Schließt der Leser einer Pipe sie vorzeitig, endet
listtrim mit 1 und einer solchen Meldung.
)";

}  // namespace listtrim
