/*
 * Draws into an in-memory ARGB image through a QtCanvas and reads it back as raw pixels or PNG
 * bytes. Impl keeps the image, a painter open on it and the canvas that draws with that painter.
 * Each read ends the painter so that earlier drawing reaches the image, then begins it again.
 */
#include "platform/BitmapCanvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include "platform/qt/QtCanvas.h"
#include "rtl/Exception.h"

namespace plat {

namespace {
constexpr double kMetresPerInch = 0.0254;
}

struct BitmapCanvas::Impl {
  // Members are built in declaration order, so image and painter exist before canvas gets the
  // painter from Begin; a zero or negative size becomes 1.
  Impl(int width, int height, int dpi)
      : image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32), canvas(Begin(dpi), image) {}

  QPainter& Begin(int dpi) {
    // Dots per metre from dots per inch: 96 dpi gives 96 / 0.0254 ≈ 3779.5, rounded to 3780.
    const int dotsPerMetre = static_cast<int>(std::lround(std::max(dpi, 1) / kMetresPerInch));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    painter.begin(&image);
    return painter;
  }
  // The painter ends while the picture is read, then goes on drawing.
  template <class F>
  auto Read(F read) {
    painter.end();
    auto result = read(image);
    painter.begin(&image);
    return result;
  }

  QImage image;
  QPainter painter;
  QtCanvas canvas;
};

BitmapCanvas::BitmapCanvas(int width, int height, int dpi) : impl_(std::make_unique<Impl>(width, height, dpi)) {}
BitmapCanvas::~BitmapCanvas() = default;

Canvas& BitmapCanvas::GetCanvas() { return impl_->canvas; }

RasterImage BitmapCanvas::Image() {
  return impl_->Read([](const QImage& image) {
    RasterImage result;
    result.width = image.width();
    result.height = image.height();
    result.pixels.reserve(static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height));
    for (int y = 0; y < image.height(); ++y) {
      // Each row of the 32-bit image is copied as width QRgb values.
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      result.pixels.insert(result.pixels.end(), line, line + image.width());
    }
    return result;
  });
}

std::string BitmapCanvas::PngBytes() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed encode throws instead of giving empty bytes.
  if (!impl_->Read([&buffer](const QImage& image) { return image.save(&buffer, "PNG"); }))
    throw rtl::EInOutError("Cannot encode the picture");
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace plat
