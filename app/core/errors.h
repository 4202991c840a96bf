// Errors of the workbook's file operations. Each carries a complete message for the user,
// "<what failed> \"<path>\". <system's error text>", shown as is by the window's top-level
// error handler.
#pragma once

#include <stdexcept>
#include <string>

#include "fileio/file_error.h"

namespace duetto::workbook {

// A data file could not be created, written or replaced: the program's one file error, raised
// here with a message of the workbook's own (fileio::cannotCreateError).
using fileio::EFileCreateError;

// A data file exists but could not be read.
class FileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace duetto::workbook
