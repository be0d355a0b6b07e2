/*
 * Tests of the library's base control, its form-wide controller, its carets and rotated fonts. The
 * Probe control writes each command, window creation, focus change and after-enter or after-exit
 * notice into a log vector that the fixture owns. ControllerTest builds a form with a controller
 * and two probes, drives real clicks and keys through input and Flush, and compares the log or the
 * controller's state with the expected sequence. The caret tests check CaretGeometry in a 20 by 10
 * cell and what a shared caret does to a control. Each picture test saves a snapshot as an
 * artefact and compares it with a stored fixture.
 */
#include "controls/base/forms/VirBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "controls/base/VirExcept.h"
#include "controls/base/VirStr.h"
#include "controls/base/forms/VirCaret.h"
#include "platform/BitmapCanvas.h"
#include "platform/Snapshot.h"
#include "platform/SystemColors.h"
#include "platform/record/ManualClock.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/support/ArtefactFolder.h"

namespace {

using namespace plat;
namespace vk = plat::vk;
using platform_test::WindowTest;

// A library control that logs what reaches it: the commands its keys
// translate to, its window being made and its after-enter and after-exit
// notices. Ins switches the form's insert mode and the caret with it.
class Probe : public TVirBase {
 public:
  // The log is held by reference, so it must outlive the probe. The name becomes the control's
  // name, which is what the handlers in the later tests read through sender->Name().
  Probe(Control& parent, std::string name, std::vector<std::string>& log)
      : TVirBase(parent), carets(*this), name_(std::move(name)), log_(log) {
    SetName(name_);
    // These hooks are what put "after enter" and "after exit" into the log. The click and Tab test
    // expects them after both probes' focus entries.
    AfterEnter = [this] { Log("after enter"); };
    AfterExit = [this] { Log("after exit"); };
  }
  TVirCaretPair carets;

 protected:
  // The base runs first and the entry is written only after it returns. So a creation that throws,
  // as on a form without a controller, logs nothing.
  void CreateWnd() override {
    TVirBase::CreateWnd();
    Log("window made");
  }
  void KeyDown(int& key, ShiftState shift) override {
    // Every key is logged, even one that translates to no named command. This is what lets the
    // WordStar test see each step of a two-key sequence. EntryCommands throws
    // ENoControllerAssigned when the controller is gone.
    std::uint16_t command = EntryCommands().Translate(key, shift);
    Log(CommandName(command));
    // Insert mode lives in the controller, not the probe. The caret pair is set from the
    // controller's new value, so it always shows the form-wide mode.
    if (command == ccIns) {
      RequireController().SetInsertMode(!RequireController().InsertMode());
      carets.SetInsertMode(RequireController().InsertMode());
    }
  }
  // The cell is 18 high and 9 wide. The caret sits at x 6 + 9 * 3 = 33, after the third character
  // of the name drawn from x 6, and at y 5. The insert mode is read from the controller, so an
  // overwrite mode set in one probe is still in force when the next probe gains the focus.
  void FocusGained(Control* losing) override {
    TVirBase::FocusGained(losing);
    Log("focus");
    carets.SetCharHeight(18);
    carets.SetCharWidth(9);
    carets.SetInsertMode(RequireController().InsertMode());
    carets.SetSystemCaretActive(true);
    carets.SetPosition(6 + 9 * 3, 5);
    carets.SetVisible(true);
  }
  // Turning the system caret off here is why the Tab step of the caret test finds no caret on the
  // first probe.
  void FocusLost(Control* gaining) override {
    TVirBase::FocusLost(gaining);
    Log("focus lost");
    carets.SetSystemCaretActive(false);
  }
  // The fill shows where the focus is: window colour when focused, button face otherwise. The
  // clear brush set before TextOut lets the name be drawn over that fill.
  void Paint(Canvas& canvas) override {
    canvas.SetBrush(Brush{ColorToRGB(Focused() ? clWindow : clBtnFace), BrushStyle::Solid});
    canvas.SetPen(Pen{ColorToRGB(clWindowFrame)});
    canvas.Rectangle({0, 0, ClientWidth(), ClientHeight()});
    canvas.SetFont(Font{"Liberation Mono", 11, ColorToRGB(clWindowText), 0});
    canvas.SetBrush(Brush{clWhite, BrushStyle::Clear});
    canvas.TextOut(6, 4, name_);
  }

