#include "core/save/save_route.h"

#include "core/failure/in_out_error.h"

namespace listtrim {

RouteChoice ChooseRoute(const TargetFacts& facts) {
  // Where streams are written, a folder is refused as what it is.
  const bool folder = facts.descriptor ? facts.descriptorFolder : facts.exists && facts.folder;
  if (facts.namedStreams && folder) return {Route::kRefuse, io_code::kIsFolder};
  if (facts.descriptor) {
    // A descriptor opened only for reading takes no bytes.
    if (!facts.descriptorWritable || facts.descriptorFolder) {
      return {Route::kRefuse, io_code::kAccessDenied};
    }
    return {Route::kStream, 0};
  }
  if (!facts.exists) {
    if (!facts.replaceable) return {Route::kRefuse, io_code::kAccessDenied};
    return {Route::kReplace, 0};
  }
  // A folder, a FIFO or a device is no list to replace, and writing it in
  // place could block or reach hardware: it is written as a stream where the
  // caller asks for that, as a shell's redirection does. A file its owner
  // made read-only is not to be overwritten, though replacing it needs no
  // right to write it.
  if (!facts.regular && facts.namedStreams) return {Route::kStream, 0};
  if (!facts.regular || !facts.writable) return {Route::kRefuse, io_code::kAccessDenied};
  // Other names would keep the old list; where no new file may take the
  // target's place (another owner's file, a folder that takes no new name),
  // only its own file can take the new list.
  if (facts.links > 1 || !facts.replaceable) return {Route::kInPlace, 0};
  return {Route::kReplace, 0};
}

bool InPlaceServesRefusedReplace(const os::SystemError& error) {
  return error.call == os::Call::kReplace &&
         (error.Is(os::Condition::kBusy) || error.Is(os::Condition::kNotPermitted));
}

}  // namespace listtrim
