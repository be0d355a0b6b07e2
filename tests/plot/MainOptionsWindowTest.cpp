// The measure dialog and the main plot options dialog offscreen, opened as the
// user opens them: "&Plot Options..." of a tree plot's window, then its
// options window's "General..." button: live changes with
// one redraw each, Cancel and OK, the measure step between them, the legend
// controls, placement on the screen, and a picture of each dialog.

#include <gtest/gtest.h>

#include "TreePlotSupport.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Snapshot.h"
#include "plot/bmMeasure.h"
#include "plot/forms/bm2DForm.h"
#include "plot/forms/bmMainOptionsDlg.h"
#include "plot/forms/bmMeaDlg.h"
#include "plot/forms/treeo.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/support/ArtefactFolder.h"

namespace {

namespace fs = std::filesystem;
using plat::input::Click;
using plat::input::Flush;

// A check box or radio button clicked on its mark, at its left.
void ClickMark(plat::Control& control) { Click(control, 6, control.Height() / 2); }

// Builds the path inside a "plotoptions" subfolder of the artefact folder and creates that folder
// on each call, which also succeeds when it already exists, so a snapshot can be saved to the
// returned path straight away.
std::string Artefact(const std::string& name) {
  const fs::path folder = testsupport::ArtefactFolder() / "plotoptions";
  fs::create_directories(folder);
  return (folder / name).string();
}

// A step of a script: what it does, and when it may run (at once without a condition).
struct Step {
  // Not explicit, so a plain lambda converts to a Step wherever a Step is expected; `ready` stays
  // empty and the step runs as soon as its message arrives.
  template <class F>
  Step(F action) : act(std::move(action)) {}  // NOLINT: steps are written as plain lambdas
  // A waiting step: `action` runs only on the first delivery at which `condition` returns true.
  Step(std::function<bool()> condition, std::function<void()> action)
      : act(std::move(action)), ready(std::move(condition)) {}
  std::function<void()> act;
  // Empty for an unconditional step; HandleMessage tests it before calling it.
  std::function<bool()> ready;
};

// Runs steps one after another, each from the event loop running at the time,
// so that a step may open a modal dialog and the next one act inside it. A
// step with a condition waits for it (a dialog closed by the step before has
// returned from its modal show).
class Script : public plat::MessageReceiver {
 public:
  // Replaces any earlier steps and only posts step 0; nothing runs until an event loop delivers
  // that message, which in these tests is the loop that the menu click starts.
  void Run(std::vector<Step> steps) {
    steps_ = std::move(steps);
    PostStep(0);
  }
  // The message's `msg` carries the step's index. A waiting step reposts its own index, so it
  // polls through the queue. A ready step posts the next index before it acts, so that index is
  // already queued when the action opens a modal dialog, and the dialog's own loop delivers it.
  void HandleMessage(const plat::Message& m) override {
    const Step& step = steps_.at(m.msg);
    if (step.ready && !step.ready()) {
      PostStep(m.msg);
      return;
    }
    PostStep(m.msg + 1);
    step.act();
  }
  // Hands out a watch on `lifetime_`, a member that ends with this Script.
  std::weak_ptr<const void> LifetimeToken() const override { return lifetime_.Watch(); }

 private:
  // Indices past the last step post nothing, which ends the script.
  void PostStep(std::uint32_t step) {
    if (step < steps_.size()) plat::MessageQueue::Post(*this, {step, 0, 0});
  }
  std::vector<Step> steps_;
  plat::Lifetime lifetime_;
};

// The open form of that name, or nullptr when none is open or it is of another type.
TbmMainPlot2DOptionsDlg* MainDialog() {
  return dynamic_cast<TbmMainPlot2DOptionsDlg*>(plat::FindForm("bmMainPlot2DOptionsDlg"));
}
TMeaDlg* MeasureDlg() { return dynamic_cast<TMeaDlg*>(plat::FindForm("MeaDlg")); }
// Used as the condition of steps that must wait until the measure dialog has returned from its
// modal show.
bool MeasureClosed() { return MeasureDlg() == nullptr; }

bool MainClosed() { return MainDialog() == nullptr; }
TTreeOF* TreeOptions() { return dynamic_cast<TTreeOF*>(plat::FindForm("TreeOF")); }

// A tree plot's window, as the user reaches the main options from it: "&Plot
// Options..." opens the tree's options window, whose "General..." opens them.
class MainOptionsWindowTest : public platform_test::WindowTest {
 protected:
  // The measure units are shared and a test switches them to millimetres, so they are put back to
  // inches before and after each test. Every redraw of the plot window bumps `replots`, which the
  // tests compare against counts taken earlier.
  void SetUp() override {
    SharedMeasureUnits() = bmInches;
    tree = std::make_unique<TTreePlt>(treetest::ListOf(treetest::ZigZagTree(6)), "TestTreeF", 1);
    tree->Show();
    window = tree->Window();
    window->OnReplot = [this] { ++replots; };
    Flush();
  }
  void TearDown() override {
    SharedMeasureUnits() = bmInches;
    // The tree plot and its window are freed before the base teardown runs.
    tree.reset();
    WindowTest::TearDown();
  }

