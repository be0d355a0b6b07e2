// The tree plot's and the matrix plot's options windows offscreen, reached as
// the user reaches them from the plot window: what each control changes on
// the open plot, that every change draws the plot again once, the limits of
// the page controls, the variables naming the axes, the graph controls, the
// buttons that open the plot window's dialogs, and a picture of each window.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "TreePlotSupport.h"
#include "platform/Snapshot.h"
#include "platform/SystemColors.h"
#include "plot/forms/bmAxisDlg.h"
#include "plot/forms/mxploto.h"
#include "plot/forms/treeo.h"
#include "shell/Modules.h"
#include "tests/platform/AnsweredMessageBoxes.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/platform/WindowSystemInput.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ArtefactFolder.h"
#include "tests/support/GenerousWait.h"

namespace {

namespace fs = std::filesystem;
using plat::input::Flush;

// Fixture paths are relative to the MORVA_FIXTURES root, so "mxplot/golden/three.qmx" names a file
// under that folder.
std::string Fixture(const std::string& path) { return std::string(MORVA_FIXTURES) + "/" + path; }

// Keeps a picture of the window under the test artefacts.
void KeepPicture(plat::Form& window, const std::string& name) {
  // The pictures go to a "plotoptions" folder under the test artefacts; create_directories makes
  // it on first use and leaves an existing folder as it is.
  const fs::path folder = testsupport::ArtefactFolder() / "plotoptions";
  fs::create_directories(folder);
  // The name gets ".png" appended, so "tree-options" is kept as tree-options.png.
  EXPECT_TRUE(plat::SaveSnapshot(window, (folder / (name + ".png")).string()));
}

// Fixture shared by both option windows' tests: it counts the replots of one plot window, runs
// scripts on a modal options window through deferred tasks, and releases the MXPLOT plot on
// tear-down. That release comes before the base tear-down, so no matrix plot from one test is left
// for the next.
class PlotOptionsWindowTest : public platform_test::WindowTest {
 protected:
  void TearDown() override {
    MxPlotRelease();
    WindowTest::TearDown();
  }

  // Paints the window as the screen shows it, then counts the plot's replots from now on.
  void CountReplots(Tbm2DForm& window) {
    // Drawing and painting once before the hook goes in keeps the first draw of a new window out
    // of the count.
    window.Replot();
    plat::GrabImage(window.PaintBoxControl());
    Flush();
    counted = &window;
    // This replaces any earlier OnReplot hook, so only the window passed last is counted.
    window.OnReplot = [this] { ++replots; };
    // Starting from zero makes each test's first ReplotsNow count only the changes made after this
    // point.
    replots = 0;
  }

  // The replots since the last look, once the window has painted (as the
  // screen would show it).
  int ReplotsNow() {
    // Pending events are handled, then the paint box is grabbed so any replot a paint would cause
    // happens now, then the events that grab posts are handled.
    Flush();
    plat::GrabImage(counted->PaintBoxControl());
    Flush();
    const int count = replots;
    // Reading resets the count, so each call reports only the replots since the previous call.
    replots = 0;
    return count;
  }

  // Opens the plot's options window as `open` does and runs `script` on it
  // while it is shown; the script's end closes it with OK.
  template <class Window>
  void WithOptions(const std::function<void()>& open, const std::function<void(Window&)>& script) {
    // open() does not return while the options window runs modally, so the script is posted to run
    // from the event loop once the window is up.
    bool ran = false;
    later.Post([&] {
      auto* options = dynamic_cast<Window*>(plat::ActiveForm());
      ASSERT_NE(options, nullptr);
      ASSERT_TRUE(options->IsModal());
      // ran is set only after both assertions pass; when either fails, the lambda returns early
      // and the EXPECT_TRUE(ran) below reports it.
      ran = true;
      script(*options);
      options->OkButton().Click();
    });
    // This returns only after the posted script has clicked OK and the modal loop has ended.
    open();
    EXPECT_TRUE(ran);
    // Once closed, the active form is no longer an options window of this type.
    EXPECT_EQ(dynamic_cast<Window*>(plat::ActiveForm()), nullptr);
  }

