// Sequential object output with offsets, cross-reference table and trailer.
#include "engine/pdf/pdf_object_writer.h"

#include <cstdio>

#include "engine/pdf/pdf_text.h"

namespace duetto::pdf {

namespace {
// Pieces at least this long skip the buffer in Write, and the buffer is handed on once it reaches
// this size (65536 bytes).
constexpr std::size_t kFlushThreshold = 1 << 16;
}

std::string ObjectReference(int number) { return IntToStr(number) + " 0 R"; }

// A body holding CR LF is taken as dictionary entries and wrapped. For example, body "/Type
// /Catalog\r\n" with number 1, closed, gives "1 0 obj\r\n<<\r\n/Type
// /Catalog\r\n>>\r\nendobj\r\n". A one-line body is written as it is.
std::string FormatObject(std::string_view body, int number, bool closeWithEndobj) {
  std::string s = IntToStr(number);
  s += " 0 obj\r\n";
  if (body.find("\r\n") != std::string_view::npos) {
    s += "<<\r\n";
    s += body;
    s += ">>";
  } else {
    s += body;
  }
  s += "\r\n";
  if (closeWithEndobj) s += "endobj\r\n";
  return s;
}

// Before an append the buffer holds fewer than kFlushThreshold bytes, and a buffered piece is also
// shorter than that, so the buffer stays under twice the threshold and never reallocates.
PdfObjectWriter::PdfObjectWriter(std::ostream& out) : out_(out) { buffer_.reserve(kFlushThreshold * 2); }

PdfObjectWriter::~PdfObjectWriter() {
  try {
    Flush();
  } catch (...) {
    // A destructor must not throw; a failed flush has already been seen by Flush's callers.
  }
}

void PdfObjectWriter::Write(std::string_view bytes) {
  if (bytes.size() >= kFlushThreshold) {
    // Flushing first keeps the bytes in order. Counting the piece in flushed_ keeps Size equal to
    // the bytes written.
    Flush();
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    flushed_ += bytes.size();
    return;
  }
  buffer_ += bytes;
  if (buffer_.size() >= kFlushThreshold) Flush();
}

void PdfObjectWriter::Flush() {
  if (!buffer_.empty()) {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    flushed_ += buffer_.size();
    buffer_.clear();
  }
  out_.flush();
  // The buffer is cleared even when the write fails, so the error is reported once here and not
  // retried.
  if (!out_) throw std::ios_base::failure("PDF output could not be written");
}

void PdfObjectWriter::WriteObject(std::string_view body, int number, bool closeWithEndobj) {
  // The offset is taken before appending, so it points at "N 0 obj".
  RecordObjectOffset(Size(), number);
  Write(FormatObject(body, number, closeWithEndobj));
}

void PdfObjectWriter::WriteStreamObject(std::string_view body, int number, std::string_view data) {
  // Left open so that the stream keyword follows the dictionary.
  WriteObject(body, number, false);
  Write("stream\r\n");
  Write(data);
  Write("\r\nendstream\r\nendobj\r\n");
}

void PdfObjectWriter::WriteHeader() { Write("%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n"); }

std::vector<int> PdfObjectWriter::WriteXrefAndTrailer(std::string_view trailerBody) {
  // Nothing is written between here and the table, so this is the offset of the "xref" keyword.
  const std::uint64_t startxref = Size();
  // The first recorded offset of each number counts.
  std::vector<std::int64_t> offsetOf(static_cast<std::size_t>(objectCounter_) + 1, -1);
  for (const auto& [offset, number] : offsets_) {
    // Numbers outside 1 to objectCounter_ are ignored. Index 0 stays -1 because entry 0 is always
    // the free-list head.
    if (number >= 1 && number <= objectCounter_ && offsetOf[number] < 0)
      offsetOf[number] = static_cast<std::int64_t>(offset);
  }
  std::vector<int> unwritten;
  std::string text = "xref\r\n0 " + IntToStr(objectCounter_ + 1) + "\r\n0000000000 65535 f\r\n";
  text.reserve(text.size() + 20 * static_cast<std::size_t>(objectCounter_));
  char line[32];
  for (int n = 1; n <= objectCounter_; ++n) {
    if (offsetOf[n] < 0) {
      // Allocated but never written: a free entry that is never reused keeps the table
      // whole and tells a reader there is no such object.
      text += "0000000000 65535 f\r\n";
      unwritten.push_back(n);
      continue;
    }
    // Gives a 10-digit zero-padded offset and generation 00000, 20 bytes with CR LF. For example,
    // offset 15 gives "0000000015 00000 n\r\n".
    std::snprintf(line, sizeof line, "%.10lld %.5d n\r\n", static_cast<long long>(offsetOf[n]), 0);
    text += line;
  }
  Write(text);
  std::string trailer = "trailer\r\n<<\r\n";
  trailer += trailerBody;
  trailer += "\r\n>>\r\nstartxref\r\n";
  trailer += IntToStr(static_cast<long long>(startxref));
  trailer += "\r\n%%EOF";
  Write(trailer);
  // All bytes reach the stream, and a failure throws before the list is returned.
  Flush();
  return unwritten;
}

}  // namespace duetto::pdf
