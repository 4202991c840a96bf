// Object numbering, offsets, the cross-reference table and the trailer.
#include "engine/pdf/pdf_object_writer.h"

#include <sstream>

#include <gtest/gtest.h>

namespace duetto::pdf {
namespace {

// The header is "%PDF-1.4", CR LF, a percent sign, four bytes above 127 and CR LF again: 8 + 2 + 1
// + 4 + 2 = 17 bytes. Size must report that count while the writer still exists.
TEST(PdfObjectWriter, HeaderIsSeventeenBytesWithFourHighBytes) {
  std::ostringstream out;
  {
    PdfObjectWriter w(out);
    w.WriteHeader();
    EXPECT_EQ(w.Size(), 17u);
  }
  // The writer is destroyed at the closing brace before out.str() is read; the later tests call
  // Flush instead.
  const std::string s = out.str();
  ASSERT_EQ(s.size(), 17u);
  EXPECT_EQ(s.substr(0, 11), "%PDF-1.4\r\n%");
  for (int i = 11; i < 15; ++i) EXPECT_GT(static_cast<unsigned char>(s[i]), 127u);
  EXPECT_EQ(s.substr(15), "\r\n");
}

TEST(PdfObjectWriter, BodiesWithLineEndsBecomeDictionariesOthersStayAsTheyAre) {
  // A body ending in CR LF is wrapped in << and >> as a dictionary; an array or a bare number is
  // written as it is.
  EXPECT_EQ(FormatObject("/Type/Catalog/Pages 2 0 R\r\n", 1, true),
            "1 0 obj\r\n<<\r\n/Type/Catalog/Pages 2 0 R\r\n>>\r\nendobj\r\n");
  EXPECT_EQ(FormatObject("[/PDF /Text /ImageC]", 4, true), "4 0 obj\r\n[/PDF /Text /ImageC]\r\nendobj\r\n");
  EXPECT_EQ(FormatObject("1234", 8, true), "8 0 obj\r\n1234\r\nendobj\r\n");
  // With false as the third argument no endobj follows, so the object stays open.
  EXPECT_EQ(FormatObject("/Length 8 0 R\r\n", 7, false), "7 0 obj\r\n<<\r\n/Length 8 0 R\r\n>>\r\n");
}

TEST(PdfObjectWriter, NumbersStartAtSixAndOffsetsAreRecordedBeforeEachObject) {
  std::ostringstream out;
  PdfObjectWriter w(out);
  w.WriteHeader();
  // Numbers handed out start at 6 and rise by one per call; lower numbers, such as 4 here, are
  // passed in directly by the caller.
  EXPECT_EQ(w.NextObjectNumber(), 6);
  EXPECT_EQ(w.NextObjectNumber(), 7);
  w.WriteObject("[/PDF]", 4, true);
  w.WriteStreamObject("/Length 3\r\n", 6, "abc");
  ASSERT_EQ(w.ObjectOffsets().size(), 2u);
  // Offsets are (byte offset, object number) pairs in write order. The first object starts right
  // after the 17-byte header.
  EXPECT_EQ(w.ObjectOffsets()[0], (std::pair<std::uint64_t, int>{17, 4}));
  EXPECT_EQ(w.ObjectOffsets()[1].second, 6);
  w.Flush();
  const std::string s = out.str();
  // Flush must come before reading the stream. The recorded offset points at the "6 0 obj" line.
  EXPECT_EQ(s.substr(w.ObjectOffsets()[1].first),
            "6 0 obj\r\n<<\r\n/Length 3\r\n>>\r\nstream\r\nabc\r\nendstream\r\nendobj\r\n");
}

TEST(PdfObjectWriter, XrefHasTwentyByteLinesFreeEntriesForUnwrittenNumbersAndEndsInEOF) {
  std::ostringstream out;
  PdfObjectWriter w(out);
  w.WriteHeader();
  w.WriteObject("/Type/Catalog\r\n", 1, true);
  const int six = w.NextObjectNumber();
  w.NextObjectNumber();  // 7: allocated, never written
  w.WriteObject("0", six, true);
  w.WriteObject("1", six, true);  // a second offset for the same number: the first one counts
  const std::uint64_t startxref = w.Size();
  // The trailer dictionary text is supplied by the caller. The result lists numbers with no
  // recorded offset: here 2 to 5, and 7, which was allocated but never written.
  const std::vector<int> unwritten = w.WriteXrefAndTrailer("/Root 1 0 R/Info 3 0 R/Size 8");
  EXPECT_EQ(unwritten, (std::vector<int>{2, 3, 4, 5, 7}));

  const std::string s = out.str();
  const std::string xref = s.substr(startxref);
  const std::string head = "xref\r\n0 8\r\n";
  ASSERT_EQ(xref.substr(0, head.size()), head);
  std::vector<std::string> lines;
  // Each entry is exactly 20 bytes: a ten-digit offset, a five-digit generation, n or f, and CR
  // LF. The eight entries for 0 to 7 take 160 bytes before the trailer.
  for (int i = 0; i < 8; ++i) lines.push_back(xref.substr(head.size() + 20 * i, 20));
  EXPECT_EQ(lines[0], "0000000000 65535 f\r\n");
  EXPECT_EQ(lines[1], "0000000017 00000 n\r\n");
  EXPECT_EQ(lines[2], "0000000000 65535 f\r\n");
  std::string offsetText = std::to_string(w.ObjectOffsets()[1].first);
  // Object 6 was written twice; its entry carries the first offset, zero-padded to ten digits.
  EXPECT_EQ(lines[6], std::string(10 - offsetText.size(), '0') + offsetText + " 00000 n\r\n");
  EXPECT_EQ(lines[7], "0000000000 65535 f\r\n");
  // startxref repeats the size taken just before the xref was written, and nothing follows %%EOF.
  const std::string trailer = xref.substr(head.size() + 160);
  EXPECT_EQ(trailer, "trailer\r\n<<\r\n/Root 1 0 R/Info 3 0 R/Size 8\r\n>>\r\nstartxref\r\n" +
                         std::to_string(startxref) + "\r\n%%EOF");
}

TEST(PdfObjectWriter, LargeWritesKeepOffsetsExact) {
  std::ostringstream out;
  PdfObjectWriter w(out);
  w.Write(std::string(100000, 'x'));
  w.Write("y");
  w.WriteObject("0", 6, true);
  // The 100000 + 1 bytes written earlier must put the object at exactly 100001.
  EXPECT_EQ(w.ObjectOffsets()[0].first, 100001u);
  w.Flush();
  EXPECT_EQ(out.str().substr(100001, 8), "6 0 obj\r");
}

}  // namespace
}  // namespace duetto::pdf
