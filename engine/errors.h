// The engine's error classes, each with its fixed text.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace duetto::engine {

// What an error has to say beyond its fixed text: the file concerned and the system's error
// text. what() stays the fixed text; the command line prints the details after it, a window
// shows them as its message box's details.
class TErrorDetails {
 public:
  explicit TErrorDetails(std::string details = {}) : details_(std::move(details)) {}
  virtual ~TErrorDetails() = default;
  const std::string& Details() const noexcept { return details_; }

 private:
  std::string details_;
};

// An error of class E with details added; still caught as an E.
template <class E>
class TWithDetails : public E, public TErrorDetails {
 public:
  TWithDetails(const E& error, std::string details) : E(error), TErrorDetails(std::move(details)) {}
};

// The details of `error`, or an empty text when it has none.
inline std::string ErrorDetails(const std::exception& error) {
  const auto* details = dynamic_cast<const TErrorDetails*>(&error);
  return details ? details->Details() : std::string();
}

// The fixed text, then the details on lines of their own.
inline std::string ErrorTextWithDetails(const std::exception& error) {
  const std::string details = ErrorDetails(error);
  return details.empty() ? std::string(error.what()) : std::string(error.what()) + "\r\n\r\n" + details;
}

class EEngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EInvalidPageNumber : public EEngineError {
 public:
  EInvalidPageNumber() : EEngineError("Invalid Page Number") {}
};

class EFileCreateError : public EEngineError, public TErrorDetails {
 public:
  static constexpr const char* kText =
      "File could not be created!\r\n\r\nPossible cause: It could be in use by some other application";
  EFileCreateError() : EEngineError(kText) {}
  // The same fixed text; the details name the file and what the system said.
  EFileCreateError(const std::string& fileName, const std::string& cause)
      : EEngineError(kText), TErrorDetails("\"" + fileName + "\": " + cause) {}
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
