#include "app/console_call.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/batch.h"
#include "app/help_text.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace listtrim {
namespace {

#ifdef _WIN32
// A console shows UTF-16 written to it as it is; bytes would be read in its
// own code page (850 in a German cmd), turning every "ü" into two signs.
// Nullopt when `stream` is no console, for the bytes to go as elsewhere.
std::optional<bool> PrintToConsole(std::FILE* stream, const QString& text) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) return std::nullopt;
  const std::wstring wide = text.toStdWString();
  DWORD written = 0;
  return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
             0 &&
         written == wide.size();
}
#endif

// False when the text could not be written, for example to a full disk.
bool Print(std::FILE* stream, const QString& text) {
#ifdef _WIN32
  if (const std::optional<bool> shown = PrintToConsole(stream, text)) return *shown;
#endif
  const bool written = std::fputs(text.toUtf8().constData(), stream) >= 0;
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

}  // namespace

void Complain(const QString& message) {
  Print(stderr, QStringLiteral("listtrim: ") + message + u'\n');
}

std::optional<int> RunConsoleCall(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::kHelp:
      return Print(stdout, HelpText()) ? kExitSuccess : kExitFailure;
    case CommandLine::Action::kVersion:
      return Print(stdout, VersionText()) ? kExitSuccess : kExitFailure;
    case CommandLine::Action::kUsageError:
      Complain(command.error);
      Print(stderr, UsageText());
      return kExitUsageError;
    case CommandLine::Action::kBatch: {
      const std::optional<std::string> error =
          RunBatch(command.input, command.output, command.cuts);
      if (!error) return kExitSuccess;
      Complain(QString::fromStdString(*error));
      return kExitFailure;
    }
    case CommandLine::Action::kWindow:
      break;
  }
  return std::nullopt;
}

}  // namespace listtrim
