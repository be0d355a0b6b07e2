// The pieces every module is built from: the descriptor fill, the choice
// lookup through a facts table, and the plot objects of the plot buttons
// opened through the installed openers.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/Constu.h"
#include "matrix/MatrixFiles.h"
#include "shell/ModuleRun.h"
#include "shell/PlotWindows.h"
#include "tests/support/ScopedHook.h"

namespace {

// Tests the shared module pieces: DescribeAs refills a TModuleRec, a choice parameter built from a
// facts table finds its row again through ChosenFacts, and TModulePlots opens plot objects through
// the openers installed with InstallPlotOpeners. NoRun is the module's run function, and it does
// nothing. The plot tests install an opener that records each open and each free in a log, so the
// order of entries shows how TModulePlots keeps one plot per button. Out-of-range choice indexes
// and button numbers are expected to raise E_Morvapc_Internal, with the bad value in the message.
void NoRun(std::span<const TParamRec>) {}

// The module gets a name, buttons and a release before the call, so each expectation shows that
// DescribeAs replaces or clears that field. The number 21 is the only field kept. The params span
// is compared by its data pointer, so the module refers to the caller's array itself.
TEST(ModuleSkeleton, DescribeAsReplacesEveryFieldButTheNumber) {
  const std::array<TParamRec, 1> params = {InFileParam("O", "Input file", "Name of input file", prRequired)};
  TModuleRec module;
  module.number = 21;
  module.name = "Earlier";
  const std::array<TbuttonsRec, 1> buttons = {{{"Plot", "Tree", nullptr}}};
  module.buttons = buttons;
  module.release = [] {};
  DescribeAs(module, "Later", "Later module", 7, NoRun, params, nullptr);
  EXPECT_EQ(module.number, 21);
  EXPECT_EQ(module.name, "Later");
  EXPECT_EQ(module.title, "Later module");
  EXPECT_EQ(module.helpContext, 7);
  EXPECT_EQ(module.run, NoRun);
  EXPECT_EQ(module.params.data(), params.data());
  EXPECT_TRUE(module.buttons.empty());
  EXPECT_EQ(module.release, nullptr);
}

struct TColour {
  std::string_view name;
  int code;
};
// The names become the choice's items in table order, and the choice's index picks the row: index
// 2 gives BLUE, whose code is 30.
constexpr std::array<TColour, 3> kColours = {{{"RED", 10}, {"GREEN", 20}, {"BLUE", 30}}};

TEST(ModuleSkeleton, AChoiceLooksUpTheFactsOfItsItem) {
  const TParamRec choice = ChoiceParam("C", "Colour", "Colour", ChoiceItems(kColours), 2);
  EXPECT_EQ(choice.items, (std::vector<std::string>{"RED", "GREEN", "BLUE"}));
  EXPECT_EQ(choice.ChoiceText(), "BLUE");
  EXPECT_EQ(ChosenFacts(kColours, choice).code, 30);

  // For a table of three rows, -1 and 3 are the values just outside 0..2, and 100 lies far beyond.
  // Each must throw, naming the index, instead of returning a row.
  for (std::int32_t index : {-1, 3, 100}) {
    TParamRec outside = choice;
    outside.index = index;
    try {
      ChosenFacts(kColours, outside);
      ADD_FAILURE() << index;
    } catch (const E_Morvapc_Internal& e) {
      EXPECT_EQ(e.Message(), "Choice index out of range: " + std::to_string(index));
    }
  }
}

// A plot object that logs its opening and its freeing.
class LoggedPlot : public TPlotObject {
 public:
  // The constructor and destructor both log, so the log's order shows when TModulePlots frees one
  // plot and opens the next.
  LoggedPlot(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {
    log_.push_back("open " + name_);
  }
  ~LoggedPlot() override { log_.push_back("close " + name_); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

class ModulePlotsTest : public ::testing::Test {
 protected:
  TPlotOpeners Openers() {
    TPlotOpeners openers;
    // The opener keeps the request's results in `shown` and returns a plot named after the window,
    // so each successful open adds "open <window>".
    openers.tree = [this](const TTreePlotRequest& request) -> std::unique_ptr<TPlotObject> {
      shown = request.results;
      return std::make_unique<LoggedPlot>(log, request.windowName);
    };
    return openers;
  }

  // A request over a list of one tree.
  static TTreePlotRequest Request(std::string windowName) {
    // One tree makes the results non-empty: the next test shows that a null or empty list opens
    // nothing.
    auto trees = std::make_shared<TTreeMxList>();
    trees->Add(std::make_unique<Tree_mx>(mtTreeDissimilarity, 2));
    return {std::move(trees), std::move(windowName), 1};
  }

  std::vector<std::string> log;
  std::shared_ptr<const TTreeMxList> shown;
};

TEST_F(ModulePlotsTest, APlotButtonFreesItsPlotBeforeItOpensTheNextAndReleaseFreesAll) {
  const testsupport::ScopedHook installed(InstallPlotOpeners, Openers());
  TModulePlots plots;
  plots.Open(1, Request("TreeF1"));
  plots.Open(1, Request("TreeF1'"));
  plots.Open(2, Request("TreeF2"));
  // Opening button 1 again closes TreeF1 before TreeF1' opens, and button 2 leaves button 1's plot
  // alone. CloseAll then frees the two plots still open, which takes the log from 4 to 6 entries.
  EXPECT_EQ(log, (std::vector<std::string>{"open TreeF1", "close TreeF1", "open TreeF1'", "open TreeF2"}));
  plots.CloseAll();
  EXPECT_FALSE(plots.IsOpen(1));
  EXPECT_FALSE(plots.IsOpen(2));
  EXPECT_EQ(log.size(), 6u);
}

TEST_F(ModulePlotsTest, NothingOpensWithoutResultsOrWithoutAnOpener) {
  TModulePlots plots;
  {
    const testsupport::ScopedHook installed(InstallPlotOpeners, Openers());
    plots.Open(1, TTreePlotRequest{nullptr, "TreeF1", 1});
    EXPECT_TRUE(log.empty()) << "a module without results opens nothing";
    plots.Open(1, TTreePlotRequest{std::make_shared<const TTreeMxList>(), "TreeF1", 1});
    EXPECT_TRUE(log.empty()) << "a run that stopped before its first result opens nothing";
    plots.Open(1, Request("TreeF1"));
    plots.Open(1, TTreePlotRequest{std::make_shared<const TTreeMxList>(), "TreeF1", 1});
    EXPECT_EQ(log, std::vector<std::string>{"open TreeF1"}) << "nor closes the plot of an earlier run";
    plots.CloseAll();
    log.clear();
  }
  // The hook is out of scope here, so no opener is installed and Open leaves button 1 closed.
  plots.Open(1, Request("TreeF1"));
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(plots.IsOpen(1)) << "a program without windows opens nothing";
}

TEST_F(ModulePlotsTest, ButtonsAreNumberedOneToFour) {
  TModulePlots plots;
  // 0 and 5 are the nearest values outside 1..4.
  for (int button : {0, 5}) {
    try {
      plots.Close(button);
      ADD_FAILURE() << button;
    } catch (const E_Morvapc_Internal& e) {
      EXPECT_EQ(e.Message(), "Out of range button index: " + std::to_string(button));
    }
  }
}

}  // namespace
