#include "app/batch.h"

#include <unistd.h>

#include <exception>
#include <memory>

#include "core/os/errors.h"
#include "core/steps/list_stream.h"
#include "core/read/text_file.h"

namespace listtrim {

std::optional<std::string> RunBatch(const std::string& input, const std::string& output, int cuts) {
  try {
    std::unique_ptr<ByteSource> source;
    if (input == kStandardStream) {
      source = std::make_unique<DescriptorSource>(STDIN_FILENO);
    } else {
      source = std::make_unique<InputFile>(input);
    }
    // The descriptor's name: written as a stream, where it stands.
    StreamList(*source, output == kStandardStream ? "/dev/fd/1" : output, cuts);
  } catch (const std::exception& error) {
    return FailureText(error);
  } catch (...) {
    return std::string(kUnknownFailureText);
  }
  return std::nullopt;
}

}  // namespace listtrim
