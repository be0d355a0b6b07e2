#pragma once
// Where a window goes so that it lies whole within the screen that shows it:
// windows restored from a saved placement, centred on the screen or sized to
// their content are all placed by this one rule when they show.

#include <vector>

#include "platform/Canvas.h"

namespace plat {

// The screen that shows a window: the one its rectangle overlaps most, or,
// when it overlaps none, the one nearest to it. `screens` holds each screen's
// available area (without panels and docks), the primary screen first, which
// wins a tie. Returns an index into `screens`; -1 when there are none.
int ScreenShowing(const Rect& window, const std::vector<Rect>& screens);

// The window moved, and shortened or narrowed when it is larger than the
// area, so that it lies within the area. A window already within is kept as
// it is; one partly outside moves by no more than it must.
Rect FitWithin(const Rect& window, const Rect& area);

// The window fitted within the screen that shows it; unchanged without screens.
Rect PlaceOnScreen(const Rect& window, const std::vector<Rect>& screens);

// The available area of each screen of the display, the primary first
// (implemented in platform/qt/).
std::vector<Rect> ScreenAreas();

}  // namespace plat
