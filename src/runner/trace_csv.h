#pragma once

#include <string>

#include "processor/processor.h"

namespace rezaro {

// A run as comma-separated values (RFC 4180, CR LF line ends): the header
// row, then a row a clock with the JSON trace's values in decimal. Appends to
// a string, so that a file, a pipe or the page may take the bytes.
void appendCsvTraceHeader(std::string& out);
void appendCsvTraceRow(std::string& out, const ClockRecord& record);

}  // namespace rezaro
