// What a module writes reads back whatever comments its inputs hold: inputs
// with as many comment lines (or characters) as the readers take go through
// a module, one input or several feeding one output, and then through OUTPUT.
// Each output keeps the newest input comments and the module's title.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "rtl/TextFile.h"
#include "tests/support/Qmbrun.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCommentLineLimit = 65536;  // what the readers take before one header

// `count` comment lines "<tag> 1" .. "<tag> <count>".
std::string Comments(const std::string& tag, int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) text += "\"" + tag + " " + std::to_string(k) + "\r\n";
  return text;
}

// A fixture's text from its first line that is no comment.
std::string Body(const std::string& fixture) {
  const std::string text = rtl::ReadWholeFile((fs::path(MORVA_FIXTURES) / fixture).string());
  std::size_t at = 0;
  while (at < text.size() && text[at] == '"') at = text.find('\n', at) + 1;
  return text.substr(at);
}

// Two groups of two variables (rows) and four observations.
const std::string kGroup1 = "1 2 4 0\r\n1 2 3 5\r\n2 1 4 3\r\n";
const std::string kGroup2 = "1 2 4 0\r\n2 4 3 6\r\n1 2 2 5\r\n";

// The comment lines before the first header of a file.
std::vector<std::string> LeadingComments(const fs::path& file) {
  rtl::TextReader f(file.string());
  std::vector<std::string> comments;
  std::string line;
  while (f.ReadLine(line) && !line.empty() && line[0] == '"') comments.push_back(line.substr(1));
  return comments;
}

TEST(CopiedComments, OutputsOfFullyCommentedInputsReadBack) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string command;
    std::vector<std::string> outputs;
    std::string newest;  // the newest input comment, kept before the title
  };
  // 16 lines of 1 MiB with quote and line end: as many characters as the readers take.
  std::string longComments;
  for (int k = 1; k <= 16; ++k) {
    const std::string text = "long " + std::to_string(k);
    longComments += "\"" + text + std::string((1 << 20) - 3 - text.size(), '.') + "\r\n";
  }
  const std::string data = "1 3 2 0\r\n1 2\r\n3 5\r\n4 4\r\n";
  const Case cases[] = {
      {"SimintLines",
       {{"d.qmx", Comments("d", kCommentLineLimit) + data}},
       "*SIMINT O=d.qmx R=o.dis",
       {"o.dis"},
       "d 65536"},
      {"SimintCharacters", {{"d.qmx", longComments + data}}, "*SIMINT O=d.qmx R=o.dis", {"o.dis"}, ""},
      {"PoolvcGroups",
       {{"g.qmx", Comments("g1", kCommentLineLimit) + kGroup1 + Comments("g2", kCommentLineLimit) + kGroup2}},
       "*POOLVC O=g.qmx M=m.qmx V=v.qmx GS=n.qmx",
       {"m.qmx", "v.qmx", "n.qmx"},
       "g2 65536"},
      {"CpcaGroups",
       {{"g.qmx", Comments("g1", kCommentLineLimit) + kGroup1 + Comments("g2", kCommentLineLimit) + kGroup2}},
       "*CPCA O=g.qmx N=1 B=b.qmx LAM=l.qmx COV=c.qmx",
       {"b.qmx", "l.qmx", "c.qmx"},
       "g2 65536"},
      {"ConsensTwoTrees",
       {{"t1.tre", Comments("t1", kCommentLineLimit) + Body("consens/golden/first.tre")},
        {"t2.tre", Comments("t2", kCommentLineLimit) + Body("consens/golden/second.tre")}},
       "*CONSENS O1=t1.tre O2=t2.tre R=c.tre",
       {"c.tre"},
       "t2 65536"},
      {"ProjDataAndFactors",
       {{"p.qmx", Comments("p", kCommentLineLimit) + Body("ordination/points.qmx")},
        {"f.qmx", Comments("f", kCommentLineLimit) + Body("ordination/factors.qmx")}},
       "*PROJ O=p.qmx F=f.qmx PT=MULT R=o.qmx",
       {"o.qmx"},
       "f 65536"},
      {"TpswtsDataAndReference",
       {{"l.qmx", Comments("l", kCommentLineLimit) + Body("tpswts/land2.qmx")},
        {"r.qmx", Comments("r", kCommentLineLimit) + Body("tpswts/land2-ref-row.qmx")}},
       "*TPSWTS O=l.qmx REF=r.qmx W=w.qmx",
       {"w.qmx"},
       "r 65536"},
  };
  for (const Case& c : cases) {
    const fs::path folder = qmbtest::FreshFolder(fs::path("shell") / "copied-comments" / c.name);
    for (const auto& [name, text] : c.files) {
      rtl::TextWriter f((folder / name).string());
      f.Write(text);
      f.Close();
    }
    std::string batch = c.command + "\r\n";
    for (const std::string& output : c.outputs) batch += "*OUTPUT O=" + output + "\r\n";
    rtl::TextWriter f((folder / "run.qmb").string());
    f.Write(batch);
    f.Close();

    const qmbtest::Outcome outcome = qmbtest::Run(folder, "run.qmb");
    EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.err;
    for (const std::string& output : c.outputs) {
      const std::vector<std::string> comments = LeadingComments(folder / output);
      EXPECT_LE(comments.size(), static_cast<std::size_t>(kCommentLineLimit)) << c.name << " " << output;
      if (c.newest.empty()) continue;
      const auto newest = std::find(comments.begin(), comments.end(), c.newest);
      ASSERT_NE(newest, comments.end()) << c.name << " " << output;
      EXPECT_LT(newest + 1, comments.end()) << c.name << " " << output << ": no title after the input's comments";
    }
  }
}

}  // namespace
