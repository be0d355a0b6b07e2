#pragma once
// A canvas that draws into a picture in memory, white at the start: for
// measuring text where no window paints, for copying a plot as a bitmap and
// for saving what was drawn as a PNG picture. Implemented in platform/qt/.

#include "platform/Canvas.h"
#include "platform/Clipboard.h"

#include <memory>
#include <string>

namespace plat {

class BitmapCanvas {
 public:
  // A picture of width x height pixels at `dpi` pixels per inch.
  BitmapCanvas(int width, int height, int dpi = 96);
  ~BitmapCanvas();
  BitmapCanvas(const BitmapCanvas&) = delete;
  BitmapCanvas& operator=(const BitmapCanvas&) = delete;

  Canvas& GetCanvas();
  // What has been drawn so far.
  RasterImage Image();
  // The picture as the bytes of a PNG file, for the caller to write;
  // rtl::EInOutError when it cannot be encoded.
  std::string PngBytes();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
