// Inputs that once ran away with a run's memory, and the words of the
// warnings about the value 9999, through qmbrun as a user runs it: a header
// that claims more than its file holds is refused before the room is taken,
// a run over many data sets holds its memory, and a warning names what the
// module sees.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "matrix/MatrixFiles.h"
#include "rtl/TextFile.h"
#include "tests/support/EndlessInput.h"
#include "tests/support/Qmbrun.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The address space a run may take: a few times what qmbrun needs with its
// libraries, far below the room a header of millions of values would ask for.
constexpr rlim_t kAddressSpace = rlim_t{512} << 20;
// What a run may hold beyond a run over one small data set of the module.
constexpr long kHeadroomKilobytes = 16 * 1024;

constexpr std::string_view kNextDataSet = "---- next dataset ----";

void WriteFile(const fs::path& path, const std::string& text) {
  rtl::TextWriter writer(path.string());
  writer.Write(text);
  writer.Close();
}

// What a run of qmbrun gave, and the most memory it held at once.
struct TMeasuredRun {
  int status = -1;           // the exit status; -1 when it did not exit
  std::string listingStart;  // the first 64 KiB of the listing (LF line ends)
  std::size_t dataSets = 0;  // how many "---- next dataset ----" the listing holds
  std::string messages;      // standard error
  long peakKilobytes = 0;    // its largest resident size
};

// Counts the separators of data sets in a listing that comes in pieces.
class TSeparatorCount {
 public:
  void Take(std::string_view piece) {
    carried_.append(piece);
    std::size_t after = 0;  // past the last separator counted
    for (std::size_t at; (at = carried_.find(kNextDataSet, after)) != std::string::npos;) {
      ++count_;
      after = at + kNextDataSet.size();
    }
    // What may be the start of a separator that the next piece ends.
    const std::size_t partial = kNextDataSet.size() - 1;
    carried_.erase(0, std::max(after, carried_.size() > partial ? carried_.size() - partial : 0));
  }
  std::size_t Count() const { return count_; }

 private:
  std::string carried_;
  std::size_t count_ = 0;
};

