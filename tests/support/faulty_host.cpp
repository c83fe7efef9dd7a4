/*
 * Passes every call to another host but injects the faults held in faults. Opening resets the
 * per-source byte count and the failure flag. Reads are cut at the fault threshold, and a
 * successful rewind starts the count again.
 */
#include "support/faulty_host.h"

namespace rezaro::testing {

bool FaultyHost::openSource(const char* name) {
  delivered_ = 0;
  failed_ = false;
  return !faults.openFails && inner_.openSource(name);
}

std::size_t FaultyHost::readSource(unsigned char* buffer, std::size_t room) {
  if (failed_) {
    return 0;
  }
  std::size_t size = inner_.readSource(buffer, room);
  // Example: with readFailsAfter 10, 8 bytes delivered and 5 more read, only 2 are returned and
  // every later read gives 0. Landing exactly on 10 also sets the failure.
  if (faults.readFailsAfter != HostFaults::Never && delivered_ + size >= faults.readFailsAfter) {
    size = faults.readFailsAfter > delivered_ ? faults.readFailsAfter - delivered_ : 0;
    failed_ = true;
  }
  delivered_ += size;
  return size;
}

bool FaultyHost::rewindSource() {
  if (faults.rewindFails || !inner_.rewindSource()) {
    return false;
  }
  delivered_ = 0;
  failed_ = false;
  return true;
}

ImageWriteOutcome FaultyHost::writeImage(const char* name, std::string_view bytes) {
  return faults.writeOutcome ? *faults.writeOutcome : inner_.writeImage(name, bytes);
}

}  // namespace rezaro::testing
