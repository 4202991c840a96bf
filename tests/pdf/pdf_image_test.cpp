// Pictures in the PDF: bitmaps and JPEG images from the image list and from streams become
// image objects that outside tools list and draw; formats the writer cannot draw say so.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/pdf/pdf_image.h"
#include "pdf_test_support.h"

namespace duetto::pdf {
namespace {

using namespace duetto::engine;
using test::MemoryPdf;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A bitmap whose left half is red and right half blue.
TBitmap RedBlue(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.Scanline(y) + x * 4;
      p[0] = x < w / 2 ? 255 : 0;
      p[1] = 0;
      p[2] = x < w / 2 ? 0 : 255;
      p[3] = 255;
    }
  return b;
}

// A 24-bit bottom-up Windows bitmap file of one colour (b, g, r) with an odd width, so rows
// carry padding.
std::string BmpFile(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const int stride = (w * 3 + 3) / 4 * 4;
  std::string f(54 + static_cast<std::size_t>(stride) * h, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  f[26] = 1;
  f[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t at = 54 + static_cast<std::size_t>(y) * stride + x * 3;
      f[at] = static_cast<char>(b), f[at + 1] = static_cast<char>(g), f[at + 2] = static_cast<char>(r);
    }
  return f;
}

struct Pixel {
  int r, g, b;
};

// The page rendered at 72 dpi (one pixel per point) as RGB rows.
struct Rendered {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  Pixel At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
    return {px[i], px[i + 1], px[i + 2]};
  }
};

Rendered Render(const std::string& pdfPath) {
  Rendered out;
  int status = 0;
  test::RunCommand("pdftoppm -r 72 -singlefile '" + pdfPath + "' '" + pdfPath + "-page' 2>&1", &status);
  EXPECT_EQ(status, 0);
  FILE* f = std::fopen((pdfPath + "-page.ppm").c_str(), "rb");
  if (!f) return out;
  int maxv = 0;
  if (std::fscanf(f, "P6 %d %d %d", &out.w, &out.h, &maxv) == 3) {
    std::fgetc(f);
    out.px.resize(static_cast<std::size_t>(out.w) * out.h * 3);
    if (std::fread(out.px.data(), 1, out.px.size(), f) != out.px.size()) out.px.clear();
  }
  std::fclose(f);
  std::remove((pdfPath + "-page.ppm").c_str());
  return out;
}

TEST(PdfImages, BitmapsAndJpegsBecomeImageObjectsThatToolsListAndDraw) {
  MemoryPdf pdf;
  std::vector<std::string> messages;
  pdf.engine.OnShowMessage = [&](TgtCustomDocumentEngine&, const std::string& text) {
    messages.push_back(text);
  };
  EXPECT_TRUE(pdf.engine.IsImageFormatSupported(ifBMP));
  EXPECT_TRUE(pdf.engine.IsImageFormatSupported(ifJPEG));
  EXPECT_TRUE(messages.empty());

  TJPEGImage jpeg;
  jpeg.LoadFromFile(DUETTO_ENGINE_TEST_DATA "/tiny.jpg");
  pdf.engine.BeginDoc();
  const TBitmap bitmap = RedBlue(40, 20);
  pdf.engine.StretchDrawImage({100, 100, 300, 200}, bitmap);  // list image 0
  pdf.engine.StretchDrawListImage({100, 300, 200, 350}, 0);   // the same object again
  pdf.engine.StretchDrawImage({350, 100, 450, 160}, jpeg);
  std::istringstream bmpStream(BmpFile(7, 5, 0, 160, 0));
  pdf.engine.DrawImageStream({100, 400, 170, 450}, bmpStream, ifBMP);
  std::istringstream jpegStream(FileBytes(DUETTO_ENGINE_TEST_DATA "/tiny.jpg"));
  pdf.engine.DrawImageStream({350, 400, 400, 430}, jpegStream, ifJPEG);
  pdf.engine.EndDoc();
  const std::string bytes = pdf.Bytes();
  EXPECT_EQ(test::QpdfProblems(bytes), "");
  EXPECT_TRUE(messages.empty());

  // The shared resources name each image object once; the procedure set has /ImageC.
  EXPECT_TRUE(std::regex_search(
      bytes,
      std::regex(
          R"(/ProcSet 4 0 R/XObject << /Img1 \d+ 0 R /Img2 \d+ 0 R /Img3 \d+ 0 R /Img4 \d+ 0 R >>\r\n)")));
  EXPECT_NE(bytes.find("[/PDF /Text /ImageC]"), std::string::npos);

  const std::string path = test::WriteTempFile(bytes);
  const std::string list = test::RunCommand("pdfimages -list '" + path + "' 2>&1");
  // page num type width height color comp bpc enc ...
  std::vector<std::string> rows;
  static const std::regex row(R"(\n\s*1\s+\d+\s+image\s+(\d+)\s+(\d+)\s+(\w+)\s+(\d)\s+8\s+(\w+))");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), row); it != std::sregex_iterator(); ++it)
    rows.push_back((*it)[1].str() + "x" + (*it)[2].str() + " " + (*it)[3].str() + " " + (*it)[5].str());
  EXPECT_EQ(rows, (std::vector<std::string>{"40x20 rgb image", "40x20 rgb image", "5x3 rgb jpeg",
                                            "7x5 rgb image", "5x3 rgb jpeg"}))
      << list;

  const Rendered page = Render(path);
  ASSERT_FALSE(page.px.empty());
  auto near = [](Pixel p, Pixel q) {
    return std::abs(p.r - q.r) < 40 && std::abs(p.g - q.g) < 40 && std::abs(p.b - q.b) < 40;
  };
  EXPECT_TRUE(near(page.At(150, 150), {255, 0, 0}));  // left half red
  EXPECT_TRUE(near(page.At(250, 150), {0, 0, 255}));  // right half blue
  EXPECT_TRUE(near(page.At(120, 330), {255, 0, 0}));  // second use, squeezed
  EXPECT_TRUE(near(page.At(135, 425), {0, 160, 0}));  // the bitmap file
  EXPECT_TRUE(near(page.At(95, 150), {255, 255, 255}));
  EXPECT_TRUE(near(page.At(150, 205), {255, 255, 255}));
  std::remove(path.c_str());
}