  // A reference to the live parts, so it reads the plot's state as it is now, not a copy.
  TbmPlot2DPlotPartsClass& Parts() { return window->Plot().Parts(); }

  // Opens the main options from the plot's options window, runs `steps` in
  // them, and once they have closed checks that the options window shows
  // again and closes it with OK.
  void InMainOptions(std::vector<Step> steps) {
    // The first step runs inside the tree options window opened by the menu click below. It
    // presses "General...", whose modal loop then delivers the next step.
    std::vector<Step> all{Step([] {
      ASSERT_NE(TreeOptions(), nullptr);
      Click(TreeOptions()->GeneralBtn());
    })};
    all.push_back([] {
      ASSERT_NE(MainDialog(), nullptr);
      EXPECT_FALSE(TreeOptions()->Visible()) << "the options window hides";
    });
    all.insert(all.end(), steps.begin(), steps.end());
    // Waits until the main dialog has closed, so the tree options window has had the chance to
    // show again.
    all.push_back({MainClosed, [] {
                     EXPECT_TRUE(TreeOptions()->Visible()) << "the options window shows again";
                     Click(TreeOptions()->OkButton());
                   }});
    // The script lives on this frame and all its steps run before the menu click below returns,
    // because that click blocks in the options window's modal loop until OK closes it.
    Script script;
    script.Run(std::move(all));
    window->Menu().Find("&Plot Options...")->Click();
    // Once the options window is closed it is no longer found.
    EXPECT_EQ(TreeOptions(), nullptr);
    EXPECT_TRUE(MainClosed()) << "the dialog is freed when it closes";
  }