 private:
  // Each entry starts with the probe's name, so a single log shows the order of events across both
  // probes.
  void Log(const std::string& text) { log_.push_back(name_ + ": " + text); }
  std::string name_;
  std::vector<std::string>& log_;
};

// The controller is added before the probes, so it is already on the form when their windows are
// made. The probes are 240 by 30, at y 10 and y 50.
class ControllerTest : public WindowTest {
 protected:
  void SetUp() override {
    form = &CreateForm<Form>("ProbeF");
    form->SetFont(Font{"Liberation Sans", 9, clBlack, 0});
    form->SetClientSize(260, 90);
    controller = &form->AddComponent<TVirController>();
    a = &form->Add<Probe>("First", log);
    a->SetBounds(10, 10, 240, 30);
    b = &form->Add<Probe>("Second", log);
    b->SetBounds(10, 50, 240, 30);
  }
  // Flush lets the showing and its focus messages finish before the test checks anything.
  void Show() {
    form->ShowForm();
    input::Flush();
  }
  std::vector<std::string> log;
  Form* form = nullptr;
  TVirController* controller = nullptr;
  Probe* a = nullptr;
  Probe* b = nullptr;
};

// A control takes the controller only when its window is made, loses it when the controller is
// removed, and is handed any controller added later.
TEST_F(ControllerTest, ControlsTakeTheFormsControllerWhenTheirWindowsAreMade) {
  EXPECT_EQ(a->Controller(), nullptr);
  EXPECT_FALSE(a->HandleAllocated());
  Show();
  EXPECT_TRUE(a->HandleAllocated());
  EXPECT_EQ(a->Controller(), controller);
  form->RemoveComponent(*controller);
  EXPECT_EQ(a->Controller(), nullptr);
  EXPECT_THROW(a->EntryCommands(), ENoControllerAssigned);
  auto& second = form->AddComponent<TVirController>();  // offered to the controls without one
  EXPECT_EQ(a->Controller(), &second);
}

// Made directly, the window throws ENoControllerAssigned. Made from the event loop, the same error
// becomes an error box whose text ends in a full stop. Either way no window is left.
TEST_F(ControllerTest, AControlOnAFormWithoutControllerRaisesWhenItsWindowIsMade) {
  auto& bare = CreateForm<Form>("BareF");
  auto& orphan = bare.Add<Probe>("Orphan", log);
  try {
    orphan.HandleNeeded();
    FAIL() << "no error";
  } catch (const ENoControllerAssigned& e) {
    EXPECT_STREQ(e.what(), "No Controller assigned");
  }
  EXPECT_FALSE(orphan.HandleAllocated());
  bare.ShowForm();  // shown from the event loop, the error reaches the error box
  input::Flush();
  EXPECT_EQ(boxes.LastText(), "No Controller assigned.");
  EXPECT_FALSE(orphan.HandleAllocated());
}

// The log is cleared after Show, so the single entry can only come from the recreation.
TEST_F(ControllerTest, RecreatingAWindowRunsItsCreationAgain) {
  Show();
  log.clear();
  a->RecreateWnd();
  EXPECT_EQ(log, (std::vector<std::string>{"First: window made"}));
}

// The focus messages come first and the notices follow them. The click moves the focus from First
// to Second, and the Tab from Second wraps back to First.
TEST_F(ControllerTest, AfterEnterAndAfterExitFollowClicksAndTabInOrder) {
  Show();
  ASSERT_TRUE(a->Focused());
  log.clear();
  input::Click(*b, 5, 5);
  input::Flush();
  input::PressKey(*b, vk::Tab, 0, "\t");
  input::Flush();
  EXPECT_TRUE(a->Focused());
  EXPECT_EQ(log, (std::vector<std::string>{"First: focus lost", "Second: focus", "First: after exit",
                                           "Second: after enter", "Second: focus lost", "First: focus",
                                           "Second: after exit", "First: after enter"}));
}

// With WordStar active, Ctrl+X and Shift+Delete both give ccCut. Ctrl+Q starts a sequence, and the
// bare Shift press does not end it, because the following S still completes ccHome. B, arriving
// after the sequence has finished, is unknown.
TEST_F(ControllerTest, RealKeysReachTheCommandProcessor) {
  Show();
  controller->EntryCommands().GetTableByName("WordStar")->IsActive = true;
  log.clear();
  input::PressKey(*a, 'X', ssCtrl, "\x18");
  input::PressKey(*a, vk::Delete, ssShift);
  input::PressKey(*a, vk::Home, ssShift | ssCtrl);
  input::PressKey(*a, 'Q', ssCtrl, "\x11");  // Default has no Ctrl+Q: WordStar starts a sequence
  input::PressKey(*a, vk::Shift, ssShift);
  input::PressKey(*a, 'S', 0, "s");
  input::PressKey(*a, 'B', 0, "b");
  EXPECT_EQ(log, (std::vector<std::string>{"First: ccCut", "First: ccCut", "First: ccExtFirstPage", "First: (Unknown)",
                                           "First: (Unknown)", "First: ccHome", "First: (Unknown)"}));
  // 255, 252 and 254 have no names; the processor is back to normal.
  EXPECT_EQ(controller->EntryCommands().TranslateState(), TVirCommandProcessor::State::Normal);
}

// The insert caret is a 2 by 18 line and the overwrite caret a 9 by 18 block, both at (33, 5) as
// FocusGained placed them.
TEST_F(ControllerTest, InsSwitchesTheCaretPair) {
  Show();
  ASSERT_TRUE(a->Focused());
  CaretState insert = a->Caret();
  EXPECT_TRUE(insert.Visible());
  EXPECT_EQ(insert.width, 2);  // vertical line, left in its 18 x 9 cell
  EXPECT_EQ(insert.height, 18);
  EXPECT_EQ(insert.position, (Point{33, 5}));
  input::PressKey(*a, vk::Insert);
  EXPECT_FALSE(controller->InsertMode());
  CaretState overwrite = a->Caret();
  EXPECT_TRUE(overwrite.Visible());
  EXPECT_EQ(overwrite.width, 9);  // block over the cell
  EXPECT_EQ(overwrite.height, 18);
  EXPECT_EQ(overwrite.position, (Point{33, 5}));
  // The form's insert mode goes with the focus to the next control.
  input::PressKey(*a, vk::Tab, 0, "\t");
  input::Flush();
  ASSERT_TRUE(b->Focused());
  EXPECT_FALSE(a->Caret().exists);
  EXPECT_EQ(b->Caret().width, 9);
  input::PressKey(*b, vk::Insert);
  EXPECT_EQ(b->Caret().width, 2);
}

// The bitmap is 4 by 6 and all white. Pixel (151, 12) lies inside the caret and (160, 12) lies
// beside it on the same background, so the XOR with white proves an inversion. A blink time of 0
// keeps the caret drawn when the picture is grabbed.
TEST_F(ControllerTest, ABitmapCaretInvertsWhatLiesUnderItsWhitePixels) {
  std::uint32_t blink = CustomControl::CaretBlinkTime();
  CustomControl::SetCaretBlinkTime(0);
  Show();
  auto caret = std::make_shared<TVirCaret>();
  caret->SetBitmap(RasterImage{4, 6, std::vector<std::uint32_t>(24, 0xFFFFFFFF)});
  caret->SetShape(TVirCaretShape::csBitmap);
  a->carets.SetInsertCaret(caret);
  a->carets.SetPosition(150, 5);
  CaretState state = a->Caret();
  EXPECT_TRUE(state.fromBitmap);
  EXPECT_EQ(state.width, 4);
  EXPECT_EQ(state.height, 6);
  EXPECT_EQ(state.position, (Point{150, 11}));  // left in the 18-high cell: 6 down
  RasterImage picture = GrabImage(*a);
  auto pixel = [&](int x, int y) { return picture.pixels[static_cast<std::size_t>(y * picture.width + x)] & 0xFFFFFF; };
  EXPECT_EQ(pixel(151, 12), pixel(160, 12) ^ 0xFFFFFFu);  // inverted beside the untouched background
  a->carets.SetSystemCaretActive(false);
  CustomControl::SetCaretBlinkTime(blink);
}

// Without OnError, DoOnError shows an error box with OK. Once OnError is set, it gets the sender,
// code and text instead, and the box count stays at 1.
TEST_F(ControllerTest, DoOnErrorShowsTheErrorBoxOrCallsOnError) {
  controller->DoOnError(a, 259, "A value is required in this field");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "A value is required in this field");
  EXPECT_EQ(boxes.Boxes()[0].kind, MsgKind::Error);
  EXPECT_EQ(boxes.Boxes()[0].buttons, mbOK);
  std::string seen;
  controller->OnError = [&](Control* sender, int code, const std::string& msg) {
    seen = sender->Name() + " " + std::to_string(code) + " " + msg;
  };
  controller->DoOnError(b, 40000, "Own text");
  EXPECT_EQ(seen, "Second 40000 Own text");
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// Nothing runs until Flush. Second is removed before the flush, so its own notice is dropped and
// the PostEdit naming it as the gaining control prints "-". PostFocus leaves First focused.
TEST_F(ControllerTest, NoticesRunLaterAndAreDroppedWhenTheirControlDied) {
  Show();
  std::vector<std::string> notices;
  controller->OnDelayNotify = [&](Control* sender, std::uint16_t code) {
    notices.push_back("delay " + sender->Name() + " " + std::to_string(code));
  };
  controller->OnPostEdit = [&](Control* sender, Control* gaining) {
    notices.push_back("post " + sender->Name() + " " + (gaining ? gaining->Name() : "-"));
  };
  controller->OnPreEdit = [&](Control* sender, Control* losing) {
    notices.push_back("pre " + sender->Name() + " " + (losing ? losing->Name() : "-"));
  };
  controller->PostDelayNotify(*a, 7);
  controller->PostDelayNotify(*b, 8);  // b dies first: dropped
  controller->PostPostEdit(*a, b);     // b dies first: arrives as none
  controller->PostPreEdit(*a, nullptr);
  controller->PostFocus(*a);
  EXPECT_TRUE(notices.empty());
  form->RemoveChild(*b);
  b = nullptr;
  input::Flush();
  EXPECT_EQ(notices, (std::vector<std::string>{"delay First 7", "post First -", "pre First -"}));
  EXPECT_TRUE(a->Focused());
}

// The assigned cancel and help controls are special, and null is not. Once OnIsSpecialControl is
// set, its answer decides. Removing the cancel control clears BtnCancel.
TEST_F(ControllerTest, SpecialControls) {
  auto& cancel = form->Add<Probe>("Cancel", log);
  auto& help = form->Add<Probe>("Help", log);
  controller->SetBtnCancel(&cancel);
  controller->SetBtnHelp(&help);
  EXPECT_TRUE(controller->IsSpecialControl(&cancel));
  EXPECT_TRUE(controller->IsSpecialControl(&help));
  EXPECT_FALSE(controller->IsSpecialControl(a));
  EXPECT_FALSE(controller->IsSpecialControl(nullptr));
  controller->OnIsSpecialControl = [&](Control* control, bool& special) { special = control == a; };
  EXPECT_TRUE(controller->IsSpecialControl(a));
  EXPECT_FALSE(controller->IsSpecialControl(b));
  form->RemoveChild(cancel);
  EXPECT_EQ(controller->BtnCancel(), nullptr);
}

// 1599 and 4000 are refused, keeping 1900. 2000, 1600 and 3999 are taken in turn. 0 is refused,
// keeping 3999.
TEST_F(ControllerTest, EpochTakesOnlyYearsOf1600To3999) {
  struct Step {
    int set;
    int expected;
  };
  const Step steps[] = {{1599, 1900}, {4000, 1900}, {2000, 2000}, {1600, 1600}, {3999, 3999}, {0, 3999}};
  EXPECT_EQ(controller->Epoch(), 1900);
  for (const Step& s : steps) {
    controller->SetEpoch(s.set);
    EXPECT_EQ(controller->Epoch(), s.expected) << s.set;
  }
  EXPECT_TRUE(controller->InsertMode());
  EXPECT_EQ(TVirController::Version(), "2.15.00");
  EXPECT_EQ(TVirBase::Version(), "2.15.00");
}

// The manual clock replaces real time, so advancing it by 300 deterministically yields the single
// report expected for this timer with an interval of 100.
TEST_F(ControllerTest, TheTimerPoolReportsEveryTriggerThroughOnTimerTrigger) {
  ManualClock clock(0);
  ScopedManualClock installed(clock);
  std::vector<std::string> fired;
  controller->OnTimerTrigger = [&](TVirTimerPool&, std::int32_t handle, std::uint16_t interval, std::uint32_t) {
    fired.push_back(std::to_string(handle) + "/" + std::to_string(interval));
  };
  std::int32_t h = controller->TimerPool().Add({}, 100, false);
  clock.Advance(300);
  EXPECT_EQ(fired, (std::vector<std::string>{std::to_string(h) + "/100"}));
}

// The fixed palette answers index n with red n, so clHighlight resolving to red 13 shows it was
// looked up. Index 99 gives black rather than red 99, so it never reaches the palette.
TEST_F(ControllerTest, SystemColoursResolveAtPaintTime) {
  EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_FALSE(IsSystemColor(ColorToRGB(clWindow)));
  struct Fixed : SystemPalette {
    Color SysColor(int index) override { return RGB(index, 0, 0); }
  } fixed;
  ScopedService<SystemPalette> installed(fixed);
  EXPECT_EQ(ColorToRGB(clHighlight), RGB(13, 0, 0));
  EXPECT_EQ(ColorToRGB(SystemColor(99)), clBlack);
}

// The form with its two controls, the caret in each mode, as a person sees it.
TEST_F(ControllerTest, ShowcaseInBothCaretModes) {
  std::uint32_t blink = CustomControl::CaretBlinkTime();
  CustomControl::SetCaretBlinkTime(0);  // a steady caret, whenever the picture is taken
  Show();
  // Insert is pressed only before the second picture. Insert toggles the mode, so this order
  // yields one picture in each mode.
  for (const char* mode : {"insert", "overwrite"}) {
    if (std::string(mode) == "overwrite") input::PressKey(*a, vk::Insert);
    std::string made = testsupport::ArtefactFolder().string() + "/controls/base/controller-" + mode + ".png";
    std::filesystem::create_directories(std::filesystem::path(made).parent_path());
    ASSERT_TRUE(SaveSnapshot(*form, made));
    std::string stored = std::string(MORVA_FIXTURES) + "/controls/base/controller-" + mode + ".png";
    ASSERT_TRUE(std::filesystem::exists(stored)) << "no stored picture; look at " << made << " and copy it there";
    ImageDifference diff = CompareImages(made, stored);
    ASSERT_TRUE(diff.loaded);
    EXPECT_TRUE(diff.sameSize);
    EXPECT_LT(diff.meanDelta, 4.0) << mode;
  }
  a->carets.SetSystemCaretActive(false);  // puts back the blink time it found: none
  CustomControl::SetCaretBlinkTime(blink);
}

}  // namespace

