// The program's one file error, EFileCreateError, and the details an error may carry beyond
// its fixed text (the file concerned, the system's error text). what() stays the fixed text;
// the command line prints the details after it, a window shows them as its message's details.
#pragma once

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

namespace duetto::fileio {

// What an error has to say beyond its fixed text.
class DetailedError {
 public:
  explicit DetailedError(std::string details = {}) : details_(std::move(details)) {}
  virtual ~DetailedError() = default;
  const std::string& details() const noexcept { return details_; }

 private:
  std::string details_;
};

// An error of class E with details added; still caught as an E.
template <class E>
class WithDetails : public E, public DetailedError {
 public:
  WithDetails(const E& error, std::string details) : E(error), DetailedError(std::move(details)) {}
};

// The details of `error`, or an empty text when it has none.
std::string errorDetails(const std::exception& error);

// The fixed text, then the details on lines of their own.
std::string errorTextWithDetails(const std::exception& error);

// A file could not be created, written, replaced or moved. path() is the file, cause() the
// system's error text (after the reason in words where that text alone would not explain
// it). Raised by this module with the fixed text kText and "\"<path>\": <cause>" as details;
// a caller with a message of its own (the data files' "Cannot create file ...") raises it
// with that text instead, which then says everything and has no details.
class EFileCreateError : public std::runtime_error, public DetailedError {
 public:
  static constexpr const char* kText =
      "File could not be created!\r\n\r\nPossible cause: It could be in use by some other application";

  EFileCreateError();  // the fixed text alone
  EFileCreateError(const std::filesystem::path& path, const std::string& cause);
  EFileCreateError(const std::string& text, const std::filesystem::path& path, const std::string& cause);

  const std::filesystem::path& path() const noexcept { return path_; }
  const std::string& cause() const noexcept { return cause_; }

 private:
  std::filesystem::path path_;
  std::string cause_;
};

// The data files' form: "Cannot create file \"<path>\". <cause>".
EFileCreateError cannotCreateError(const std::filesystem::path& path, const std::string& cause);

// The system's text for the error number `error`, after `reason` where one is given.
std::string causeText(int error, const std::string& reason = {});

}  // namespace duetto::fileio
