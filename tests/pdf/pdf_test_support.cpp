/*
 * Implements the test helpers. MemoryPdf sets the engine to write uncompressed into its own string
 * stream, with a fixed clock and point units. RunCommand and WriteTempFile drive external tools
 * through a shell and temporary files, and QpdfProblems combines them to check a whole file.
 * ObjectOrder, ObjectText and StreamData read objects back out of the bytes by their "N 0 obj\r\n"
 * headers. CompareGolden checks output against stored files.
 */
#include "pdf_test_support.h"

#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include <zlib.h>

namespace duetto::pdf::test {

MemoryPdf::MemoryPdf() {
  engine.Preferences().SetOpenAfterCreate(false);
  engine.Preferences().SetShowSetupDialog(false);
  engine.Preferences().SetOutputToUserStream(true);
  engine.SetUserStream(&out);
  // With compression off, stream data stays readable in Bytes(); StreamData still inflates any
  // stream marked /FlateDecode.
  engine.Compression().Enabled = false;
  // A fixed clock keeps the creation date identical on every run. The bias of -60 becomes +01'00'.
  engine.SetClock(
      std::make_shared<engine::TFixedClock>(engine::TLocalDateTime{2024, 3, 15, 14, 30, 0, 0, 5, -60}));
  engine.SetMeasurementUnit(engine::muPoints);
}

std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
  const int rc = pclose(pipe);
  // A command ended by a signal reports -1 instead of an exit code.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return output;
}

std::string WriteTempFile(const std::string& bytes, const std::string& suffix) {
  std::string path = "/tmp/duetto_pdf_test_XXXXXX" + suffix;
  // mkstemps replaces the six X's and keeps the last suffix.size() characters, here ".pdf". On
  // failure the path comes back empty.
  const int fd = mkstemps(path.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return {};
  close(fd);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string QpdfProblems(const std::string& pdf) {
  const std::string path = WriteTempFile(pdf);
  int status = 0;
  const std::string output = RunCommand("qpdf --check '" + path + "' 2>&1", &status);
  std::remove(path.c_str());
  // Any WARNING counts as a problem, even with exit status 0. A failure with no output still
  // yields a non-empty message naming the status.
  if (status == 0 && output.find("WARNING") == std::string::npos) return {};
  return output.empty() ? "qpdf exit status " + std::to_string(status) : output;
}

std::vector<int> ObjectOrder(const std::string& pdf) {
  std::vector<int> order;
  // The number must start the file or follow a newline, so "16 0 obj" is not also read as "6 0
  // obj".
  static const std::regex objectStart("(^|\n)(\\d+) 0 obj\r\n");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), objectStart); it != std::sregex_iterator();
       ++it)
    order.push_back(std::stoi((*it)[2]));
  return order;
}

std::string ObjectText(const std::string& pdf, int number) {
  const std::string head = std::to_string(number) + " 0 obj\r\n";
  std::size_t at = 0;
  while ((at = pdf.find(head, at)) != std::string::npos) {
    // A hit that neither starts the file nor follows a newline is skipped by one byte, so asking
    // for 6 never stops inside "16 0 obj".
    if (at == 0 || pdf[at - 1] == '\n') break;
    ++at;
  }
  if (at == std::string::npos) return {};
  const std::size_t end = pdf.find("endobj\r\n", at);
  return end == std::string::npos ? std::string() : pdf.substr(at, end + 8 - at);
}

std::string StreamData(const std::string& pdf, int number) {
  const std::string obj = ObjectText(pdf, number);
  const std::size_t start = obj.find("stream\r\n");
  // rfind takes the last "\r\nendstream", and start + 8 skips "stream\r\n".
  const std::size_t end = obj.rfind("\r\nendstream");
  if (start == std::string::npos || end == std::string::npos) return {};
  std::string data = obj.substr(start + 8, end - start - 8);
  if (obj.find("/FlateDecode") == std::string::npos) return data;
  // uncompress needs its output buffer sized in advance, so 64 MiB is the limit. Larger data fails
  // and yields "<inflate failed>"; otherwise size shrinks to the real length.
  std::string out(64 << 20, '\0');
  uLongf size = out.size();
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                 data.size()) != Z_OK)
    return "<inflate failed>";
  out.resize(size);
  return out;
}

std::string CompareGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(DUETTO_PDF_TEST_DATA) + "/" + name;
  const char* update = std::getenv("DUETTO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "golden file " + path + " is missing (DUETTO_UPDATE_GOLDEN=1 writes it)";
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (expected == actual) return {};
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  std::ofstream(path + ".actual", std::ios::binary) << actual;
  return name + " differs first at byte " + std::to_string(i) + " (expected size " +
         std::to_string(expected.size()) + ", actual " + std::to_string(actual.size()) +
         "); actual written to " + path + ".actual";
}

}  // namespace duetto::pdf::test
