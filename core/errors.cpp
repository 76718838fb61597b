/*
 * Pairs an input/output error code with a German message chosen from it, and keeps the code in the
 * exception.
 */
#include "core/errors.h"

namespace listtrim {

// The base is built before code_, so the message must come from the parameter.
EInOutError::EInOutError(int code) : Exception(MessageFor(code)), code_(code) {}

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
    default:
      // The number stays visible for codes without their own text.
      return "E/A-Fehler " + std::to_string(code);
  }
}

}  // namespace listtrim
