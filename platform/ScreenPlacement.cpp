/*
 * Chooses the screen a window belongs to and moves the window inside that screen's area.
 * ScreenShowing picks the screen with the largest overlap area, or the one with the smallest
 * squared distance from the window's centre when none overlaps. PlaceOnScreen passes that pick to
 * FitWithin, which fits each axis on its own through FitSpan.
 */
#include "platform/ScreenPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace plat {

namespace {

// Widths and heights are taken in 64 bits before they are multiplied; disjoint or touching
// rectangles give a side of zero or less and count 0. For 0..100 against 50..150 on both axes the
// overlap is 50 × 50 = 2500.
std::int64_t OverlapArea(const Rect& a, const Rect& b) {
  const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// How far a value lies outside [low, high): 0 inside.
std::int64_t Outside(std::int64_t value, std::int64_t low, std::int64_t high) {
  if (value < low) return low - value;
  // high is exclusive, so the last inside value is high - 1: with high 100, the value 100 is 1
  // outside.
  if (value >= high) return value - high + 1;
  return 0;
}

// Squared distance from the window's centre to the nearest point of the area.
std::int64_t DistanceSquared(const Rect& window, const Rect& area) {
  const std::int64_t cx = (std::int64_t{window.left} + window.right) / 2;
  const std::int64_t cy = (std::int64_t{window.top} + window.bottom) / 2;
  const std::int64_t dx = Outside(cx, area.left, area.right);
  const std::int64_t dy = Outside(cy, area.top, area.bottom);
  return dx * dx + dy * dy;
}

// A span [start, start + length) moved within [low, high), shortened to it when longer.
void FitSpan(int& start, int& end, int low, int high) {
  // Example: span 100..300 in 0..250 keeps its length 200, and its start is clamped to 0..50,
  // giving 50..250; span 0..400 is cut to 250 and placed at 0..250.
  const int length = std::min(end - start, high - low);
  start = std::clamp(start, low, high - length);
  end = start + length;
}

}  // namespace

int ScreenShowing(const Rect& window, const std::vector<Rect>& screens) {
  int best = -1;
  std::int64_t bestOverlap = 0;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const std::int64_t overlap = OverlapArea(window, screens[i]);
    // Strictly greater, so on equal overlap the earlier screen, the primary, stays chosen.
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) return best;
  // Reached only when nothing overlaps; with no screens neither loop runs and -1 comes back.
  std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const std::int64_t distance = DistanceSquared(window, screens[i]);
    if (distance < nearest) {
      nearest = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

Rect FitWithin(const Rect& window, const Rect& area) {
  Rect placed = window;
  // An area with no width or height leaves the window where it is.
  if (area.Width() <= 0 || area.Height() <= 0) return placed;
  FitSpan(placed.left, placed.right, area.left, area.right);
  FitSpan(placed.top, placed.bottom, area.top, area.bottom);
  return placed;
}

Rect PlaceOnScreen(const Rect& window, const std::vector<Rect>& screens) {
  const int screen = ScreenShowing(window, screens);
  return screen < 0 ? window : FitWithin(window, screens[static_cast<std::size_t>(screen)]);
}

}  // namespace plat
