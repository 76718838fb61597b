#include "app/batch.h"

#include <exception>
#include <memory>

#include "core/os/errors.h"
#include "core/os/system_calls.h"
#include "core/read/text_file.h"
#include "core/steps/list_stream.h"

namespace listtrim {

std::optional<std::string> RunBatch(const std::string& input, const std::string& output, int cuts) {
  try {
    std::unique_ptr<ByteSource> source;
    if (input == kStandardStream) {
      source = std::make_unique<DescriptorSource>(os::StandardInput());
    } else {
      source = std::make_unique<InputFile>(input);
    }
    // The standard output's name: written as a stream, where it stands.
    StreamList(*source, output == kStandardStream ? os::StandardOutputName() : output, cuts);
  } catch (const std::exception& error) {
    return FailureText(error);
  } catch (...) {
    return std::string(kUnknownFailureText);
  }
  return std::nullopt;
}

}  // namespace listtrim
