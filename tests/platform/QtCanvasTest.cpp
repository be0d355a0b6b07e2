/*
 * Tests the font queries and the bitmap canvas against a real window system: which families count
 * as fixed-pitch, which fonts are outline fonts, text laid out in fixed cells, and the clip box.
 * The cell test draws a 29-column prefix and then "W" in the top 20-pixel band of a 400 x 40
 * bitmap, and a lone "W" at cell 29 in the bottom band. It then compares, pixel column by pixel
 * column, which columns of the 30th cell hold ink in each band.
 */
#include "platform/BitmapCanvas.h"
#include "platform/Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "QtTestSupport.h"

namespace {

using namespace plat;

// Adds nothing to WindowTest; each test here runs under what that base sets up.
class FontSystemTest : public platform_test::WindowTest {};

// The list must be non-empty and sorted, and must hold a family the machine serves through a
// substitute face.
TEST_F(FontSystemTest, FixedPitchFamiliesAreSortedAndTakeSubstitutedNames) {
  const std::vector<std::string> names = FixedPitchFamilies();
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Served by a metric-compatible fixed face on the machines we build on.
  EXPECT_NE(std::find(names.begin(), names.end(), "Courier New"), names.end());
  // A proportional family must stay out of the list.
  EXPECT_EQ(std::find(names.begin(), names.end(), "Liberation Sans"), names.end());
}

TEST_F(FontSystemTest, TheDesktopsTrueTypeFontsAreOutlineFonts) {
  // Both a bold and a plain style, at two sizes, must count as outline fonts.
  EXPECT_TRUE(IsOutlineFont(Font{"Liberation Sans", 10, clBlack, fsBold}));
  EXPECT_TRUE(IsOutlineFont(Font{"Liberation Mono", 8, clBlack, 0}));
}

// The columns of pixels from x0 on that hold any ink.
std::vector<int> InkedColumns(const RasterImage& image, int x0, int x1) {
  // Offsets are pushed relative to x0, so columns from two images or two places can be compared
  // directly.
  std::vector<int> columns;
  for (int x = x0; x < x1; ++x) {
    for (int y = 0; y < image.height; ++y) {
      // Pixels are stored row-major as y * width + x, and the top byte is masked off, so only a
      // non-white colour counts as ink.
      if ((image.pixels[static_cast<std::size_t>(y * image.width + x)] & 0xFFFFFF) != 0xFFFFFF) {
        columns.push_back(x - x0);
        // Stop at the first inked pixel, so each column is pushed at most once.
        break;
      }
    }
  }
  return columns;
}

// The character after 29 columns of others lands where a lone one drawn in
// the 30th cell does, whatever took those columns: a wide character (an
// emoji, an ideograph) takes two cells, however wide its glyph is drawn, and
// a letter with its combining accents one.
TEST_F(FontSystemTest, FixedTextKeepsEveryCharacterInItsCell) {
  const std::string emoji = "\xF0\x9F\x98\x80", ideograph = "\xE4\xB8\xAD", letter = "\xC5\x82";
  const std::string umlaut = "\xCC\x88", acute = "\xCC\x81", kana = "\xE3\x81\x8B\xE3\x82\x99";
  std::string letters, accented;
  // Each letter is two bytes but one column, so this prefix is 58 bytes wide in memory and 29
  // columns wide on screen.
  for (int i = 0; i < 29; ++i) letters += letter;
  // A "u" with a combining mark after it takes one cell, so 29 pairs still fill 29 columns.
  for (int i = 0; i < 29; ++i) accented += "u" + umlaut;
  const struct {
    const char* name;
    // Worked example for the ideograph case: "a" 1 + ideograph 2 + "b" 1 + two ideographs 4 + 21
    // dots = 29.
    std::string before;  // 29 columns
  } cases[] = {
      {"ASCII", std::string(29, '.')},
      {"two-byte letters", letters},
      {"emoji", emoji + emoji + std::string(25, '.')},
      {"ideographs among letters", "a" + ideograph + "b" + ideograph + ideograph + std::string(21, '.')},
      {"letters with a combining accent", accented},
      {"a letter with two accents", "Zu" + umlaut + acute + "rich" + std::string(23, '.')},
      {"kana with its voiced sound mark", kana + std::string(27, '.')},
      {"an accent with no letter before it", umlaut + std::string(28, '.')},
  };
  // Each case is drawn at three point sizes, and the cell width is taken afresh from the font at
  // each size.
  for (int size : {8, 10, 13}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      BitmapCanvas bitmap(400, 40);
      Canvas& canvas = bitmap.GetCanvas();
      canvas.SetFont(Font{"Courier New", size, clBlack, 0});
      canvas.SetBrush({clWhite, BrushStyle::Clear});
      const TextMetrics metrics = canvas.GetTextMetrics();
      // In a fixed-pitch face the average character width must be within one pixel of the widest
      // letter's width.
      EXPECT_NEAR(metrics.aveCharWidth, canvas.TextWidth("W"), 1) << size;
      EXPECT_EQ(metrics.height, canvas.TextHeight("x"));
      EXPECT_GE(metrics.externalLeading, 0);
      // With a cell of 7 pixels, for example, the 30th cell spans x = 203 to 209.
      const int cell = metrics.aveCharWidth;
      canvas.TextOutCells(0, 0, c.before + "W", cell);
      // The reference "W" starts at y = 20, so it lies wholly in the bottom band.
      canvas.TextOutCells(29 * cell, 20, "W", cell);
      const RasterImage image = bitmap.Image();
      // The bitmap is split into two 20-row images. "top" only lowers its height, so InkedColumns
      // never reads its lower rows, while "bottom" drops the first 20 rows of pixels.
      RasterImage top = image, bottom = image;
      top.height = 20;
      bottom.pixels.erase(bottom.pixels.begin(), bottom.pixels.begin() + 20 * image.width);
      bottom.height = 20;
      EXPECT_EQ(InkedColumns(top, 29 * cell, 30 * cell), InkedColumns(bottom, 29 * cell, 30 * cell)) << size;
    }
  }
}

}  // namespace

namespace {

// ClipBox is the clip cut down to the surface: a clip reaching y = 200 ends at the bitmap's height
// of 60, and removing the clip brings back the whole surface.
TEST_F(FontSystemTest, ClipBoxIsTheClipWithinTheSurface) {
  plat::BitmapCanvas bitmap(100, 60);
  plat::Canvas& canvas = bitmap.GetCanvas();
  EXPECT_EQ(canvas.ClipBox(), (plat::Rect{0, 0, 100, 60}));
  canvas.SetClipRect({10, 20, 30, 200});
  EXPECT_EQ(canvas.ClipBox(), (plat::Rect{10, 20, 30, 60}));
  canvas.RemoveClip();
  EXPECT_EQ(canvas.ClipBox(), (plat::Rect{0, 0, 100, 60}));
}

}  // namespace
