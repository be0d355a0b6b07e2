// Measures a picture saved by screen-picture, for the scripts that check what
// a control shows on the display.
// Usage: picture-run PICTURE.png X Y
//        picture-run --changed A.png B.png
//        picture-run --darkest PICTURE.png LEFT TOP RIGHT BOTTOM
//        picture-run --text-rows PICTURE.png LEFT TOP RIGHT BOTTOM
//        picture-run --same-rows PICTURE.png LEFT RIGHT TOP1 TOP2 HEIGHT
// The first form prints "WIDTH HEIGHT": how many pixels of the colour at
// (X, Y) run through that point along its row and along its column. The
// second prints "LEFT TOP RIGHT BOTTOM", the box (right and bottom edges
// excluded) of the pixels that differ between two pictures of one size.
// --darkest prints the luminance (0 black to 255 white) of the darkest pixel
// of the box. --text-rows prints "TOP BOTTOM" of each band of rows of the box
// at least five high that hold a dark pixel (luminance below 96): the rows of
// text. --same-rows compares two such bands, HEIGHT rows
// from TOP1 and from TOP2, between LEFT and RIGHT, and prints the first
// column where they differ.
// Exits 1 when a picture cannot be read, the point or box lies outside it,
// the sizes differ or no pixel does, or the bands differ.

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

int Luminance(QRgb pixel) { return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000; }

// Reads the picture; false, with a message, when it cannot be read or the
// box (right and bottom edges excluded; a bottom of -1 is the picture's) does
// not lie in it.
bool LoadWithBox(const char* picture, QImage& image, int left, int top, int right, int& bottom) {
  image = QImage(QString::fromLocal8Bit(picture));
  if (bottom == -1) bottom = image.height();
  if (!image.isNull() && left >= 0 && top >= 0 && left < right && top < bottom && right <= image.width() &&
      bottom <= image.height())
    return true;
  std::fprintf(stderr, "picture-run: no box (%d, %d, %d, %d) in %s\n", left, top, right, bottom, picture);
  return false;
}

int Darkest(const char* picture, int left, int top, int right, int bottom) {
  QImage image;
  if (!LoadWithBox(picture, image, left, top, right, bottom)) return 1;
  int darkest = 255;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) darkest = std::min(darkest, Luminance(image.pixel(x, y)));
  }
  std::printf("%d\n", darkest);
  return 0;
}

int TextRows(const char* picture, int left, int top, int right, int bottom) {
  QImage image;
  if (!LoadWithBox(picture, image, left, top, right, bottom)) return 1;
  auto inked = [&](int y) {
    for (int x = left; x < right; ++x) {
      if (Luminance(image.pixel(x, y)) < 96) return true;
    }
    return false;
  };
  for (int y = top; y < bottom;) {
    int end = y;
    while (end < bottom && inked(end)) ++end;
    if (end - y >= 5) std::printf("%d %d\n", y, end);
    y = end + 1;
  }
  return 0;
}

int SameRows(const char* picture, int left, int right, int top1, int top2, int height) {
  QImage image;
  int bottom = std::max(top1, top2) + height;
  if (!LoadWithBox(picture, image, left, std::min(top1, top2), right, bottom)) return 1;
  for (int y = 0; y < height; ++y) {
    for (int x = left; x < right; ++x) {
      if (image.pixel(x, top1 + y) == image.pixel(x, top2 + y)) continue;
      std::printf("the rows differ first in column %d (row %d of the band)\n", x, y);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto number = [argv](int k) { return std::atoi(argv[k]); };
  if (argc == 4 && std::strcmp(argv[1], "--changed") == 0) return Changed(argv[2], argv[3]);
  if (argc == 7 && std::strcmp(argv[1], "--darkest") == 0)
    return Darkest(argv[2], number(3), number(4), number(5), number(6));
  if (argc == 7 && std::strcmp(argv[1], "--text-rows") == 0)
    return TextRows(argv[2], number(3), number(4), number(5), number(6));
  if (argc == 8 && std::strcmp(argv[1], "--same-rows") == 0)
    return SameRows(argv[2], number(3), number(4), number(5), number(6), number(7));
  if (argc == 4) return Run(argv[1], number(2), number(3));
  std::fprintf(
      stderr,
      "usage: picture-run PICTURE.png X Y | --changed A.png B.png | --darkest PICTURE.png LEFT TOP RIGHT "
      "BOTTOM\n       | --text-rows PICTURE.png LEFT TOP RIGHT BOTTOM | --same-rows PICTURE.png LEFT RIGHT TOP1 TOP2 "
      "HEIGHT\n");
  return 2;
}
