#pragma once

#include <string_view>

#include "platform/host.h"

namespace rezaro {

// What became of the attempt to put a written temporary file in the image's
// place.
enum class Replacement {
  Done,
  NamesSource,  // the image's entry is the source now; the temporary file is still ours
  Refused,      // this file cannot be replaced here, but it may be written in place
  Failed,
  Stranded,  // the temporary name holds another file that could not be put back
};

// The policy that both system hosts follow once they know that an image may
// be replaced whole: the image goes to a temporary file beside it, which
// then takes its place. Where no temporary file can be made, or the system
// refuses the replacement of this file, the image is written in place.
// `temporary` offers exists(), fill(bytes), keep() and discard(); `replace()`
// gives a Replacement; `writeInPlace()` gives the outcome of a write in place.
template <typename Temporary, typename Replace, typename WriteInPlace>
ImageWriteOutcome writeThroughTemporary(Temporary& temporary, std::string_view bytes,
                                        Replace replace, WriteInPlace writeInPlace) {
  if (!temporary.exists()) {
    return writeInPlace();
  }
  if (!temporary.fill(bytes)) {
    return ImageWriteOutcome::NotWritten;
  }
  switch (replace()) {
    case Replacement::Done:
      temporary.keep();
      return ImageWriteOutcome::Written;
    case Replacement::NamesSource:
      return ImageWriteOutcome::NamesSource;
    case Replacement::Refused:
      temporary.discard();
      return writeInPlace();
    case Replacement::Stranded:
      temporary.keep();  // removing it would remove that other file
      return ImageWriteOutcome::NotWritten;
    case Replacement::Failed:
      break;
  }
  return ImageWriteOutcome::NotWritten;
}

}  // namespace rezaro
