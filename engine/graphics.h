// The small graphic hierarchy the engine copies into its image list: bitmaps (also the
// canvas of the shape fallback), JPEG images (size read through libjpeg), icons and
// metafiles (kept as opaque data; the engine converts no metafile records).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace duetto::engine {

enum class TGraphicClass : std::uint8_t { Bitmap, Icon, Metafile, JPEG, Other };

class TGraphic {
 public:
  virtual ~TGraphic() = default;
  virtual TGraphicClass GraphicClass() const { return TGraphicClass::Other; }
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
  // A deep copy of the same class.
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
};

// 32-bit pixels, row by row from the top, each pixel R, G, B, A (straight alpha).
// A new bitmap is opaque white.
class TBitmap : public TGraphic {
 public:
  TBitmap() = default;
  TBitmap(int width, int height);
  TGraphicClass GraphicClass() const override { return TGraphicClass::Bitmap; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }

  void SetSize(int width, int height);  // refills with opaque white
  std::uint8_t* Scanline(int row) { return pixels_.data() + static_cast<std::size_t>(row) * Stride(); }
  const std::uint8_t* Scanline(int row) const {
    return pixels_.data() + static_cast<std::size_t>(row) * Stride();
  }
  std::size_t Stride() const { return static_cast<std::size_t>(width_) * 4; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  std::vector<std::uint8_t>& Pixels() { return pixels_; }
  // The pixel at (x, y) as 0x00BBGGRR (alpha dropped).
  std::uint32_t PixelColor(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// A JPEG file held as its bytes; the size is read from the data through libjpeg.
class TJPEGImage : public TGraphic {
 public:
  TJPEGImage() = default;
  TGraphicClass GraphicClass() const override { return TGraphicClass::JPEG; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }

  // Takes the bytes of a JPEG file; throws std::runtime_error when libjpeg cannot read its header.
  void LoadFromBytes(std::string bytes);
  void LoadFromFile(const std::string& path);
  const std::string& Data() const { return data_; }
  int Components() const { return components_; }

 private:
  std::string data_;
  int width_ = 0;
  int height_ = 0;
  int components_ = 0;
};

// An icon: its size and its file bytes, not decoded.
class TIcon : public TGraphic {
 public:
  TIcon() = default;
  TIcon(int width, int height, std::string data = {})
      : width_(width), height_(height), data_(std::move(data)) {}
  TGraphicClass GraphicClass() const override { return TGraphicClass::Icon; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }
  const std::string& Data() const { return data_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::string data_;
};

// A metafile: its size in pixels and its records as opaque bytes. The engine plays no records.
class TMetafile : public TGraphic {
 public:
  TMetafile() = default;
  TMetafile(int width, int height, std::string data = {})
      : width_(width), height_(height), data_(std::move(data)) {}
  TGraphicClass GraphicClass() const override { return TGraphicClass::Metafile; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMetafile>(*this); }
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  const std::string& Data() const { return data_; }
  void Clear() { data_.clear(); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::string data_;
};

// A holder of one graphic of any class (the background picture).
class TPicture {
 public:
  TPicture() = default;
  TPicture(const TPicture& other) { Assign(other); }
  TPicture& operator=(const TPicture& other) {
    Assign(other);
    return *this;
  }
  void Assign(const TPicture& source) { graphic_ = source.graphic_ ? source.graphic_->Clone() : nullptr; }
  void Assign(const TGraphic& graphic) { graphic_ = graphic.Clone(); }
  void Clear() { graphic_.reset(); }
  const TGraphic* Graphic() const { return graphic_.get(); }
  bool Empty() const { return !graphic_ || graphic_->Empty(); }

 private:
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace duetto::engine
