// The plot window offscreen, with the tree plot in it: the TREE module's run,
// stepping through data sets and pages, metafiles, printing to a PDF file,
// the clipboard, the window's life against its client's, and a picture of the
// module's plot compared with a stored one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "EmfReader.h"
#include "PlotPicture.h"
#include "TreePlotSupport.h"
#include "matrix/Constu.h"
#include "modules/clustering/consens.h"
#include "modules/clustering/njoin.h"
#include "modules/clustering/sahn.h"
#include "platform/Snapshot.h"
#include "plot/forms/GraphicsModules.h"
#include "shell/Config.h"
#include "shell/Modules.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/support/ScopedHook.h"

// The toolkit last: its keyword macros would rename members of the headers above.
#include "tests/platform/WindowFrame.h"
#include "tests/support/ArtefactFolder.h"

namespace {

namespace fs = std::filesystem;
using plat::input::Flush;

// Passes treeplot/<test> to FreshArtefactFolder and returns its result, so each caller's files sit
// in a folder named after it.
fs::path ArtefactFolder(const std::string& test) {
  const fs::path folder = testsupport::FreshArtefactFolder(fs::path("treeplot") / test);
  return folder;
}

class PlotWindowTest : public platform_test::WindowTest {
 protected:
  // The TREE module is released before the base class tears down, so its trees and any window
  // still open go while the base fixture's state still stands.
  void TearDown() override {
    TreeRelease();
    WindowTest::TearDown();
  }

  // Runs the TREE module on a fixture file as the batch runner does.
  void RunTree(const std::string& fixture) {
    TModuleRec module;
    TreeDescribe(module);
    TWorkingParams params;
    params.LoadParameters(module);
    // Only the first parameter, the input file, is set; every other parameter keeps what
    // LoadParameters took from the module's description.
    params.Params()[0].fileName = treetest::Fixture(fixture);
    TreeRun(params.Params());
    // Lets queued events run, so the window the run opened is shown before the test looks at it.
    Flush();
  }

  Tbm2DForm& TreeWindow() {
    // Both the module's plot client and its window must exist before a reference to the window is
    // handed back.
    EXPECT_NE(TreePlot(), nullptr);
    EXPECT_NE(TreePlot()->Window(), nullptr);
    return *TreePlot()->Window();
  }

  // Makes the window paint now.
  static void Paint(Tbm2DForm& window) {
    window.Replot();
    // Grabbing the paint box's image makes it draw at once instead of on a later paint event;
    // Flush then runs whatever the drawing queued.
    plat::GrabImage(window.PaintBoxControl());
    Flush();
  }

