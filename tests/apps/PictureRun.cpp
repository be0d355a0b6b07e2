// Measures a picture saved by screen-picture, for the scripts that check what
// a control shows on the display.
// Usage: picture-run PICTURE.png X Y
//        picture-run --changed A.png B.png
// The first form prints "WIDTH HEIGHT": how many pixels of the colour at
// (X, Y) run through that point along its row and along its column. The
// second prints "LEFT TOP RIGHT BOTTOM", the box (right and bottom edges
// excluded) of the pixels that differ between two pictures of one size.
// Exits 1 when a picture cannot be read, the point lies outside it, the
// sizes differ or no pixel does.

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The length of the run of `colour` through (x, y), stepping by (dx, dy).
int RunThrough(const QImage& image, int x, int y, int dx, int dy) {
  const QRgb colour = image.pixel(x, y);
  auto inside = [&image](int px, int py) { return px >= 0 && py >= 0 && px < image.width() && py < image.height(); };
  int length = 1;
  for (int sign : {-1, 1}) {
    for (int px = x + sign * dx, py = y + sign * dy; inside(px, py) && image.pixel(px, py) == colour;
         px += sign * dx, py += sign * dy)
      ++length;
  }
  return length;
}

int Run(const char* picture, int x, int y) {
  const QImage image(QString::fromLocal8Bit(picture));
  if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
    std::fprintf(stderr, "picture-run: no point (%d, %d) in %s\n", x, y, picture);
    return 1;
  }
  std::printf("%d %d\n", RunThrough(image, x, y, 1, 0), RunThrough(image, x, y, 0, 1));
  return 0;
}

int Changed(const char* first, const char* second) {
  const QImage a(QString::fromLocal8Bit(first));
  const QImage b(QString::fromLocal8Bit(second));
  if (a.isNull() || b.isNull() || a.size() != b.size()) {
    std::fprintf(stderr, "picture-run: %s and %s are not two pictures of one size\n", first, second);
    return 1;
  }
  int left = a.width(), top = a.height(), right = 0, bottom = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (right == 0) {
    std::fprintf(stderr, "picture-run: %s and %s do not differ\n", first, second);
    return 1;
  }
  std::printf("%d %d %d %d\n", left, top, right, bottom);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--changed") == 0) return Changed(argv[2], argv[3]);
  if (argc == 4) return Run(argv[1], std::atoi(argv[2]), std::atoi(argv[3]));
  std::fprintf(stderr, "usage: picture-run PICTURE.png X Y | --changed A.png B.png\n");
  return 2;
}
