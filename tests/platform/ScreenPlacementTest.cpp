// Where a window goes so that it lies whole within the screen that shows it.

#include <gtest/gtest.h>

#include <vector>

#include "platform/ScreenPlacement.h"

namespace {

using plat::Rect;

// A 1280 x 1024 screen whose panel takes the top 24 pixels.
const Rect kScreen{0, 24, 1280, 1024};
// A second screen of 1024 x 768 to the right of the first, its top aligned.
const Rect kRightScreen{1280, 0, 2304, 768};

// A window is shifted back onto the screen and shortened only when it cannot fit. Off the bottom,
// the window from y = 700 to 1261 (561 tall) moves up until its bottom is 1024, giving a top of
// 463. Above the top, the window stops at the panel edge, y = 24, and its 1622-pixel height is cut
// to 1000.
TEST(ScreenPlacementTest, AWindowIsMovedAndIfNeededShortenedToLieWithinItsScreen) {
  const struct {
    const char* name;
    Rect window;
    Rect placed;
  } cases[] = {
      {"within the screen: kept", {100, 100, 530, 661}, {100, 100, 530, 661}},
      {"off the bottom: moved up", {100, 700, 530, 1261}, {100, 463, 530, 1024}},
      {"off the right: moved left", {1000, 100, 1430, 400}, {850, 100, 1280, 400}},
      {"off the bottom and the right", {1200, 900, 1630, 1200}, {850, 724, 1280, 1024}},
      {"above the top: below the panel", {100, -300, 730, 1322}, {100, 24, 730, 1024}},
      {"negative left", {-50, 100, 380, 400}, {0, 100, 430, 400}},
      {"far off: comes back whole", {-5000, -5000, -4570, -4700}, {0, 24, 430, 324}},
      {"taller than the screen: shortened", {10, 10, 440, 1500}, {10, 24, 440, 1024}},
      {"wider than the screen: narrowed", {-100, 100, 1500, 300}, {0, 100, 1280, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With a single screen in the list, that screen is the only one each window can be fitted
    // into.
    EXPECT_EQ(plat::PlaceOnScreen(c.window, {kScreen}), c.placed);
  }
}

// A window goes to the screen it overlaps most. The window from x = 1200 to 1630 overlaps the
// first screen by 80 and the second by 350, so it is moved right onto the second. A window that
// overlaps neither goes to the nearest screen. In the tie case, each screen gets 100 pixels of
// overlap, so index 0 wins.
TEST(ScreenPlacementTest, TheScreenShowingAWindowIsTheOneItOverlapsMostElseTheNearest) {
  const std::vector<Rect> screens{kScreen, kRightScreen};
  const struct {
    const char* name;
    Rect window;
    int screen;
    Rect placed;
  } cases[] = {
      {"mostly on the second", {1200, 100, 1630, 400}, 1, {1280, 100, 1710, 400}},
      {"mostly on the first", {1000, 100, 1430, 400}, 0, {850, 100, 1280, 400}},
      {"below the second, which is shorter", {1500, 900, 1930, 1200}, 1, {1500, 468, 1930, 768}},
      {"off to the right of both", {3000, 100, 3430, 400}, 1, {1874, 100, 2304, 400}},
      {"off to the left of both", {-900, 100, -470, 400}, 0, {0, 100, 430, 400}},
      {"a tie goes to the primary screen", {1180, 100, 1380, 400}, 0, {1080, 100, 1280, 400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is checked twice: which screen index is chosen, and where the window lands on it.
    EXPECT_EQ(plat::ScreenShowing(c.window, screens), c.screen);
    EXPECT_EQ(plat::PlaceOnScreen(c.window, screens), c.placed);
  }
}

// With no screens, ScreenShowing returns -1 and PlaceOnScreen returns the window unchanged;
// fitting within an empty rectangle also leaves it unchanged.
TEST(ScreenPlacementTest, WithoutScreensAWindowStaysWhereItIs) {
  const Rect window{-100, -100, 300, 200};
  EXPECT_EQ(plat::ScreenShowing(window, {}), -1);
  EXPECT_EQ(plat::PlaceOnScreen(window, {}), window);
  EXPECT_EQ(plat::FitWithin(window, Rect{0, 0, 0, 0}), window);
}

}  // namespace
