// The engine's error classes, each with its fixed text.
#pragma once

#include <stdexcept>

#include "fileio/file_error.h"

namespace duetto::engine {

class EEngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EInvalidPageNumber : public EEngineError {
 public:
  EInvalidPageNumber() : EEngineError("Invalid Page Number") {}
};

// The program's one file error, raised by CreateOutputFile and EndDoc with its fixed text.
using fileio::EFileCreateError;

class EUnsupportedGraphics : public EEngineError {
 public:
  EUnsupportedGraphics() : EEngineError("Unknown Graphics format") {}
};

class EInvalidEngineState : public EEngineError {
 public:
  EInvalidEngineState() : EEngineError("Not a valid Engine State identifier") {}
};

}  // namespace duetto::engine
