// One run of each similarity module through the headless batch driver, on
// inputs whose second data set marks missing values: the output files and the
// listing must match the golden copies byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "rtl/TextFile.h"
#include "tests/support/Qmbrun.h"

namespace {

namespace fs = std::filesystem;

TEST(SimilarityBatch, OneRunOfEachModuleMatchesTheGoldenFilesAndListing) {
  const fs::path fixtures = fs::path(MORVA_FIXTURES) / "similarity";
  const fs::path golden = fixtures / "golden";
  const fs::path folder = qmbtest::FreshFolder(fs::path("similarity") / "qmbrun");
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    if (entry.path().extension() == ".qmx") fs::copy_file(entry.path(), folder / entry.path().filename());
  }
  fs::copy_file(golden / "similarity.qmb", folder / "similarity.qmb");

  const qmbtest::Outcome outcome = qmbtest::Run(folder, "similarity.qmb");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  for (const char* file : {"simint-corr.qmx", "simint-n.qmx", "simqual-j.qmx", "simgend-rogers.qmx", "listing.txt"}) {
    qmbtest::ExpectSameAsGolden(folder / file, golden / file);
  }
}

struct WarningCase {
  const char* name;
  const char* data;
  const char* batch;
  const char* messages;
};

// A coefficient that could not be computed is a warning at the batch line that
// stored it and at each line that clusters the matrix, saying what comes of
// the pairs; the batch runs through.
TEST(SimilarityBatch, Stored9999IsAWarningAtEveryBatchLineThatMakesOrUsesIt) {
  const WarningCase cases[] = {
      {"similarities", "1 5L 5 0\na b c d e\n0 0 0 0 0\n0 0 0 0 0\n1 1 1 0 0\n1 1 0 1 0\n0 0 0 1 1\n",
       "*SIMQUAL O=data.qmx D=YES C=J R=s.qmx\n*SAHN O=s.qmx R=s.tre\n*NJOIN O=s.qmx R1=nj.tre\n*MST O=s.qmx R=s.gra\n",
       "line 1 (*SIMQUAL O=data.qmx D=YES C=J R=s.qmx): warning: J could not be computed for 1 pair of OTUs: "
       "(a, b); stored as 9999, which clustering takes as a value\n"
       "line 2 (*SAHN O=s.qmx R=s.tre): warning: The input holds 9999 (a coefficient that could not be "
       "computed) for 1 pair of OTUs: (a, b); taken as the largest similarity, these pairs are joined first\n"
       "line 3 (*NJOIN O=s.qmx R1=nj.tre): warning: The input holds 9999 (a coefficient that could not be "
       "computed) for 1 pair of OTUs: (a, b); taken as the largest similarity, these pairs are joined first\n"
       "line 4 (*MST O=s.qmx R=s.gra): warning: The input holds 9999 (a coefficient that could not be "
       "computed) for 1 pair of OTUs: (a, b); taken as the largest similarity, these pairs are joined first\n"},
      {"distances", "1 4L 4 1 -9\na b c d\n1 2 -9 -9\n-9 -9 3 4\n1 3 3 6\n3 4 2 5\n",
       "*SIMINT O=data.qmx C=DIST R=s.qmx\n*SAHN O=s.qmx R=s.tre\n*NJOIN O=s.qmx R1=nj.tre\n*MST O=s.qmx R=s.gra\n",
       "line 1 (*SIMINT O=data.qmx C=DIST R=s.qmx): warning: DIST could not be computed for 1 pair of OTUs: "
       "(a, b); stored as 9999, which clustering takes as a value\n"
       "line 2 (*SAHN O=s.qmx R=s.tre): warning: The input holds 9999 (a coefficient that could not be "
       "computed) for 1 pair of OTUs: (a, b); taken as the largest distance, these pairs are joined last\n"
       "line 3 (*NJOIN O=s.qmx R1=nj.tre): warning: The input holds 9999 (a coefficient that could not be "
       "computed) for 1 pair of OTUs: (a, b); taken as the largest distance, these pairs are joined last\n"
       "line 4 (*MST O=s.qmx R=s.gra): warning: The input holds 9999 (a coefficient that could not be "
       "computed) for 1 pair of OTUs: (a, b); taken as the largest distance, these pairs are joined last\n"},
      // O of an object with no positive state is undefined with itself too;
      // of the clustering modules only NJOIN reads the diagonal.
      {"diagonal", "1 4L 4 0\na b c d\n0 0 0 0\n1 1 0 0\n1 0 1 0\n0 1 1 1\n",
       "*SIMQUAL O=data.qmx D=YES C=O R=s.qmx\n*NJOIN O=s.qmx R1=nj.tre\n",
       "line 1 (*SIMQUAL O=data.qmx D=YES C=O R=s.qmx): warning: O could not be computed for 4 pairs of OTUs: "
       "(a, a), (a, b), (a, c) and 1 more; stored as 9999, which clustering takes as a value\n"
       "line 2 (*NJOIN O=s.qmx R1=nj.tre): warning: The input holds 9999 (a coefficient that could not be "
       "computed) for 3 pairs of OTUs: (a, b), (a, c), (a, d); taken as the largest similarity, these pairs are "
       "joined first\n"
       "line 2 (*NJOIN O=s.qmx R1=nj.tre): warning: The input's diagonal holds 9999 (a coefficient that could not "
       "be computed) for 1 OTU: a; the branch lengths take it as a value\n"
       "line 2 (*NJOIN O=s.qmx R1=nj.tre): warning: At least one tied tree found. You may wish to rerun with FIND "
       "option\n"},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = qmbtest::FreshFolder(fs::path("similarity") / "marked" / c.name);
    for (const auto& [name, text] : {std::pair{"data.qmx", c.data}, std::pair{"run.qmb", c.batch}}) {
      rtl::TextWriter f((folder / name).string());
      f.Write(text);
      f.Close();
    }
    const qmbtest::Outcome outcome = qmbtest::Run(folder, "run.qmb");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, c.messages);
  }
}

}  // namespace