namespace {

// One row of the caret geometry table. The expected value holds the caret's size and then its
// offset within the cell.
struct GeometryCase {
  const char* name;
  TVirCaretShape shape;
  std::optional<TVirCaretAlign> align;  // after the shape, when set
  TVirCaretGeometry expected;           // in a cell 20 high and 10 wide
};

// In a 20 by 10 cell, the half block is 10 by 10 at y 10 and a line is 2 thick. caRight puts it at
// x 10 - 2 = 8, and the bottom line lies at y 20 - 2 = 18. The 2 by 10 custom caret centred sits
// at x (10 - 2) / 2 = 4 and y (20 - 10) / 2 = 5.
const GeometryCase kGeometry[] = {
    {"BlockFillsTheCell", TVirCaretShape::csBlock, {}, {{10, 20}, {0, 0}}},
    {"HalfBlockSitsAtTheBottom", TVirCaretShape::csHalfBlock, {}, {{10, 10}, {0, 10}}},
    {"VertLineAtTheLeft", TVirCaretShape::csVertLine, {}, {{2, 20}, {0, 0}}},
    {"VertLineAtTheRight", TVirCaretShape::csVertLine, TVirCaretAlign::caRight, {{2, 20}, {8, 0}}},
    {"HorzLineAtTheBottom", TVirCaretShape::csHorzLine, {}, {{10, 2}, {0, 18}}},
    {"HorzLineAtTheTop", TVirCaretShape::csHorzLine, TVirCaretAlign::caTop, {{10, 2}, {0, 0}}},
    {"CustomKeepsItsSizeCentred", TVirCaretShape::csCustom, TVirCaretAlign::caCenter, {{2, 10}, {4, 5}}},
    {"CustomLeftHalvesTowardZero", TVirCaretShape::csCustom, TVirCaretAlign::caLeft, {{2, 10}, {0, 5}}},
};

class CaretGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(CaretGeometryTable, PlacesTheCaretInItsCell) {
  TVirCaret caret(GetParam().shape);
  if (GetParam().align) caret.SetAlign(*GetParam().align);
  EXPECT_EQ(CaretGeometry(caret, 20, 10), GetParam().expected);
}

// Each case's name becomes its test name, so a failure names the row.
INSTANTIATE_TEST_SUITE_P(Carets, CaretGeometryTable, ::testing::ValuesIn(kGeometry),
                         [](const auto& test) { return std::string(test.param.name); });

// The 4 by 6 bitmap keeps its size. Its offset is the left-aligned, vertically centred place, x 0
// and y (20 - 6) / 2 = 7, less the hot spot (1, 2), which gives (-1, 5).
TEST(Carets, ABitmapCaretTakesTheBitmapsSizeLessItsHotSpot) {
  TVirCaret caret;
  caret.SetBitmap(plat::RasterImage{4, 6, std::vector<std::uint32_t>(24, 0xFF000000)});
  caret.SetShape(TVirCaretShape::csBitmap);
  caret.SetBitmapHotSpot(1, 2);
  EXPECT_EQ(CaretGeometry(caret, 20, 10), (TVirCaretGeometry{{4, 6}, {-1, 5}}));
}

class CaretsOnAControl : public WindowTest {};

// A height of 0 is refused, keeping 10. As a half block with a 16 high cell, the caret becomes 8
// high at y 2 + 8 = 10. A negative x hides it. The shared caret's blink time becomes the controls'
// blink time until the caret is deactivated, which puts the old value back.
TEST_F(CaretsOnAControl, ChangesReachEveryControlThatShowsTheCaretAndHiddenPositionsStayHidden) {
  auto& form = CreateForm<Form>("CaretF");
  auto& one = form.Add<CustomControl>();
  one.SetBounds(0, 0, 100, 30);
  form.ShowForm();
  input::Flush();
  auto shared = std::make_shared<TVirCaret>(TVirCaretShape::csVertLine);
  TVirSingleCaret single(one, shared);
  single.SetCharHeight(0);  // refused
  EXPECT_EQ(single.CharHeight(), 10);
  single.SetCharHeight(16);
  single.SetSystemCaretActive(true);
  single.SetVisible(true);
  EXPECT_FALSE(one.Caret().Visible());  // no position yet
  single.SetPosition(10, 2);
  EXPECT_TRUE(one.Caret().Visible());
  EXPECT_EQ(one.Caret().height, 16);
  shared->SetShape(TVirCaretShape::csHalfBlock);
  EXPECT_EQ(one.Caret().height, 8);
  EXPECT_EQ(one.Caret().position, (Point{10, 10}));
  EXPECT_TRUE(one.Caret().Visible());
  shared->SetIsGray(true);
  EXPECT_TRUE(one.Caret().gray);
  single.SetPosition(-1, 2);
  EXPECT_TRUE(single.PositionHidden());
  EXPECT_FALSE(one.Caret().Visible());
  std::uint32_t blink = CustomControl::CaretBlinkTime();
  shared->SetBlinkTime(blink + 100);
  EXPECT_EQ(CustomControl::CaretBlinkTime(), blink + 100);
  single.SetSystemCaretActive(false);
  EXPECT_FALSE(one.Caret().exists);
  EXPECT_EQ(CustomControl::CaretBlinkTime(), blink);
}

}  // namespace

