#include "app/help_text.h"

#include "app/version.h"

namespace listtrim {
namespace {

// The help is kAbout, kStreams, kOtherOptions and kStatus, in this order;
// kStreams and kStatus say what the batch mode's streams and the ends of a
// run are on this system.
constexpr char kAbout[] = R"(
Kürzt eine Liste mit Semikolon als Trennzeichen: lädt sie, kürzt in jeder
Zeile unter der Kopfzeile die achte Spalte (Pfad) am letzten Schrägstrich
und speichert die ersten acht Spalten, jede Zeile mit CR LF beendet.

Ohne --batch öffnet listtrim sein Fenster. Mit DATEI steht deren Pfad im
Pfadfeld, und die Liste wird geladen, sobald das Fenster offen ist
(Schritt 1).

Optionen:
  --batch        ohne Fenster: lädt EINGABE, kürzt die Pfadspalte und
                 speichert die Liste als AUSGABE; gibt bei Erfolg nichts
                 aus. - als EINGABE liest die Standardeingabe, - als
                 AUSGABE schreibt auf die Standardausgabe (eine Datei
)";

constexpr char kOtherOptions[] =
    R"(  --cuts N       wie oft die Pfadspalte gekürzt wird (Schritt 2), N von 0
                 bis 2147483647; ohne die Option 1
  -h, --help     zeigt diese Hilfe
  -v, --version  zeigt die Version

Rückgabewert: 0 bei Erfolg; 1, wenn ein Schritt fehlschlägt)";

#ifdef _WIN32
// Windows has no FIFOs, /dev or <(...), and no SIGPIPE: a pipe closed by its
// reader fails the write like any other.
constexpr char kStreams[] = R"(                 namens - heißt .\-); als Filter in cmd etwa:
                   type liste.csv | listtrim --batch - - > kurz.csv
                 Pipes und Geräte wie NUL werden als Datenstrom gelesen
                 und geschrieben; ein Ordner wird abgelehnt, ebenso ein
                 Datenstrom in die Datei, die gelesen wird
)";
constexpr char kStatus[] = R"( oder
listtrim.exe fehlt; 2 bei einem falschen Aufruf. Die Meldung eines
Fehlers nennt die Datei, die er betrifft, etwa „listtrim: liste.csv:
Datei nicht gefunden.“; - heißt dort Standardeingabe oder
Standardausgabe. Schließt der Leser einer Pipe sie vorzeitig, endet
listtrim mit 1 und einer solchen Meldung.
)";
#else
constexpr char kStreams[] =
    R"(                 namens - heißt ./-). Pipes, FIFOs, /dev/stdin, <(...)
                 und Geräte wie /dev/null werden als Datenstrom gelesen
                 und geschrieben; ein Ordner wird abgelehnt, ebenso ein
                 Datenstrom in die Datei, die gelesen wird
)";
constexpr char kStatus[] = R"( oder keine
grafische Oberfläche gefunden wird; 2 bei einem falschen Aufruf. Die
Meldung eines Fehlers nennt die Datei, die er betrifft, etwa
„listtrim: liste.csv: Datei nicht gefunden.“; - heißt dort
Standardeingabe oder Standardausgabe. Schließt der Leser einer Pipe sie
vorzeitig, endet listtrim wie andere Filter durch SIGPIPE.
)";
#endif

}  // namespace

QString UsageText() {
  return QStringLiteral(
      "Aufruf: listtrim [DATEI]\n"
      "        listtrim --batch [--cuts N] EINGABE AUSGABE\n"
      "        listtrim --help | --version\n");
}

QString HelpText() {
  return UsageText() + QString::fromUtf8(kAbout) + QString::fromUtf8(kStreams) +
         QString::fromUtf8(kOtherOptions) + QString::fromUtf8(kStatus);
}

QString VersionText() { return QStringLiteral("listtrim " LISTTRIM_VERSION "\n"); }

}  // namespace listtrim
