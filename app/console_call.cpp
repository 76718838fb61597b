#include "app/console_call.h"

#include <QByteArray>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/batch.h"
#include "app/help_text.h"
#include "platform/console.h"

namespace listtrim {
namespace {

// False when the text could not be written, for example to a full disk.
bool Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return WriteText(stream,
                   std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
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
