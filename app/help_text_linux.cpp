#include "app/help_text_system.h"

namespace listtrim {

extern const char kHelpStreams[] =
    R"(                 namens - heißt ./-). Pipes, FIFOs, /dev/stdin, <(...)
                 und Geräte wie /dev/null werden als Datenstrom gelesen
                 und geschrieben; ein Ordner wird abgelehnt, ebenso ein
                 Datenstrom in die Datei, die gelesen wird
)";

extern const char kHelpStatus[] = R"( oder keine
grafische Oberfläche gefunden wird; 2 bei einem falschen Aufruf. Die
Meldung eines Fehlers nennt die Datei, die er betrifft, etwa
„listtrim: liste.csv: Datei nicht gefunden.“; - heißt dort
Standardeingabe oder Standardausgabe. Schließt der Leser einer Pipe sie
vorzeitig, endet listtrim wie andere Filter durch SIGPIPE.
)";

}  // namespace listtrim
