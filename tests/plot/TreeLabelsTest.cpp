// Tree plots whose leaf labels are as long as a label may be (15 characters,
// wide letters and letters outside ASCII among them), drawn with the fonts
// this system has on every canvas a plot is drawn on: the window, a PNG page,
// a PDF page and a metafile page. Every label lies whole on its page, clear
// of the page's margin bands, where the font drawing it put it; a tree whose
// labels fit is laid out as if it had none.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PrintedPages.h"
#include "TreePlotSupport.h"
#include "platform/BitmapCanvas.h"
#include "platform/emf/EmfCanvas.h"
#include "platform/Input.h"
#include "platform/Printer.h"
#include "rtl/AtomicFile.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/support/ArtefactFolder.h"

namespace {

namespace fs = std::filesystem;
using treetest::MakeTree;

const std::vector<std::string> kLongLabels = {"Hook_of_Holland", "WWWWWWWWWWWWWWW", "Ærøskøbing_Møns",
                                              "ÆÆÆÆÆÆÆÆÆÆÆÆÆÆÆ", "Rome"};

// A dissimilarity tree and a similarity tree over the same leaves, one for
// each label (five numbered ones without labels).
std::shared_ptr<TTreeMxList> TwoTrees(const std::vector<std::string>& labels) {
  const std::size_t n = labels.empty() ? 5 : labels.size();
  std::vector<int> pointers;
  for (std::size_t i = 1; i <= n; ++i) pointers.push_back(static_cast<int>(i));
  std::vector<double> dissimilarities = {2.0, 3.5, 1.0, 5.0};
  std::vector<double> similarities = {0.9, 0.6, 0.95, 0.3};
  dissimilarities.resize(n - 1);
  similarities.resize(n - 1);
  std::vector<std::unique_ptr<Tree_mx>> trees;
  trees.push_back(MakeTree(5, pointers, dissimilarities, labels));
  trees.push_back(MakeTree(6, pointers, similarities, labels));
  return treetest::ListOf(std::move(trees));
}

// A page as drawn: its size in its canvas's pixels, its margin bands, and
// what the canvas recorded.
struct DrawnPage {
  int width = 0;
  int height = 0;
  int margin = 0;  // the margin bands' width, in pixels
  std::vector<printtest::DrawnText> texts;
  std::vector<std::string> drawing;  // every operation but the texts
};

DrawnPage PageOf(const printtest::TeeCanvas& tee, int width, int height, int dpi) {
  DrawnPage page{width, height, DeviceRound(bmPlotDefaults.MarginSize * 0.01 * dpi), tee.Texts(), {}};
  for (const plat::CanvasOp& op : tee.Record().Ops())
    if (op.kind != plat::OpKind::TextOut) page.drawing.push_back(plat::ToString(op));
  return page;
}

// The printable part of the default page, turned as the plot prints, in
// pixels of the resolution given.
plat::Size PageAt(const Tbm2DPlot& plot, int dpi) {
  const std::unique_ptr<plat::Printer> printer = plat::MakeDefaultPagePrinter();
  printer->SetOrientation(plot.PageOrientation());
  return {static_cast<int>(std::lround(static_cast<double>(printer->PageWidth()) / printer->DpiX() * dpi)),
          static_cast<int>(std::lround(static_cast<double>(printer->PageHeight()) / printer->DpiY() * dpi))};
}

// Keeps what a canvas drew in the test's folder, for a person to look at.
void KeepBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Pages saved as pictures: PNG bitmaps at 150 pixels per inch, or metafiles
// measured on a screen canvas; each drawn through a tee that keeps its texts.
class PicturePages : public TbmPageSink {
 public:
  PicturePages(bool png, const Tbm2DPlot& plot, fs::path folder)
      : png_(png), page_(PageAt(plot, png ? kPngDpi : screen_.GetCanvas().DpiX())), folder_(std::move(folder)) {}

