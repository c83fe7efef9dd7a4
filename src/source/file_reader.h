#pragma once

#include "source/byte_source.h"

namespace rezaro {

// Files read by name, one at a time, as the source of the bytes of the one
// open: the host's files, or those that an embedding program holds.
class FileReader : public ByteSource {
 public:
  // Closes the file open before; false when `name` cannot be opened.
  [[nodiscard]] virtual bool open(const char* name) = 0;
  virtual void close() = 0;

 protected:
  FileReader() = default;
  ~FileReader() = default;
  FileReader(const FileReader&) = default;
  FileReader& operator=(const FileReader&) = default;
};

}  // namespace rezaro