  std::unique_ptr<TTreePlt> tree;
  Tbm2DForm* window = nullptr;
  int replots = 0;
};

// Each step changes one control; the plot must be redrawn once for it.
struct LiveChange {
  const char* control;
  std::function<void(TbmMainPlot2DOptionsDlg&)> act;
};

TEST_F(MainOptionsWindowTest, CancelAfterLiveChangesPutsThePlotBackAndRedraws) {
  // A copy taken before any change, so the values put back by Cancel can be compared with it.
  const TbmPlot2DPlotPartsClass original = Parts();
  // The four colour answers are taken in order by the four colour buttons below: margin blue,
  // graph green, inner red, frame olive.
  dialogs.AnswerColor(0x0000FF);
  dialogs.AnswerColor(0x00FF00);
  dialogs.AnswerColor(0xFF0000);
  dialogs.AnswerColor(0x808000);
  const std::vector<LiveChange> changes = {
      {"margin colour", [](TbmMainPlot2DOptionsDlg& d) { Click(d.ColorButton(TbmPlotColor::Margin)); }},
      {"graph colour", [](TbmMainPlot2DOptionsDlg& d) { Click(d.ColorButton(TbmPlotColor::PlotArea)); }},
      {"inner colour", [](TbmMainPlot2DOptionsDlg& d) { Click(d.ColorButton(TbmPlotColor::InnerMargin)); }},
      {"frame colour", [](TbmMainPlot2DOptionsDlg& d) { Click(d.ColorButton(TbmPlotColor::Frame)); }},
      {"center", [](TbmMainPlot2DOptionsDlg& d) { ClickMark(d.CenterCheck()); }},
      {"frame shown", [](TbmMainPlot2DOptionsDlg& d) { ClickMark(d.FrameShowCheck()); }},
      {"preserve aspect", [](TbmMainPlot2DOptionsDlg& d) { ClickMark(d.PreserveAspectCheck()); }},
      {"frame width", [](TbmMainPlot2DOptionsDlg& d) { d.FrameWidthSpin().SetValue(3); }},
      {"frame style", [](TbmMainPlot2DOptionsDlg& d) { plat::input::PressKey(d.FrameStyleCombo(), plat::vk::Down); }},
  };
  // Running count of expected redraws. Each live change must raise `replots` by exactly one more
  // than the step before it.
  int before = 0;
  std::vector<Step> steps;
  steps.push_back([&] { before = replots; });
  for (const LiveChange& change : changes) {
    // `change` is captured by value because the loop variable is only a reference into `changes`;
    // `before` is shared by reference with the later steps.
    steps.push_back(Step([&, change] {
      change.act(*MainDialog());
      EXPECT_EQ(replots, ++before) << change.control;
    }));
  }
  // Opens the measure dialog modally; the next step runs inside it.
  steps.push_back([] { Click(MainDialog()->MarginButton(TbmMarginSide::Bottom)); });
  steps.push_back([] {
    MeasureDlg()->ValueEdit().SetText("0.2");
    Click(MeasureDlg()->OkButton());
  });
  // Margin sizes are kept in hundredths of an inch here: 0.2 typed in inches gives 20.
  steps.push_back({MeasureClosed, [&] {
                     EXPECT_EQ(Parts().BottomMargin.Size, 20);
                     EXPECT_EQ(replots, ++before) << "bottom margin";
                   }});
  steps.push_back([&] {
    const auto& p = Parts();
    EXPECT_EQ(p.MarginColor, 0x0000FFu);
    EXPECT_EQ(p.PlotAreaColor, 0x00FF00u);
    EXPECT_EQ(p.InnerMarginColor, 0xFF0000u);
    // The fourth colour answer, the Dot style one Down key away from the frame style, and the
    // width 3 set on the spin.
    EXPECT_EQ(p.FramePen, (plat::Pen{0x808000, plat::PenStyle::Dot, 3}));
    EXPECT_NE(p.CenterPlot, original.CenterPlot);
    EXPECT_NE(p.ShowFrame, original.ShowFrame);
    EXPECT_NE(p.PreserveAspect, original.PreserveAspect);
    Click(MainDialog()->CancelButton());
  });
  InMainOptions(std::move(steps));

  // After Cancel every change is restored except preserve aspect, and the restore itself costs one
  // redraw.
  EXPECT_EQ(replots, before + 1) << "Cancel redraws once";
  const auto& p = Parts();
  EXPECT_EQ(p.MarginColor, original.MarginColor);
  EXPECT_EQ(p.PlotAreaColor, original.PlotAreaColor);
  EXPECT_EQ(p.InnerMarginColor, original.InnerMarginColor);
  EXPECT_EQ(p.FramePen, original.FramePen);
  EXPECT_EQ(p.CenterPlot, original.CenterPlot);
  EXPECT_EQ(p.ShowFrame, original.ShowFrame);
  EXPECT_EQ(p.BottomMargin.Size, original.BottomMargin.Size);
  EXPECT_NE(p.PreserveAspect, original.PreserveAspect) << "preserve aspect is not in the backup";
}

TEST_F(MainOptionsWindowTest, AMarginIsMeasuredWhileTheDialogWaitsHiddenAndOkKeepsIt) {
  int before = 0;
  InMainOptions({
      [&] {
        before = replots;
        Click(MainDialog()->MarginButton(TbmMarginSide::Top));
      },
      [&] {
        TMeaDlg* measure = MeasureDlg();
        ASSERT_NE(measure, nullptr);
        EXPECT_FALSE(MainDialog()->Visible()) << "the options dialog hides while the length is measured";
        EXPECT_EQ(measure->Caption(), "Top Margin");
        // The top margin of 5 hundredths is shown as 0.05 in the inches that SetUp chose.
        EXPECT_EQ(measure->ValueEdit().Text(), "0.05");
        EXPECT_EQ(measure->UnitsCombo().ItemIndex(), bmInches);
        // One Down moves the units to the next entry, which the later step finds to be
        // millimetres.
        plat::input::PressKey(measure->UnitsCombo(), plat::vk::Down);
        measure->ValueEdit().SetText("10");
        Click(measure->OkButton());
      },
      {MeasureClosed,
       [&] {
         EXPECT_TRUE(MainDialog()->Visible());
         // 10 mm is about 0.3937 inch, which is stored as 39 hundredths.
         EXPECT_EQ(Parts().TopMargin.Size, 39);
         EXPECT_EQ(replots, before + 1);
         Click(MainDialog()->MarginButton(TbmMarginSide::Right));
       }},
      [&] {
        EXPECT_EQ(MeasureDlg()->Caption(), "Right Margin");
        // The units stay as last chosen, so the right margin's 5 hundredths (1.27 mm) is shown as
        // "1".
        EXPECT_EQ(MeasureDlg()->UnitsCombo().ItemIndex(), bmMillimeters) << "the units chosen last";
        EXPECT_EQ(MeasureDlg()->ValueEdit().Text(), "1");
        Click(MeasureDlg()->CancelButton());
      },
      {MeasureClosed,
       [&] {
         EXPECT_EQ(replots, before + 1) << "a cancelled measure changes nothing";
         Click(MainDialog()->OkButton());
       }},
  });
  EXPECT_EQ(Parts().TopMargin.Size, 39);
  EXPECT_EQ(Parts().RightMargin.Size, 5);
  // One redraw for the measured top margin and one more when OK closes the dialog.
  EXPECT_EQ(replots, before + 2);
}

TEST_F(MainOptionsWindowTest, AMeasureThatIsNoLengthIsRefusedAndTheDialogStaysOpen) {
  // A text that is not a number, a negative length and one too large; each gets its own pass
  // through the dialogs, with the message boxes cleared first.
  for (const char* typed : {"wide", "-1", "30000000"}) {
    boxes.Clear();
    InMainOptions({
        [] { Click(MainDialog()->MarginButton(TbmMarginSide::Left)); },
        [typed] {
          MeasureDlg()->ValueEdit().SetText(typed);
          Click(MeasureDlg()->OkButton());
        },
        [typed, this] {
          ASSERT_NE(MeasureDlg(), nullptr) << typed;
          EXPECT_TRUE(MeasureDlg()->Visible()) << typed;
          EXPECT_EQ(boxes.LastText(), "Invalid value for value.") << typed;
          Click(MeasureDlg()->CancelButton());
        },
        {MeasureClosed, [] { Click(MainDialog()->OkButton()); }},
    });
    EXPECT_EQ(Parts().LeftMargin.Size, 5) << typed;
  }
}

TEST_F(MainOptionsWindowTest, LegendControlsFollowTheLastLegendLayout) {
  // With no legend entries, every legend control is disabled.
  InMainOptions({[] {
    TbmMainPlot2DOptionsDlg& d = *MainDialog();
    EXPECT_FALSE(d.LegendGroup().Enabled());
    EXPECT_FALSE(d.LegendShowCheck().Enabled());
    EXPECT_FALSE(d.LegendFontButton().Enabled());
    for (int p = 0; p < 4; ++p) EXPECT_FALSE(d.LegendPlacementRadio(p).Enabled());
    Click(d.CancelButton());
  }});

  // Adds one line style that is shown in the legend, so the next replot counts one legend entry
  // and the legend controls become enabled.
  const int id = window->Plot().AddStyle(bmLineStyle, true);
  window->Plot().FindStyle(id)->LegendText = "Group 1";
  std::get<TbmLineClass>(window->Plot().FindStyle(id)->Part).InLegend = true;
  Parts().Legend.Display = true;
  window->Replot();
  ASSERT_EQ(Parts().Legend.EntryCount, 1);
  dialogs.AnswerFont({"Courier", 18, plat::clBlack, 0, 0});
  int before = 0;
  InMainOptions({
      [&] {
        TbmMainPlot2DOptionsDlg& d = *MainDialog();
        EXPECT_TRUE(d.LegendGroup().Enabled());
        EXPECT_TRUE(d.LegendShowCheck().Checked());
        EXPECT_TRUE(d.LegendPlacementRadio(bmLegendRight).Checked());
        before = replots;
        ClickMark(d.LegendPlacementRadio(bmLegendTop));
        EXPECT_EQ(Parts().Legend.Placement, bmLegendTop);
        Click(d.LegendFontButton());
        EXPECT_EQ(Parts().Legend.Font.name, "Courier");
        EXPECT_EQ(Parts().Legend.FontSize, 25);  // Round(18 * 100 / 72)
        ClickMark(d.LegendShowCheck());
        EXPECT_FALSE(Parts().Legend.Show);
        // Three redraws: placement, font and show.
        EXPECT_EQ(replots, before + 3);
        Click(d.LegendFontButton());  // no answer: cancelled
        EXPECT_EQ(replots, before + 3);
        // A size this large gets no redraw, and neither the size nor the font name is taken.
        dialogs.AnswerFont({"Arial", 2000000000, plat::clBlack, 0, 0});
        Click(d.LegendFontButton());
        EXPECT_EQ(Parts().Legend.FontSize, 25) << "a size too large to keep is not taken";
        EXPECT_EQ(Parts().Legend.Font.name, "Courier");
        EXPECT_EQ(replots, before + 3);
        Click(d.CancelButton());
      },
  });
  // Cancel brings back the placement, the font, its size of 19 and the shown legend.
  EXPECT_EQ(Parts().Legend.Placement, bmLegendRight);
  EXPECT_EQ(Parts().Legend.FontSize, 19);
  EXPECT_NE(Parts().Legend.Font.name, "Courier");
  EXPECT_TRUE(Parts().Legend.Show);
}

TEST_F(MainOptionsWindowTest, TheMeasureDialogOpensOnThePointerWithinTheScreen) {
  // The recording desktop replaces the real one for this test, with an 800 by 600 screen and a
  // pointer the test places.
  plat::RecordingDesktop desktop;
  plat::ScopedService<plat::Desktop> installed(desktop);
  desktop.SetScreenRect({0, 0, 800, 600});
  struct Case {
    plat::Point pointer;
    bool centred;
  } const cases[] = {{{400, 300}, true}, {{790, 590}, false}, {{2, 3}, false}};
  for (const Case& c : cases) {
    desktop.SetCursorPos(c.pointer);
    // The position is read straight after construction, without showing the dialog.
    TMeaDlg dialog;
    const plat::Rect r = dialog.Bounds();
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 800);
    EXPECT_LE(r.bottom, 600);
    if (c.centred) {
      EXPECT_EQ(r.left, 400 - r.Width() / 2);
      EXPECT_EQ(r.top, 300 - r.Height() / 2);
    }
  }
}

