// Arbitrary text, fonts, sizes and styles through the PDF writer into memory. Checks, in the
// process (an outside checker per input would be far too slow): the header and the end
// marker, a cross-reference table whose every entry points at its own object, a trailer
// whose /Size matches it and whose startxref points at it, and every stream as long as its
// /Length says. `qpdf --check` runs afterwards on a sample of the corpus (README).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/pdf/pdf_engine.h"
#include "fuzz/support/writer_input.h"

using duetto::fuzzing::require;

namespace {

long numberAt(const std::string& pdf, std::size_t at) {
  require(at < pdf.size() && pdf[at] >= '0' && pdf[at] <= '9');
  long value = 0;
  while (at < pdf.size() && pdf[at] >= '0' && pdf[at] <= '9' && value < 1000000000)
    value = value * 10 + (pdf[at++] - '0');
  return value;
}

void checkStructure(const std::string& pdf) {
  require(pdf.rfind("%PDF-1.4", 0) == 0);
  const std::size_t eof = pdf.rfind("%%EOF");
  require(eof != std::string::npos && pdf.find_first_not_of("\r\n", eof + 5) == std::string::npos);
  const std::size_t startxref = pdf.rfind("startxref");
  require(startxref != std::string::npos);
  const long xrefAt = numberAt(pdf, pdf.find_first_not_of("\r\n ", startxref + 9));
  require(pdf.compare(static_cast<std::size_t>(xrefAt), 4, "xref") == 0);
  std::size_t at = pdf.find_first_not_of("\r\n ", static_cast<std::size_t>(xrefAt) + 4);
  require(numberAt(pdf, at) == 0);
  at = pdf.find(' ', at) + 1;
  const long count = numberAt(pdf, at);
  at = pdf.find_first_not_of("0123456789", at);
  at = pdf.find_first_not_of("\r\n ", at);
  for (long object = 0; object < count; ++object, at += 20) {
    require(at + 20 <= pdf.size());
    const std::string entry = pdf.substr(at, 20);
    require(entry[10] == ' ' && entry[16] == ' ' && (entry[17] == 'n' || entry[17] == 'f'));
    if (entry[17] == 'f') continue;
    const long offset = numberAt(entry, 0);
    require(offset > 0 && static_cast<std::size_t>(offset) < pdf.size());
    const std::string header = std::to_string(object) + " 0 obj";
    require(pdf.compare(static_cast<std::size_t>(offset), header.size(), header) == 0);
  }
  const std::size_t trailer = pdf.find("trailer", at);
  require(trailer != std::string::npos);
  const std::size_t size = pdf.find("/Size", trailer);
  require(size != std::string::npos && numberAt(pdf, pdf.find_first_not_of(' ', size + 5)) == count);
  require(pdf.find("/Root", trailer) != std::string::npos);

  // Each stream: /Length in its dictionary equals the bytes between "stream" + EOL and the EOL
  // before "endstream".
  for (std::size_t s = pdf.find("stream\r\n"); s != std::string::npos; s = pdf.find("stream\r\n", s + 1)) {
    if (s >= 3 && pdf.compare(s - 3, 3, "end") == 0) continue;
    const std::size_t dictionary = pdf.rfind(" obj", s);
    // "/Length" followed by white space (not /Length1 of a font file).
    std::size_t length = pdf.find("/Length", dictionary);
    while (length < s && std::string_view(" \r\n").find(pdf[length + 7]) == std::string_view::npos) {
      length = pdf.find("/Length", length + 1);
    }
    require(length < s);
    const std::size_t value = pdf.find_first_not_of(" \r\n", length + 7);
    long bytes = numberAt(pdf, value);
    const std::size_t afterNumber = pdf.find_first_not_of("0123456789", value);
    if (pdf.compare(afterNumber, 4, " 0 R") == 0) {
      // An indirect length: the number is the body of that object.
      const std::string header = "\n" + std::to_string(bytes) + " 0 obj\r\n";
      const std::size_t object = pdf.find(header);
      require(object != std::string::npos);
      bytes = numberAt(pdf, object + header.size());
    }
    const std::size_t data = s + 8;
    require(data + static_cast<std::size_t>(bytes) <= pdf.size());
    const std::size_t after = data + static_cast<std::size_t>(bytes);
    require(pdf.compare(after, 11, "\r\nendstream") == 0 || pdf.compare(after, 10, "\nendstream") == 0 ||
            pdf.compare(after, 9, "endstream") == 0);
    s = after;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  using namespace duetto;
  pdf::TgtPDFEngine writer;
  std::ostringstream out;
  writer.Preferences().SetOpenAfterCreate(false);
  writer.Preferences().SetShowSetupDialog(false);
  writer.Preferences().SetOutputToUserStream(true);
  writer.SetUserStream(&out);
  writer.Compression().Enabled = input.ConsumeBool();
  writer.PDFPreferences().SetEmbedTrueTypeFonts(
      static_cast<pdf::TgtEmbedTrueTypeFonts>(input.ConsumeIntegralInRange(0, 2)));
  writer.SetClock(
      std::make_shared<engine::TFixedClock>(engine::TLocalDateTime{2024, 3, 15, 14, 30, 0, 0, 5, -60}));
  writer.DocInfo().Title = fuzzing::randomText(input, 40);
  fuzzing::writeRandomDocument(input, writer);
  if (writer.EngineStatus() != engine::esEnded) return 0;
  const std::string bytes = out.str();
  fuzzing::keepOutput(bytes, ".pdf");
  checkStructure(bytes);
  return 0;
}
