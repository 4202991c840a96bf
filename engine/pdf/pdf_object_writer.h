// The PDF object writer: object numbers, byte offsets and the cross-reference table. The file
// is a strictly sequential series of appends; nothing written is ever rewritten, so forward
// references are settled by reserving object numbers early.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace duetto::pdf {

// Numbers 1 to 5 are fixed: catalog, page tree, information dictionary, procedure set and the
// resource dictionary shared by every page.
inline constexpr int kCatalogObject = 1;
inline constexpr int kPageTreeObject = 2;
inline constexpr int kInfoObject = 3;
inline constexpr int kProcSetObject = 4;
inline constexpr int kResourcesObject = 5;

// "N 0 R".
std::string ObjectReference(int number);

class PdfObjectWriter {
 public:
  // Writes into `out`; bytes are buffered and handed on in large pieces.
  explicit PdfObjectWriter(std::ostream& out);
  ~PdfObjectWriter();
  PdfObjectWriter(const PdfObjectWriter&) = delete;
  PdfObjectWriter& operator=(const PdfObjectWriter&) = delete;

  // Bytes written so far (the current size of the output).
  std::uint64_t Size() const { return flushed_ + buffer_.size(); }
  void Write(std::string_view bytes);

  int ObjectCounter() const { return objectCounter_; }
  int NextObjectNumber() { return ++objectCounter_; }

  void RecordObjectOffset(std::uint64_t offset, int number) { offsets_.emplace_back(offset, number); }
  const std::vector<std::pair<std::uint64_t, int>>& ObjectOffsets() const { return offsets_; }

  // "N 0 obj\r\n" + body + "\r\n" (+ "endobj\r\n" when closed); a body holding CR LF is
  // wrapped as a dictionary "<<\r\n" + body + ">>". Records the object's offset first.
  void WriteObject(std::string_view body, int number, bool closeWithEndobj);
  // A stream object: dictionary body, then "stream\r\n" + data + "\r\nendstream\r\nendobj\r\n".
  void WriteStreamObject(std::string_view body, int number, std::string_view data);

  // The 17-byte header: "%PDF-1.4\r\n%" + four bytes above 127 + "\r\n".
  void WriteHeader();
  // Cross-reference table (0 to ObjectCounter, 20-byte lines) and trailer ending in "%%EOF".
  // Numbers that were allocated but never written get a free entry. Returns the numbers
  // that had no object, so the caller can tell.
  std::vector<int> WriteXrefAndTrailer(std::string_view trailerBody);

  // Hands everything buffered to the output stream and flushes it.
  void Flush();

 private:
  std::ostream& out_;
  std::string buffer_;
  std::uint64_t flushed_ = 0;
  int objectCounter_ = 5;
  std::vector<std::pair<std::uint64_t, int>> offsets_;
};

// Wraps a body as WriteObject does, for building deferred objects in memory.
std::string FormatObject(std::string_view body, int number, bool closeWithEndobj);

}  // namespace duetto::pdf