// Runs qmbrun on the batch file in the folder as qmbtest::Run does, with its
// address space limited (not under AddressSanitizer, which reserves far more
// for its own use, and keeps no freed memory aside there), and measures it.
TMeasuredRun RunMeasured(const fs::path& folder, const std::string& batch) {
  const std::string config = (folder / "config").string();
  const std::string messages = (folder / "messages.txt").string();
  std::string asanOptions = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  asanOptions +=
      (asanOptions.empty() ? "" : ":") + std::string("quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
  int listing[2];
  if (pipe(listing) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(listing[0]);
    const int err = open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (err < 0 || in < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(listing[1], 1);
    dup2(err, 2);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("SOURCE_DATE_EPOCH", "0", 1);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("QT_LOGGING_RULES");
    if (kSanitized) {
      setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
    } else {
      const rlimit limit{kAddressSpace, kAddressSpace};
      setrlimit(RLIMIT_AS, &limit);
    }
    execl(QMBRUN, QMBRUN, batch.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(listing[1]);
  TMeasuredRun run;
  TSeparatorCount separators;
  char buffer[1 << 16];
  for (ssize_t n; (n = read(listing[0], buffer, sizeof buffer)) > 0;) {
    const std::string_view piece(buffer, static_cast<std::size_t>(n));
    if (run.listingStart.size() < sizeof buffer) run.listingStart.append(piece.substr(0, sizeof buffer));
    separators.Take(piece);
  }
  close(listing[0]);
  int status = 0;
  rusage usage{};
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
  }
  run.dataSets = separators.Count();
  run.messages = rtl::ReadWholeFile(messages);
  return run;
}

// A run of the command over `input`, the file named in.qmx in the folder.
TMeasuredRun RunOnFile(const fs::path& folder, const std::string& command, const std::string& input) {
  WriteFile(folder / "in.qmx", input);
  WriteFile(folder / "run.qmb", command + "\r\n");
  return RunMeasured(folder, "run.qmb");
}

// A header claiming far more values than its file holds, of every kind of
// matrix and labels: refused at the header, with the listing's own size
// words, before the module takes room for the matrix. A regression that takes
// the room fails under the address-space limit or passes the memory bound.
TEST(QmbrunInputs, AHeaderTheFileCannotFillIsRefusedBeforeRoomIsTaken) {
  struct Case {
    const char* name;
    std::string command;  // reads in.qmx
    std::string input;
    std::string message;  // standard error, whole
  };
  const std::string output = "*OUTPUT O=in.qmx";
  const std::string refused = "): Matrix header gives a size (";
  const auto message = [&](const std::string& command, const std::string& size, int line) {
    return "line 1 (" + command + refused + size +
           ") that the rest of the input file cannot hold.\nMatrix header on line " + std::to_string(line) +
           " of input file.\n";
  };
  const std::vector<Case> cases = {
      {"TreeThroughOutput", output, "\" huge\r\n5 2000000000 2 0\r\n1 2 3\r\n", message(output, "2000000000 by 2", 2)},
      {"TreeThroughCoph", "*COPH O=in.qmx R=c.qmx", "\" huge\r\n5 2000000000 2 0\r\n1 2 3\r\n",
       message("*COPH O=in.qmx R=c.qmx", "2000000000 by 2", 2)},
      {"Rectangular", output, "1 1000000 1000 0\r\n1 2\r\n", message(output, "1000000 by 1000", 1)},
      {"Symmetric", output, "2 60000 60000 0\r\n0\r\n", message(output, "60000 by 60000", 1)},
      {"Diagonal", output, "4 200000000 200000000 0\r\n1\r\n", message(output, "200000000 by 200000000", 1)},
      {"Graph", output, "7 5 300000000 0\r\n1 2 0.5\r\n", message(output, "5 by 300000000", 1)},
      {"Labels", output, "1 30000000L 1 0\r\nabc\r\n", message(output, "30000000 by 1", 1)},
  };
  const fs::path base = qmbtest::FreshFolder(fs::path("tools") / "inputs" / "HugeHeader");
  const TMeasuredRun small = RunOnFile(base, output, "\" small\r\n5 3 2 0\r\n1 1.0\r\n2 2.0\r\n3\r\n");
  ASSERT_EQ(small.status, 0) << small.messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = qmbtest::FreshFolder(fs::path("tools") / "inputs" / "HugeHeader" / c.name);
    const TMeasuredRun run = RunOnFile(folder, c.command, c.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.messages, c.message);
    EXPECT_LE(run.peakKilobytes, small.peakKilobytes + kHeadroomKilobytes);
  }

  // A pipe has no size: what it gives before it ends is what counts.
  const fs::path folder = qmbtest::FreshFolder(fs::path("tools") / "inputs" / "HugeHeader" / "Pipe");
  const testsupport::FedPipe pipe(folder / "in.fifo", "\" huge\r\n5 2000000000 2 0\r\n1 2 3\r\n", 1);
  WriteFile(folder / "run.qmb", "*OUTPUT O=in.fifo\r\n");
  const TMeasuredRun run = RunMeasured(folder, "run.qmb");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.messages, message("*OUTPUT O=in.fifo", "2000000000 by 2", 2));
  EXPECT_LE(run.peakKilobytes, small.peakKilobytes + kHeadroomKilobytes);
}

// The lower triangle of a matrix of n objects or variables labelled by
// prefix and number, as a matrix file of the type holds it: value(i, j).
template <class Value>
std::string LowerTriangle(int type, int n, const char* prefix, Value value) {
  std::string text =
      "\" set\r\n" + std::to_string(type) + " " + std::to_string(n) + "L " + std::to_string(n) + " 0\r\n";
  for (int i = 1; i <= n; ++i) text += prefix + std::to_string(i) + (i < n ? " " : "\r\n");
  char number[32];
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) {
      std::snprintf(number, sizeof number, "%.4f", value(i, j));
      text += number;
      text += j < i ? " " : "\r\n";
    }
  }
  return text;
}

