// The examples folder and docs/USAGE.md are what a new user starts from: the
// example batch and the guide's batch examples must run through, and both must
// keep up with the modules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "matrix/MatrixFiles.h"
#include "matrix/MatrixIO.h"
#include "matrix/Matrixob.h"
#include "modules/BuiltModules.h"
#include "rtl/TextFile.h"
#include "shell/Modules.h"
#include "tests/support/Qmbrun.h"
#ifdef MORVA_WITH_WINDOWS
#include "plot/forms/GraphicsModules.h"
#endif

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(MORVA_FIXTURES).parent_path().parent_path();

// Modules that all.qmb leaves out: the example data sets hold no outlines,
// and their landmarks serve surprises.qmb.
const std::set<std::string> kNotInTheExamples = {"FOURIER", "TPSWTS"};

void RegisterEveryBuiltModule() {
  RegisterBuiltModules();
#ifdef MORVA_WITH_WINDOWS
  RegisterGraphicsModules();
#endif
}

// The batch names of the commands of a batch file, in order.
std::vector<std::string> BatchCommands(const std::string& batch) {
  std::vector<std::string> names;
  std::istringstream lines(batch);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '*') continue;
    names.push_back(line.substr(1, line.find_first_of(" \r", 1) - 1));
  }
  return names;
}

std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

bool BuiltHere(const std::string& batchName) {
  const auto* name = std::find(ModuleBatchNames.begin(), ModuleBatchNames.end(), batchName);
  return name != ModuleBatchNames.end() && ModuleAvailable(static_cast<std::int32_t>(name - ModuleBatchNames.begin()));
}

// The example batch without the commands of modules this build lacks (the
// graphics modules in a build without windows).
std::string BatchOfBuiltModules(const std::string& batch) {
  std::string kept;
  std::istringstream lines(batch);
  for (std::string line; std::getline(lines, line);) {
    const bool command = !line.empty() && line[0] == '*';
    if (!command || BuiltHere(line.substr(1, line.find_first_of(" \r", 1) - 1))) kept += line + "\n";
  }
  return kept;
}

// A fresh folder holding the example data sets and all.qmb.
fs::path FolderWithTheExamples(const std::string& name) {
  const fs::path folder = qmbtest::FreshFolder(name);
  for (const fs::directory_entry& entry : fs::directory_iterator(kSource / "examples")) {
    fs::copy_file(entry.path(), folder / entry.path().filename());
  }
  return folder;
}

// Runs the batch's commands of built modules in the folder, `runs` times: each
// run must succeed with a section per command and no error message.
void ExpectBatchRunsThrough(const fs::path& folder, const std::string& text, int runs) {
  const std::string built = BatchOfBuiltModules(text);
  rtl::TextWriter batch((folder / "built.qmb").string());
  batch.Write(built);
  batch.Close();
  const std::vector<std::string> commands = BatchCommands(built);
  for (int run = 1; run <= runs; ++run) {
    const qmbtest::Outcome outcome = qmbtest::Run(folder, "built.qmb");
    ASSERT_EQ(outcome.status, 0) << "run " << run << " of\n" << built << outcome.err;
    EXPECT_EQ(CountOf(outcome.out, ": Morvapc "), commands.size()) << "a section per command of\n" << built;
    EXPECT_EQ(outcome.err.find("rror"), std::string::npos) << outcome.err;
  }
}

// The batch examples of the guide: the blocks fenced with ```qmb.
std::vector<std::string> GuideBatchExamples(const std::string& guide) {
  std::vector<std::string> examples;
  const std::string open = "\n```qmb\n";
  for (std::size_t at = guide.find(open); at != std::string::npos; at = guide.find(open, at)) {
    const std::size_t start = at + open.size();
    const std::size_t end = guide.find("\n```\n", start - 1);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a batch example that is not closed at " << guide.substr(start, 60);
      break;
    }
    examples.push_back(guide.substr(start, end + 1 - start));
    at = end + 1;
  }
  return examples;
}

