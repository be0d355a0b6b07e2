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
  std::string messages;
};

// qmbrun's message for a module whose input holds the value 9999.
std::string HoldsMark(const std::string& line, const std::string& cells, const std::string& use) {
  return "line " + line +
         ": warning: The input holds the value 9999, which may mark a coefficient that could not be computed, for " +
         cells + "; " + use + "\n";
}

const std::string kSahnTie =
    "At least one tie found that could change clustering.  You may wish to use the FIND option.\n";

// The binary characters of five animals, a and b with no positive state.
const char* const kFiveBinary = "1 5L 5 0\na b c d e\n0 0 0 0 0\n0 0 0 0 0\n1 1 1 0 0\n1 1 0 1 0\n0 0 0 1 1\n";

// A coefficient that could not be computed is a warning at the batch line that
// stored it, counting pairs of OTUs apart from OTUs with themselves, and at
// each line whose module reads the matrix, saying what it does with 9999: a
// value computed as 9999 is no mark, and only the modules that read it warn.
// The batch runs through.
TEST(SimilarityBatch, Stored9999IsAWarningAtEveryBatchLineThatMakesOrUsesIt) {
  const std::string largestSimilarity = "taken as a value, the largest similarity of the input";
  const std::string largestDistance = "taken as a value, the largest distance of the input";
  const WarningCase cases[] = {
      {"similarities", kFiveBinary,
       "*SIMQUAL O=data.qmx D=YES C=J R=s.qmx\n*SAHN O=s.qmx R=s.tre\n*NJOIN O=s.qmx R1=nj.tre\n*MST O=s.qmx R=s.gra\n"
       "*MXCOMP X=s.qmx Y=s.qmx\n",
       "line 1 (*SIMQUAL O=data.qmx D=YES C=J R=s.qmx): warning: J could not be computed for 1 pair of OTUs: "
       "(a, b); stored as 9999, which clustering takes as a value\n" +
           HoldsMark("2 (*SAHN O=s.qmx R=s.tre)", "1 pair of OTUs: (a, b)", largestSimilarity) +
           HoldsMark("3 (*NJOIN O=s.qmx R1=nj.tre)", "1 pair of OTUs: (a, b)", largestSimilarity) +
           HoldsMark("4 (*MST O=s.qmx R=s.gra)", "1 pair of OTUs: (a, b)", largestSimilarity) +
           HoldsMark("5 (*MXCOMP X=s.qmx Y=s.qmx)", "1 pair of OTUs: (a, b)", largestSimilarity) +
           HoldsMark("5 (*MXCOMP X=s.qmx Y=s.qmx)", "1 pair of OTUs: (a, b)", largestSimilarity)},
      {"distances", "1 4L 4 1 -9\na b c d\n1 2 -9 -9\n-9 -9 3 4\n1 3 3 6\n3 4 2 5\n",
       "*SIMINT O=data.qmx C=DIST R=s.qmx\n*SAHN O=s.qmx R=s.tre\n*NJOIN O=s.qmx R1=nj.tre\n*MST O=s.qmx R=s.gra\n",
       "line 1 (*SIMINT O=data.qmx C=DIST R=s.qmx): warning: DIST could not be computed for 1 pair of OTUs: "
       "(a, b); stored as 9999, which clustering takes as a value\n" +
           HoldsMark("2 (*SAHN O=s.qmx R=s.tre)", "1 pair of OTUs: (a, b)", largestDistance) +
           HoldsMark("3 (*NJOIN O=s.qmx R1=nj.tre)", "1 pair of OTUs: (a, b)", largestDistance) +
           HoldsMark("4 (*MST O=s.qmx R=s.gra)", "1 pair of OTUs: (a, b)", largestDistance)},
      // O of an object with no positive state is undefined with itself too;
      // of the clustering modules only NJOIN reads the diagonal.
      {"diagonal", "1 4L 4 0\na b c d\n0 0 0 0\n1 1 0 0\n1 0 1 0\n0 1 1 1\n",
       "*SIMQUAL O=data.qmx D=YES C=O R=s.qmx\n*SAHN O=s.qmx R=s.tre\n*NJOIN O=s.qmx R1=nj.tre\n",
       "line 1 (*SIMQUAL O=data.qmx D=YES C=O R=s.qmx): warning: O could not be computed for 3 pairs of OTUs: "
       "(a, b), (a, c), (a, d), and 1 OTU with itself: a; stored as 9999, which clustering takes as a value\n" +
           HoldsMark("2 (*SAHN O=s.qmx R=s.tre)", "3 pairs of OTUs: (a, b), (a, c), (a, d)", largestSimilarity) +
           "line 2 (*SAHN O=s.qmx R=s.tre): warning: " + kSahnTie +
           HoldsMark("3 (*NJOIN O=s.qmx R1=nj.tre)",
                     "3 pairs of OTUs: (a, b), (a, c), (a, d), and 1 OTU with itself: a", largestSimilarity) +
           "line 3 (*NJOIN O=s.qmx R1=nj.tre): warning: At least one tied tree found. You may wish to rerun with FIND "
           "option\n"},
      // Principal coordinates and scaling of the distances 1 - J: TRANSF keeps
      // the mark, DCENTER, EIGEN and MDSCALE take it as a value (EIGEN, whose
      // input has a diagonal of 1 and a 9999 no correlation can be, names
      // OTUs and similarities); once double-centred it is gone and EIGEN
      // cannot warn.
      {"ordination", kFiveBinary,
       "*SIMQUAL O=data.qmx D=YES C=J R=s.qmx\n*EIGEN O=s.qmx N=2 R=e.qmx\n"
       "*TRANSF O=s.qmx T=MUL(-1)+ADD(1) R=d.qmx\n*DCENTER O=d.qmx R=c.qmx\n*EIGEN O=c.qmx N=2 R=pco.qmx\n"
       "*MDSCALE O=d.qmx N=2 R=m.qmx\n*SAHN O=d.qmx R=t.tre\n",
       "line 1 (*SIMQUAL O=data.qmx D=YES C=J R=s.qmx): warning: J could not be computed for 1 pair of OTUs: "
       "(a, b); stored as 9999, which clustering takes as a value\n" +
           HoldsMark("2 (*EIGEN O=s.qmx N=2 R=e.qmx)", "1 pair of OTUs: (a, b)", largestSimilarity) +
           HoldsMark("3 (*TRANSF O=s.qmx T=MUL(-1)+ADD(1) R=d.qmx)", "1 pair of OTUs: (a, b)",
                     "kept as 9999: it is not a value to transform") +
           HoldsMark("4 (*DCENTER O=d.qmx R=c.qmx)", "1 pair of OTUs: (a, b)", largestDistance) +
           HoldsMark("6 (*MDSCALE O=d.qmx N=2 R=m.qmx)", "1 pair of OTUs: (a, b)", largestDistance) +
           HoldsMark("7 (*SAHN O=d.qmx R=t.tre)", "1 pair of OTUs: (a, b)", largestDistance) +
           "line 7 (*SAHN O=d.qmx R=t.tre): warning: " + kSahnTie},
      // MANHAT of 1 and 10000 is 9999, a value SIMINT computed; SAHN cannot
      // tell it from the mark.
      {"computed", "1 3L 1 0\na b c\n1\n10000\n2\n", "*SIMINT O=data.qmx C=MANHAT R=s.qmx\n*SAHN O=s.qmx R=s.tre\n",
       HoldsMark("2 (*SAHN O=s.qmx R=s.tre)", "1 pair of OTUs: (a, b)", largestDistance)},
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
