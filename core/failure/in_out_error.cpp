#include "core/failure/in_out_error.h"

#include "core/os/system_calls.h"

namespace listtrim {

EInOutError::EInOutError(int code) : Exception(MessageFor(code)), code_(code) {}

EInOutError::EInOutError(const os::SystemError& failed, int fallback)
    : EInOutError(failed.IoCode(fallback)) {}

std::string EInOutError::MessageFor(int code) {
  switch (code) {
    case io_code::kFileNotFound:
      return "Datei nicht gefunden";
    case io_code::kPathNotFound:
      return "Ungültiger Dateiname";
    case io_code::kTooManyOpenFiles:
      return "Zu viele geöffnete Dateien";
    case io_code::kAccessDenied:
      return "Dateizugriff verweigert";
    case io_code::kReadPastEnd:
      return "Versuch hinter dem Dateiende zu lesen";
    case io_code::kDiskFull:
      return "Zu wenig Speicherplatz";
    case io_code::kInvalidNumericInput:
      return "Ungültige numerische Eingabe";
    case io_code::kWriteProtected:
      return "Das Gerät nimmt keine Daten an";
    case io_code::kNotReady:
      return "Das Gerät ist nicht bereit";
    case io_code::kBrokenPipe:
      return "Der Leser am anderen Ende der Pipe hat sie geschlossen";
    case io_code::kFileTooLarge:
      return "Die Grenze für die Dateigröße ist erreicht";
    case io_code::kIsFolder:
      return "Ist ein Ordner";
    default:
      return "E/A-Fehler " + std::to_string(code);
  }
}

}  // namespace listtrim
