#include "app/help_text.h"

#include "app/help_text_system.h"
#include "app/version.h"

namespace listtrim {
namespace {

// The help is kAbout, the system's streams, kOtherOptions and the system's
// statuses, in this order (see help_text_system.h).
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

}  // namespace

QString UsageText() {
  // Eight spaces, the width of "Aufruf: ", align the later forms under the first.
  return QStringLiteral(
      "Aufruf: listtrim [DATEI]\n"
      "        listtrim --batch [--cuts N] EINGABE AUSGABE\n"
      "        listtrim --help | --version\n");
}

QString HelpText() {
  return UsageText() + QString::fromUtf8(kAbout) + QString::fromUtf8(kHelpStreams) +
         QString::fromUtf8(kOtherOptions) + QString::fromUtf8(kHelpStatus);
}

// LISTTRIM_VERSION has to be a macro giving a string literal, since the compiler joins it with its
// neighbours.
QString VersionText() { return QStringLiteral("listtrim " LISTTRIM_VERSION "\n"); }

}  // namespace listtrim