// What the writer cannot draw is said, once per picture, and the rest of the page is written.
TEST(PdfImages, RefusedFormatsSaySo) {
  MemoryPdf pdf;
  std::vector<std::string> messages;
  pdf.engine.OnShowMessage = [&](TgtCustomDocumentEngine&, const std::string& text) {
    messages.push_back(text);
  };
  const std::string refused = "The PDF Engine does not support image format";
  for (TgtImageFormat f : {ifGIF, ifPNG, ifEMF, ifWMF}) EXPECT_FALSE(pdf.engine.IsImageFormatSupported(f));
  EXPECT_EQ(messages, std::vector<std::string>(4, refused));
  messages.clear();

  pdf.engine.BeginDoc();
  std::istringstream gif("GIF89a...");
  pdf.engine.DrawImageStream({10, 10, 50, 50}, gif, ifGIF);
  EXPECT_EQ(messages, std::vector<std::string>{refused});
  const TIcon icon(16, 16, "icon bytes");
  pdf.engine.StretchDrawImage({10, 10, 50, 50}, icon);
  pdf.engine.StretchDrawListImage({60, 10, 90, 50}, 0);
  std::istringstream broken("BM not really a bitmap");
  pdf.engine.DrawImageStream({10, 60, 50, 90}, broken, ifBMP);
  pdf.engine.TextOut(10, 100, u"still here");
  pdf.engine.EndDoc();
  EXPECT_EQ(messages, std::vector<std::string>(3, refused));
  const std::string bytes = pdf.Bytes();
  EXPECT_EQ(test::QpdfProblems(bytes), "");
  EXPECT_EQ(bytes.find("/XObject"), std::string::npos);
  EXPECT_NE(bytes.find("(still here) Tj"), std::string::npos);
}

TEST(PdfImages, BitmapFileReader) {
  const auto bmp = ReadBmp(BmpFile(3, 2, 10, 20, 30));
  ASSERT_TRUE(bmp.has_value());
  EXPECT_EQ(bmp->Width(), 3);
  EXPECT_EQ(bmp->Height(), 2);
  EXPECT_EQ(bmp->PixelColor(2, 1), 0x1E140Au);
  for (std::string bad : {std::string(), std::string("BM"), BmpFile(3, 2, 0, 0, 0).substr(0, 60)})
    EXPECT_FALSE(ReadBmp(bad).has_value()) << bad.size();
}

}  // namespace
}  // namespace duetto::pdf
