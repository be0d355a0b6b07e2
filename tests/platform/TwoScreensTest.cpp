// Windows on a display of two screens (the offscreen platform configured with
// a second screen to the right of the first): each is kept whole on the
// screen that shows it.

#include <gtest/gtest.h>

#include "platform/Form.h"
#include "platform/ScreenPlacement.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/platform/WindowFrame.h"

namespace {

using namespace plat;
using platform_test::FrameOf;
using platform_test::WindowTest;
using platform_test::Within;

const Rect kLeft{0, 0, 800, 600};
const Rect kRight{800, 0, 1440, 480};

TEST_F(WindowTest, TheDisplayHasTwoScreensThePrimaryFirst) {
  EXPECT_EQ(ScreenAreas(), (std::vector<Rect>{kLeft, kRight}));
}

TEST_F(WindowTest, AWindowIsKeptWholeOnTheScreenThatShowsIt) {
  const struct {
    const char* name;
    Rect bounds;  // left, top, right, bottom of the client area asked for
    Rect screen;
  } cases[] = {
      {"off the bottom right of the second screen", {1300, 400, 1600, 600}, kRight},
      {"taller than the second screen", {900, 50, 1200, 650}, kRight},
      {"across both, mostly on the first", {600, 100, 900, 300}, kLeft},
      {"below the second, which is shorter", {1000, 700, 1200, 800}, kRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form& form = CreateForm<Form>("PlacedF");
    form.SetBounds(c.bounds.left, c.bounds.top, c.bounds.Width(), c.bounds.Height());
    form.ShowForm();
    input::Flush();
    const Rect frame = FrameOf(form);
    EXPECT_TRUE(Within(frame, c.screen)) << frame.left << "," << frame.top << " " << frame.right << "," << frame.bottom;
    DestroyForms();
  }
}

TEST_F(WindowTest, ARestoredPlacementIsKeptWholeOnItsScreen) {
  Form& form = CreateForm<Form>("RestoredF");
  form.ShowForm();
  WindowPlacement placement;
  placement.normal = {1200, 300, 1500, 700};
  form.SetPlacement(placement);
  input::Flush();
  const Rect frame = FrameOf(form);
  EXPECT_TRUE(Within(frame, kRight)) << frame.left << "," << frame.top << " " << frame.right << "," << frame.bottom;
}

}  // namespace
