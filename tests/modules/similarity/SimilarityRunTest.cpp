// The similarity modules run from batch commands, as the batch runner runs
// them: the run-level errors and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "matrix/Constu.h"
#include "matrix/MatrixFiles.h"
#include "matrix/MatrixIO.h"
#include "modules/similarity/SimilarityModules.h"
#include "rtl/TextFile.h"
#include "shell/Batchu.h"
#include "shell/Config.h"
#include "shell/Listing.h"
#include "shell/Modules.h"
#include "tests/support/ArtefactFolder.h"

namespace {

namespace fs = std::filesystem;

const fs::path Fixtures = fs::path(MORVA_FIXTURES) / "similarity";

// Runs batch commands in a folder of the test's own that holds copies of the
// data files, with a fixed date in the listing and message boxes recorded.
class SimilarityRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = testsupport::FreshArtefactFolder(fs::path("similarity") / info->name());
    for (const auto& entry : fs::directory_iterator(Fixtures)) {
      if (entry.path().extension() == ".qmx") fs::copy_file(entry.path(), folder_ / entry.path().filename());
    }
    oldDir_ = fs::current_path();
    fs::current_path(folder_);

    RestoreDefaults();
    Config().overWrite = 'O';
    oldHooks_ = InstallMatrixFileHooks({});
    InstallConfigHooks();
    TSharedServices services;
    services.errorBox = [this](std::string_view text) { boxes.emplace_back(text); };
    services.warningBox = [this](std::string_view text) { boxes.emplace_back(text); };
    oldServices_ = InstallSharedServices(std::move(services));
    listing.InstallAsListingSink();
    listing.SetClock([] { return TListingModel::TDateTime{"1/1/1970", "00:00:00"}; });
    RegisterSimilarityModules();
  }

  void TearDown() override {
    for (int number : {20, 21, 22}) UnregisterModule(number);
    InstallSharedServices(std::move(oldServices_));
    InstallMatrixFileHooks(std::move(oldHooks_));
    RestoreDefaults();
    fs::current_path(oldDir_);
  }

  TBatchEnd Run(const std::vector<std::string>& commands) {
    TBatchView view;
    TBatchRunner runner(listing, view);
    rtl::StringList lines;
    for (const std::string& command : commands) lines.Add(command);
    runner.LoadLines(lines);
    return runner.Run("");
  }

  void Write(const std::string& name, const std::string& text) const {
    rtl::TextWriter f((folder_ / name).string());
    f.Write(text);
    f.Close();
  }

  // The similarity or dissimilarity matrix of a file the run wrote.
  std::unique_ptr<Sym_mx> ReadBack(const std::string& name) const {
    rtl::TextReader f((folder_ / name).string());
    std::unique_ptr<rtl::StringList> comments;
    TMatrixHeader header;
    ReadMatrixHeader(f, comments, header, false, {mtDissimilarity, mtSimilarity});
    Label_mx labels(header.rows);
    if (header.rowLabelCode == lcBlock) ReadLabels(labels, f);
    auto matrix = std::make_unique<Sym_mx>(header.type, header.rows);
    Read(*matrix, f);
    return matrix;
  }

  // The lines of the listing's last section.
  std::string LastSection() const {
    const std::string text = listing.FileText();
    return text.substr(text.rfind('\f') == std::string::npos ? 0 : text.rfind('\f') + 1);
  }

  fs::path folder_;
  TListingModel listing{"2.02c"};
  std::vector<std::string> boxes;

 private:
  fs::path oldDir_;
  TMatrixFileHooks oldHooks_;
  TSharedServices oldServices_;
};

