// SAHN through the headless batch driver on values at the ends of the
// doubles: subnormal numbers (alone, negative, beside normal ones), zeros,
// the largest values it takes and values beyond them. Every run must end,
// with its trees and level listings or with a clear refusal: each runs under
// a time limit, so that a run that never ends fails instead of hanging. The
// listing, the tree file and the message boxes must match the stored ones
// byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rtl/TextFile.h"
#include "tests/support/Qmbrun.h"

namespace {

namespace fs = std::filesystem;

const fs::path Golden = fs::path(MORVA_FIXTURES) / "sahn" / "extreme";

// Far beyond what these small runs take on a busy machine.
constexpr const char* kTimeLimit = "timeout 60";

struct ExtremeRun {
  const char* name;
  int type;  // 2 dissimilarities, 3 similarities
  int n;
  std::vector<const char*> values;  // the lower triangle, row by row: (2,1), (3,1), (3,2), ...
  const char* options;              // of the SAHN command, beside its files
  int status;                       // of the batch: 0 done, 1 stopped by an error
};

void WriteMatrix(const fs::path& file, const ExtremeRun& c) {
  rtl::TextWriter out(file.string());
  out.WriteLine(std::string("\" ") + c.name);
  out.WriteLine(std::to_string(c.type) + " " + std::to_string(c.n) + " " + std::to_string(c.n) + " 0");
  out.WriteLine("0");
  std::size_t next = 0;
  for (int row = 2; row <= c.n; ++row) {
    std::string line;
    for (int column = 1; column < row; ++column) line += std::string(c.values.at(next++)) + " ";
    out.WriteLine(line + "0");
  }
  out.Close();
}

class SahnExtremeValues : public ::testing::TestWithParam<ExtremeRun> {};

TEST_P(SahnExtremeValues, EndsWithTheTreesOrARefusal) {
  const ExtremeRun& c = GetParam();
  const std::string stem = c.name;
  const fs::path folder = qmbtest::FreshFolder(fs::path("sahn") / "extreme" / stem);
  WriteMatrix(folder / (stem + ".qmx"), c);
  {
    rtl::TextWriter batch((folder / (stem + ".qmb")).string());
    batch.WriteLine("*SAHN O=" + stem + ".qmx R=" + stem + ".tre " + c.options);
    batch.Close();
  }

  const qmbtest::Outcome outcome = qmbtest::Run(folder, stem + ".qmb", kTimeLimit);
  EXPECT_EQ(outcome.status, c.status) << outcome.err;

  const auto expect = [&](const std::string& made, const std::string& stored) {
    qmbtest::ExpectSameAsGolden(folder / made, Golden / stored);
  };
  expect("listing.txt", stem + ".expected.txt");
  expect(stem + ".tre", stem + ".expected.tre");
  expect("messages.txt", stem + ".expected.err");
}

const char* const kSmallest = "4.9e-324";

INSTANTIATE_TEST_SUITE_P(
    Matrices, SahnExtremeValues,
    ::testing::Values(ExtremeRun{"subnormal-all", 2, 5, std::vector<const char*>(10, kSmallest), "CM=UPGMA TM=WARN", 0},
                      ExtremeRun{"subnormal-find", 2, 3, {kSmallest, kSmallest, kSmallest}, "CM=UPGMA TM=FIND", 0},
                      ExtremeRun{"subnormal-negative-similarities", 3, 4, std::vector<const char*>(6, "-4.9e-324"),
                                 "CM=SINGLE TM=WARN", 0},
                      ExtremeRun{"subnormal-beside-normal",
                                 2,
                                 4,
                                 {kSmallest, "1e-310", "2.5e-308", "1", "2", "1.5"},
                                 "CM=SINGLE TM=FIND",
                                 0},
                      ExtremeRun{"subnormal-centroid",
                                 2,
                                 4,
                                 {kSmallest, "1e-310", "2.5e-308", "1e-320", "3e-315", "2e-322"},
                                 "CM=UPGMC TM=WARN",
                                 0},
                      ExtremeRun{"zeros", 2, 4, std::vector<const char*>(6, "0"), "CM=UPGMA TM=WARN", 0},
                      ExtremeRun{"largest-taken", 2, 3, {"8.9e200", "-8.9e200", "1"}, "CM=COMPLETE TM=WARN", 0},
                      ExtremeRun{"too-large-warn", 2, 3, {"1", "1e308", "2"}, "CM=UPGMA TM=WARN", 1},
                      ExtremeRun{"too-large-find", 2, 3, {"1.7976931348623157e308", "1", "2"}, "CM=UPGMA TM=FIND", 1}),
    [](const auto& test) {
      std::string name = test.param.name;
      std::erase(name, '-');
      return name;
    });

}  // namespace
