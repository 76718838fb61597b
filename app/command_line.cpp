#include "app/command_line.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include "core/list/shown_text.h"
#include "platform/file_name.h"
#include "platform/program_arguments.h"

namespace listtrim {
namespace {

CommandLine UsageError(const QString& error) {
  CommandLine command;
  command.action = CommandLine::Action::kUsageError;
  command.error = error;
  return command;
}

// The parser sees each byte of an argument as one character, U+0000 to
// U+00FF, so that the file names it hands back turn into the same bytes again;
// option names are plain ASCII either way.
QString Bytes(const std::string& argument) {
  return QString::fromLatin1(argument.data(), static_cast<qsizetype>(argument.size()));
}
std::string BytesOf(const QString& argument) { return argument.toLatin1().toStdString(); }

// An argument as the user reads it, for messages (see ArgumentsEncoding).
QString Readable(const QString& argument) {
  const QByteArray bytes = argument.toLatin1();
  return ArgumentsEncoding() == ArgumentEncoding::kUtf8 ? QString::fromUtf8(bytes)
                                                        : QString::fromLocal8Bit(bytes);
}

// On one line, whatever control characters it holds.
QString Quoted(const QString& argument) {
  return u'„' + QString::fromStdString(OneLine(Readable(argument).toStdString())) + u'“';
}

QString OptionName(const QString& name) {
  return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// QCommandLineParser words its own errors in English; these are the same
// three cases in German.
QString ParseErrorText(const QCommandLineParser& parser, const QStringList& arguments) {
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty()) {
    return QStringLiteral("Unbekannte Option %1.").arg(Quoted(OptionName(unknown.first())));
  }
  if (arguments.size() > 1 && arguments.last() == QLatin1String("--cuts")) {
    return QStringLiteral("Nach --cuts fehlt die Anzahl N.");
  }
  // The parser's only other complaint is a value given with "=" to an option
  // that takes none, such as "--batch=1".
  for (const QString& argument : arguments.mid(1)) {
    if (argument == QLatin1String("--")) break;
    if (argument.startsWith(u'-') && argument.contains(u'=')) {
      return QStringLiteral("Die Option %1 nimmt keinen Wert.")
          .arg(Quoted(argument.left(argument.indexOf(u'='))));
    }
  }
  return QStringLiteral("Ungültiger Aufruf.");
}

// A count of cuts: decimal digits only, 0 or more, within int.
std::optional<int> ParseCuts(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
  }
  bool ok = false;
  const int cuts = text.toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return cuts;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& argv) {
  QStringList arguments;
  for (const std::string& argument : argv) arguments << Bytes(argument);

  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
  const QCommandLineOption batch(QStringLiteral("batch"), QString());
  const QCommandLineOption cuts(QStringLiteral("cuts"), QString(), QStringLiteral("N"));

  QCommandLineParser parser;
  parser.addOptions({help, version, batch, cuts});
  if (!parser.parse(arguments)) return UsageError(ParseErrorText(parser, arguments));

  CommandLine command;
  if (parser.isSet(help)) {
    command.action = CommandLine::Action::kHelp;
    return command;
  }
  if (parser.isSet(version)) {
    command.action = CommandLine::Action::kVersion;
    return command;
  }

  const QStringList files = parser.positionalArguments();
  if (parser.isSet(batch)) {
    if (files.isEmpty()) {
      return UsageError(QStringLiteral("Nach --batch fehlen EINGABE und AUSGABE."));
    }
    if (files.size() == 1) return UsageError(QStringLiteral("Nach --batch fehlt AUSGABE."));
    if (files.size() > 2) {
      return UsageError(
          QStringLiteral("Nach --batch werden nur EINGABE und AUSGABE erwartet, nicht auch %1.")
              .arg(Quoted(files[2])));
    }
    if (parser.isSet(cuts)) {
      const std::optional<int> count = ParseCuts(parser.value(cuts));
      if (!count) {
        return UsageError(
            QStringLiteral("Ungültige Anzahl für --cuts: %1 (erwartet wird eine ganze Zahl von 0 "
                           "bis 2147483647).")
                .arg(Quoted(parser.value(cuts))));
      }
      command.cuts = *count;
    }
    command.action = CommandLine::Action::kBatch;
    command.input = BytesOf(files[0]);
    command.output = BytesOf(files[1]);
    return command;
  }

  if (parser.isSet(cuts)) {
    return UsageError(QStringLiteral("--cuts gilt nur zusammen mit --batch."));
  }
  if (files.size() > 1) {
    return UsageError(
        QStringLiteral("Das Fenster öffnet nur eine DATEI, nicht auch %1.").arg(Quoted(files[1])));
  }
  command.action = CommandLine::Action::kWindow;
  if (!files.isEmpty()) command.file = FileNameText(BytesOf(files[0]));
  return command;
}

}  // namespace listtrim