// Many data sets through a pipe: the run reaches their end, lists every one,
// and holds no more memory than over a single data set, whatever it would
// keep of each (its listing, results kept for plotting). Each module keeps
// some kilobytes a data set where it kept them all.
TEST(QmbrunInputs, ManyDataSetsThroughAPipeHoldTheirMemory) {
  struct Case {
    const char* name;
    std::string command;  // reads PIPE
    std::string dataSet;
    std::size_t copies;
  };
  const std::vector<Case> cases = {
      // The listing of every data set.
      {"Output", "*OUTPUT O=PIPE", "\" set\r\n1 3L 3 0\r\na b c\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\n", 40000},
      // Eigenvectors kept for the plot buttons, which a batch never shows: of
      // a covariance matrix, the Hilbert matrix plus the identity.
      {"Eigen", "*EIGEN O=PIPE N=12",
       LowerTriangle(mtSimilarity, 12, "v", [](int i, int j) { return 1.0 / (i + j - 1) + (i == j ? 1 : 0); }), 10000},
      // Trees kept for the tree plot: of additive distances, OTU i on a
      // branch of its own from point i of a path.
      {"Njoin", "*NJOIN O=PIPE",
       LowerTriangle(mtDissimilarity, 30, "t",
                     [](int i, int j) {
                       const auto along = [](int k) { return k + 0.1 * k * k; };
                       return i == j ? 0.0 : 2 + 0.37 * (i + j) + along(i) - along(j);
                     }),
       15000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = [&](const char* name, std::size_t copies) {
      const fs::path folder = qmbtest::FreshFolder(fs::path("tools") / "inputs" / "ManyDataSets" / c.name / name);
      const testsupport::FedPipe pipe(folder / "in.fifo", c.dataSet, copies);
      std::string command = c.command;
      command.replace(command.find("PIPE"), 4, "in.fifo");
      WriteFile(folder / "run.qmb", command + "\r\n");
      return RunMeasured(folder, "run.qmb");
    };
    const TMeasuredRun one = run("One", 1);
    ASSERT_EQ(one.status, 0) << one.messages;
    const TMeasuredRun many = run("Many", c.copies);
    EXPECT_EQ(many.status, 0) << many.messages;
    EXPECT_EQ(many.messages, "");
    EXPECT_EQ(many.dataSets, c.copies - 1) << "every data set listed";
    EXPECT_LE(many.peakKilobytes, one.peakKilobytes + kHeadroomKilobytes);
  }
}

// A warning about the value 9999 names what the module sees: the variance
// of a variable in EIGEN's covariance matrix, and OTUs and similarities in a
// matrix whose diagonal is 1 but where 9999 stands (no correlation is 9999);
// in MXCOMP's distances, a pair of OTUs, and never a pair that either matrix
// declares missing, which is left out and neither taken as a value nor
// counted among the distances.
TEST(QmbrunInputs, AWarningOf9999NamesWhatTheModuleSees) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
    std::string command;
    std::string warning;  // after "line 1 (<command>): warning: "; empty: no message at all
    bool graphics = false;
  };
  const std::string y = "2 4L 4 0\r\na b c d\r\n0\r\n1 0\r\n2 3 0\r\n4 5 7 0\r\n";
  // The same distances, but (a, b) declared missing.
  const std::string yMissing = "2 4L 4 1 -1\r\na b c d\r\n0\r\n-1 0\r\n2 3 0\r\n4 5 7 0\r\n";
  const std::vector<Case> cases = {
      {"EigenVariance",
       {{"v.qmx", "3 3L 3 0\r\ninc len wid\r\n9999\r\n1 4\r\n2 1 5\r\n"}},
       "*EIGEN O=v.qmx",
       "The input holds the value 9999, which may mark a value that could not be computed, for the variance of 1 "
       "variable: inc; taken as a value, the largest variance or covariance of the input"},
      {"EigenSimilarityOfOtus",
       {{"s.qmx", "3 3L 3 0\r\nrat cat dog\r\n1\r\n9999 1\r\n0.2 0.3 1\r\n"}},
       "*EIGEN O=s.qmx",
       "The input holds the value 9999, which may mark a coefficient that could not be computed, for 1 pair of OTUs: "
       "(rat, cat); taken as a value, the largest similarity of the input"},
      {"EigenSimilarityOfUnlabelledOtusWithThemselves",
       {{"s.qmx", "3 3 3 0\r\n9999\r\n9999 1\r\n9999 0.3 1\r\n"}},
       "*EIGEN O=s.qmx",
       "The input holds the value 9999, which may mark a coefficient that could not be computed, for 2 pairs of OTUs: "
       "(1, 2), (1, 3), and 1 OTU with itself: 1; taken as a value, the largest similarity of the input"},
      {"MxcompDeclaredMissing9999",
       {{"x.qmx", "2 4L 4 1 9999\r\na b c d\r\n0\r\n9999 0\r\n2 3 0\r\n4 5 6 0\r\n"}, {"y.qmx", y}},
       "*MXCOMP X=x.qmx Y=y.qmx",
       "",
       true},
      {"MxcompDeclaredMissingOther",
       {{"x.qmx", "2 4L 4 1 99999\r\na b c d\r\n0\r\n99999 0\r\n9999 3 0\r\n4 5 6 0\r\n"}, {"y.qmx", y}},
       "*MXCOMP X=x.qmx Y=y.qmx",
       "The input holds the value 9999, which may mark a coefficient that could not be computed, for 1 pair of OTUs: "
       "(a, c); taken as a value, the largest distance of the input",
       true},
      {"MxcompMarkWhereTheOtherIsMissing",
       {{"x.qmx", "2 4L 4 0\r\na b c d\r\n0\r\n9999 0\r\n2 3 0\r\n4 5 6 0\r\n"}, {"y.qmx", yMissing}},
       "*MXCOMP X=x.qmx Y=y.qmx",
       "",
       true},
      {"MxcompMarkTakenAndLeftOut",
       {{"x.qmx", "2 4L 4 0\r\na b c d\r\n0\r\n9999 0\r\n9999 3 0\r\n4 5 6 0\r\n"}, {"y.qmx", yMissing}},
       "*MXCOMP X=x.qmx Y=y.qmx",
       "The input holds the value 9999, which may mark a coefficient that could not be computed, for 1 pair of OTUs: "
       "(a, c); taken as a value, the largest distance of the input",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifndef MORVA_WITH_WINDOWS
    if (c.graphics) continue;  // the graphics modules are built with windows only
#endif
    const fs::path folder = qmbtest::FreshFolder(fs::path("tools") / "inputs" / "Warnings" / c.name);
    for (const auto& [name, contents] : c.files) WriteFile(folder / name, contents);
    WriteFile(folder / "run.qmb", c.command + "\r\n");
    const TMeasuredRun run = RunMeasured(folder, "run.qmb");
    EXPECT_EQ(run.status, 0);
    if (c.warning.empty()) {
      EXPECT_EQ(run.messages, "");
      EXPECT_EQ(run.listingStart.find("9999, which"), std::string::npos) << run.listingStart;
    } else {
      EXPECT_EQ(run.messages, "line 1 (" + c.command + "): warning: " + c.warning + "\n");
      EXPECT_NE(run.listingStart.find("\nWarning: " + c.warning + "\n"), std::string::npos) << run.listingStart;
    }
  }
}

}  // namespace