  // Clicks the button of an options window and returns the name of the
  // modal dialog it opened ("" when none), closed with Cancel.
  std::string DialogOpenedBy(plat::Button& button) {
    // Stays empty when no modal dialog other than the options window is found.
    std::string opened;
    later.Post([&] {
      // Every modal form except the button's own options window is recorded and cancelled; when
      // several are open, the last one scanned names the result.
      for (plat::Form* dialog : plat::Forms()) {
        if (!dialog->IsModal() || dialog == button.ParentForm()) continue;
        opened = dialog->Name();
        dialog->SetModalResult(plat::mrCancel);
      }
    });
    // The posted task runs inside the dialog's modal loop, so Click returns only after the dialog
    // is cancelled.
    button.Click();
    Flush();
    return opened;
  }

  // Null until CountReplots runs; ReplotsNow dereferences it, so CountReplots must come first, as
  // ShowTree and RunMxPlot make sure.
  Tbm2DForm* counted = nullptr;
  int replots = 0;
  // Queue of tasks run from the event loop, used to act on modal windows while their opener is
  // blocked.
  platform_test::Deferred later;
  shelltest::TempSettings settings;
  shelltest::RecordedServices services;
};

// The three ways the plot window opens its client's options window.
struct Opener {
  const char* name;
  // Each entry opens the options window of the plot window it is given.
  std::function<void(Tbm2DForm&)> open;
};

const std::vector<Opener>& Openers() {
  // Built once on first use; the three entries are the menu item, a double click and a right
  // button release on the paint box.
  static const std::vector<Opener> openers = {
      {"menu", [](Tbm2DForm& w) { w.Menu().Find("&Plot Options...")->Click(); }},
      {"double click", [](Tbm2DForm& w) { plat::input::DoubleClick(w.PaintBoxControl()); }},
      {"right release", [](Tbm2DForm& w) { plat::input::MouseUp(w.PaintBoxControl(), plat::MouseButton::Right); }},
  };
  return openers;
}

// The caption, help context and client size of an options window (all 316 wide).
void ExpectWindow(TPlotOptionsForm& options, const std::string& caption, int clientHeight, const char* opener) {
  EXPECT_EQ(options.Caption(), caption) << opener;
  // Every options window checked here has help context 22 and a client width of 316; only the
  // height differs.
  EXPECT_EQ(options.HelpContext(), 22) << opener;
  EXPECT_EQ(options.ClientWidth(), 316) << opener;
  EXPECT_EQ(options.ClientHeight(), clientHeight) << opener;
}

// ---- The tree plot's window ----

class TreeOptionsTest : public PlotOptionsWindowTest {
 protected:
  // A tree plot of n OTUs shown and drawn once.
  TTreePlt& ShowTree(int n) {
    // Replaces any earlier tree; the plot is built from a zig-zag tree of n OTUs.
    tree = std::make_unique<TTreePlt>(treetest::ListOf(treetest::ZigZagTree(n)), "TestTreeF", 1);
    tree->Show();
    // Counting starts only after the tree has been shown and drawn once.
    CountReplots(Window());
    return *tree;
  }
  Tbm2DForm& Window() { return *tree->Window(); }
  void Options(const std::function<void(TTreeOF&)>& script) {
    // Opens through the menu item, the first of the three openers.
    WithOptions<TTreeOF>([this] { Window().Menu().Find("&Plot Options...")->Click(); }, script);
  }

