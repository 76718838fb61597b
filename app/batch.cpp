#include "app/batch.h"

#include <exception>
#include <memory>
#include <new>

#include "core/failure/failure.h"
#include "core/list/shown_text.h"
#include "core/os/system_calls.h"
#include "core/read/text_file.h"
#include "core/steps/list_stream.h"

namespace listtrim {
namespace {

// A file's name as a message shows it: "-" by the stream it stands for, any
// other by the display rule, in UTF-8; an empty one, or one with a control
// byte such as a line feed, in quotes and on one line (OneLine).
std::string ShownName(const std::string& name, FailedFile file) {
  if (name == kStandardStream) {
    return file == FailedFile::kInput ? kStandardInputName : kStandardOutputName;
  }
  std::string shown;
  if (IsUtf8(name)) {
    shown = name;
  } else {
    for (const char byte : name) AppendUtf8(shown, Cp1252Unit(static_cast<unsigned char>(byte)));
  }
  const std::string line = OneLine(shown);
  if (shown.empty() || line != shown) return "„" + line + "“";
  return shown;
}

}  // namespace

std::optional<std::string> RunBatch(const std::string& input, const std::string& output, int cuts) {
  FailedFile failed = FailedFile::kInput;
  try {
    std::unique_ptr<ByteSource> source;
    if (input == kStandardStream) {
      source = std::make_unique<DescriptorSource>(os::StandardInput());
    } else {
      source = std::make_unique<InputFile>(input, Streams::kRead);
    }
    // The standard output is written as a stream, where it stands.
    if (output == kStandardStream) {
      StreamList(*source, os::StandardOutput(), cuts, kMaxListRows, &failed);
    } else {
      StreamList(*source, output, cuts, kMaxListRows, &failed);
    }
  } catch (const std::bad_alloc& error) {
    // Memory is no file's.
    return FailureText(error);
  } catch (const std::exception& error) {
    if (failed == FailedFile::kNeither) return FailureText(error);
    return ShownName(failed == FailedFile::kInput ? input : output, failed) + ": " +
           FailureText(error);
  } catch (...) {
    return std::string(kUnknownFailureText);
  }
  return std::nullopt;
}

}  // namespace listtrim
