#pragma once
// Where a window lies on the display, its frame included, for the tests of
// window placement. Include it after the project's other headers: the
// toolkit's keyword macros would rename their members.

#include <string>

#include "platform/Canvas.h"
#include "platform/Form.h"
#include "platform/ScreenPlacement.h"

#include <QWidget>

#include "platform/qt/Peer.h"

namespace platform_test {

// The window's frame on the display.
inline plat::Rect FrameOf(const plat::Form& form) {
  const QRect r = form.Peer().widget->frameGeometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

inline bool Within(const plat::Rect& inner, const plat::Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// True when the window, its frame included, lies whole on one of the screens.
inline bool WholeOnAScreen(const plat::Form& form) {
  const plat::Rect frame = FrameOf(form);
  for (const plat::Rect& screen : plat::ScreenAreas())
    if (Within(frame, screen)) return true;
  return false;
}

// The frame as "left,top right,bottom", for failure messages.
inline std::string Described(const plat::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace platform_test
