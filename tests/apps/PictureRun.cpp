// Measures a plain area of a picture saved by screen-picture, for the scripts
// that check the size a control shows at on the display.
// Usage: picture-run PICTURE.png X Y
// Prints "WIDTH HEIGHT": how many pixels of the colour at (X, Y) run through
// that point along its row and along its column. Exits 1 when the picture
// cannot be read or the point lies outside it.

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: picture-run PICTURE.png X Y\n");
    return 2;
  }
  const QImage image(QString::fromLocal8Bit(argv[1]));
  const int x = std::atoi(argv[2]);
  const int y = std::atoi(argv[3]);
  if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
    std::fprintf(stderr, "picture-run: no point (%d, %d) in %s\n", x, y, argv[1]);
    return 1;
  }
  std::printf("%d %d\n", RunThrough(image, x, y, 1, 0), RunThrough(image, x, y, 0, 1));
  return 0;
}