TEST_F(SimilarityRun, SimgendRefusesACoefficientWithoutWhatItNeedsBeforeOpeningFiles) {
  struct Case {
    const char* command;
    const char* box;
  };
  const Case cases[] = {
      {"*SIMGEND O=absent.qmx C=NEI-UB L=3 LA=loci.qmx R=out.qmx",
       "Array of sample sizes for each OTU is required for this coefficient"},
      {"*SIMGEND O=absent.qmx C=HILLIS R=out.qmx", "Array giving grouping of alleles into loci is required"},
      {"*SIMGEND O=absent.qmx C=ROGERS-W R=out.qmx", "Number of loci is required"},
  };
  for (const Case& c : cases) {
    boxes.clear();
    EXPECT_EQ(Run({c.command}), TBatchEnd::Failed) << c.command;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    EXPECT_FALSE(fs::exists(folder_ / "out.qmx"));
  }
}

TEST_F(SimilarityRun, SimgendChecksAKeptSampleSizeArrayAgainstTheNextDataSet) {
  // Five populations, then four: the one N array of five no longer fits.
  rtl::TextWriter data((folder_ / "shrinking.qmx").string());
  for (const char* line : {"1 5 2 0", "0.5 0.5", "0.4 0.6", "0.3 0.7", "0.2 0.8", "0.1 0.9", "1 4 2 0", "0.5 0.5",
                           "0.4 0.6", "0.3 0.7", "0.2 0.8"}) {
    data.WriteLine(line);
  }
  data.Close();
  EXPECT_EQ(Run({"*SIMGEND O=shrinking.qmx C=NEI-UB NA=nsizes.qmx L=1 R=out.qmx"}), TBatchEnd::Failed);
  EXPECT_EQ(boxes, std::vector<std::string>{"Incorrect length of sample size array (5) does not match data"});
  const std::string section = LastSection();
  EXPECT_NE(section.find("Using previous N matrix\r\n"), std::string::npos);
  EXPECT_EQ(section.find("Results will be a 4 by 4"), section.rfind("Results will be a 4 by 4"));
}

TEST_F(SimilarityRun, ErrorsInTheDataEndTheBatchWithTheirMessage) {
  struct Case {
    const char* command;
    const char* data;
    const char* box;
  };
  const Case cases[] = {
      {"*SIMQUAL O=bad.qmx C=J R=out.qmx", "1 3 2 0\n1 0\n0 1\n1 2\n",
       "Value in data matrix ( 2.00000000000000E+0000) not + - codes or missing"},
      {"*SIMGEND O=bad.qmx C=NEI72 R=out.qmx", "1 2L 2 0\nAa Bb\n0.5 0.5\n1.5 -0.5\n",
       "Negative allele frequency (-0.5) of population Bb, allele 2"},
      {"*SIMINT O=bad.qmx C=CHISQ R=out.qmx", "1 2 2 0\n1 1\n-1 0\n", "Row sum is less than or equal to zero"},
  };
  for (const Case& c : cases) {
    boxes.clear();
    rtl::TextWriter data((folder_ / "bad.qmx").string());
    data.Write(c.data);
    data.Close();
    EXPECT_EQ(Run({c.command}), TBatchEnd::Failed) << c.command;
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
  }
}

// The populations P1 and P2 share no allele, P3 lies between them; loci.qmx
// makes two loci of two alleles, n.qmx gives every population 10 individuals.
// Binary: a to d have no positive state, e has two. Gaps: a and b are scored
// on disjoint characters.
const char* const kPopulations = "1 3L 4 0\nP1 P2 P3\n1 0 1 0\n0 1 0 1\n0.5 0.5 0.5 0.5\n";
const char* const kBinary = "1 5L 3 0\na b c d e\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n1 1 0\n";
const char* const kGaps = "1 3L 4 1 -9\na b c\n1 2 -9 -9\n-9 -9 3 4\n1 2 3 4\n";

struct MarkCase {
  const char* command;
  const char* data;
  const char* box;  // the warning, or none
  double marked;    // the value stored for OTUs 2 and 1
  double other;     // the value stored for OTUs 3 and 1
};

