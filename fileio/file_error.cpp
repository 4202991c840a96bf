// The file error's texts.
#include "fileio/file_error.h"

#include <cstring>

namespace duetto::fileio {

std::string errorDetails(const std::exception& error) {
  // Cross-casts to the details base, which EFileCreateError and WithDetails carry beside their
  // exception class; any other exception yields an empty text.
  const auto* detailed = dynamic_cast<const DetailedError*>(&error);
  return detailed ? detailed->details() : std::string();
}

std::string errorTextWithDetails(const std::exception& error) {
  const std::string details = errorDetails(error);
  // A blank line (two CRLFs) separates the fixed text from the details; with no details, what()
  // comes back alone.
  return details.empty() ? std::string(error.what()) : std::string(error.what()) + "\r\n\r\n" + details;
}

EFileCreateError::EFileCreateError() : std::runtime_error(kText) {}

EFileCreateError::EFileCreateError(const std::filesystem::path& path, const std::string& cause)
    : std::runtime_error(kText),
      DetailedError("\"" + path.string() + "\": " + cause),
      path_(path),
      cause_(cause) {}

// This text says everything, so the details base stays empty and errorDetails returns nothing,
// while path and cause are still kept.
EFileCreateError::EFileCreateError(const std::string& text, const std::filesystem::path& path,
                                   const std::string& cause)
    : std::runtime_error(text), path_(path), cause_(cause) {}

EFileCreateError cannotCreateError(const std::filesystem::path& path, const std::string& cause) {
  return EFileCreateError("Cannot create file \"" + path.string() + "\". " + cause, path, cause);
}

std::string causeText(int error, const std::string& reason) {
  const std::string system = std::strerror(error);
  // An empty reason returns the system's text unchanged; otherwise that text follows the reason in
  // parentheses.
  return reason.empty() ? system : reason + " (" + system + ")";
}

}  // namespace duetto::fileio