// The first matrix of a file of trees (Tree_mx) or of similarities or
// dissimilarities (Sym_mx), its labels skipped.
template <class Matrix>
std::unique_ptr<Matrix> FirstMatrix(const fs::path& file, TMatrixTypeSet types) {
  rtl::TextReader f(file.string());
  std::unique_ptr<rtl::StringList> comments;
  TMatrixHeader header;
  ReadMatrixHeader(f, comments, header, false, types);
  Label_mx labels(header.rows);
  if (header.rowLabelCode == lcBlock) ReadLabels(labels, f);
  auto m = std::make_unique<Matrix>(header.type, header.rows);
  Read(*m, f);
  return m;
}

// The levels of the first tree of a tree file.
std::vector<double> TreeLevels(const fs::path& file) {
  const std::unique_ptr<Tree_mx> tree = FirstMatrix<Tree_mx>(file, {mtTreeDissimilarity, mtTreeSimilarity});
  std::vector<double> levels;
  for (std::int32_t k = 1; k < tree->n(); ++k) levels.push_back(tree->GetValue(k));
  return levels;
}

TEST(Examples, TheExampleBatchRunsEveryCommandAndCoversTheBuiltModules) {
  RegisterEveryBuiltModule();
  const fs::path folder = FolderWithTheExamples("tools/examples");
  const std::string all = rtl::ReadWholeFile((folder / "all.qmb").string());
  // Twice: the second run replaces the first one's results.
  ExpectBatchRunsThrough(folder, all, 2);

  // The animals' tree joins at similarities of their coefficient, within 0 .. 1:
  // a pair whose coefficient could not be computed would join at 9999.
  const std::vector<double> levels = TreeLevels(folder / "animals-upgma.qmx");
  ASSERT_EQ(levels.size(), 19u);
  for (const double level : levels) {
    EXPECT_GE(level, 0);
    EXPECT_LE(level, 1);
  }

  // Rogers' distance as the guide defines it: populations fixed for different
  // alleles at every locus are at 1 / sqrt(2).
  const auto rogers = FirstMatrix<Sym_mx>(folder / "alleles-rogers.qmx", {mtDissimilarity});
  EXPECT_NEAR(rogers->getxij(2, 1), 1 / std::sqrt(2.0), 1e-14);

  const std::vector<std::string> inExamples = BatchCommands(all);
  for (std::int32_t number = 0; number < ModuleCount; ++number) {
    const std::string name(ModuleBatchNames[number]);
    if (!ModuleAvailable(number) || kNotInTheExamples.contains(name)) continue;
    EXPECT_NE(std::find(inExamples.begin(), inExamples.end(), name), inExamples.end()) << name << " is not in all.qmb";
  }
}

TEST(Examples, TheUsersGuideBatchExamplesRunOnTheExampleData) {
  RegisterEveryBuiltModule();
  const std::string guide = rtl::ReadWholeFile((kSource / "docs" / "USAGE.md").string());
  const std::vector<std::string> examples = GuideBatchExamples(guide);
  ASSERT_GE(examples.size(), 6u) << "the guide's batch examples are fenced with ```qmb";
  for (std::size_t k = 0; k < examples.size(); ++k) {
    SCOPED_TRACE(examples[k]);
    EXPECT_FALSE(BatchCommands(examples[k]).empty()) << "an example without a command";
    ExpectBatchRunsThrough(FolderWithTheExamples("tools/guide-" + std::to_string(k + 1)), examples[k], 1);
  }
}

TEST(Examples, TheUsersGuideDocumentsEveryBuiltModuleAndItsKeywords) {
  const std::string guide = rtl::ReadWholeFile((kSource / "docs" / "USAGE.md").string());
  RegisterEveryBuiltModule();
  for (std::int32_t number = 0; number < ModuleCount; ++number) {
    if (!ModuleAvailable(number)) continue;
    const std::string heading = "### " + std::string(ModuleBatchNames[number]) + ":";
    const std::size_t start = guide.find(heading);
    ASSERT_NE(start, std::string::npos) << heading << " is missing";
    const std::string section = guide.substr(start, guide.find("\n### ", start) - start);
    TModuleRec module;
    DescribeModule(number, module);
    for (const TParamRec& param : module.params) {
      EXPECT_NE(section.find("| `" + param.keyword + "` |"), std::string::npos) << heading << " " << param.keyword;
    }
  }
}