namespace {

// The box of the pixels that are not white.
Rect InkBox(const RasterImage& image) {
  // The box starts inverted, so the first non-white pixel sets all four edges. With no ink, right
  // stays 0.
  Rect box{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The mask drops the alpha byte, so only the colour decides whether a pixel is white.
      if ((image.pixels[static_cast<std::size_t>(y * image.width + x)] & 0xFFFFFF) == 0xFFFFFF) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

// An angle of 90 becomes 900 while the style and size are kept. Both canvases draw the text at
// (20, 150), so the rotated ink must stand taller than wide, rise from that corner and be about as
// high as the level text is wide, within 3 pixels.
TEST(RotatedFont, TurnsTheTextAboutItsCorner) {
  Font font{"Liberation Sans", 14, clBlack, fsBold};
  Font rotated = CreateRotatedFontHandle(font, 90);
  EXPECT_EQ(rotated.angle, 900);
  EXPECT_EQ(rotated.style, fsBold);
  EXPECT_EQ(rotated.size, 14);
  BitmapCanvas level(200, 200), turned(200, 200);
  level.GetCanvas().SetBrush(Brush{clWhite, BrushStyle::Clear});
  turned.GetCanvas().SetBrush(Brush{clWhite, BrushStyle::Clear});
  level.GetCanvas().SetFont(font);
  turned.GetCanvas().SetFont(rotated);
  level.GetCanvas().TextOut(20, 150, "Notebook");
  turned.GetCanvas().TextOut(20, 150, "Notebook");
  Rect flat = InkBox(level.Image()), up = InkBox(turned.Image());
  EXPECT_GT(flat.Width(), flat.Height());
  EXPECT_GT(up.Height(), up.Width());
  // Counter-clockwise: the text rises from its corner, its cell to the right of x.
  EXPECT_LE(up.bottom, 151);
  EXPECT_GE(up.left, 19);
  EXPECT_NEAR(up.Height(), flat.Width(), 3);
}

}  // namespace