TEST_F(MainOptionsWindowTest, PicturesOfBothDialogs) {
  InMainOptions({
      [] {
        // Each dialog is saved while it is open; the measure dialog is reached through the bottom
        // margin button.
        EXPECT_TRUE(plat::SaveSnapshot(*MainDialog(), Artefact("main-options.png")));
        Click(MainDialog()->MarginButton(TbmMarginSide::Bottom));
      },
      [] {
        EXPECT_TRUE(plat::SaveSnapshot(*MeasureDlg(), Artefact("measure.png")));
        Click(MeasureDlg()->CancelButton());
      },
      {MeasureClosed, [] { Click(MainDialog()->CancelButton()); }},
  });
  EXPECT_TRUE(fs::exists(Artefact("main-options.png")));
  EXPECT_TRUE(fs::exists(Artefact("measure.png")));
}

TEST_F(MainOptionsWindowTest, CopyMetafilePutsABitmapBesideTheMetafile) {
  // Copying goes to a recording clipboard installed for this test, so the formats placed on it can
  // be inspected.
  plat::RecordingClipboard clipboard;
  plat::ScopedService<plat::Clipboard> installed(clipboard);
  window->MakeMetafile();
  const auto& content = clipboard.Content();
  ASSERT_TRUE(content.metafile.has_value());
  ASSERT_TRUE(content.bitmap.has_value()) << "programs that take no metafile paste the bitmap";
  // The bitmap has the size of the paint box's client area.
  EXPECT_EQ(content.bitmap->width, window->PaintBoxControl().ClientWidth());
  EXPECT_EQ(content.bitmap->height, window->PaintBoxControl().ClientHeight());
}

}  // namespace
