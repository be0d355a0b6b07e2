// The axis dialog offscreen: each control changes its part of the axis and
// applies once, the range edits and the autoscale box, Cancel and OK, the
// controls an axis with interval labels disables, and the dialog's life
// beside the plot window that opened it: the window's reference to it is
// cleared when it closes, and closing the window closes it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/Input.h"
#include "platform/Modality.h"
#include "platform/Snapshot.h"
#include "plot/forms/bm2DForm.h"
#include "plot/bmMeasure.h"
#include "plot/forms/bmAxisDlg.h"
#include "plot/forms/bmMeaDlg.h"
#include "plot/forms/tree.h"
#include "plot/forms/treeo.h"
#include "rtl/Format.h"
#include "OptionsWindowSupport.h"
#include "TreePlotSupport.h"
#include "tests/platform/AnsweredMessageBoxes.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/platform/WindowSystemInput.h"
#include "tests/support/ArtefactFolder.h"
#include "tests/support/GenerousWait.h"

namespace {

namespace fs = std::filesystem;
using plat::input::Flush;

// Saves a picture of the control under the artefact folder's "plotdialogs" subfolder.
// create_directories does nothing when the folder already exists. A failed save is an EXPECT, so
// it marks the test failed but lets the rest of the test run.
void Snapshot(plat::Control& control, const std::string& name) {
  const fs::path folder = testsupport::ArtefactFolder() / "plotdialogs";
  fs::create_directories(folder);
  EXPECT_TRUE(plat::SaveSnapshot(control, (folder / name).string()));
}

// Leaves the edit as the user does: the focus goes to another control.
void TypeAndLeave(plat::Edit& edit, const std::string& text, plat::Control& next) {
  // The edit is focused and the events flushed before anything is selected, so the typing lands in
  // it. SelectAll makes the typed text replace what the dialog loaded rather than join it. Moving
  // the focus to `next` is what makes the dialog read the edit, and the last Flush delivers that
  // focus change before the caller checks the axis.
  edit.SetFocus();
  Flush();
  edit.SelectAll();
  plat::input::TypeText(edit, text);
  next.SetFocus();
  Flush();
}

// The dialog on a plot's X axis, with an apply callback that counts.
class AxisDialogTest : public platform_test::WindowTest {
 protected:
  // The owner form is shown first because opening the dialog hides it; the tests then check that
  // it hides and that Cancel or OK shows it again. The dialog gets the owner, an apply callback
  // that only bumps `applied`, the title and axis it edits, and its caption. The Flush lets the
  // dialog finish showing and loading its controls before the caller acts on them.
  TbmAxisDlg& Open(TbmAxisClass& axis, TbmLabelClass& title, const std::string& caption = "X Axis") {
    owner = &plat::CreateForm<plat::Form>("OptionsF");
    owner->SetBounds(100, 100, 300, 200);
    owner->ShowForm();
    TbmAxisDlg& dialog = plat::CreateForm<TbmAxisDlg>(
        *owner, [this] { ++applied; }, title, axis, caption);
    dialog.ShowForm();
    Flush();
    return dialog;
  }
  // Opens the dialog on the X axis and X title of `parts`, captioned "X Axis".
  TbmAxisDlg& Open() { return Open(parts.XAxis, parts.XAxisTitle); }