  // Declared before clipboardInstalled, so it is built before being installed and outlives the
  // installation.
  plat::RecordingClipboard clipboard;
  plat::ScopedService<plat::Clipboard> clipboardInstalled{clipboard};
  shelltest::TempSettings settings;
  // Gathers the lines the module writes out, which the tests read through services.lines.
  shelltest::RecordedServices services;
};

TEST_F(PlotWindowTest, TreeModuleListsItsTreesAndOpensOneWindowOverThem) {
  RunTree("consensus5.qmx");
  Tbm2DForm& window = TreeWindow();
  EXPECT_EQ(plat::FindForm("TreePltF"), &window);
  EXPECT_EQ(window.Caption(), "Tree plot");
  EXPECT_TRUE(window.ByGroupPanel().Visible());
  EXPECT_EQ(window.ByGroupSpin().MaxValue(), 2);
  ASSERT_GE(services.lines.size(), 3u);
  EXPECT_EQ(services.lines[0], "Input parameters");
  EXPECT_EQ(services.lines[1], "Read input from file: " + treetest::Fixture("consensus5.qmx"));
  EXPECT_EQ(services.lines[2], "");
  // One separator between data sets means two data sets, which matches the spin's maximum of 2.
  EXPECT_EQ(std::count(services.lines.begin(), services.lines.end(), "---- next dataset ----"), 1);
  EXPECT_EQ(services.lines.back(), "");

  Paint(window);
  // The first paint shows tree 1; setting the spin to 2 and painting again switches the client to
  // tree 2.
  EXPECT_EQ(TreePlot()->CurrentTree(), 1);
  window.ByGroupSpin().SetValue(2);
  Paint(window);
  EXPECT_EQ(TreePlot()->CurrentTree(), 2);
  EXPECT_EQ(TreePlot()->NodeCount(), 4);
  // boxes comes from the base fixture; an empty list means no error box was shown while painting.
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The plot window opens whole on the screen, its frame included. The test
// runs again on a screen smaller than the window's default size
// (test_plot_window_small_screen), which narrows and shortens it.
TEST_F(PlotWindowTest, TheWindowOpensWholeOnTheScreen) {
  RunTree("consensus5.qmx");
  Tbm2DForm& window = TreeWindow();
  EXPECT_TRUE(window.Visible());
  // On failure the window's frame is printed, so the size and place that fell off the screen can
  // be seen.
  EXPECT_TRUE(platform_test::WholeOnAScreen(window)) << platform_test::Described(platform_test::FrameOf(window));
}

TEST_F(PlotWindowTest, OneTreeGivesNoGroupSpin) {
  RunTree("upgma30-tree.qmx");
  EXPECT_FALSE(TreeWindow().ByGroupPanel().Visible());
  // With one tree the group panel stays hidden, and its value stays at 1.
  EXPECT_EQ(TreeWindow().ByGroupValue(), 1);
}

TEST_F(PlotWindowTest, PagesThroughATreeOfTwoHundredObjects) {
  TTreePlt client(treetest::ListOf(treetest::ZigZagTree(200)), "PagingTreeF", 1);
  client.Show();
  Tbm2DForm& window = *client.Window();
  Paint(window);
  // 200 objects at 30 a page make 7 pages: six full ones and a seventh holding the last 20.
  ASSERT_EQ(client.PageCount(), 7);
  for (int page = 1; page <= 8; ++page) {
    client.SetCurrentPage(page);
    Paint(window);
    // Page 8 lies past the end and is held at 7.
    EXPECT_EQ(client.CurrentPage(), std::min(page, 7));
    const auto& y = window.Plot().Parts().YAxis;
    // Each page starts 30 objects lower: page 1 tops at 200.5, page 7 at 200 - 6*30 + 0.5 = 20.5.
    EXPECT_DOUBLE_EQ(y.Max, 200 - (std::min(page, 7) - 1) * 30 + 0.5);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PlotWindowTest, SavedMetafileCarriesTheCreatorAndDescriptionAndItsFolderBecomesTheDefault) {
  RunTree("upgma30-tree.qmx");
  const fs::path folder = ArtefactFolder("metafile");
  // Queues the name the next file dialog will return, standing in for the user's choice.
  dialogs.AnswerFile((folder / "tree.EMF").string());
  TreeWindow().SaveMetafile();
  const emf::Metafile m = emf::Read((folder / "tree.EMF").string());
  ASSERT_TRUE(m.wellFormed);
  EXPECT_EQ(m.Signature(), 0x464D4520u);  // " EMF"
  // The expected text is built with an explicit length of 20, because a plain string literal would
  // stop at its first NUL.
  EXPECT_EQ(m.Description().substr(0, 20), std::string("Morvapc\0saved plot\0\0", 20));
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  EXPECT_EQ(dialogs.FileRequests()[0].request.title, "Save plot as metafile");
  EXPECT_EQ(dialogs.FileRequests()[0].request.filter, "metafiles (*.EMF)|*.EMF");
  // The folder of the saved file becomes the default folder, with a trailing slash.
  EXPECT_EQ(Config().defaultDir, folder.string() + "/");
}

// A metafile that cannot be saved (no such folder, a folder in its place, a
// full disk behind the name) is reported with the file's name and the
// system's reason, and nothing is left in the folder.
TEST_F(PlotWindowTest, FailedMetafileWriteIsReportedWithTheFileName) {
  struct Case {
    const char* name;
    const char* reason;
  };
  // The reasons are the C library's error texts for a missing path, a directory opened as a file,
  // and a full device.
  const Case cases[] = {
      {"missing-folder/tree.EMF", "No such file or directory"},
      {"a-folder.EMF", "Is a directory"},
      {"full.EMF", "No space left on device"},
  };
  RunTree("upgma30-tree.qmx");
  const fs::path folder = ArtefactFolder("unwritable");
  // A directory under the target's name makes opening it as a file fail.
  fs::create_directories(folder / "a-folder.EMF");
  // The symlink to /dev/full can be opened, but writing through it fails for lack of space.
  fs::create_symlink("/dev/full", folder / "full.EMF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = (folder / c.name).string();
    dialogs.AnswerFile(target);
    try {
      TreeWindow().SaveMetafile();
      // Reached only when SaveMetafile returned normally; the loop still goes on to the next case.
      ADD_FAILURE() << "the failed write passed as a success";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  std::vector<std::string> left;
  // Only the two entries the test made itself may remain; a partly written file would show up
  // here.
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a-folder.EMF", "full.EMF"})) << "what was there, nothing more";
}

TEST_F(PlotWindowTest, CopiesABitmapAndAMetafileToTheClipboard) {
  RunTree("upgma30-tree.qmx");
  Tbm2DForm& window = TreeWindow();
  window.CopyBitmap();
  ASSERT_TRUE(clipboard.Content().bitmap.has_value());
  // The bitmap is as large as the paint box's client area.
  EXPECT_EQ(clipboard.Content().bitmap->width, window.PaintBoxControl().ClientWidth());
  EXPECT_EQ(clipboard.Content().bitmap->height, window.PaintBoxControl().ClientHeight());

  window.MakeMetafile();
  ASSERT_TRUE(clipboard.Content().metafile.has_value());
  const auto& bytes = *clipboard.Content().metafile;
  ASSERT_GT(bytes.size(), 100u);
  // An EMF starts with its header record, whose type is 1; its signature " EMF" sits at bytes 40
  // to 43.
  EXPECT_EQ(bytes[0], 1) << "an EMF header record first";
  EXPECT_EQ(std::string(bytes.begin() + 40, bytes.begin() + 44), " EMF");
}

TEST_F(PlotWindowTest, PrintsToAPdfFileWhereThereIsNoPrinter) {
  RunTree("upgma30-tree.qmx");
  // Printing to a PDF file happens only when no printer is set up, so on a machine with one the
  // test is skipped.
  if (!plat::ThePrinter().PrintsToFile()) GTEST_SKIP() << "this machine has a printer";
  const fs::path pdf = ArtefactFolder("print") / "tree.pdf";
  // Accepts the print dialog; the file dialog that follows gets the PDF's path.
  dialogs.AnswerPrint(true);
  dialogs.AnswerFile(pdf.string());
  TreeWindow().PrintPlot();
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  // Every PDF file begins with the five bytes "%PDF-".
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  // After printing, the paint box is out of printing mode again and the printer is left in
  // landscape.
  EXPECT_FALSE(TreeWindow().Plot().PaintBox().Printing);
  EXPECT_EQ(plat::ThePrinter().GetOrientation(), plat::Orientation::Landscape);
}

TEST_F(PlotWindowTest, PrintPreviewWithoutAPrinterSaysSoAndKeepsThePage) {
  RunTree("upgma30-tree.qmx");
  Tbm2DForm& window = TreeWindow();
  EXPECT_FALSE(window.PreviewItem().Checked());
  try {
    window.TogglePrintPreview();
    ADD_FAILURE() << "no error";
  } catch (const E_Morvapc& e) {
    EXPECT_STREQ(e.what(), "No printer found.");
  }
  // The menu item stays checked even though the error kept the plot out of preview, and the page
  // width stays 0.
  EXPECT_TRUE(window.PreviewItem().Checked());
  EXPECT_FALSE(window.Plot().Parts().PrintPreview);
  EXPECT_EQ(window.Plot().Parts().PageWidth, 0);
}

TEST_F(PlotWindowTest, PrintPreviewTakesThePrintersPageAndItsShape) {
  const testsupport::ScopedHook installed(InstallSharedServices, {});
  // installed keeps the services that were in place; a copy of them gets a printer page and is
  // installed in their place.
  TSharedServices withPrinter = installed.Previous();
  withPrinter.printerPage = [] { return TPrinterPage{297, 210, 1}; };
  InstallSharedServices(std::move(withPrinter));
  RunTree("upgma30-tree.qmx");
  Tbm2DForm& window = TreeWindow();
  window.TogglePrintPreview();
  Paint(window);
  const auto& parts = window.Plot().Parts();
  EXPECT_TRUE(parts.PrintPreview);
  // The page size is given in inches rounded to two places: 297 / 25.4 = 11.693 becomes 11.69, and
  // 210 / 25.4 = 8.268 becomes 8.27.
  EXPECT_DOUBLE_EQ(parts.PageWidth, 11.69);
  EXPECT_DOUBLE_EQ(parts.PageHeight, 8.27);
  const double shape =
      static_cast<double>(window.PaintBoxControl().ClientWidth()) / window.PaintBoxControl().ClientHeight();
  // In preview the paint box takes the page's shape, 297 / 210 = 1.414, within 0.02.
  EXPECT_NEAR(shape, 297.0 / 210.0, 0.02);

  window.TogglePrintPreview();
  // parts is a reference, so it shows the state after the second toggle: preview off and page
  // width 0 again.
  EXPECT_FALSE(parts.PrintPreview);
  EXPECT_EQ(parts.PageWidth, 0);
}

// ---- The plot button of SAHN ----

class SahnPlotTest : public PlotWindowTest {
 protected:
  // Installs PlotWindowOpeners for the fixture's life, so the SAHN plot button opens real windows.
  const testsupport::ScopedHook<TPlotOpeners> openers{InstallPlotOpeners, PlotWindowOpeners()};

  // SAHN's state goes first, then the TREE module's and the base fixture's in
  // PlotWindowTest::TearDown.
  void TearDown() override {
    SahnRelease();
    PlotWindowTest::TearDown();
  }
  void RunSahnUpgma(const std::string& fixture) {
    TModuleRec module;
    SahnDescribe(module);
    TWorkingParams params;
    params.LoadParameters(module);
    auto p = params.Params();
    p[0].fileName = treetest::Fixture(fixture);
    // The clustering method is found by its name among the third parameter's choices, not by a
    // fixed index.
    const auto upgma = std::find(p[2].items.begin(), p[2].items.end(), "UPGMA");
    ASSERT_NE(upgma, p[2].items.end());
    p[2].index = static_cast<std::int32_t>(upgma - p[2].items.begin());
    SahnRun(params.Params());
  }
};

TEST_F(SahnPlotTest, PlotTreeButtonOpensTheTreeOfTheLastRun) {
  RunSahnUpgma("upgma30.qmx");
  SahnPlotTree();
  plat::Form* window = plat::FindForm("SAHNTreeF");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Caption(), "Tree plot");
  EXPECT_FALSE(static_cast<Tbm2DForm*>(window)->ByGroupPanel().Visible());
  Paint(*static_cast<Tbm2DForm*>(window));
  EXPECT_TRUE(boxes.Boxes().empty());

  SahnPlotTree();  // a second press replaces the window
  Flush();
  // A second press leaves one form, not two.
  EXPECT_EQ(plat::Forms().size(), 1u);
  SahnRelease();
  Flush();
  EXPECT_FALSE(plat::FormExists("SAHNTreeF"));
}

TEST_F(SahnPlotTest, WindowClosedByTheUserThenReleaseFreesNothingTwice) {
  RunSahnUpgma("upgma30.qmx");
  SahnPlotTree();
  plat::FindForm("SAHNTreeF")->Close();
  Flush();
  // Release after the user closed the window must not touch that window again.
  SahnRelease();
  Flush();
  EXPECT_FALSE(plat::FormExists("SAHNTreeF"));
}

// ---- The plot buttons of NJOIN and CONSENS ----

// A module run whose "Plot tree" button opens its window over every tree of
// the run: its input files, its parameters by keyword.
struct TreeButtonCase {
  const char* name;
  TDescribeProc describe;
  std::vector<std::pair<std::string, std::string>> files;  // name, text
  // File values are names of this case's files; the test turns them into paths in the case's
  // folder.
  std::vector<std::pair<std::string, std::string>> args;   // keyword, value (file names by their file's name)
  void (*plot)();
  std::shared_ptr<const TTreeMxList> (*results)();
  const char* window;
  // How many trees the run must produce and the window must list as groups.
  std::int32_t trees;
};

class TreeButtonTest : public PlotWindowTest, public ::testing::WithParamInterface<TreeButtonCase> {
 protected:
  const testsupport::ScopedHook<TPlotOpeners> openers{InstallPlotOpeners, PlotWindowOpeners()};

  void TearDown() override {
    TModuleRec module;
    // Describing the module again gives its release procedure, so the module's state is freed even
    // when a test stopped early.
    GetParam().describe(module);
    module.release();
    PlotWindowTest::TearDown();
  }
};

TEST_P(TreeButtonTest, OpensItsWindowOverEveryTreeOfTheRun) {
  const TreeButtonCase& c = GetParam();
  const fs::path folder = ArtefactFolder(c.name);
  for (const auto& [name, text] : c.files) {
    std::ofstream(folder / name) << text;
  }
  TModuleRec module;
  c.describe(module);
  TWorkingParams params;
  params.LoadParameters(module);
  for (const auto& [keyword, value] : c.args) {
    for (TParamRec& p : params.Params()) {
      if (p.keyword != keyword) continue;
      // A keyword is matched against every parameter, and the value is applied by the parameter's
      // type.
      if (p.type == ptInFile) p.fileName = (folder / value).string();
      if (p.type == ptChoice)
        p.index = static_cast<std::int32_t>(std::find(p.items.begin(), p.items.end(), value) - p.items.begin());
      if (p.type == ptInteger) p.integer = std::stoi(value);
    }
  }
  module.run(params.Params());
  // The run must leave a result list holding exactly the expected number of trees.
  ASSERT_TRUE(c.results());
  ASSERT_EQ(c.results()->Count(), c.trees);

  c.plot();
  auto* window = static_cast<Tbm2DForm*>(plat::FindForm(c.window));
  ASSERT_NE(window, nullptr);
  // The window opened by the button holds one group for each tree of the run.
  EXPECT_EQ(window->Plot().GroupCount(), c.trees);
  Paint(*window);
  c.plot();  // a second press replaces the window
  Flush();
  EXPECT_EQ(plat::Forms().size(), 1u);
  // Releasing the module closes the window it opened.
  module.release();
  Flush();
  EXPECT_FALSE(plat::FormExists(c.window));
}

// Each case's name field becomes its test's name, "njoin" or "consens".
INSTANTIATE_TEST_SUITE_P(Modules, TreeButtonTest,
                         ::testing::Values(TreeButtonCase{"njoin",
                                                          NjoinDescribe,
                                                          {{"d.qmx", "2 5 5 0\n0\n2 0\n2 2 0\n2 2 2 0\n2 2 2 2 0\n"}},
                                                          {{"O", "d.qmx"}, {"TM", "FIND"}, {"NT", "3"}},
                                                          NjoinPlotTree,
                                                          NjoinResults,
                                                          "NJoinTreeF",
                                                          3},
                                           TreeButtonCase{
                                               "consens",
                                               ConsensDescribe,
                                               {{"one.tre", "5 4 2 0\n1 1\n2 3\n3 1\n4\n5 4 2 0\n1 1\n2 2\n3 3\n4\n"},
                                                {"two.tre", "5 4 2 0\n1 1\n2 2\n3 3\n4\n5 4 2 0\n1 1\n2 2\n3 3\n4\n"}},
                                               {{"O1", "one.tre"}, {"O2", "two.tre"}},
                                               ConsensPlotTree,
                                               ConsensResults,
                                               "ConsensTreeF",
                                               2}),
                         [](const auto& test) { return std::string(test.param.name); });

// SAHN's UPGMA tree of the 30 points, drawn: its joins stand at R's hclust heights.
TEST_F(SahnPlotTest, JoinsOfTheSahnUpgmaTreeStandAtHclustHeights) {
  RunSahnUpgma("upgma30.qmx");
  treetest::TreeOnRecorder t(SahnResults(), 4000, 1200);
  t.Draw();
  const auto [joins, heights] = treetest::JoinsAndHclustHeights(t);
  // 30 objects are joined 29 times, so there are 29 heights.
  ASSERT_EQ(heights.size(), 29u);
  EXPECT_EQ(joins, heights);
}

// ---- The window's life against its client's ----

TEST_F(PlotWindowTest, DestroyingTheClientClosesItsOpenWindow) {
  // A client built directly, outside any module, over a zigzag tree of 5 objects.
  auto client = std::make_unique<TTreePlt>(treetest::ListOf(treetest::ZigZagTree(5)), "LifeTreeF", 1);
  client->Show();
  EXPECT_TRUE(plat::FormExists("LifeTreeF"));
  Tbm2DForm* window = client->Window();
  client.reset();
  // The window is hidden at once when its client is destroyed; the form itself is gone only after
  // events have run.
  EXPECT_FALSE(window->Visible());
  Flush();
  EXPECT_FALSE(plat::FormExists("LifeTreeF"));
}

TEST_F(PlotWindowTest, WindowClosedByTheUserLeavesNoClientPointingAtIt) {
  auto client = std::make_unique<TTreePlt>(treetest::ListOf(treetest::ZigZagTree(5)), "LifeTreeF", 1);
  client->Show();
  client->Window()->Close();
  Flush();
  EXPECT_FALSE(plat::FormExists("LifeTreeF"));
  // Closing the window clears the client's pointer to it, so destroying the client afterwards
  // leaves that window alone.
  EXPECT_EQ(client->Window(), nullptr);
  client.reset();  // nothing is freed twice
  Flush();
}

TEST_F(PlotWindowTest, ReleaseAfterTheUserClosedTheWindowFreesTheTreesSafely) {
  RunTree("consensus5.qmx");
  TreeWindow().Close();
  Flush();
  TreeRelease();
  // After release the module's plot client is gone, as is its window, already closed by the user.
  EXPECT_EQ(TreePlot(), nullptr);
  EXPECT_FALSE(plat::FormExists("TreePltF"));
}

// A client whose drawing fails: the error box shows once, whatever the repaints.
class FailingClient : public TbmPlt2BC {
 public:
  // Each paint throws, so the test shows how often a drawing error is reported.
  void Draw() override { throw E_Morvapc("No points to plot"); }
};

TEST_F(PlotWindowTest, ErrorWhilePaintingIsShownOnce) {
  FailingClient client;
  client.Show();
  for (int i = 0; i < 3; ++i) Paint(*client.Window());
  // Three paints that all fail show a single box.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  // The shown text ends with a full stop that the thrown text lacks.
  EXPECT_EQ(boxes.LastText(), "No points to plot.");
}

// ---- A picture of the module's plot ----

TEST_F(PlotWindowTest, UpgmaTreeOfThirtyObjectsLooksLikeTheStoredPicture) {
  RunTree("upgma30-tree.qmx");
  Tbm2DForm& window = TreeWindow();
  // A fixed client size and font keep the drawing the same from one machine to another, so it can
  // be compared with the stored picture.
  window.SetClientSize(640, 560);
  Tbm2DPlot& plot = window.Plot();
  plottest::UseFont(plot, "Liberation Sans");
  // The title is set before painting, so it appears in the picture.
  TreePlot()->SetPlotTitle("UPGMA");
  Paint(window);
  Flush();

  // Takes the paint box's picture, a path under the artefact folder, and the stored picture to
  // compare with.
  plottest::ExpectLikeStoredPicture(window.PaintBoxControl(),
                                    testsupport::ArtefactFolder().string() + "/treeplot/upgma30.png",
                                    treetest::Fixture("upgma30.png"));
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