// A coefficient that cannot be computed is stored as 9999 and the run warns
// of it, naming the first pairs; a defined pair keeps its value.
TEST_F(SimilarityRun, ACoefficientThatCannotBeComputedIsStoredAs9999AndWarnedOf) {
  // -ln I: I = 1 / sqrt(2), and with samples of 10 sqrt(19) / 6 (for HILLIS-UB at each locus).
  const double nei13 = -std::log(1 / std::sqrt(2.0));
  const double unbiased13 = -std::log(std::sqrt(19.0) / 6);
  const MarkCase cases[] = {
      {"*SIMGEND O=data.qmx C=NEI72 R=out.qmx", kPopulations,
       "NEI72 could not be computed for 1 pair of OTUs: (P1, P2); stored as 9999, which clustering takes as a value",
       9999, nei13},
      {"*SIMGEND O=data.qmx C=NEI-UB NA=n.qmx L=2 R=out.qmx", kPopulations,
       "NEI-UB could not be computed for 1 pair of OTUs: (P1, P2); stored as 9999, which clustering takes as a value",
       9999, unbiased13},
      {"*SIMGEND O=data.qmx C=HILLIS LA=loci.qmx R=out.qmx", kPopulations,
       "HILLIS could not be computed for 1 pair of OTUs: (P1, P2); stored as 9999, which clustering takes as a value",
       9999, nei13},
      {"*SIMGEND O=data.qmx C=HILLIS-UB LA=loci.qmx NA=n.qmx R=out.qmx", kPopulations,
       "HILLIS-UB could not be computed for 1 pair of OTUs: (P1, P2); stored as 9999, which clustering takes as a "
       "value",
       9999, unbiased13},
      {"*SIMGEND O=data.qmx C=J&C R=out.qmx", kPopulations,
       "J&C could not be computed for 3 pairs of OTUs: (P1, P2), (P1, P3), (P2, P3); stored as 9999, which "
       "clustering takes as a value",
       9999, 9999},
      {"*SIMGEND O=data.qmx C=PREVOSTI LA=loci.qmx R=out.qmx", kPopulations, nullptr, 1, 0.5},
      {"*SIMINT O=data.qmx C=DIST R=out.qmx", kGaps,
       "DIST could not be computed for 1 pair of OTUs: (a, b); stored as 9999, which clustering takes as a value", 9999,
       0},
      {"*SIMINT O=data.qmx C=BRAYCURT R=out.qmx", kGaps,
       "BRAYCURT could not be computed for 1 pair of OTUs: (a, b); stored as 9999, which clustering takes as a value",
       9999, 0},
      {"*SIMINT O=data.qmx C=CORR R=out.qmx", kGaps, nullptr, 0, 1},
      {"*SIMQUAL O=data.qmx D=YES C=J R=out.qmx", kBinary,
       "J could not be computed for 6 pairs of OTUs: (a, b), (a, c), (b, c) and 3 more; stored as 9999, which "
       "clustering takes as a value",
       9999, 9999},
      {"*SIMQUAL O=data.qmx D=YES C=SM R=out.qmx", kBinary, nullptr, 1, 1},
  };
  Write("loci.qmx", "1 1 4 0\n1 1 2 2\n");
  Write("n.qmx", "1 1 3 0\n10 10 10\n");
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.command);
    boxes.clear();
    Write("data.qmx", c.data);
    EXPECT_EQ(Run({c.command}), TBatchEnd::Completed);
    const auto result = ReadBack("out.qmx");
    EXPECT_NEAR(result->getxij(2, 1), c.marked, 1e-12);
    EXPECT_NEAR(result->getxij(3, 1), c.other, 1e-12);
    if (c.box == nullptr) {
      EXPECT_EQ(boxes, std::vector<std::string>{});
      EXPECT_EQ(LastSection().find("Warning"), std::string::npos);
    } else {
      EXPECT_EQ(boxes, std::vector<std::string>{c.box});
      EXPECT_NE(LastSection().find(std::string("\r\nWarning: ") + c.box + "\r\n"), std::string::npos);
    }
  }
}

}  // namespace