  // Loops reset this with an assignment rather than a new object. That keeps the addresses of
  // XAxis and XAxisTitle, which Open hands to each new dialog, the same.
  TbmPlot2DPlotPartsClass parts;
  // Set by Open; null until the first dialog is opened.
  plat::Form* owner = nullptr;
  // How many times the dialog called its apply callback since the last reset.
  int applied = 0;
};

// The axis values are set before Open so the dialog loads them. Both range texts are padded to
// ScaleWidth 6: " -1.50" and "  2.00" are six characters each. The Dash pen style shows as index
// 2, "Dashed", of the combo's three items.
TEST_F(AxisDialogTest, OpensOnTheAxisWithItsValuesAndHidesTheFormThatOpenedIt) {
  parts.XAxis.ScaleWidth = 6;
  parts.XAxis.MajorCount = 7;
  parts.XAxis.RefLinePen.style = plat::PenStyle::Dash;
  parts.XAxis.Min = -1.5;
  parts.XAxis.Max = 2;
  parts.XAxis.Autoscale = false;
  parts.XAxisTitle.Text = "Axis one";
  TbmAxisDlg& dialog = Open();
  EXPECT_EQ(dialog.Caption(), "X Axis");
  EXPECT_EQ(dialog.HelpContext(), 2031);
  EXPECT_FALSE(owner->Visible());
  EXPECT_EQ(dialog.LabelEdit().Text(), "Axis one");
  EXPECT_EQ(dialog.ScaleWidthSpin().Value(), 6);
  EXPECT_EQ(dialog.MajTickSpin().Value(), 7);
  EXPECT_EQ(dialog.ReferenceLineStyleCombo().Items(), (std::vector<std::string>{"Solid", "Dotted", "Dashed"}));
  EXPECT_EQ(dialog.ReferenceLineStyleCombo().ItemIndex(), 2);
  EXPECT_EQ(dialog.MinEdit().Text(), " -1.50");
  EXPECT_EQ(dialog.MaxEdit().Text(), "  2.00");
  EXPECT_FALSE(dialog.AutoscaleCheck().Checked());
  EXPECT_EQ(dialog.AutoscaleCheck().Hint(), "Have Quillon select axis scale");
  EXPECT_EQ(applied, 0) << "loading the controls changes nothing";
  Snapshot(dialog, "axis-dialog.png");
}

// `act` gets the open dialog and the scripted standard dialogs, so font and colour cases can queue
// an answer before clicking. `changed` checks the axis parts for that control's effect.
struct ControlCase {
  const char* name;
  std::function<void(TbmAxisDlg&, plat::ScriptedDialogs&)> act;
  std::function<bool(const TbmPlot2DPlotPartsClass&)> changed;
};

// Each case starts from fresh parts, a zero count and a new dialog. After the control is acted on,
// its effect must show and exactly one apply must have happened. OK must then keep the effect, and
// DestroyForms clears every form before the next case.
TEST_F(AxisDialogTest, EachControlChangesItsPartAndAppliesOnce) {
  using Parts = TbmPlot2DPlotPartsClass;
  const ControlCase cases[] = {
      {"label", [](TbmAxisDlg& d, auto&) { TypeAndLeave(d.LabelEdit(), "Height", d.MinEdit()); },
       [](const Parts& p) { return p.XAxisTitle.Text == "Height"; }},
      {"label font",
       [](TbmAxisDlg& d, auto& script) {
         // The answer is queued before the click, so the font dialog the click opens returns it. A
         // 24-point answer is expected to be stored as Size 33, so the stored size is not the
         // point size itself.
         script.AnswerFont({"Courier", 24, 0x0000FF, 0});
         plat::input::Click(d.LabelFontBtn());
       },
       [](const Parts& p) { return p.XAxisTitle.Font.name == "Courier" && p.XAxisTitle.Size == 33; }},
      {"scale font",
       [](TbmAxisDlg& d, auto& script) {
         // Likewise, a 36-point answer for the scale font is expected as ScaleFontSize 50.
         script.AnswerFont({"Courier", 36, 0x0000FF, 0});
         plat::input::Click(d.ScaleFontBtn());
       },
       [](const Parts& p) { return p.XAxis.ScaleFont.name == "Courier" && p.XAxis.ScaleFontSize == 50; }},
      {"field width", [](TbmAxisDlg& d, auto&) { d.ScaleWidthSpin().SetValue(9); },
       [](const Parts& p) { return p.XAxis.ScaleWidth == 9; }},
      {"decimals", [](TbmAxisDlg& d, auto&) { d.ScaleDecimalsSpin().SetValue(4); },
       [](const Parts& p) { return p.XAxis.ScaleDecimals == 4; }},
      {"major ticks", [](TbmAxisDlg& d, auto&) { d.MajTickSpin().SetValue(12); },
       [](const Parts& p) { return p.XAxis.MajorCount == 12; }},
      {"minor ticks", [](TbmAxisDlg& d, auto&) { d.MinTickSpin().SetValue(0); },
       [](const Parts& p) { return p.XAxis.MinorCount == 0; }},
      {"ticks inside", [](TbmAxisDlg& d, auto&) { plat::input::Click(d.TicksInsideCheck()); },
       [](const Parts& p) { return p.XAxis.TicksInside; }},
      {"axis width", [](TbmAxisDlg& d, auto&) { d.AxisWidthSpin().SetValue(3); },
       [](const Parts& p) { return p.XAxis.AxisPen.width == 3; }},
      {"axis colour",
       [](TbmAxisDlg& d, auto& script) {
         // The colour answer is queued first, then the button click opens the colour dialog that
         // takes it.
         script.AnswerColor(0x00FF00);
         plat::input::Click(d.AxisColorBtn());
       },
       [](const Parts& p) { return p.XAxis.AxisPen.color == 0x00FF00; }},
      {"axis style", [](TbmAxisDlg& d, auto&) { plat::input::PressKey(d.AxisStyleCombo(), plat::vk::Down); },
       [](const Parts& p) { return p.XAxis.AxisPen.style == plat::PenStyle::Dot; }},
      {"reference-line width", [](TbmAxisDlg& d, auto&) { d.ReferenceLineWidthSpin().SetValue(8); },
       [](const Parts& p) { return p.XAxis.RefLinePen.width == 8; }},
      {"reference-line colour",
       [](TbmAxisDlg& d, auto& script) {
         // A different colour from the axis-colour case, so each check matches only its own
         // button's answer.
         script.AnswerColor(0x123456);
         plat::input::Click(d.ReferenceLineColorBtn());
       },
       [](const Parts& p) { return p.XAxis.RefLinePen.color == 0x123456; }},
      {"reference-line style",
       [](TbmAxisDlg& d, auto&) { plat::input::PressKey(d.ReferenceLineStyleCombo(), plat::vk::Down); },
       [](const Parts& p) { return p.XAxis.RefLinePen.style == plat::PenStyle::Dot; }},
      {"reference-line count", [](TbmAxisDlg& d, auto&) { d.NReferenceLinesSpin().SetValue(16); },
       [](const Parts& p) { return p.XAxis.RefLineCount == 16; }},
  };
  // SCOPED_TRACE tags every failure in this pass with the case name.
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only OK is pressed here, never Cancel, so nothing restores the parts between cases except
    // this reset.
    parts = TbmPlot2DPlotPartsClass();
    applied = 0;
    TbmAxisDlg& dialog = Open();
    // `dialogs` is the fixture's scripted standard dialogs, which the font and colour cases use to
    // answer.
    c.act(dialog, dialogs);
    Flush();
    EXPECT_TRUE(c.changed(parts));
    // Exactly one: the control's change applies once, and nothing else in the pass applies.
    EXPECT_EQ(applied, 1);
    // OK is pressed after the live change, and the change must still hold afterwards.
    plat::input::Click(dialog.OkBtn());
    Flush();
    EXPECT_TRUE(c.changed(parts)) << "OK keeps it";
    plat::DestroyForms();
  }
}