  Page BeginPage(const TbmPageNumber&) override {
    if (png_) {
      bitmap_ = std::make_unique<plat::BitmapCanvas>(page_.cx, page_.cy, kPngDpi);
      tee_ = std::make_unique<printtest::TeeCanvas>(bitmap_->GetCanvas(), kPngDpi, kPngDpi);
    } else {
      metafile_ = std::make_unique<plat::EmfCanvas>(screen_.GetCanvas(), page_.cx, page_.cy, "Morvapc", "test");
      tee_ = std::make_unique<printtest::TeeCanvas>(*metafile_, metafile_->DpiX(), metafile_->DpiY());
    }
    return {*tee_, page_.cx, page_.cy};
  }
  void EndPage() override {
    pages.push_back(PageOf(*tee_, page_.cx, page_.cy, tee_->DpiX()));
    const fs::path kept = folder_ / ("tree-" + std::to_string(pages.size()) + (png_ ? ".png" : ".emf"));
    KeepBytes(kept, png_ ? bitmap_->PngBytes() : metafile_->Finish());
    tee_.reset();
    bitmap_.reset();
    metafile_.reset();
  }

  static constexpr int kPngDpi = 150;
  std::vector<DrawnPage> pages;

 private:
  plat::BitmapCanvas screen_{1, 1};  // what metafiles measure their texts on
  bool png_;
  plat::Size page_;
  fs::path folder_;
  std::unique_ptr<plat::BitmapCanvas> bitmap_;
  std::unique_ptr<plat::EmfCanvas> metafile_;
  std::unique_ptr<printtest::TeeCanvas> tee_;
};

// Every page of the plot on one kind of canvas.
struct Canvases {
  const char* name;
  std::function<std::vector<DrawnPage>(Tbm2DForm& window, const fs::path& folder)> draw;
};

// The window: each tree as it paints on the screen, kept as a picture of the
// paint box in the folder.
std::vector<DrawnPage> InTheWindow(Tbm2DForm& window, const fs::path& folder) {
  Tbm2DPlot& plot = window.Plot();
  std::vector<DrawnPage> pages;
  const int width = plot.PaintBox().ClientWidth();
  const int height = plot.PaintBox().ClientHeight();
  for (int group = 1; group <= plot.GroupCount(); ++group) {
    plot.SetGroupValue(group);
    plat::BitmapCanvas screen(width, height);
    printtest::TeeCanvas tee(screen.GetCanvas(), screen.GetCanvas().DpiX(), screen.GetCanvas().DpiY());
    plot.PaintScreen(tee);
    pages.push_back(PageOf(tee, width, height, tee.DpiX()));
    KeepBytes(folder / ("window-" + std::to_string(group) + ".png"), screen.PngBytes());
  }
  plot.SetGroupValue(1);
  return pages;
}

// A window a user made wide enough for the labels: fifteen W take nearly
// three inches, more than a window of the first size leaves beside a plot.
std::vector<DrawnPage> InAWideWindow(Tbm2DForm& window, const fs::path& folder) {
  window.SetClientSize(800, 600);
  plat::input::Flush();
  return InTheWindow(window, folder);
}

// The window at the size it opens with: too narrow for a plot beside labels
// of fifteen W, which it shows in a thin frame.
std::vector<DrawnPage> InTheWindowAsItOpens(Tbm2DForm& window, const fs::path& folder) {
  EXPECT_EQ(window.Plot().PaintBox().ClientWidth(), Tbm2DForm::kInitialWidth);
  return InTheWindow(window, folder);
}

std::vector<DrawnPage> AsPngPages(Tbm2DForm& window, const fs::path& folder) {
  PicturePages pages(true, window.Plot(), folder);
  window.Plot().PaintEveryPage(pages);
  return pages.pages;
}

std::vector<DrawnPage> AsMetafilePages(Tbm2DForm& window, const fs::path& folder) {
  PicturePages pages(false, window.Plot(), folder);
  window.Plot().PaintEveryPage(pages);
  return pages.pages;
}

// A PDF document as saving prints it.
std::vector<DrawnPage> AsPdfPages(Tbm2DForm& window, const fs::path& folder) {
  rtl::AtomicFile saved((folder / "tree.pdf").string());
  const std::unique_ptr<plat::Printer> file = plat::MakePdfFilePrinter(saved);
  printtest::TeePrinter printer(*file);
  window.Plot().PrintEveryPage(printer, "Tree plot");
  saved.Commit();
  std::vector<DrawnPage> pages;
  // The pages' canvases went with the document: the printer gives the sizes.
  for (const auto& page : printer.Pages())
    pages.push_back(PageOf(*page, printer.PageWidth(), printer.PageHeight(), printer.DpiX()));
  return pages;
}

// Every label drawn on every page, whole and clear of the margin bands.
void ExpectEveryLabelWhole(const std::vector<DrawnPage>& pages, const std::vector<std::string>& labels) {
  ASSERT_EQ(pages.size(), 2u) << "the dissimilarity tree, then the similarity tree";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const DrawnPage& page = pages[i];
    SCOPED_TRACE("page " + std::to_string(i + 1));
    for (const std::string& label : labels) {
      const auto drawn = std::find_if(page.texts.begin(), page.texts.end(),
                                      [&](const printtest::DrawnText& t) { return t.text == " " + label + " "; });
      ASSERT_NE(drawn, page.texts.end()) << label;
      EXPECT_GT(drawn->rect.left, page.margin) << label;
      EXPECT_LT(drawn->rect.right, page.width - page.margin) << label;
    }
  }
}