// The values of the first matrix of a rectangular matrix file, its labels
// skipped.
std::unique_ptr<Rect_mx> ReadRectangular(const fs::path& file) {
  rtl::TextReader f(file.string());
  std::unique_ptr<rtl::StringList> comments;
  TMatrixHeader header;
  ReadMatrixHeader(f, comments, header, false, {mtRectangular});
  auto m = std::make_unique<Rect_mx>(header.rows, header.cols);
  Read(*m, f, true, {nullptr, header.rowLabelCode, false}, {nullptr, header.colLabelCode, false});
  return m;
}

bool SameValues(const Rect_mx& a, const Rect_mx& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  for (std::int32_t i = 1; i <= a.rows(); ++i)
    for (std::int32_t j = 1; j <= a.cols(); ++j)
      if (a.getxij(i, j) != b.getxij(i, j)) return false;
  return true;
}

// surprises.qmb runs through, and its results show what the guide says of
// TPSWTS and MDSCALE. It runs twice: each run of the program starts the
// random sequence afresh.
TEST(Examples, TheSurprisesBatchShowsWhatTheGuideSays) {
  RegisterEveryBuiltModule();
  const fs::path folder = FolderWithTheExamples("tools/surprises");
  const std::string batch = rtl::ReadWholeFile((folder / "surprises.qmb").string());
  ExpectBatchRunsThrough(folder, batch, 1);
  const std::unique_ptr<Rect_mx> firstRandom = ReadRectangular(folder / "mds-random1.qmx");
  ExpectBatchRunsThrough(folder, batch, 1);

  // Specimen A alone in its file scores twice what it scores among four.
  const std::unique_ptr<Rect_mx> fourFile = ReadRectangular(folder / "tps-four.qmx");
  const std::unique_ptr<Rect_mx> aloneFile = ReadRectangular(folder / "tps-a.qmx");
  const Rect_mx& four = *fourFile;
  const Rect_mx& alone = *aloneFile;
  ASSERT_EQ(four.rows(), 4);
  ASSERT_EQ(alone.rows(), 1);
  ASSERT_EQ(alone.cols(), four.cols());
  double largest = 0;
  for (std::int32_t j = 1; j <= four.cols(); ++j) {
    EXPECT_NEAR(alone.getxij(1, j), 2 * four.getxij(1, j), 1e-12) << "score " << j;
    largest = std::max(largest, std::fabs(alone.getxij(1, j)));
  }
  EXPECT_GT(largest, 0.01);

  // MDSCALE writes the 50 states as rows; read back with D=NO, and written
  // then with the dimensions as rows. With the same D it is refused.
  EXPECT_EQ(ReadRectangular(folder / "mds.qmx")->rows(), 50);
  EXPECT_EQ(ReadRectangular(folder / "mds-again.qmx")->rows(), 2);
  {
    rtl::TextWriter sameD((folder / "same-d.qmb").string());
    sameD.WriteLine("*MDSCALE O=states-dist.qmx N=2 I=mds.qmx R=mds-same-d.qmx");
    sameD.Close();
    const qmbtest::Outcome outcome = qmbtest::Run(folder, "same-d.qmb");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("Number of columns (2) in initial configuration matrix doesn't match the number of "
                               "points (50) in data"),
              std::string::npos)
        << outcome.err;
  }

  // The same command starts elsewhere the second time; the same start with
  // I gives the same result; a new run of the program repeats its sequence.
  EXPECT_FALSE(SameValues(*firstRandom, *ReadRectangular(folder / "mds-random2.qmx")));
  EXPECT_TRUE(SameValues(*firstRandom, *ReadRectangular(folder / "mds-random1.qmx")));
  EXPECT_TRUE(SameValues(*ReadRectangular(folder / "mds-pco1.qmx"), *ReadRectangular(folder / "mds-pco2.qmx")));
}

}  // namespace