// Inches are chosen so the measure dialog's texts are predictable. Typed values and expected
// lengths go 0.2 to 20 and 0.05 to 5. The minor case types back the very text it shows, so no
// apply is expected for it.
TEST_F(AxisDialogTest, TickLengthsAreMeasuredWhileTheDialogWaitsHidden) {
  SharedMeasureUnits() = bmInches;
  const struct {
    const char* name;
    // A pointer to the dialog's getter, so one loop can click either length button.
    plat::Button& (TbmAxisDlg::*button)();
    const char* caption;
    // A pointer to the TbmAxisClass field that button sets, read back after the measure dialog
    // closes.
    int TbmAxisClass::*length;
    const char* shown;
    const char* typed;
    int want;
    int wantApplied;
  } cases[] = {
      {"major ticks", &TbmAxisDlg::MajTickLengthBtn, "Major Ticks", &TbmAxisClass::MajorLength, "0.08", "0.2", 20, 1},
      {"minor ticks", &TbmAxisDlg::MinTickLengthBtn, "Minor Ticks", &TbmAxisClass::MinorLength, "0.05", "0.05", 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    parts = TbmPlot2DPlotPartsClass();
    applied = 0;
    TbmAxisDlg& dialog = Open();
    // The posted block stands in for the user inside the measure dialog that the click below
    // opens. It finds the dialog by name, checks that the axis dialog hid, checks the caption and
    // the shown length, types the new length and presses OK. ASSERT_NE inside the lambda returns
    // only from the lambda; `measured` then reports that it never got that far.
    platform_test::Deferred later;
    bool measured = false;
    later.Post([&] {
      auto* measure = dynamic_cast<TMeaDlg*>(plat::FindForm("MeaDlg"));
      ASSERT_NE(measure, nullptr);
      measured = true;
      EXPECT_FALSE(dialog.Visible()) << "the axis dialog hides while the length is measured";
      EXPECT_EQ(measure->Caption(), c.caption);
      EXPECT_EQ(measure->ValueEdit().Text(), c.shown);
      measure->ValueEdit().SetText(c.typed);
      plat::input::Click(measure->OkButton());
    });
    // Calls the getter through the member pointer, then clicks the button it returns.
    plat::input::Click((dialog.*c.button)());
    Flush();
    EXPECT_TRUE(measured);
    // The axis dialog shows again once the measure dialog has closed.
    EXPECT_TRUE(dialog.Visible());
    EXPECT_EQ(parts.XAxis.*c.length, c.want);
    EXPECT_EQ(applied, c.wantApplied) << "redrawn only when the length changed";
    plat::DestroyForms();
  }
}

// The test relies on all four standard dialogs ending without a choice. The axis pen and scale
// font are compared with the copy taken before any click, and the count must still be zero.
TEST_F(AxisDialogTest, CancelledColourAndFontDialogsChangeNothing) {
  TbmAxisDlg& dialog = Open();
  const TbmAxisClass before = parts.XAxis;
  for (plat::Button* button :
       {&dialog.AxisColorBtn(), &dialog.ReferenceLineColorBtn(), &dialog.LabelFontBtn(), &dialog.ScaleFontBtn()})
    plat::input::Click(*button);
  Flush();
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(parts.XAxis.AxisPen, before.AxisPen);
  EXPECT_EQ(parts.XAxis.ScaleFont, before.ScaleFont);
}

// Autoscale is turned off first so that the copy holds a fixed range to compare Min with.
// `applied` is reset only after the edits, so the single apply counted belongs to Cancel putting
// the axis back. The title must return to "X Label", the text a fresh parts object holds.
TEST_F(AxisDialogTest, CancelPutsTheAxisBackAppliesAndShowsTheOwnerAgain) {
  parts.XAxis.Autoscale = false;
  const TbmAxisClass before = parts.XAxis;
  TbmAxisDlg& dialog = Open();
  bool closed = false;
  // Set before Cancel, so the close is seen even though the dialog frees itself afterwards.
  dialog.OnClosed = [&] { closed = true; };
  dialog.MajTickSpin().SetValue(20);
  dialog.AxisWidthSpin().SetValue(5);
  TypeAndLeave(dialog.LabelEdit(), "Changed", dialog.MinEdit());
  TypeAndLeave(dialog.MinEdit(), "-4", dialog.MaxEdit());
  applied = 0;
  plat::input::Click(dialog.CancelBtn());
  Flush();
  EXPECT_TRUE(closed);
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(owner->Visible());
  EXPECT_EQ(parts.XAxis.MajorCount, before.MajorCount);
  EXPECT_EQ(parts.XAxis.AxisPen, before.AxisPen);
  EXPECT_EQ(parts.XAxis.Min, before.Min);
  EXPECT_EQ(parts.XAxisTitle.Text, "X Label");
  // After Cancel and a Flush the dialog is gone, so `dialog` is not touched again.
  EXPECT_EQ(plat::FindForm("bmAxisDlg"), nullptr) << "the dialog freed itself";
}

// A fresh axis is autoscaled with range 0 to 1. Typing a lone "-" only turns autoscale off, in
// both the box and the axis. Nothing is read while the focus stays in the edit, so the "-" is
// neither applied nor reported as a bad number.
TEST_F(AxisDialogTest, TypingInARangeEditStopsAutoscaleAndLeavingItSetsTheRange) {
  TbmAxisDlg& dialog = Open();
  ASSERT_TRUE(dialog.AutoscaleCheck().Checked());
  dialog.MinEdit().SetFocus();
  Flush();
  plat::input::TypeText(dialog.MinEdit(), "-");
  Flush();
  EXPECT_FALSE(dialog.AutoscaleCheck().Checked());
  EXPECT_FALSE(parts.XAxis.Autoscale);
  EXPECT_EQ(applied, 0) << "nothing is read or redrawn while typing";
  EXPECT_TRUE(boxes.Boxes().empty());

  // "3" replaces the "-". Leaving for Max reads a minimum of 3 against the maximum of 1, so the
  // two are swapped to 1 and 3, applied once, and both edits are rewritten.
  dialog.MinEdit().SelectAll();
  plat::input::TypeText(dialog.MinEdit(), "3");
  dialog.MaxEdit().SetFocus();
  Flush();
  EXPECT_EQ(parts.XAxis.Min, 1) << "a minimum above the maximum swaps them";
  EXPECT_EQ(parts.XAxis.Max, 3);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(dialog.MinEdit().Text(), "1.00");
  EXPECT_EQ(dialog.MaxEdit().Text(), "3.00");
}

// The texts are put in with SetText, so no edit is left and nothing is read until OK. OK then
// reads both, shows the case's box and keeps the dialog. The axis keeps its fresh range of 0 to 1.
TEST_F(AxisDialogTest, ARangeThatCannotBeTakenIsReportedAndOkKeepsTheDialogOpen) {
  const struct {
    const char* name;
    const char* min;
    const char* max;
    const char* message;
  } cases[] = {
      {"equal bounds", "2", "2", "The axis minimum must differ from the axis maximum."},
      {"minimum no number", "two", "2", "Invalid value for axis minimum."},
      {"maximum no number", "0", "", "Invalid value for axis maximum."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    parts = TbmPlot2DPlotPartsClass();
    applied = 0;
    // Cleared per case, so LastText can only be this case's box.
    boxes.Clear();
    TbmAxisDlg& dialog = Open();
    dialog.MinEdit().SetText(c.min);
    dialog.MaxEdit().SetText(c.max);
    plat::input::Click(dialog.OkBtn());
    Flush();
    EXPECT_EQ(boxes.LastText(), c.message);
    EXPECT_TRUE(dialog.Visible()) << "the dialog stays open";
    EXPECT_EQ(parts.XAxis.Min, 0);
    EXPECT_EQ(parts.XAxis.Max, 1);
    // Cancel closes the dialog that OK left open, before the forms are destroyed.
    plat::input::Click(dialog.CancelBtn());
    Flush();
    plat::DestroyForms();
  }
}

// Each range edit reads its own text when it is left: "x1" typed in Min and
// Tab bring one box, whose taking the focus from Max reads nothing more, and
// the next edit left reads only its own text.
TEST_F(AxisDialogTest, ARangeEditLeftWithNoNumberIsReportedOnce) {
  // `shown` gathers the texts of the boxes shown in this test, so their number can be counted.
  platform_test::AnsweredMessageBoxes shown(*boxesInstalled.Replaced());
  TbmAxisDlg& dialog = Open();
  dialog.MinEdit().SetFocus();
  Flush();
  dialog.MinEdit().SelectAll();
  plat::input::TypeText(dialog.MinEdit(), "x1");
  // Tab is sent with its "\t" text, so the edit is left as a real keypress leaves it.
  plat::input::PressKey(dialog.MinEdit(), plat::vk::Tab, 0, "\t");
  Flush();
  EXPECT_EQ(shown.Texts(), std::vector<std::string>{"Invalid value for axis minimum."});
  EXPECT_EQ(parts.XAxis.Min, 0);

  // Focus is moved into Max in code after the box, then "5" is typed and Max is left for the
  // autoscale box.
  dialog.MaxEdit().SetFocus();
  Flush();
  dialog.MaxEdit().SelectAll();
  plat::input::TypeText(dialog.MaxEdit(), "5");
  dialog.AutoscaleCheck().SetFocus();
  // Min still holds "x1", yet only Max is read: no second box, Min stays 0 and Max becomes 5.
  Flush();
  EXPECT_EQ(shown.Texts().size(), 1u) << "leaving Max reads Max alone";
  EXPECT_EQ(parts.XAxis.Min, 0);
  EXPECT_EQ(parts.XAxis.Max, 5);
}

// "x1" in Min and OK pressed by every way there is: one box, the dialog
// stays, the axis keeps its range. The keys leave the focus in Min, where the
// box hands it back; the press of a click that brought the box from Min's
// check presses nothing. Space presses OK when it has the focus, with the
// text put in Min from outside.
TEST_F(AxisDialogTest, OneTextThatIsNoNumberIsOneBoxByEveryWayOfPressingOk) {
  // Joins the four shared ways of pressing OK with a fifth, Space, that only works on the button
  // holding the focus.
  struct Way {
    const char* name;
    bool typed;  // "x1" typed in Min, which keeps the focus; else put there and OK focused
    std::function<void(plat::Control& ok)> press;
  };
  std::vector<Way> ways;
  for (const auto& way : platform_test::WaysOfPressingOk()) ways.push_back({way.name, true, way.press});
  // Space cannot be used with the focus in Min, so this way puts the text in Min with SetText and
  // focuses OK.
  ways.push_back({"Space on OK", false, [](plat::Control& ok) { platform_test::KeyOnWindow(ok, Qt::Key_Space); }});
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    parts = TbmPlot2DPlotPartsClass();
    // A new recorder for each way, so each way must bring exactly one box of its own.
    platform_test::AnsweredMessageBoxes shown(*boxesInstalled.Replaced());
    TbmAxisDlg& dialog = Open();
    if (way.typed) {
      dialog.MinEdit().SetFocus();
      Flush();
      dialog.MinEdit().SelectAll();
      plat::input::TypeText(dialog.MinEdit(), "x1");
    } else {
      dialog.MinEdit().SetText("x1");
      dialog.OkBtn().SetFocus();
    }
    Flush();
    // Every way acts on the OK button, with the focus wherever the branch above left it.
    way.press(dialog.OkBtn());
    // Alt+O presses OK once the button has shown itself pressed.
    EXPECT_TRUE(QTest::qWaitFor([&shown] { return !shown.Texts().empty(); }, testsupport::kGenerousWaitMs));
    // Flushes once more after the first box, so a second box from the same press would also be
    // recorded before the check below.
    Flush();
    EXPECT_EQ(shown.Texts(), std::vector<std::string>{"Invalid value for axis minimum."});
    EXPECT_TRUE(dialog.Visible()) << "the dialog stays";
    EXPECT_EQ(dialog.MinEdit().Text(), "x1");
    // The click is left out because the focus follows the click to OK. The Space way never typed
    // in Min.
    if (way.typed && std::string(way.name) != "click") {
      EXPECT_TRUE(dialog.MinEdit().Focused());
    }
    EXPECT_EQ(parts.XAxis.Min, 0);
    EXPECT_EQ(parts.XAxis.Max, 1);
    // The forms are destroyed and the events flushed before the next way opens its own dialog.
    plat::DestroyForms();
    Flush();
  }
}

// Runs once for the X axis and once for the Y axis of fresh parts, each with interval labels on,
// passing the matching title and caption.
TEST_F(AxisDialogTest, AnAxisWithIntervalLabelsOpensWithItsScaleTickReferenceAndRangeControlsDisabled) {
  for (const bool isX : {true, false}) {
    SCOPED_TRACE(isX ? "X axis" : "Y axis");
    parts = TbmPlot2DPlotPartsClass();
    TbmAxisClass& axis = isX ? parts.XAxis : parts.YAxis;
    axis.IntervalLabels = true;
    TbmAxisDlg& dialog = Open(axis, isX ? parts.XAxisTitle : parts.YAxisTitle, isX ? "X Axis" : "Y Axis");
    for (plat::Control* off : std::initializer_list<plat::Control*>{
             &dialog.ScaleWidthSpin(), &dialog.ScaleDecimalsSpin(), &dialog.MajTickSpin(), &dialog.MinTickSpin(),
             &dialog.MinTickLengthBtn(), &dialog.ReferenceLineGroup(), &dialog.ReferenceLineWidthSpin(),
             &dialog.ReferenceLineColorBtn(), &dialog.ReferenceLineStyleCombo(), &dialog.NReferenceLinesSpin(),
             &dialog.RangeGroup(), &dialog.MinEdit(), &dialog.MaxEdit(), &dialog.AutoscaleCheck()})
      EXPECT_FALSE(off->Enabled()) << off->Name();
    // The major tick length button and the ticks-inside box stay enabled only on the X axis.
    EXPECT_EQ(dialog.MajTickLengthBtn().Enabled(), isX);
    EXPECT_EQ(dialog.TicksInsideCheck().Enabled(), isX);
    for (plat::Control* on : std::initializer_list<plat::Control*>{
             &dialog.LabelEdit(), &dialog.LabelFontBtn(), &dialog.ScaleFontBtn(), &dialog.AxisWidthSpin(),
             &dialog.AxisColorBtn(), &dialog.AxisStyleCombo(), &dialog.OkBtn()})
      EXPECT_TRUE(on->Enabled()) << on->Name();
    // Only the Y pass saves a picture.
    if (!isX) Snapshot(dialog, "axis-dialog-interval-labels.png");
    plat::input::Click(dialog.OkBtn());
    Flush();
    // OK with the range controls disabled must not report the range.
    EXPECT_TRUE(boxes.Boxes().empty());
    plat::DestroyForms();
  }
}

// ---- Opened by the plot window ----

class PlotWindowAxisDialogTest : public platform_test::WindowTest {
 protected:
  // The draw callback counts draws. While the X axis is autoscaled it sets the range to 10 to 20,
  // the "range the plot chose" the later tests expect, then paints the data. The owner form is
  // created and shown after the plot window, so the axis dialogs can hide it and show it again.
  void SetUp() override {
    // The plot chooses 10 .. 20 for an autoscaled X axis.
    window = &Tbm2DForm::Execute(
        [this] {
          ++draws;
          Tbm2DPlot& plot = window->Plot();
          if (plot.XAutoscale()) plot.SetXRange(10, 20);
          TbmDataPaint paint(plot);
        },
        {}, 1, 1);
    window->ShowForm();
    owner = &plat::CreateForm<plat::Form>("OptionsF");
    owner->ShowForm();
    Flush();
  }

  // `which` is 0 for the X axis and 1 for the Y axis, as the cases below use. EXPECT_NE is used
  // because gtest's ASSERT macros cannot return from a function that returns a value.
  TbmAxisDlg& OpenAxis(int which) {
    window->AxisDialogs(*owner, which);
    Flush();
    EXPECT_NE(window->AxisDialog(), nullptr);
    return *window->AxisDialog();
  }

  Tbm2DForm* window = nullptr;
  plat::Form* owner = nullptr;
  int draws = 0;
};

// The X dialog is closed with OK and the Y dialog with its close box. Each must leave the dialog
// non-modal while open and hide the owner, then clear the window's reference at once and show the
// owner again.
TEST_F(PlotWindowAxisDialogTest, OpensModelessOnTheAxisChosenAndLetsGoOfItWhenItCloses) {
  const struct {
    int which;
    const char* caption;
    const char* title;
    bool viaOk;
  } cases[] = {{0, "X Axis", "X Label", true}, {1, "Y Axis", "Y Label", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    TbmAxisDlg& dialog = OpenAxis(c.which);
    EXPECT_FALSE(dialog.IsModal());
    EXPECT_TRUE(dialog.Visible());
    EXPECT_EQ(dialog.Caption(), c.caption);
    EXPECT_EQ(dialog.LabelEdit().Text(), c.title);
    EXPECT_FALSE(owner->Visible());
    if (c.viaOk) {
      plat::input::Click(dialog.OkBtn());
    } else {
      dialog.Close();  // the close box
    }
    // Checked before Flush: the reference is cleared during the close itself.
    EXPECT_EQ(window->AxisDialog(), nullptr) << "cleared as soon as it closes";
    Flush();
    EXPECT_TRUE(owner->Visible());
    // After the Flush the dialog's form no longer exists.
    EXPECT_EQ(plat::FindForm("bmAxisDlg"), nullptr);
  }
}

// Works on the Y axis through the plot window, so draws show whether each change and the Cancel
// reach the plot.
TEST_F(PlotWindowAxisDialogTest, CancelAfterLiveChangesRestoresTheAxisAndReplots) {
  TbmAxisClass& axis = window->Plot().Parts().YAxis;
  const TbmAxisClass before = axis;
  TbmAxisDlg& dialog = OpenAxis(1);
  int seen = draws;
  dialog.MajTickSpin().SetValue(2);
  // No Flush here: the spin change redraws the plot within SetValue.
  EXPECT_GT(draws, seen) << "the change shows at once";
  dialog.ReferenceLineWidthSpin().SetValue(4);
  dialog.NReferenceLinesSpin().SetValue(3);
  TypeAndLeave(dialog.LabelEdit(), "Level", dialog.MaxEdit());
  EXPECT_EQ(window->Plot().Parts().YAxisTitle.Text, "Level");
  seen = draws;
  plat::input::Click(dialog.CancelBtn());
  Flush();
  EXPECT_GT(draws, seen);
  EXPECT_EQ(axis.MajorCount, before.MajorCount);
  EXPECT_EQ(axis.RefLinePen, before.RefLinePen);
  EXPECT_EQ(axis.RefLineCount, before.RefLineCount);
  EXPECT_EQ(window->Plot().Parts().YAxisTitle.Text, "Y Label");
}

// Each change, including leaving the Min edit with "12", must cause one draw after its events are
// flushed.
TEST_F(PlotWindowAxisDialogTest, EveryChangeRedrawsThePlotOnce) {
  TbmAxisDlg& dialog = OpenAxis(0);
  const std::function<void()> changes[] = {
      [&] { dialog.ScaleDecimalsSpin().SetValue(1); },
      [&] { dialog.MinTickSpin().SetValue(2); },
      [&] { plat::input::Click(dialog.TicksInsideCheck()); },
      [&] { plat::input::PressKey(dialog.AxisStyleCombo(), plat::vk::Down); },
      [&] { TypeAndLeave(dialog.MinEdit(), "12", dialog.MaxEdit()); },
  };
  for (const auto& change : changes) {
    const int seen = draws;
    change();
    Flush();
    EXPECT_EQ(draws, seen + 1);
  }
}

// "10.00" is the 10 that the draw callback set while the X axis was autoscaled. Typing "0" and
// leaving sets only the minimum and turns autoscale off, so the maximum stays at 20.
TEST_F(PlotWindowAxisDialogTest, CheckingAutoscaleAgainShowsTheRangeThePlotChose) {
  TbmAxisDlg& dialog = OpenAxis(0);
  EXPECT_EQ(dialog.MinEdit().Text(), "10.00");
  dialog.MinEdit().SetFocus();
  Flush();
  dialog.MinEdit().SelectAll();
  plat::input::TypeText(dialog.MinEdit(), "0");
  dialog.MaxEdit().SetFocus();
  Flush();
  EXPECT_FALSE(window->Plot().XAutoscale());
  EXPECT_EQ(window->Plot().Parts().XAxis.Min, 0);
  EXPECT_EQ(window->Plot().Parts().XAxis.Max, 20);

  // Checking autoscale again lets the callback choose 10 to 20 again, and the edits show that
  // range.
  plat::input::Click(dialog.AutoscaleCheck());
  Flush();
  // Typing in a range edit turns autoscale off, as an earlier test shows. This check guards that
  // writing the chosen range into the edits does not do the same.
  EXPECT_TRUE(dialog.AutoscaleCheck().Checked()) << "showing the range does not uncheck it";
  EXPECT_TRUE(window->Plot().XAutoscale());
  EXPECT_EQ(dialog.MinEdit().Text(), "10.00");
  EXPECT_EQ(dialog.MaxEdit().Text(), "20.00");
}

// The window's Close closes the dialog as a Cancel, so MajorCount returns to 5 and the owner shows
// again. The dialog's visibility is read before the Flush; after it, neither form exists.
TEST_F(PlotWindowAxisDialogTest, ClosingThePlotWindowClosesItsAxisDialog) {
  TbmAxisDlg& dialog = OpenAxis(0);
  dialog.MajTickSpin().SetValue(30);
  window->Close();
  EXPECT_EQ(window->AxisDialog(), nullptr);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_EQ(window->Plot().Parts().XAxis.MajorCount, 5) << "closed as cancelled";
  EXPECT_TRUE(owner->Visible());
  Flush();
  EXPECT_EQ(plat::FindForm("bmAxisDlg"), nullptr);
  EXPECT_EQ(plat::FindForm("bm2DForm"), nullptr);
}

// Releasing the window, not closing it, must still close the dialog and show the owner again.
TEST_F(PlotWindowAxisDialogTest, AWindowFreedByItsClientClosesItsAxisDialogToo) {
  OpenAxis(1);
  window->Release();  // as a client going away does
  Flush();
  EXPECT_EQ(plat::FindForm("bmAxisDlg"), nullptr);
  EXPECT_TRUE(owner->Visible());
}

// Opening the Y dialog while the X dialog is open closes the X dialog as cancelled, so the 9 set
// in it is undone. `first` is only compared by address after that.
TEST_F(PlotWindowAxisDialogTest, ASecondAxisDialogReplacesTheFirst) {
  TbmAxisDlg& first = OpenAxis(0);
  first.MajTickSpin().SetValue(9);
  TbmAxisDlg& second = OpenAxis(1);
  EXPECT_NE(&first, &second);
  EXPECT_EQ(window->Plot().Parts().XAxis.MajorCount, 5) << "the first closed as cancelled";
  Flush();
  EXPECT_EQ(window->AxisDialog(), &second);
  EXPECT_EQ(second.Caption(), "Y Axis");
}

// ---- Reached as the user reaches it: "&Plot Options...", then the axis button ----

class AxisDialogFromOptionsTest : public platform_test::WindowTest {
 protected:
  // The plot window is the one the tree plot shows for a twelve-node zigzag tree. It is replotted
  // and its paint box image grabbed before any test acts.
  void SetUp() override {
    tree = std::make_unique<TTreePlt>(treetest::ListOf(treetest::ZigZagTree(12)), "TestTreeF", 1);
    tree->Show();
    window = tree->Window();
    window->Replot();
    plat::GrabImage(window->PaintBoxControl());
    Flush();
  }
  // The tree plot is destroyed before the base tear-down runs.
  void TearDown() override {
    tree.reset();
    WindowTest::TearDown();
  }

  // Opens the tree's options window from the menu, its axis dialog from
  // "X-axis...", and runs `script` on the dialog; the options window then
  // closes with OK.
  void InAxisDialog(const std::function<void(TTreeOF&, TbmAxisDlg&)>& script) {
    // The menu click opens the options window modally and returns only after it closes. The posted
    // block therefore runs while it is open, and `ran` is set before it is checked after the
    // click. Inside, the block clicks "X-axis...", runs the script, which must close the axis
    // dialog, then checks that the options window is shown and modal again and closes it with OK.
    bool ran = false;
    later.Post([&] {
      auto* options = dynamic_cast<TTreeOF*>(plat::ActiveForm());
      ASSERT_NE(options, nullptr);
      plat::input::Click(options->XAxisBtn());
      TbmAxisDlg* dialog = window->AxisDialog();
      ASSERT_NE(dialog, nullptr);
      ran = true;
      script(*options, *dialog);
      EXPECT_EQ(window->AxisDialog(), nullptr) << "the script closes the dialog";
      Flush();
      EXPECT_TRUE(options->Visible()) << "the options window shows again";
      EXPECT_TRUE(options->IsModal());
      options->OkButton().Click();
    });
    window->Menu().Find("&Plot Options...")->Click();
    EXPECT_TRUE(ran);
    Flush();
    EXPECT_EQ(plat::FindForm("bmAxisDlg"), nullptr);
  }

  // Owns the tree plot; TearDown destroys it.
  std::unique_ptr<TTreePlt> tree;
  // The tree plot's window, taken in SetUp.
  Tbm2DForm* window = nullptr;
  // Carries the block that stands in for the user inside the modal options window.
  platform_test::Deferred later;
};

// The options window must hide and the plot window must refuse input while the non-modal dialog is
// open. Each change replots once, and Cancel replots once more. Afterwards the pens, scale font,
// range and title must match the copies taken before. Two things stay as changed: ScaleFontSize
// keeps the 50 from the 36-point answer, and autoscale stays off after the typed minimum.
TEST_F(AxisDialogFromOptionsTest, CancelAfterLiveChangesRestoresTheAxisExactlyAndReplots) {
  TbmAxisClass& axis = window->Plot().Parts().XAxis;
  TbmLabelClass& title = window->Plot().Parts().XAxisTitle;
  const TbmAxisClass before = axis;
  const TbmLabelClass titleBefore = title;
  InAxisDialog([&](TTreeOF& options, TbmAxisDlg& dialog) {
    EXPECT_EQ(dialog.Caption(), "X Axis");
    EXPECT_FALSE(options.Visible()) << "the options window hides while the axis dialog is open";
    EXPECT_FALSE(dialog.IsModal()) << "the dialog does not wait";
    EXPECT_TRUE(plat::InputBlocked(*window)) << "the plot window takes no input meanwhile";
    EXPECT_FALSE(plat::InputBlocked(dialog));
    Snapshot(dialog, "axis-dialog-tree.png");
    const std::function<void()> changes[] = {
        [&] { dialog.MajTickSpin().SetValue(9); },
        [&] { dialog.AxisWidthSpin().SetValue(3); },
        [&] { dialog.ReferenceLineWidthSpin().SetValue(2); },
        [&] {
          dialogs.AnswerFont({"Courier", 36, 0x0000FF, 0});
          plat::input::Click(dialog.ScaleFontBtn());
        },
        [&] {
          dialogs.AnswerFont({"Courier", 24, 0x0000FF, 0});
          plat::input::Click(dialog.LabelFontBtn());
        },
        [&] { TypeAndLeave(dialog.MinEdit(), "-1", dialog.MaxEdit()); },
        [&] { TypeAndLeave(dialog.LabelEdit(), "Joined at", dialog.MaxEdit()); },
    };
    // Created after the checks above, so only the changes and the Cancel are counted.
    optionstest::ReplotCounter replots(*window);
    for (const auto& change : changes) {
      change();
      Flush();
      EXPECT_EQ(replots.Take(), 1) << "each change replots once";
    }
    EXPECT_EQ(axis.MajorCount, 9);
    EXPECT_EQ(axis.Min, -1);
    EXPECT_EQ(title.Text, "Joined at");
    plat::input::Click(dialog.CancelBtn());
    EXPECT_EQ(replots.Take(), 1);
  });
  EXPECT_EQ(axis.MajorCount, before.MajorCount);
  EXPECT_EQ(axis.AxisPen, before.AxisPen);
  EXPECT_EQ(axis.RefLinePen, before.RefLinePen);
  // The layout gives the scale font the points of its size, which stays.
  EXPECT_EQ(axis.ScaleFont.name, before.ScaleFont.name);
  EXPECT_EQ(axis.ScaleFont.color, before.ScaleFont.color);
  EXPECT_EQ(axis.Min, before.Min);
  EXPECT_EQ(axis.Max, before.Max);
  EXPECT_EQ(title.Text, titleBefore.Text);
  EXPECT_EQ(title.Font, titleBefore.Font);
  EXPECT_EQ(title.Size, titleBefore.Size);
  EXPECT_EQ(axis.ScaleFontSize, 50) << "the scale font size (36 points) is not in the backup";
  EXPECT_FALSE(axis.Autoscale) << "nor is autoscale";
  EXPECT_TRUE(boxes.Boxes().empty());
}

// `shown` builds a range text the way the dialog shows it, padded to ScaleWidth with ScaleDecimals
// places, from the range the tree's drawing chose. Typing a maximum turns autoscale off. Checking
// the box again must bring back the chosen texts. OK must then keep both the minor count and
// autoscale once the options window closes.
TEST_F(AxisDialogFromOptionsTest, OkKeepsTheChangesAndAutoscaleShowsTheRangeTheTreeChose) {
  TbmAxisClass& axis = window->Plot().Parts().XAxis;
  const auto shown = [&axis](double value) { return rtl::Format("%*.*f", axis.ScaleWidth, axis.ScaleDecimals, value); };
  const std::string chosenMin = shown(axis.Min);
  const std::string chosenMax = shown(axis.Max);
  InAxisDialog([&](TTreeOF&, TbmAxisDlg& dialog) {
    EXPECT_EQ(dialog.MinEdit().Text(), chosenMin);
    EXPECT_EQ(dialog.MaxEdit().Text(), chosenMax);
    TypeAndLeave(dialog.MaxEdit(), "100", dialog.MinEdit());
    EXPECT_EQ(axis.Max, 100);
    EXPECT_FALSE(axis.Autoscale);
    plat::input::Click(dialog.AutoscaleCheck());
    Flush();
    EXPECT_TRUE(axis.Autoscale);
    EXPECT_EQ(dialog.MinEdit().Text(), chosenMin) << "the range the tree's drawing chose again";
    EXPECT_EQ(dialog.MaxEdit().Text(), chosenMax);
    dialog.MinTickSpin().SetValue(1);
    plat::input::Click(dialog.OkBtn());
  });
  EXPECT_EQ(axis.MinorCount, 1);
  EXPECT_TRUE(axis.Autoscale);
}

}  // namespace
