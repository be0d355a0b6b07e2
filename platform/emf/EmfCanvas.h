#pragma once
// A canvas that makes an enhanced metafile (".EMF") through libEMF, so that a
// saved plot opens in other programs. The metafile is made in memory; its
// finished bytes go to the caller, who writes them (a file, the clipboard).
//
// As with the platform's metafile canvases, a reference canvas (the screen)
// supplies the resolution and the text metrics. One device pixel is
// 320 / 1024 millimetres, the reference device of libEMF; the frame in the
// header covers the width x height pixels given at creation.
//
// libEMF writes no clipping records, so the canvas marks each change of clip
// in the record stream and puts the clipping records in their place when the
// file is closed.

#include <memory>
#include <string>
#include <string_view>

#include "platform/Canvas.h"

namespace plat {

class EmfCanvas : public Canvas {
 public:
  // Starts the metafile; the header's description is creator, NUL, title,
  // NUL, NUL. rtl::EInOutError when the library cannot start it.
  EmfCanvas(Canvas& reference, int width, int height, std::string_view creator, std::string_view title);
  ~EmfCanvas() override;
  EmfCanvas(const EmfCanvas&) = delete;
  EmfCanvas& operator=(const EmfCanvas&) = delete;

  // Ends the metafile and gives its bytes; rtl::EInOutError when the library
  // cannot end it. Drawing after Finish does nothing, and a second Finish
  // gives nothing.
  std::string Finish();

  int DpiX() const override;
  int DpiY() const override;
  Size TextExtent(std::string_view text) const override;

  void Line(int x1, int y1, int x2, int y2) override;
  void Polyline(const std::vector<Point>& points) override;
  void Polygon(const std::vector<Point>& points) override;
  void Rectangle(const Rect& r) override;
  void Ellipse(const Rect& r) override;
  void FillRect(const Rect& r) override;
  void TextOut(int x, int y, std::string_view text) override;
  void TextRect(const Rect& r, int x, int y, std::string_view text) override;
  void SetClipRect(const Rect& r) override;
  void RemoveClip() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Canvas& reference_;
};

}  // namespace plat