class TreeLabelsTest : public platform_test::WindowTest {
 protected:
  // A plot window over the two trees with these labels.
  Tbm2DForm& Open(const std::vector<std::string>& labels) {
    client_ = std::make_unique<TTreePlt>(TwoTrees(labels), "LabelsTreeF", 1);
    client_->Show();
    plat::input::Flush();
    return *client_->Window();
  }

  void TearDown() override {
    client_.reset();
    WindowTest::TearDown();
  }

  shelltest::TempSettings settings;
  shelltest::RecordedServices services;
  std::unique_ptr<TTreePlt> client_;
};

// The labels a tester met cut at the window's edge, in a window as it first opens.
TEST_F(TreeLabelsTest, LabelsOfPlaceNamesShowWholeInTheWindowAsItOpens) {
  const std::vector<std::string> labels = {"Hook_of_Holland", "Paris", "Lyons", "Rome"};
  const fs::path folder = testsupport::FreshArtefactFolder(fs::path("treeplot") / "labels" / "place-names");
  ExpectEveryLabelWhole(InTheWindow(Open(labels), folder), labels);
}

class TreeLabelsOnEveryCanvas : public TreeLabelsTest, public ::testing::WithParamInterface<Canvases> {
 protected:
  std::vector<DrawnPage> Draw(const std::vector<std::string>& labels, const std::string& name) {
    const fs::path folder = testsupport::FreshArtefactFolder(fs::path("treeplot") / "labels" / GetParam().name / name);
    return GetParam().draw(Open(labels), folder);
  }
};

TEST_P(TreeLabelsOnEveryCanvas, EveryLabelOfFifteenCharactersLiesWholeOnItsPage) {
  ExpectEveryLabelWhole(Draw(kLongLabels, "long"), kLongLabels);
}

// Labels that fit beside the leaves move nothing: the tree is drawn as the
// same tree whose leaves show only their numbers.
TEST_P(TreeLabelsOnEveryCanvas, LabelsThatFitLeaveThePageAsItWas) {
  const std::vector<DrawnPage> labelled = Draw({"P01", "P02", "P03", "P04", "P05"}, "short");
  const std::vector<DrawnPage> numbered = Draw({}, "numbers");
  ASSERT_EQ(labelled.size(), numbered.size());
  for (std::size_t i = 0; i < labelled.size(); ++i) EXPECT_EQ(labelled[i].drawing, numbered[i].drawing) << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Canvases, TreeLabelsOnEveryCanvas,
                         ::testing::Values(Canvases{"WindowAsItOpens", InTheWindowAsItOpens},
                                           Canvases{"Window", InAWideWindow}, Canvases{"Png", AsPngPages},
                                           Canvases{"Pdf", AsPdfPages}, Canvases{"Metafile", AsMetafilePages}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