  std::unique_ptr<TTreePlt> tree;
};

TEST_F(TreeOptionsTest, OpensFromTheMenuADoubleClickAndARightReleaseAndShowsThePlot) {
  ShowTree(50);
  tree->SetPlotTitle("Zig zag");
  // ReplotsNow then throws away the replot this causes, so the count after the loop covers only
  // the openers.
  Window().Replot();  // the plot shows the title before the options window opens
  ReplotsNow();
  for (const Opener& opener : Openers()) {
    WithOptions<TTreeOF>([&] { opener.open(Window()); },
                         [&](TTreeOF& options) {
                           ExpectWindow(options, "Tree plot", 300, opener.name);
                           EXPECT_EQ(options.TitleEdit().Text(), "Zig zag") << opener.name;
                           EXPECT_EQ(options.SubTitleEdit().Text(), "") << opener.name;
                           EXPECT_EQ(options.PageEdit().Text(), "1") << opener.name;
                           EXPECT_EQ(options.PerPageEdit().Text(), "30") << opener.name;
                           EXPECT_EQ(options.GeneralBtn().HelpContext(), 21) << opener.name;
                           // Only the menu opener keeps a picture, so the three openings leave one
                           // file.
                           if (std::string(opener.name) == "menu") KeepPicture(options, "tree-options");
                         });
  }
  // Opening the window three ways and closing it with OK, with nothing changed, draws the plot no
  // more.
  EXPECT_EQ(ReplotsNow(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(TreeOptionsTest, SpinsStepWithinTheLimitsAndEachStepReplotsOnce) {
  // With 50 OTUs at 30 a page there are two pages, so the page spin stays within 1 and 2.
  ShowTree(50);
  Options([&](TTreeOF& options) {
    struct Step {
      const char* name;
      std::function<void()> click;
      const char* page;
      const char* perPage;
      int replots;
    };
    // Steps at a limit leave the page as it is and cause no replot; 29 a page still gives two
    // pages (50 over 29), so the page stays 1.
    const Step steps[] = {
        {"page down at 1", [&] { options.PageSpin().ClickDown(); }, "1", "30", 0},
        {"page up", [&] { options.PageSpin().ClickUp(); }, "2", "30", 1},
        {"page up at the last", [&] { options.PageSpin().ClickUp(); }, "2", "30", 0},
        {"page down", [&] { options.PageSpin().ClickDown(); }, "1", "30", 1},
        {"per page down", [&] { options.PerPageSpin().ClickDown(); }, "1", "29", 1},
        {"per page up", [&] { options.PerPageSpin().ClickUp(); }, "1", "30", 1},
    };
    for (const Step& step : steps) {
      step.click();
      EXPECT_EQ(ReplotsNow(), step.replots) << step.name;
      EXPECT_EQ(options.PageEdit().Text(), step.page) << step.name;
      EXPECT_EQ(options.PerPageEdit().Text(), step.perPage) << step.name;
    }
  });
}

TEST_F(TreeOptionsTest, TypedPagesAndRowsPerPageAreTakenWithinTheLimitsOnly) {
  ShowTree(50);
  Options([&](TTreeOF& options) {
    struct Typed {
      const char* name;
      plat::Edit& edit;
      std::function<void()> leave;
      const char* text;
      const char* page;
      const char* perPage;
      int replots;
    };
    const auto leavePage = [&] { options.PageEditExit(); };
    const auto leavePerPage = [&] { options.perPageEditExit(); };
    // Rejected entries, page 3 of 2, page 0, 2 a page and 51 a page, put back the value in force
    // without a replot or a box; 10 a page gives five pages (50 over 10), so page 5 is then taken.
    const Typed cases[] = {
        {"page 2", options.PageEdit(), leavePage, "2", "2", "30", 1},
        {"page 3 of 2", options.PageEdit(), leavePage, "3", "2", "30", 0},
        {"page 0", options.PageEdit(), leavePage, "0", "2", "30", 0},
        {"2 per page", options.PerPageEdit(), leavePerPage, "2", "2", "30", 0},
        {"51 per page", options.PerPageEdit(), leavePerPage, "51", "2", "30", 0},
        {"10 per page", options.PerPageEdit(), leavePerPage, "10", "2", "10", 1},
        {"page 5 of 5", options.PageEdit(), leavePage, "5", "5", "10", 1},
        // Page 5 of 10 a page is past the pages of 25 a page: the drawing
        // brings the page back to the last one and shows it here.
        {"25 per page", options.PerPageEdit(), leavePerPage, "25", "2", "25", 1},
    };
    for (const Typed& c : cases) {
      c.edit.SetText(c.text);
      c.leave();
      EXPECT_EQ(ReplotsNow(), c.replots) << c.name;
      EXPECT_EQ(options.PageEdit().Text(), c.page) << c.name;
      EXPECT_EQ(options.PerPageEdit().Text(), c.perPage) << c.name;
    }
    // After the last case, 25 a page gives 50 over 25 = 2 pages, and the page was brought back
    // from 5 to 2.
    EXPECT_EQ(tree->CurrentPage(), 2);
    EXPECT_EQ(tree->PageCount(), 2);
    EXPECT_TRUE(boxes.Boxes().empty());

    // Text that is no integer is reported and gives way to the value in force.
    options.PageEdit().SetText("two");
    // Focusing the page edit and then moving focus away runs its exit check, as a user leaving the
    // field would.
    options.PageEdit().SetFocus();
    options.PerPageEdit().SetFocus();
    EXPECT_EQ(ReplotsNow(), 0);
    EXPECT_EQ(boxes.LastText(), "'two' is not a valid integer value.");
    EXPECT_EQ(options.PageEdit().Text(), "2");
    EXPECT_EQ(tree->CurrentPage(), 2);
  });
}

// "two" typed in Page and OK pressed by every way there is: one box, as the
// text is checked once, and the tree keeps its page.
TEST_F(TreeOptionsTest, OneTextThatIsNoIntegerIsOneBoxByEveryWayOfPressingOk) {
  ShowTree(50);
  // Each way of pressing OK gets its own recorder of message boxes and its own opening of the
  // window.
  for (const auto& way : platform_test::WaysOfPressingOk()) {
    SCOPED_TRACE(way.name);
    platform_test::AnsweredMessageBoxes shown(*boxesInstalled.Replaced());
    Options([&](TTreeOF& options) {
      options.PageEdit().SetFocus();
      Flush();
      options.PageEdit().SelectAll();
      // Typed as keystrokes over the selection, so the edit holds "two" when OK is pressed.
      plat::input::TypeText(options.PageEdit(), "two");
      way.press(options.OkButton());
      // OK closes the window once this script ends; Alt+O presses it once
      // the button has shown itself pressed.
      EXPECT_TRUE(QTest::qWaitFor(
          [&shown, &options] { return !shown.Texts().empty() || options.GetModalResult() != plat::mrNone; },
          testsupport::kGenerousWaitMs));
    });
    Flush();
    // Exactly one box is recorded, and the bad text never changed the tree's page from 1.
    EXPECT_EQ(shown.Texts(), std::vector<std::string>{"'two' is not a valid integer value."});
    EXPECT_EQ(tree->CurrentPage(), 1);
  }
}

TEST_F(TreeOptionsTest, TitlesTakeEffectWhenTheirEditsAreLeftOrTheWindowCloses) {
  ShowTree(12);
  Options([&](TTreeOF& options) {
    // Leaving the title edit with its text unchanged must not redraw.
    options.TitleEditExit();
    EXPECT_EQ(ReplotsNow(), 0) << "an unchanged title replots nothing";
    options.TitleEdit().SetText("Twelve OTUs");
    options.TitleEdit().SetFocus();
    // Moving focus to the subtitle edit runs the title edit's exit handler, which takes the new
    // title.
    options.SubTitleEdit().SetFocus();
    EXPECT_EQ(ReplotsNow(), 1);
    EXPECT_EQ(Window().Plot().GetTitle(), "Twelve OTUs");
    // Left in the edit without moving focus, so only closing the window takes this subtitle.
    options.SubTitleEdit().SetText("zig zag");
  });
  // Closing with OK takes the pending subtitle with a single replot, and the tree keeps both
  // titles.
  EXPECT_EQ(ReplotsNow(), 1);
  EXPECT_EQ(Window().Plot().GetSubTitle(), "zig zag");
  EXPECT_EQ(tree->PlotTitle(), "Twelve OTUs");
  EXPECT_EQ(tree->PlotSubTitle(), "zig zag");
}

TEST_F(TreeOptionsTest, FontButtonsChangeTheFontsTheyNameAndReplotOnce) {
  ShowTree(12);
  Options([&](TTreeOF& options) {
    struct FontCase {
      const char* name;
      plat::Button& button;
      std::function<plat::Font()> font;
    };
    Tbm2DPlot& plot = Window().Plot();
    const FontCase cases[] = {
        {"title", options.TitleFontsBtn(), [&] { return plot.Parts().Title.Font; }},
        {"subtitle", options.SubtitleFontsBtn(), [&] { return plot.Parts().SubTitle.Font; }},
        {"labels", options.LabelFontBtn(),
         [&] { return std::get<TbmTextClass>(plot.FindStyle(tree->TextStyle())->Part).Font; }},
    };
    for (const FontCase& c : cases) {
      // The queued answer is used by the next font dialog only; the second click below finds none
      // queued.
      dialogs.AnswerFont({"Liberation Serif", 12, plat::clRed, plat::fsBold});
      c.button.Click();
      EXPECT_EQ(ReplotsNow(), 1) << c.name;
      EXPECT_EQ(c.font().name, "Liberation Serif") << c.name;
      EXPECT_EQ(c.font().color, plat::clRed) << c.name;
      // Cancelled: nothing changes, no replot.
      c.button.Click();
      EXPECT_EQ(ReplotsNow(), 0) << c.name;
    }
  });
}

TEST_F(TreeOptionsTest, ButtonsOpenTheirDialogs) {
  ShowTree(12);
  Options([&](TTreeOF& options) {
    // The dialog is cancelled inside DialogOpenedBy, and the options window must come back
    // afterwards.
    EXPECT_EQ(DialogOpenedBy(options.TreeLinesBtn()), "bmLineDlg");
    EXPECT_TRUE(options.Visible()) << "shown again after the style dialog";
    EXPECT_EQ(ReplotsNow(), 0) << "a cancelled style dialog changes nothing";
    EXPECT_EQ(DialogOpenedBy(options.GeneralBtn()), "bmMainPlot2DOptionsDlg");
  });
  EXPECT_TRUE(boxes.Boxes().empty());
}

// ---- The matrix plot's window ----

class MxPlotOptionsTest : public PlotOptionsWindowTest {
 protected:
  // Runs MXPLOT on a fixture by columns, with a graph file when one is named.
  TMxPlotPlt& RunMxPlot(const std::string& data, const std::string& graph = {}) {
    TModuleRec module;
    MxPlotDescribe(module);
    TWorkingParams params;
    // Parameters come from the module's description; slot 0 is the data file, slot 1's check is
    // cleared and slot 4 takes the graph file only when one is named.
    params.LoadParameters(module);
    params.Params()[0].fileName = Fixture(data);
    params.Params()[1].check = false;
    if (!graph.empty()) params.Params()[4].fileName = Fixture(graph);
    MxPlotRun(params.Params());
    Flush();
    // The run must leave a plot; Window() and the return value below both dereference it.
    EXPECT_NE(MxPlotPlot(), nullptr);
    // Replots are counted only from the first draw onwards.
    CountReplots(Window());
    return *MxPlotPlot();
  }
  Tbm2DForm& Window() { return *MxPlotPlot()->Window(); }
  void Options(const std::function<void(TMxPlotOF&)>& script) {
    WithOptions<TMxPlotOF>([this] { Window().Menu().Find("&Plot Options...")->Click(); }, script);
  }
};

TEST_F(MxPlotOptionsTest, OpensFromTheMenuADoubleClickAndARightReleaseWithTheVariablesListed) {
  RunMxPlot("mxplot/golden/data10x3.qmx");
  for (const Opener& opener : Openers()) {
    WithOptions<TMxPlotOF>([&] { opener.open(Window()); },
                           [&](TMxPlotOF& options) {
                             ExpectWindow(options, "Matrix plot", 338, opener.name);
                             const std::vector<std::string> variables = {"Length", "Width", "Height"};
                             // The variable names come from the data fixture; X starts on the
                             // first and Y on the second.
                             EXPECT_EQ(options.XCombo().Items(), variables) << opener.name;
                             EXPECT_EQ(options.YCombo().Items(), variables) << opener.name;
                             EXPECT_EQ(options.XCombo().ItemIndex(), 0) << opener.name;
                             EXPECT_EQ(options.YCombo().ItemIndex(), 1) << opener.name;
                             EXPECT_TRUE(options.PointsNoneRB().Checked()) << opener.name;
                             EXPECT_FALSE(options.ShowVectorsCB().Checked()) << opener.name;
                             if (std::string(opener.name) == "menu") KeepPicture(options, "mxplot-options");
                           });
  }
  EXPECT_EQ(ReplotsNow(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MxPlotOptionsTest, VariableListsChangeTheAxisTitlesAndReplotOnce) {
  TMxPlotPlt& plot = RunMxPlot("mxplot/golden/data10x3.qmx");
  EXPECT_EQ(Window().Plot().Parts().XAxisTitle.Text, "Length");
  Options([&](TMxPlotOF& options) {
    struct Choice {
      plat::ComboBox& list;
      std::function<void()> change;
      int index;
      const char* xTitle;
      const char* yTitle;
      int x;
      int y;
    };
    // Combo indices count from 0 and the plot's variables from 1, so index 2 gives variable 3
    // ("Height"), and each choice keeps the other axis as it was.
    const Choice choices[] = {
        {options.XCombo(), [&] { options.bmID_XChange(); }, 2, "Height", "Width", 3, 2},
        {options.YCombo(), [&] { options.bmID_YChange(); }, 0, "Height", "Length", 3, 1},
        // The same variable on both axes puts the points on the diagonal.
        {options.XCombo(), [&] { options.bmID_XChange(); }, 0, "Length", "Length", 1, 1},
    };
    for (const Choice& c : choices) {
      c.list.SetItemIndex(c.index);
      c.change();
      EXPECT_EQ(ReplotsNow(), 1) << c.xTitle << " " << c.yTitle;
      EXPECT_EQ(Window().Plot().Parts().XAxisTitle.Text, c.xTitle);
      EXPECT_EQ(Window().Plot().Parts().YAxisTitle.Text, c.yTitle);
      EXPECT_EQ(plot.X(), c.x);
      EXPECT_EQ(plot.Y(), c.y);
    }
    const TbmAxisClass& x = Window().Plot().Parts().XAxis;
    const TbmAxisClass& y = Window().Plot().Parts().YAxis;
    // After the last choice both axes show Length, so their ranges match.
    EXPECT_EQ(x.Min, y.Min);
    EXPECT_EQ(x.Max, y.Max);
  });
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MxPlotOptionsTest, GraphControlsAreEnabledOnlyWithAGraphList) {
  RunMxPlot("mxplot/golden/data10x3.qmx");
  Options([&](TMxPlotOF& options) {
    // Without a graph file the three graph controls are disabled, while the vectors check box
    // stays enabled.
    EXPECT_FALSE(options.GraphGroup().Enabled());
    EXPECT_FALSE(options.ShowGraphCB().Enabled());
    EXPECT_FALSE(options.GraphLineBtn().Enabled());
    EXPECT_TRUE(options.ShowVectorsCB().Enabled());
  });
  // The first plot is released before MXPLOT is run again with a graph file.
  MxPlotRelease();
  RunMxPlot("mxplot/golden/three.qmx", "mxplot/golden/graph1.qmx");
  Options([&](TMxPlotOF& options) {
    EXPECT_TRUE(options.GraphGroup().Enabled());
    EXPECT_TRUE(options.ShowGraphCB().Enabled());
    EXPECT_TRUE(options.GraphLineBtn().Enabled());
  });
}

TEST_F(MxPlotOptionsTest, PointsGraphAndVectorsReplotOnceEach) {
  TMxPlotPlt& plot = RunMxPlot("mxplot/golden/three.qmx", "mxplot/golden/graph1.qmx");
  EXPECT_TRUE(plot.ShowGraph());
  Options([&](TMxPlotOF& options) {
    // The graph's check box starts unchecked while the graph shows.
    EXPECT_FALSE(options.ShowGraphCB().Checked());
    struct Change {
      const char* name;
      std::function<void()> click;
      std::int32_t pointMode;
      bool graph;
      bool vectors;
    };
    // Each change must redraw once and set only its own state: three point modes, then the graph
    // shown and hidden, then vectors on.
    const Change changes[] = {
        {"numbers", [&] { options.PointsNumberRB().Click(); }, pmNumber, true, false},
        {"labels", [&] { options.PointsLabelRB().Click(); }, pmLabel, true, false},
        {"none", [&] { options.PointsNoneRB().Click(); }, pmNone, true, false},
        {"graph checked", [&] { options.ShowGraphCB().SetChecked(true); }, pmNone, true, false},
        {"graph unchecked", [&] { options.ShowGraphCB().SetChecked(false); }, pmNone, false, false},
        {"vectors", [&] { options.ShowVectorsCB().SetChecked(true); }, pmNone, false, true},
    };
    for (const Change& c : changes) {
      c.click();
      EXPECT_EQ(ReplotsNow(), 1) << c.name;
      EXPECT_EQ(plot.PointMode(), c.pointMode) << c.name;
      EXPECT_EQ(plot.ShowGraph(), c.graph) << c.name;
      EXPECT_EQ(plot.ShowVectors(), c.vectors) << c.name;
    }
    // Clicking the radio button already checked changes nothing.
    options.PointsNoneRB().Click();
    EXPECT_EQ(ReplotsNow(), 0);
  });
  // Opened again, the window shows what the plot shows now.
  Options([&](TMxPlotOF& options) {
    EXPECT_TRUE(options.PointsNoneRB().Checked());
    EXPECT_TRUE(options.ShowVectorsCB().Checked());
  });
  // The second opening and closing with nothing changed draws nothing.
  EXPECT_EQ(ReplotsNow(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MxPlotOptionsTest, ButtonsOpenTheirDialogs) {
  RunMxPlot("mxplot/golden/three.qmx", "mxplot/golden/graph1.qmx");
  Options([&](TMxPlotOF& options) {
    struct ButtonCase {
      plat::Button& button;
      const char* dialog;
    };
    const ButtonCase styles[] = {
        {options.SymbolBtn(), "bmSymDlg"},
        {options.GraphLineBtn(), "bmLineDlg"},
        {options.VectorLinesBtn(), "bmLineDlg"},
    };
    // Each style dialog is modal and cancelled, so none of them changes the plot.
    for (const ButtonCase& c : styles) EXPECT_EQ(DialogOpenedBy(c.button), c.dialog) << c.button.Caption();
    EXPECT_EQ(ReplotsNow(), 0) << "cancelled style dialogs change nothing";
    EXPECT_EQ(DialogOpenedBy(options.GeneralBtn()), "bmMainPlot2DOptionsDlg");

    // The axis buttons open the modeless axis dialog on their own axis.
    struct AxisCase {
      plat::Button& button;
      const char* caption;
      const TbmLabelClass& title;
    };
    const AxisCase axes[] = {
        {options.XAxisBtn(), "X Axis", Window().Plot().Parts().XAxisTitle},
        {options.YAxisBtn(), "Y Axis", Window().Plot().Parts().YAxisTitle},
    };
    for (const AxisCase& c : axes) {
      // The axis dialog is modeless, so the click returns with the dialog still open and the
      // window's AxisDialog set.
      plat::input::Click(c.button);
      TbmAxisDlg* dialog = Window().AxisDialog();
      ASSERT_NE(dialog, nullptr) << c.caption;
      EXPECT_EQ(dialog->Caption(), c.caption);
      // The dialog's label edit starts with the title of its own axis.
      EXPECT_EQ(dialog->LabelEdit().Text(), c.title.Text);
      // The options window hides while the axis dialog is open and must be visible again once it
      // is cancelled and gone.
      EXPECT_FALSE(options.Visible());
      plat::input::Click(dialog->CancelBtn());
      plat::input::Flush();
      EXPECT_EQ(Window().AxisDialog(), nullptr);
      EXPECT_TRUE(options.Visible());
    }
  });
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MxPlotOptionsTest, PointsFontButtonChangesTheLabelStyle) {
  TMxPlotPlt& plot = RunMxPlot("mxplot/golden/data10x3.qmx");
  Options([&](TMxPlotOF& options) {
    dialogs.AnswerFont({"Liberation Mono", 10, plat::clNavy, 0});
    options.PointsFontBtn().Click();
    EXPECT_EQ(ReplotsNow(), 1);
    // The new font goes to the text style the plot's points use for their labels.
    const auto& label = std::get<TbmTextClass>(Window().Plot().FindStyle(plot.LabelStyle())->Part);
    EXPECT_EQ(label.Font.name, "Liberation Mono");
    EXPECT_EQ(label.Font.color, plat::clNavy);
  });
}

}  // namespace
