// The engine's error classes, each with its fixed text.
#pragma once

#include <stdexcept>

namespace duetto::engine {

class EEngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EInvalidPageNumber : public EEngineError {
 public:
  EInvalidPageNumber() : EEngineError("Invalid Page Number") {}
};

class EFileCreateError : public EEngineError {
 public:
  EFileCreateError()
      : EEngineError("File could not be created!\r\n\r\nPossible cause: It could be in use by some other application") {}
};

class EUnsupportedGraphics : public EEngineError {
 public:
  EUnsupportedGraphics() : EEngineError("Unknown Graphics format") {}
};

class EInvalidEngineState : public EEngineError {
 public:
  EInvalidEngineState() : EEngineError("Not a valid Engine State identifier") {}
};

}  // namespace duetto::engine
