// Helpers of the PDF writer's tests: an engine writing into memory with a fixed clock, the
// external checkers (qpdf, poppler) and golden-file comparison.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pdf/pdf_engine.h"

namespace duetto::pdf::test {

// A PDF engine that writes into a string, uncompressed, at a fixed moment, with no dialog and
// nothing opened afterwards. Units are points, so coordinates read as in the file.
struct MemoryPdf {
  MemoryPdf();
  TgtPDFEngine engine;
  std::ostringstream out;
  std::string Bytes() const { return out.str(); }
};

// Runs a command and returns its standard output; `status` gets the exit status.
std::string RunCommand(const std::string& command, int* status = nullptr);

// Writes the bytes to a fresh temporary file and returns its path.
std::string WriteTempFile(const std::string& bytes, const std::string& suffix = ".pdf");

// Empty when `qpdf --check` accepts the file, otherwise its complaint.
std::string QpdfProblems(const std::string& pdf);

// The numbers of the objects in file order ("N 0 obj" at the start of a line).
std::vector<int> ObjectOrder(const std::string& pdf);

// The body of object N, from "N 0 obj\r\n" to its "endobj\r\n" inclusive.
std::string ObjectText(const std::string& pdf, int number);

// The decoded (inflated when filtered) data of the content stream of object N.
std::string StreamData(const std::string& pdf, int number);

// Compares with tests/pdf/data/<name>; on mismatch writes <name>.actual beside it and
// returns a message with the first differing byte. DUETTO_UPDATE_GOLDEN=1 rewrites the file.
std::string CompareGolden(const std::string& name, const std::string& actual);

}  // namespace duetto::pdf::test
