// Failures that once passed for success, run through qmbrun as a user runs
// it: each batch must stop at the failing command with exit status 1 and the
// message naming the batch line, the command after it must not run, and no
// output of the failing command may be left looking complete: an output that
// existed before keeps its contents, and no other one exists.
//
// A few commands once lost something silently without failing: those batches
// must end with exit status 0, standard error saying what it must, and their
// last command reading the outputs back.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "rtl/AtomicFile.h"
#include "rtl/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GenerousWait.h"
#include "tests/support/Qmbrun.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/ArtefactFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture(const char* path) { return rtl::ReadWholeFile((fs::path(MORVA_FIXTURES) / path).string()); }

void WriteFile(const fs::path& path, const std::string& text) {
  rtl::TextWriter writer(path.string());
  writer.Write(text);
  writer.Close();
}

// Writes the files (name, contents) in the folder, making the folders they need.
void WriteFiles(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, contents] : files) {
    fs::create_directories((folder / name).parent_path());
    WriteFile(folder / name, contents);
  }
}

struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // written to the run's folder: name, contents
  std::string batch;                                       // its last command reads in.qmx and must never run
  std::string message;                                     // standard error, whole; FOLDER/ stands for the run's folder
  std::vector<std::string> outputs;                        // the failing command's output files
  const char* settings = nullptr;                          // a line of [Config] in morva.ini
  bool graphics = false;                                   // needs the graphics modules
  std::string parameters{};                                // the batch parameters, as a shell takes them
  bool completes = false;  // the batch runs to its end, its last command reading the outputs
  std::string options{};   // qmbrun's options before the batch file
  // Symbolic links made before the run: name, what it leads to. An output
  // among them stays that link; the file it leads to is written when the
  // command writes the output, and keeps its contents when the command fails.
  std::vector<std::pair<std::string, std::string>> links{};
  rlim_t fileSizeLimit = 0;  // writes past this many bytes fail as on a full file system; 0: no limit
  std::function<void(const fs::path& folder)> prepare{};  // links, folders and permissions the files need
  bool unprivileged = false;  // qmbrun runs as a user without privileges, who owns the folder
  std::function<void(const fs::path& folder)> afterwards{};  // what else holds of the files afterwards
  std::string listingEnd{};  // the end of the listing (LF line ends), FOLDER/ as above; empty: not checked
  // Words before qmbrun in its command (a tracer that injects faults).
  std::string wrapper{};
  // A file system of this size (tmpfs) mounted on the folder "small" before
  // the files are written; without the right to mount, the case is skipped.
  const char* smallFileSystem = nullptr;
  // Outputs the failing command damaged: they differ from what they held.
  std::vector<std::string> damaged{};
};

// A rectangular matrix any module can read; the command after a failing one
// reads it.
const std::pair<std::string, std::string> kIn = {"in.qmx", qmbtest::kSmallMatrix};
const std::pair<std::string, std::string> kOld = {"old.qmx", qmbtest::kEarlierResult};
const std::string kNext = "*OUTPUT O=in.qmx\r\n";
// Two small trees, a plot of two pages; a picture in the place of the first,
// and a link in the place of the second to a file elsewhere.
const std::pair<std::string, std::string> kTwoTrees = {"t2.qmx", qmbtest::kTwoSmallTrees};
const std::pair<std::string, std::string> kOldPicture = {"pics/Tree-1-1.png", "an earlier picture"};
const std::pair<std::string, std::string> kElsewhere = {"elsewhere.png", "a picture kept elsewhere"};
const std::pair<std::string, std::string> kPictureLink = {"pics/Tree-1-2.png", "../elsewhere.png"};
// Values a computation overflows on.
const std::pair<std::string, std::string> kBig = {"big.qmx", "1 3 2 0\r\n1 2\r\n3 1e308\r\n-1e308 7\r\n"};

// The file has the permission bits and belongs to the user the batch ran as.
void ExpectOwnedAs(const fs::path& file, unsigned mode) {
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0) << file;
  EXPECT_EQ(status.st_mode & 07777, mode) << file;
  EXPECT_EQ(status.st_uid, testsupport::UnprivilegedIds().uid) << file;
}

// A folder of the user's that the user may not write: the user's outputs
// there are written in place.
void ShutFolder(const fs::path& folder) { fs::permissions(folder, fs::perms(0555)); }

// A matrix of 300 objects, whose distances fill far more than 32 KB.
std::string ThreeHundredObjects() {
  std::string text = "1 300 2 0\r\n";
  for (int i = 0; i < 300; ++i) text += std::to_string(i % 17) + " " + std::to_string(i % 23) + "\r\n";
  return text;
}

// Runs qmbrun through strace, which makes system calls fail as the option
// says. The leak checker of a sanitizer build cannot work under a tracer.
std::string Injecting(const std::string& faults) {
  return "env ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e inject=" + faults + " ";
}

// The permission bits a new file gets: 0666 less the umask (which the runs inherit).
unsigned NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void ExpectMode(const fs::path& file, unsigned mode) {
  struct stat status {};
  ASSERT_EQ(lstat(file.c_str(), &status), 0) << file;
  EXPECT_EQ(status.st_mode & 07777, mode) << file;
}

// A correlation matrix of three variables, and EIGEN's two outputs of it as
// they were before.
const std::pair<std::string, std::string> kCorr = {"corr.qmx", "3 3 3 0\r\n1\r\n0.5 1\r\n0.2 0.3 1\r\n"};
const std::string kEigen = "*EIGEN O=corr.qmx N=3 R=vec.qmx VAL=val.qmx\r\n";
const std::pair<std::string, std::string> kOldVectors = {"vec.qmx", "\" earlier vectors\r\n1 1 1 0\r\n5\r\n"};
const std::pair<std::string, std::string> kOldValues = {"val.qmx", "\" earlier values\r\n1 1 1 0\r\n7\r\n"};
// A two-page tree's pictures as they were before.
const std::pair<std::string, std::string> kOldPage2 = {"pics/Tree-1-2.png", "another earlier picture"};

// old.qmx as its owner made it read-only, and as it must stay.
void MakeOldReadOnly(const fs::path& folder) { fs::permissions(folder / "old.qmx", fs::perms(0444)); }
void OldStaysReadOnly(const fs::path& folder) { ExpectOwnedAs(folder / "old.qmx", 0444); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The files (and their modes) that openat made, read from an strace log.
std::vector<std::string> CreationsNotPrivate(const fs::path& log) {
  std::vector<std::string> found;
  std::istringstream lines(rtl::ReadWholeFile(log.string()));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("O_CREAT") != std::string::npos && line.find(", 0600)") == std::string::npos) found.push_back(line);
  }
  return found;
}

// A link planted by another user in a shared folder, that leads to a file of
// the user's; an output through it is refused whatever the permission.
Case PlantedLink(const char* name, const std::string& batch, const std::string& options, const std::string& message) {
  return {.name = name,
          .files = {kIn, {"precious.qmx", kOld.second}},
          .batch = batch + kNext,
          .message = message,
          .outputs = {"share/out.qmx"},
          .options = options,
          .links = {{"share/out.qmx", "../precious.qmx"}},
          .prepare = [](const fs::path& folder) {
            fs::permissions(folder / "share", fs::perms(01777));
            const testsupport::UserIds other = testsupport::UnprivilegedIds();
            ASSERT_EQ(lchown((folder / "share" / "out.qmx").c_str(), other.uid, other.gid), 0);
          }};
}

// Outputs as the one write path puts them in place: links followed only
// where the system would follow them, files made private, names of any
// length, the temporary folder of the write in place.
std::vector<Case> WritePathCases() {
  std::string longName;
  for (int i = 0; i < 60; ++i) longName += "\xF0\x9D\x90\x80";  // 60 letters of four bytes
  longName += ".qmx";
  const std::string longEigen = "*EIGEN O=corr.qmx N=3 R=" + longName + " VAL=val.qmx\r\n";
  const std::string stand = "*STAND O=in.qmx R=share/out.qmx\r\n";
  const std::string refused =
      "line 1 (*STAND O=in.qmx R=share/out.qmx): Cannot open output file for standardized "
      "data: share/out.qmx (Permission denied)\n";
  std::vector<Case> cases = {
      {.name = "AppendOntoALinkIntoNoFolder",
       .files = {kIn},
       .batch = "*CONFIG OW=A\r\n*STAND O=in.qmx R=dang.qmx\r\n" + kNext,
       .message = "line 2 (*STAND O=in.qmx R=dang.qmx): Cannot open output file for standardized data: "
                  "FOLDER/dang.qmx (No such file or directory)\n",
       .outputs = {"dang.qmx"},
       .links = {{"dang.qmx", "nowhere/app.qmx"}},
       .wrapper = "timeout 60"},
      {.name = "AppendOntoALinkToNoFileYet",
       .files = {kIn},
       .batch = "*CONFIG OW=A\r\n*STAND O=in.qmx R=dang.qmx\r\n*OUTPUT O=app.qmx\r\n",
       .message = "",
       .outputs = {"dang.qmx"},
       .completes = true,
       .links = {{"dang.qmx", "app.qmx"}},
       .afterwards = [](const fs::path& folder) { EXPECT_TRUE(fs::is_regular_file(folder / "app.qmx")); },
       .wrapper = "timeout 60"},
      // Each file the run makes is made readable by its owner alone: the
      // temporary files beside new and old outputs, and those an append makes.
      {.name = "EveryFileIsMadePrivate",
       .files = {kIn, kCorr, kOldValues},
       .batch = kEigen + "*CONFIG OW=A\r\n*STAND O=in.qmx R=val.qmx\r\n*OUTPUT O=vec.qmx\r\n",
       .message = "",
       .outputs = {"vec.qmx", "val.qmx"},
       .completes = true,
       .options = "--overwrite",
       .afterwards =
           [](const fs::path& folder) {
             EXPECT_EQ(CreationsNotPrivate(folder / "calls.log"), std::vector<std::string>{});
             ExpectMode(folder / "vec.qmx", NewFileMode());
           },
       .wrapper = "env ASAN_OPTIONS=detect_leaks=0 strace -f -o calls.log -e trace=open,openat,creat"},
      // A name of 60 letters of four bytes each is kept like any other while
      // the outputs go in place: the other's rename fails and both are old.
      {.name = "EigenOutputOfALongNameIsPutBack",
       .files = {kIn, kCorr, {longName, kOldVectors.second}, kOldValues},
       .batch = longEigen + kNext,
       // Messages shorten a long batch line.
       .message = "line 1 (" + longEigen.substr(0, 24 + 8 * 4) +
                  "...): I/O error saving matrix - disk full? (Input/output error)\n",
       .outputs = {longName, "val.qmx"},
       .options = "--overwrite",
       .wrapper = Injecting("rename,renameat,renameat2:error=EIO:when=2")},
      // The write in place of the user's file in a shut folder cannot wait in
      // a temporary folder the user may not write: the message names it.
      {.name = "TemporaryFolderTheUserMayNotWrite",
       .files = {kIn, {"shut/f.qmx", kOld.second}},
       .batch = "*STAND O=in.qmx R=shut/f.qmx\r\n" + kNext,
       .message = "line 1 (*STAND O=in.qmx R=shut/f.qmx): Cannot open output file for standardized data: "
                  "shut/f.qmx (temporary folder FOLDER/.tmp: Permission denied)\n",
       .outputs = {"shut/f.qmx"},
       .settings = "OverWrite=O",
       .prepare =
           [](const fs::path& folder) {
             ShutFolder(folder / "shut");
             fs::permissions(folder / ".tmp", fs::perms(0555));
           },
       .unprivileged = true},
  };
  // Only root can plant a link of another user's.
  if (testsupport::RunningAsRoot()) {
    cases.push_back(PlantedLink("PlantedLinkOverwritten", stand, "--overwrite", refused));
    cases.push_back(
        PlantedLink("PlantedLinkWithOwO", "*CONFIG OW=O\r\n" + stand, "", Replaced(refused, "line 1", "line 2")));
    cases.push_back(PlantedLink(
        "PlantedLinkAppendedTo", "*CONFIG OW=A\r\n" + stand, "",
        Replaced(Replaced(refused, "line 1", "line 2"), "Cannot open output file", "Cannot append to output file")));
  }
  return cases;
}

std::vector<Case> Cases() {
  const std::vector<std::pair<std::string, std::string>> cva = {kIn,
                                                                {"m4.qmx", Fixture("cva/four-means.qmx")},
                                                                {"s4.qmx", Fixture("cva/four-sizes.qmx")},
                                                                {"v4.qmx", Fixture("cva/four-within.qmx")},
                                                                {"v5.qmx", Fixture("cva/five-within.qmx")},
                                                                {"m5.qmx", Fixture("cva/five-means.qmx")}};
  const std::vector<std::pair<std::string, std::string>> genetic = {kIn,
                                                                    {"g.qmx", Fixture("similarity/genetic.qmx")},
                                                                    {"loci.qmx", Fixture("similarity/loci.qmx")},
                                                                    {"n4.qmx", "1 4 1 0\r\n10\r\n12\r\n8\r\n10\r\n"},
                                                                    {"loci8.qmx", "1 1 8 0\r\n1 1 1 2 2 3 3 3\r\n"}};
  const std::pair<std::string, std::string> dis = {"dis.qmx", Fixture("sahn/golden/dis-noties.qmx")};
  const std::string sharing = "\nChoose another output file name.\n";
  const std::pair<std::string, std::string> r300 = {"r300.qmx", ThreeHundredObjects()};
  const std::pair<std::string, std::string> small = {"small/f.qmx", "1 2 2 0\r\n1 2\r\n3 4\r\n"};
  const std::pair<std::string, std::string> shut = {"shut/f.qmx", small.second};
  const auto shutSmall = [](const fs::path& folder) { ShutFolder(folder / "small"); };
  const auto shutShut = [](const fs::path& folder) { ShutFolder(folder / "shut"); };
  const std::string keptSmall =
      "I/O error saving matrix - disk full? (No space left on device)\nThe file was kept as it was: small/f.qmx";
  const std::string ioError = "I/O error saving matrix - disk full? (Input/output error)";
  const std::string bothNotWritten = "Output file not written: vec.qmx\nOutput file not written: val.qmx\n\n\n";
  // EIGEN's outputs with the rename of the `at`th failing (and further
  // faults): both stay as they were, or absent, and the listing names both.
  const auto eigenRenameFails = [&](const char* name, int at, std::vector<std::pair<std::string, std::string>> files,
                                    const std::string& faults = {}) {
    return Case{.name = name,
                .files = std::move(files),
                .batch = kEigen + kNext,
                .message = "line 1 (" + kEigen.substr(0, kEigen.size() - 2) + "): " + ioError + "\n",
                .outputs = {"vec.qmx", "val.qmx"},
                .options = "--overwrite",
                .listingEnd = "Run stopped: " + ioError + "\n" + bothNotWritten,
                .wrapper = Injecting("rename,renameat,renameat2:error=EIO:when=" + std::to_string(at) + faults)};
  };
  // The pages of a two-page tree with the rename of the `at`th failing.
  const auto pageRenameFails = [&](const char* name, int at) {
    const std::string reason = "Cannot replace file pics/Tree-1-" + std::to_string(at) + ".png: Input/output error";
    return Case{.name = name,
                .files = {kIn, kTwoTrees, kOldPicture, kOldPage2},
                .batch = "*TREE O=t2.qmx\r\n" + kNext,
                .message = "line 1 (*TREE O=t2.qmx): " + reason + "\n",
                .outputs = {"pics/Tree-1-1.png", "pics/Tree-1-2.png"},
                .graphics = true,
                .options = "--overwrite --plots pics --plot-format png",
                .listingEnd = "Run stopped: " + reason +
                              "\nOutput file not written: pics/Tree-1-1.png\nOutput file not written: "
                              "pics/Tree-1-2.png\n\n\n",
                .wrapper = Injecting("rename,renameat,renameat2:error=EIO:when=" + std::to_string(at))};
  };
  std::vector<Case> cases = {
      // An error box of the module, then a plain return.
      {"CvaVariableCountsDiffer",
       cva,
       "*CVA M=m4.qmx V=v5.qmx GS=s4.qmx CV=o.cv CS=o.cs\r\n" + kNext,
       "line 1 (*CVA M=m4.qmx V=v5.qmx GS=s4.qmx CV=o.cv CS=o.cs): Number of variables in VCV matrix does not match "
       "those in group means\n",
       {"o.cv", "o.cs"}},
      {"CvaNoRootAboveTheCutOff",
       cva,
       "*CVA M=m4.qmx V=v4.qmx GS=s4.qmx CO=5 CV=o.cv CS=o.cs\r\n" + kNext,
       "line 1 (*CVA M=m4.qmx V=v4.qmx GS=s4.qmx CO=5 CV=o.cv CS=o.cs): No canonical roots above the cut-off value: "
       "there are no canonical variates\n",
       {"o.cv", "o.cs"}},
      {"CvaMeansLeftOut",
       cva,
       "*CVA GS=s4.qmx V=v4.qmx CS=o.cs\r\n" + kNext,
       "line 1 (*CVA GS=s4.qmx V=v4.qmx CS=o.cs): Matrix of group means is required\n",
       {"o.cs"}},
      {"CvaSizesLeftOut",
       cva,
       "*CVA M=m4.qmx V=v4.qmx CS=o.cs\r\n" + kNext,
       "line 1 (*CVA M=m4.qmx V=v4.qmx CS=o.cs): Diagonal matrix of group sample sizes is required\n",
       {"o.cs"}},
      {"CvaVectorsLeftOut",
       cva,
       "*CVA M=m4.qmx GS=s4.qmx CS=o.cs\r\n" + kNext,
       "line 1 (*CVA M=m4.qmx GS=s4.qmx CS=o.cs): Canonical vectors are required\n",
       {"o.cs"}},
      {"CvaVectorsOfOtherVariables",
       cva,
       "*CVA M=m4.qmx GS=s4.qmx CV=m5.qmx CS=o.cs\r\n" + kNext,
       "line 1 (*CVA M=m4.qmx GS=s4.qmx CV=m5.qmx CS=o.cs): Number of variables in canonical vectors (2) does not "
       "match those in group means (3)\n",
       {"o.cs"}},
      {"CvaTestDataOfOtherVariables",
       cva,
       "*CVA M=m4.qmx V=v4.qmx GS=s4.qmx TD=m5.qmx CS=o.cs\r\n" + kNext,
       "line 1 (*CVA M=m4.qmx V=v4.qmx GS=s4.qmx TD=m5.qmx CS=o.cs): Number of variables in test data (2) does not "
       "match those in group means (3)\n",
       {"o.cs"}},
      {"SimgendSampleSizesOfWrongLength",
       genetic,
       "*SIMGEND O=g.qmx C=NEI-UB NA=n4.qmx L=3 LA=loci.qmx R=o.dis\r\n" + kNext,
       "line 1 (*SIMGEND O=g.qmx C=NEI-UB NA=n4.qmx L=3 LA=loci.qmx R=o.dis): Incorrect length of sample size array "
       "(4) "
       "does not match data\n",
       {"o.dis"}},
      {"SimgendLociOfWrongLength",
       genetic,
       "*SIMGEND O=g.qmx C=HILLIS LA=loci8.qmx R=o.dis\r\n" + kNext,
       "line 1 (*SIMGEND O=g.qmx C=HILLIS LA=loci8.qmx R=o.dis): Length of allele grouping array (8) does not match "
       "data\n",
       {"o.dis"}},
      {"SimgendLociLeftOut",
       genetic,
       "*SIMGEND O=g.qmx C=HILLIS R=o.dis\r\n" + kNext,
       "line 1 (*SIMGEND O=g.qmx C=HILLIS R=o.dis): Array giving grouping of alleles into loci is required\n",
       {"o.dis"}},
      {"SimgendSampleSizesLeftOut",
       genetic,
       "*SIMGEND O=g.qmx C=NEI-UB L=3 R=o.dis\r\n" + kNext,
       "line 1 (*SIMGEND O=g.qmx C=NEI-UB L=3 R=o.dis): Array of sample sizes for each OTU is required for this "
       "coefficient\n",
       {"o.dis"}},
      {"SimgendNumberOfLociLeftOut",
       genetic,
       "*SIMGEND O=g.qmx C=CHORD R=o.dis\r\n" + kNext,
       "line 1 (*SIMGEND O=g.qmx C=CHORD R=o.dis): Number of loci is required\n",
       {"o.dis"}},
      // Nothing to show and nothing said.
      {"MxplotEmptyInput",
       {kIn, {"e.qmx", ""}},
       "*MXPLOT O=e.qmx\r\n" + kNext,
       "line 1 (*MXPLOT O=e.qmx): Problem in reading input matrix header.\n",
       {},
       nullptr,
       true},
      {"MxplotCommentsOnly",
       {kIn, {"e.qmx", "\" nothing but a comment\r\n"}},
       "*MXPLOT O=e.qmx\r\n" + kNext,
       "line 1 (*MXPLOT O=e.qmx): Problem in reading input matrix header.\n"
       "No matrix header after line 1 of input file.\n",
       {},
       nullptr,
       true},
      {"MxcompEmptyInput",
       {kIn, dis, {"e.qmx", "\" nothing but a comment\r\n"}},
       "*MXCOMP X=e.qmx Y=dis.qmx\r\n" + kNext,
       "line 1 (*MXCOMP X=e.qmx Y=dis.qmx): Problem in reading input matrix header.\n"
       "No matrix header after line 1 of input file.\n",
       {},
       nullptr,
       true},
      // Files that the readers refuse, or a copy for a transformation.
      {"CorrespOneByOne",
       {kIn, {"t.qmx", "1 1 1 0\r\n5\r\n"}},
       "*CORRESP O=t.qmx RF=o.rf CF=o.cf VAL=o.val\r\n" + kNext,
       "line 1 (*CORRESP O=t.qmx RF=o.rf CF=o.cf VAL=o.val): Input matrix must have at least 2 rows and 2 columns\n",
       {"o.rf", "o.cf", "o.val"}},
      {"CorrespOneRow",
       {kIn, {"t.qmx", Fixture("corresp/golden/single.qmx")}},
       "*CORRESP O=t.qmx RF=o.rf CF=o.cf\r\n" + kNext,
       "line 1 (*CORRESP O=t.qmx RF=o.rf CF=o.cf): Input matrix must have at least 2 rows and 2 columns\n",
       {"o.rf", "o.cf"}},
      {"TransfWithoutCodes",
       {kIn},
       "*TRANSF O=in.qmx R=o.qmx\r\n" + kNext,
       "line 1 (*TRANSF O=in.qmx R=o.qmx): Transformation codes are required\n",
       {"o.qmx"}},
      // Outputs that are not written although the listing says so.
      {"ConfigRefusesOverwriting",
       {kIn, kOld},
       "*CONFIG OW=F\r\n*STAND O=in.qmx R=old.qmx\r\n" + kNext,
       "line 2 (*STAND O=in.qmx R=old.qmx): Output file exists and was not written: FOLDER/old.qmx\n",
       {"old.qmx"}},
      {"SettingRefusesOverwriting",
       {kIn, kOld},
       "*STAND O=in.qmx R=old.qmx\r\n" + kNext,
       "line 1 (*STAND O=in.qmx R=old.qmx): Output file exists and was not written: FOLDER/old.qmx\n",
       {"old.qmx"},
       "OverWrite=F"},
      {"EigenOneFileForTwoOutputs",
       {kIn, {"e.qmx", Fixture("ordination/eigen.qmx")}},
       "*EIGEN O=e.qmx R=a.qmx VAL=a.qmx\r\n" + kNext,
       "line 1 (*EIGEN O=e.qmx R=a.qmx VAL=a.qmx): Output files for Output eigenvector file and Output eigenvalue file "
       "are one file: a.qmx" +
           sharing,
       {"a.qmx"}},
      {"NjoinOneFileForTwoOutputs",
       {kIn, dis},
       "*NJOIN O=dis.qmx R1=a.qmx R2=./a.qmx\r\n" + kNext,
       "line 1 (*NJOIN O=dis.qmx R1=a.qmx R2=./a.qmx): Output files for Output tree file and Output graph file are one "
       "file: ./a.qmx" +
           sharing,
       {"a.qmx"}},
      {"SvdOneFileForTwoOutputs",
       {kIn, {"x.qmx", Fixture("ordination/svd6x4.qmx")}},
       "*SVD O=x.qmx L=a.qmx R=b.qmx VAL=a.qmx\r\n" + kNext,
       "line 1 (*SVD O=x.qmx L=a.qmx R=b.qmx VAL=a.qmx): Output files for Output left file and Output singular values "
       "are one file: a.qmx" +
           sharing,
       {"a.qmx", "b.qmx"}},
      {"CorrespOneFileForTwoOutputs",
       {kIn, {"t.qmx", Fixture("corresp/small.qmx")}},
       "*CORRESP O=t.qmx RF=a.qmx CF=a.qmx\r\n" + kNext,
       "line 1 (*CORRESP O=t.qmx RF=a.qmx CF=a.qmx): Output files for Row factor matrix and Column factor matrix are "
       "one file: a.qmx" +
           sharing,
       {"a.qmx"}},
      {"FourierOutlineWithoutExtent",
       {kIn, {"f.qmx", "1 2L 6 0\r\nround flat\r\n0 0 1 0 0 1\r\n0 0 0 0 0 0\r\n"}},
       "*FOURIER O=f.qmx S=ELLIP1 R=o.qmx\r\n" + kNext,
       "line 1 (*FOURIER O=f.qmx S=ELLIP1 R=o.qmx): The first harmonic of outline flat has no extent: it cannot be "
       "standardized by ELLIP1\n",
       {"o.qmx"}},
      // More objects than a module's storage holds: refused at the header,
      // with the one limit each module has.
      {"NjoinTooManyObjects",
       {kIn, {"big.qmx", "2 501 501 0\r\n"}},
       "*NJOIN O=big.qmx R1=o.tre R2=o.gra\r\n" + kNext,
       "line 1 (*NJOIN O=big.qmx R1=o.tre R2=o.gra): Input matrix is too large, maximum size is 500\n",
       {"o.tre", "o.gra"}},
      {"ConsensTooManyObjects",
       {kIn, {"big.tre", "5 501 2 0 0\r\n"}},
       "*CONSENS O1=big.tre R=o.tre\r\n" + kNext,
       "line 1 (*CONSENS O1=big.tre R=o.tre): Input matrix is too large, maximum size is 500\n",
       {"o.tre"}},
      {"MdscaleTooManyObjects",
       {kIn, {"big.qmx", "2 363 363 0\r\n"}},
       "*MDSCALE O=big.qmx R=o.qmx DH=o.dh\r\n" + kNext,
       "line 1 (*MDSCALE O=big.qmx R=o.qmx DH=o.dh): Input matrix is too large, maximum size is 362\n",
       {"o.qmx", "o.dh"}},
      // Settings no writer can use, and a batch parameter that cannot be.
      {"ConfigFormatNoWriterCanPrint",
       {kIn},
       "*CONFIG FF=999999999.5f\r\n" + kNext,
       "line 1 (*CONFIG FF=999999999.5f): Bad format\nField width (999999999) \nmust be at most 99.\n",
       {}},
      {"ConfigFormatOfPercentSigns",
       {kIn},
       "\" the bad parameter is found before anything runs\r\n*CONFIG FF=e\r\n*CONFIG FF=%%\r\n" + kNext,
       "line 3 (*CONFIG FF=%%): Bad parameter format\n",
       {}},
      // Said or kept, and the batch goes on.
      {.name = "SahnTiedTreeSearchCutShort",
       .files = {kIn, {"eq.qmx", "2 4 4 0\r\n0\r\n1 0\r\n1 1 0\r\n1 1 1 0\r\n"}},
       .batch = "*SAHN O=eq.qmx TM=FIND NT=2 R=o.tre\r\n*OUTPUT O=o.tre\r\n",
       .message = "line 1 (*SAHN O=eq.qmx TM=FIND NT=2 R=o.tre): warning: Search for tied trees aborted at limit of 2 "
                  "trees\n",
       .outputs = {"o.tre"},
       .completes = true},
      {.name = "BatchParameterWithABlank",
       .files = {{"my data.qmx", kIn.second}},
       .batch = "*STAND O=%1 R=o.qmx\r\n*OUTPUT O=o.qmx\r\n",
       .message = "",
       .outputs = {"o.qmx"},
       .parameters = "'my data.qmx'",
       .completes = true},
      // Numbers that no reader can read back: a module stops instead of writing them.
      {"SimintDistanceOverflows",
       {kIn, kBig},
       "*SIMINT O=big.qmx C=EUCLID R=o.dis\r\n" + kNext,
       "line 1 (*SIMINT O=big.qmx C=EUCLID R=o.dis): Row 2, column 1 of the matrix for output file FOLDER/o.dis "
       "overflowed (INF) and cannot be written.\n",
       {"o.dis"}},
      {"DcenterOverflows",
       {kIn, {"d.qmx", "2 3 3 0\r\n0\r\n1e308 0\r\n1 -1e308 0\r\n"}},
       "*DCENTER O=d.qmx R=o.qmx\r\n" + kNext,
       "line 1 (*DCENTER O=d.qmx R=o.qmx): Row 1, column 1 of the matrix for output file FOLDER/o.qmx overflowed (NAN) "
       "and cannot be written.\n",
       {"o.qmx"}},
      {"EigenValuesOverflow",
       {kIn, {"s.qmx", "3 2 2 0\r\n1e308\r\n1e308 1e308\r\n"}},
       "*EIGEN O=s.qmx R=o.vec VAL=o.val\r\n" + kNext,
       "line 1 (*EIGEN O=s.qmx R=o.vec VAL=o.val): Eigenvalue 1 overflowed (INF) and cannot be written.\n",
       {"o.vec", "o.val"}},
      {"SvdOverflows",
       {kIn, {"x.qmx", "1 2 2 0\r\n1e308 1e308\r\n1e308 -1e308\r\n"}},
       "*SVD O=x.qmx L=o.l R=o.r VAL=o.val\r\n" + kNext,
       "line 1 (*SVD O=x.qmx L=o.l R=o.r VAL=o.val): Sum of singular values overflowed (INF) and cannot be "
       "written.\n",
       {"o.l", "o.r", "o.val"}},
      {"CorrespListingOverflows",
       {kIn, {"t.qmx", "1 2 2 0\r\n1e308 1e308\r\n1e308 1e308\r\n"}},
       "*CORRESP O=t.qmx RF=o.rf CF=o.cf\r\n" + kNext,
       "line 1 (*CORRESP O=t.qmx RF=o.rf CF=o.cf): X2 overflowed (-INF) and cannot be written.\n",
       {"o.rf", "o.cf"}},
      {"MxcompListingOverflows",
       {kIn,
        {"x.qmx", "2 4 4 0\r\n0\r\n1e308 0\r\n-1e308 1e308 0\r\n1 2 3 0\r\n"},
        {"y.qmx", "2 4 4 0\r\n0\r\n1 0\r\n2 3 0\r\n4 5 6 0\r\n"}},
       "*MXCOMP X=x.qmx Y=y.qmx\r\n" + kNext,
       "line 1 (*MXCOMP X=x.qmx Y=y.qmx): SSx overflowed (INF) and cannot be written.\n",
       {},
       nullptr,
       true},
      // Runaway inputs: refused at once, whatever their size.
      {"CanplsHugeSize",
       {kIn, {"z.qmx", "3 2000000000 2000000000 0\r\n1\r\n"}},
       "*CANPLS O=z.qmx S=1 L=o.qmx\r\n" + kNext,
       "line 1 (*CANPLS O=z.qmx S=1 L=o.qmx): Matrix header gives a size (2000000000 by 2000000000) that the rest "
       "of the input file cannot hold.\nMatrix header on line 1 of input file.\n",
       {"o.qmx"}},
      {"EndlessInput",
       {kIn},
       "*STAND O=/dev/zero R=o.qmx\r\n" + kNext,
       "line 1 (*STAND O=/dev/zero R=o.qmx): Line too long for a matrix file (more than 16777216 characters) on line "
       "1 of input file.\n",
       {"o.qmx"}},
      {"WordTooLongForAnItem",
       {kIn, {"w.qmx", "1 1 2 0\r\n1 " + std::string(300, '9') + "\r\n"}},
       "*STAND O=w.qmx R=o.qmx\r\n" + kNext,
       "line 1 (*STAND O=w.qmx R=o.qmx): Word too long to be a matrix item (more than 255 characters): " +
           std::string(40, '9') + "... on line 2 of input file.\n",
       {"o.qmx"}},
      {"BadValueQuotedShort",
       {kIn, {"w.qmx", "1 1 2 0\r\n1 " + std::string(100, 'x') + "\r\n"}},
       "*STAND O=w.qmx R=o.qmx\r\n" + kNext,
       "line 1 (*STAND O=w.qmx R=o.qmx): Problem in reading value: " + std::string(40, 'x') +
           "... on data line 2 in input file.\n",
       {"o.qmx"}},
      {"BadHeaderWordQuotedShort",
       {kIn, {"w.qmx", std::string(100000, '1') + " 1 2 0\r\n1 2\r\n"}},
       "*STAND O=w.qmx R=o.qmx\r\n" + kNext,
       "line 1 (*STAND O=w.qmx R=o.qmx): Bad value for matrix type code: " + std::string(40, '1') +
           "...\nMatrix header on line 1 of input file.\n",
       {"o.qmx"}},
      // Degenerate inputs: a matrix with nothing to compute on, a setting
      // beyond what the data or plain sense allow, and a stored label longer
      // than any number.
      {"CvaMeansOfNoVariables",
       {kIn,
        {"m.qmx", "1 4 0 0\r\n\r\n\r\n\r\n\r\n"},
        {"v.qmx", "3 0 0 0\r\n"},
        {"s4.qmx", Fixture("cva/four-sizes.qmx")}},
       "*CVA M=m.qmx D=NO V=v.qmx GS=s4.qmx CV=o.cv CS=o.cs\r\n" + kNext,
       "line 1 (*CVA M=m.qmx D=NO V=v.qmx GS=s4.qmx CV=o.cv CS=o.cs): Input matrix is empty: 4 rows by 0 columns\n",
       {"o.cv", "o.cs"}},
      {"CvaTestDataOfNoSpecimens",
       [&] {
         auto files = cva;
         files.push_back({"t.qmx", "1 3 0 0\r\n\r\n\r\n\r\n"});
         return files;
       }(),
       "*CVA M=m4.qmx V=v4.qmx GS=s4.qmx TD=t.qmx CS=o.cs\r\n" + kNext,
       "line 1 (*CVA M=m4.qmx V=v4.qmx GS=s4.qmx TD=t.qmx CS=o.cs): Input matrix is empty: 3 rows by 0 columns\n",
       {"o.cs"}},
      {"CpcaCovariancesOfNoVariables",
       {kIn, {"s.qmx", "3 0 0 0\r\n3 0 0 0\r\n"}, {"n.qmx", "4 2 2 0\r\n10 10\r\n"}},
       "*CPCA S=s.qmx GS=n.qmx B=o.b LAM=o.lam COV=o.cov\r\n" + kNext,
       "line 1 (*CPCA S=s.qmx GS=n.qmx B=o.b LAM=o.lam COV=o.cov): Input matrix is empty: 0 rows by 0 columns\n",
       {"o.b", "o.lam", "o.cov"}},
      {"CpcaDataOfNoVariables",
       {kIn, {"x.qmx", "1 0 3 0\r\n1 0 3 0\r\n"}},
       "*CPCA O=x.qmx D=YES B=o.b\r\n" + kNext,
       "line 1 (*CPCA O=x.qmx D=YES B=o.b): Input matrix is empty: 0 rows by 3 columns\n",
       {"o.b"}},
      {"SimintNoOtus",
       {kIn, {"e.qmx", "1 0 0 0\r\n"}},
       "*SIMINT O=e.qmx R=o.dis\r\n" + kNext,
       "line 1 (*SIMINT O=e.qmx R=o.dis): Input matrix is empty: 0 rows by 0 columns\n",
       {"o.dis"}},
      {"SimintNoCharacters",
       {kIn, {"e.qmx", "1 3 0 0\r\n\r\n\r\n\r\n"}},
       "*SIMINT O=e.qmx R=o.dis\r\n" + kNext,
       "line 1 (*SIMINT O=e.qmx R=o.dis): Input matrix is empty: 3 rows by 0 columns\n",
       {"o.dis"}},
      {"SimqualNoOtus",
       {kIn, {"e.qmx", "1 0 0 0\r\n"}},
       "*SIMQUAL O=e.qmx R=o.sim\r\n" + kNext,
       "line 1 (*SIMQUAL O=e.qmx R=o.sim): Input matrix is empty: 0 rows by 0 columns\n",
       {"o.sim"}},
      {"SimgendNoOtus",
       {kIn, {"e.qmx", "1 0 0 0\r\n"}},
       "*SIMGEND O=e.qmx R=o.dis\r\n" + kNext,
       "line 1 (*SIMGEND O=e.qmx R=o.dis): Input matrix is empty: 0 rows by 0 columns\n",
       {"o.dis"}},
      {"SvdNoColumns",
       {kIn, {"e.qmx", "1 3 0 0\r\n\r\n\r\n\r\n"}},
       "*SVD O=e.qmx L=o.l R=o.r VAL=o.val\r\n" + kNext,
       "line 1 (*SVD O=e.qmx L=o.l R=o.r VAL=o.val): Input matrix is empty: 3 rows by 0 columns\n",
       {"o.l", "o.r", "o.val"}},
      {"ProjNoObjects",
       {kIn, {"e.qmx", "1 0 2 0\r\n"}, {"f.qmx", "1 2 1 0\r\n1\r\n0\r\n"}},
       "*PROJ O=e.qmx F=f.qmx R=o.qmx\r\n" + kNext,
       "line 1 (*PROJ O=e.qmx F=f.qmx R=o.qmx): Input matrix is empty: 0 rows by 2 columns\n",
       {"o.qmx"}},
      {"ProjNoFactors",
       {kIn, {"f.qmx", "1 2 0 0\r\n\r\n\r\n"}},
       "*PROJ O=in.qmx F=f.qmx R=o.qmx\r\n" + kNext,
       "line 1 (*PROJ O=in.qmx F=f.qmx R=o.qmx): Input matrix is empty: 2 rows by 0 columns\n",
       {"o.qmx"}},
      {"DcenterNoObjects",
       {kIn, {"e.qmx", "2 0 0 0\r\n"}},
       "*DCENTER O=e.qmx R=o.qmx\r\n" + kNext,
       "line 1 (*DCENTER O=e.qmx R=o.qmx): Input matrix is empty: 0 rows by 0 columns\n",
       {"o.qmx"}},
      {"MstNoObjects",
       {kIn, {"e.qmx", "2 0 0 0\r\n"}},
       "*MST O=e.qmx R=o.gra\r\n" + kNext,
       "line 1 (*MST O=e.qmx R=o.gra): Input matrix is empty: 0 rows by 0 columns\n",
       {"o.gra"}},
      {"CophTreeOfNoOtus",
       {kIn, {"e.tre", "5 0 2 0\r\n"}},
       "*COPH O=e.tre R=o.qmx\r\n" + kNext,
       "line 1 (*COPH O=e.tre R=o.qmx): Input matrix is empty: 0 rows by 2 columns\n",
       {"o.qmx"}},
      {"PoolvcNoVariables",
       {kIn, {"e.qmx", "1 0 3 0\r\n"}},
       "*POOLVC O=e.qmx V=o.qmx\r\n" + kNext,
       "line 1 (*POOLVC O=e.qmx V=o.qmx): Input matrix is empty: 0 rows by 3 columns\n",
       {"o.qmx"}},
      {"CanplsNoVariables",
       {kIn, {"e.qmx", "3 0 0 0\r\n"}},
       "*CANPLS O=e.qmx S=1 L=o.qmx\r\n" + kNext,
       "line 1 (*CANPLS O=e.qmx S=1 L=o.qmx): Input matrix is empty: 0 rows by 0 columns\n",
       {"o.qmx"}},
      {"TransfNothingToTransform",
       {kIn, {"e.qmx", "1 0 3 0\r\n"}},
       "*TRANSF O=e.qmx T=LN R=o.qmx\r\n" + kNext,
       "line 1 (*TRANSF O=e.qmx T=LN R=o.qmx): Input matrix is empty: 0 rows by 3 columns\n",
       {"o.qmx"}},
      {"TransfCodesOnlySeparators",
       {kIn},
       "*TRANSF O=in.qmx T=+++ R=o.qmx\r\n" + kNext,
       "line 1 (*TRANSF O=in.qmx T=+++ R=o.qmx): Transformation codes are required\n",
       {"o.qmx"}},
      {"MdscaleAsManyDimensionsAsPoints",
       {kIn, dis},
       "*MDSCALE O=dis.qmx N=5 R=o.qmx DH=o.dh\r\n" + kNext,
       "line 1 (*MDSCALE O=dis.qmx N=5 R=o.qmx DH=o.dh): Number of dimensions (5) must be less than the number of "
       "points (5)\n",
       {"o.qmx", "o.dh"}},
      // Nothing has run yet: no batch line is named.
      {.name = "TenthBatchParameter",
       .files = {kIn},
       .batch = "*STAND O=%1 R=o.qmx\r\n" + kNext,
       .message = "Too many batch parameters (10): at most 9 can be given\n",
       .outputs = {"o.qmx"},
       .parameters = "in.qmx 2 3 4 5 6 7 8 9 10"},
      {.name = "LabelOfAThousandCharacters",
       .files = {{"w.qmx", "1 2B 2 0\r\n" + std::string(1000, 'L') + " 1 2\r\nPan 3 5\r\n"}},
       .batch = "*SIMINT O=w.qmx R=o.dis\r\n*OUTPUT O=o.dis\r\n",
       .message = "",
       .outputs = {"o.dis"},
       .completes = true},
      // Saved plots follow the rules of output files: an existing file is
      // replaced only with permission (a picture is never appended to), a
      // link in its place is followed to the file it leads to, and the pages
      // of a command appear together or not at all.
      {.name = "PlotFileExistsWithoutOverwrite",
       .files = {kIn, kTwoTrees, kOldPicture, kElsewhere},
       .batch = "*TREE O=t2.qmx\r\n" + kNext,
       .message = "line 1 (*TREE O=t2.qmx): Output file exists: pics/Tree-1-1.png\nRun qmbrun with --overwrite to "
                  "write over it, or set OW=O (overwrite) with *CONFIG in the batch.\n",
       .outputs = {"pics/Tree-1-1.png", "pics/Tree-1-2.png"},
       .graphics = true,
       .options = "--plots pics --plot-format png",
       .links = {kPictureLink},
       .listingEnd = "Run stopped: Output file exists: pics/Tree-1-1.png\nRun qmbrun with --overwrite to write over "
                     "it, or set OW=O (overwrite) with *CONFIG in the batch.\nOutput file not written: "
                     "pics/Tree-1-1.png\nOutput file not written: pics/Tree-1-2.png\n\n\n"},
      {.name = "PlotFileExistsUnderConfigRefusing",
       .files = {kIn, kTwoTrees, {"pics/Tree-2-1.png", kOldPicture.second}, kElsewhere},
       .batch = "*CONFIG OW=F\r\n*TREE O=t2.qmx\r\n" + kNext,
       .message = "line 2 (*TREE O=t2.qmx): Output file exists and was not written: pics/Tree-2-1.png\n",
       .outputs = {"pics/Tree-2-1.png", "pics/Tree-2-2.png"},
       .graphics = true,
       .options = "--overwrite --plots pics --plot-format png",
       .links = {{"pics/Tree-2-2.png", "../elsewhere.png"}}},
      {.name = "PlotLinkUnderConfigAppending",
       .files = {kIn, kTwoTrees, kElsewhere},
       .batch = "*CONFIG OW=A\r\n*TREE O=t2.qmx\r\n" + kNext,
       .message = "line 2 (*TREE O=t2.qmx): Output file exists and was not written: pics/Tree-2-2.png\n",
       .outputs = {"pics/Tree-2-1.png", "pics/Tree-2-2.png"},
       .graphics = true,
       .options = "--plots pics --plot-format png",
       .links = {{"pics/Tree-2-2.png", "../elsewhere.png"}}},
      {.name = "PlotFileAndLinkOverwritten",
       .files = {kIn, kTwoTrees, kOldPicture, kElsewhere},
       .batch = "*TREE O=t2.qmx\r\n" + kNext,
       .message = "",
       .outputs = {"pics/Tree-1-1.png", "pics/Tree-1-2.png"},
       .graphics = true,
       .completes = true,
       .options = "--overwrite --plots pics --plot-format png",
       .links = {kPictureLink},
       // A picture written over keeps its bits, through a link too.
       .prepare =
           [](const fs::path& folder) {
             fs::permissions(folder / kOldPicture.first, fs::perms(0640));
             fs::permissions(folder / kElsewhere.first, fs::perms(0600));
           },
       .afterwards =
           [](const fs::path& folder) {
             ExpectMode(folder / kOldPicture.first, 0640);
             ExpectMode(folder / kElsewhere.first, 0600);
           }},
      // The third tree's first page finds the file system full: the pages of
      // the two trees before it are not left either.
      {.name = "PlotPageOnAFullFileSystem",
       .files = {kIn, {"t2.qmx", kTwoTrees.second + Fixture("treeplot/tree50.qmx")}},
       .batch = "*TREE O=t2.qmx\r\n" + kNext,
       .message = "line 1 (*TREE O=t2.qmx): Error writing file pics/Tree-1-3-p1.emf: File too large\n",
       .outputs = {"pics/Tree-1-1.emf", "pics/Tree-1-2.emf", "pics/Tree-1-3-p1.emf", "pics/Tree-1-3-p2.emf"},
       .graphics = true,
       .options = "--plots pics --plot-format emf",
       .fileSizeLimit = 6000},
      // A rename that fails at either page puts the other back.
      pageRenameFails("PlotFirstPageCannotBePutInPlace", 1),
      pageRenameFails("PlotSecondPageCannotBePutInPlace", 2),
      // An output that is an input, under whatever name, whatever the order in
      // which the module opens them; files the user may not write, and files
      // in folders the user may not write.
      {.name = "CvaScoresOverTheTestData",
       .files =
           [&] {
             auto files = cva;
             files.emplace_back("td.qmx", Fixture("cva/four-means.qmx"));
             return files;
           }(),
       .batch = "*CVA M=m4.qmx D=NO V=v4.qmx GS=s4.qmx CS=td.qmx TD=td.qmx\r\n" + kNext,
       .message =
           "line 1 (*CVA M=m4.qmx D=NO V=v4.qmx GS=s4.qmx CS=td.qmx TD=td.qmx): Output file for Scores is a file "
           "open for input: FOLDER/td.qmx" +
           sharing,
       .outputs = {"td.qmx"},
       .settings = "OverWrite=O"},
      {.name = "TpswtsWarpsOverTheReferenceThroughALink",
       .files = {kIn, {"lm.qmx", kIn.second}, {"ref.qmx", kIn.second}},
       .batch = "*CONFIG OW=O\r\n*TPSWTS O=lm.qmx REF=ref.qmx W=w.qmx PW=link.qmx\r\n" + kNext,
       .message =
           "line 2 (*TPSWTS O=lm.qmx REF=ref.qmx W=w.qmx PW=link.qmx): Output file for principal warps matrix is "
           "a file open for input: FOLDER/link.qmx" +
           sharing,
       .outputs = {"w.qmx", "ref.qmx"},
       .prepare = [](const fs::path& folder) { fs::create_symlink("ref.qmx", folder / "link.qmx"); }},
      {.name = "StandAppendingToItsInput",
       .files = {kIn},
       .batch = "*CONFIG OW=A\r\n*STAND O=in.qmx R=./in.qmx\r\n" + kNext,
       .message = "line 2 (*STAND O=in.qmx R=./in.qmx): Output file for standardized data is a file open for input: "
                  "./in.qmx" +
                  sharing,
       .outputs = {"in.qmx"}},
      {.name = "OverwritingAReadOnlyFile",
       .files = {kIn, kOld},
       .batch = "*STAND O=in.qmx R=old.qmx\r\n" + kNext,
       .message = "line 1 (*STAND O=in.qmx R=old.qmx): Cannot open output file for standardized data: FOLDER/old.qmx "
                  "(Permission denied)\n",
       .outputs = {"old.qmx"},
       .settings = "OverWrite=O",
       .prepare = MakeOldReadOnly,
       .unprivileged = true,
       .afterwards = OldStaysReadOnly},
      {.name = "AppendingToAReadOnlyFile",
       .files = {kIn, kOld},
       .batch = "*CONFIG OW=A\r\n*STAND O=in.qmx R=old.qmx\r\n" + kNext,
       .message = "line 2 (*STAND O=in.qmx R=old.qmx): Cannot append to output file for standardized data: "
                  "FOLDER/old.qmx (Permission denied)\n",
       .outputs = {"old.qmx"},
       .prepare = MakeOldReadOnly,
       .unprivileged = true,
       .afterwards = OldStaysReadOnly},
      {.name = "WritableFileInAFolderTheUserMayNotWrite",
       .files = {kIn},
       .batch = "*STAND O=in.qmx R=alone.qmx\r\n*STAND O=in.qmx R=shared/o.qmx\r\n*OUTPUT O=shared/o.qmx\r\n",
       .message = "",
       .outputs = {"shared/o.qmx"},
       .settings = "OverWrite=O",
       .completes = true,
       .prepare =
           [](const fs::path& folder) {
             fs::create_directory(folder / "shared");
             WriteFile(folder / "shared" / "o.qmx", kOld.second);
             testsupport::HandOver(folder / "shared");
             fs::permissions(folder / "shared" / "o.qmx", fs::perms(0640));
             fs::permissions(folder / "shared", fs::perms(0555));
           },
       .unprivileged = true,
       .afterwards =
           [](const fs::path& folder) {
             EXPECT_EQ(rtl::ReadWholeFile((folder / "shared" / "o.qmx").string()),
                       rtl::ReadWholeFile((folder / "alone.qmx").string()))
                 << "written as a new file is";
             ExpectOwnedAs(folder / "shared" / "o.qmx", 0640);
             EXPECT_EQ(qmbtest::FileNames(folder / "shared"), std::set<std::string>{"o.qmx"});
           }},
      // A stop at a later data set: the listing said the earlier ones were
      // stored, and ends with the outputs that were not written and why.
      {.name = "StandSecondDataSetUnreadable",
       .files = {kIn, {"two.qmx", "1 2 2 0\r\n1 2\r\n3 5\r\n1 2 2 0\r\n1 2\r\nzz 4\r\n"}},
       .batch = "*STAND O=two.qmx R=two-std.qmx\r\n" + kNext,
       .message = "line 1 (*STAND O=two.qmx R=two-std.qmx): Problem in reading value: zz on data line 6 in input "
                  "file.\n",
       .outputs = {"two-std.qmx"},
       .listingEnd = "Standardized matrix stored in file: two-std.qmx\n\n---- next dataset ----\n\n"
                     "type=1, size=2 by 2, nc=none  (rectangular)\n\n"
                     "Run stopped: Problem in reading value: zz on data line 6 in input file.\n"
                     "Output file not written: two-std.qmx\n\n\n"},
      // Files of the user in a folder the user may not write are written in
      // place: a full file system keeps the old file whole, and says so; an
      // I/O error once old bytes were overwritten says that the file is damaged.
      {.name = "InPlaceOverwriteOnAFullFileSystem",
       .files = {kIn, r300, small},
       .batch = "*SIMINT O=r300.qmx C=DIST R=small/f.qmx\r\n" + kNext,
       .message = "line 1 (*SIMINT O=r300.qmx C=DIST R=small/f.qmx): " + keptSmall + "\n",
       .outputs = {"small/f.qmx"},
       .settings = "OverWrite=O",
       .prepare = shutSmall,
       .unprivileged = true,
       .listingEnd = "Run stopped: " + keptSmall + "\nOutput file not written: small/f.qmx\n\n\n",
       .smallFileSystem = "32k"},
      {.name = "InPlaceAppendOnAFullFileSystem",
       .files = {kIn, r300, small},
       .batch = "*CONFIG OW=A\r\n*SIMINT O=r300.qmx C=DIST R=small/f.qmx\r\n" + kNext,
       .message = "line 2 (*SIMINT O=r300.qmx C=DIST R=small/f.qmx): " + keptSmall + "\n",
       .outputs = {"small/f.qmx"},
       .prepare = shutSmall,
       .unprivileged = true,
       .listingEnd = "Run stopped: " + keptSmall + "\nOutput file not written: small/f.qmx\n\n\n",
       .smallFileSystem = "32k"},
      // A write over the old bytes that fails part-way (here the third
      // write of new bytes, after 17 that save the old ones and 2 of new
      // ones) writes the saved bytes back: the file is as it was.
      {.name = "InPlaceOverwriteFailingMidway",
       .files = {kIn, r300, {"shut/f.qmx", std::string(1 << 20, ' ') + small.second}},
       .batch = "*SIMINT O=r300.qmx C=DIST R=shut/f.qmx\r\n" + kNext,
       .message = "line 1 (*SIMINT O=r300.qmx C=DIST R=shut/f.qmx): I/O error saving matrix - disk full? "
                  "(Input/output error)\nThe file was kept as it was: shut/f.qmx\n",
       .outputs = {"shut/f.qmx"},
       .settings = "OverWrite=O",
       .prepare = shutShut,
       .unprivileged = true,
       .listingEnd = "The file was kept as it was: shut/f.qmx\nOutput file not written: shut/f.qmx\n\n\n",
       .wrapper = Injecting("pwrite64:error=EIO:when=20")},
      {.name = "InPlaceOverwriteFailingAtItsFirstWrite",
       .files = {kIn, shut},
       .batch = "*SIMINT O=in.qmx C=DIST R=shut/f.qmx\r\n" + kNext,
       .message = "line 1 (*SIMINT O=in.qmx C=DIST R=shut/f.qmx): I/O error saving matrix - disk full? "
                  "(Input/output error)\nThe file was kept as it was: shut/f.qmx\n",
       .outputs = {"shut/f.qmx"},
       .settings = "OverWrite=O",
       .prepare = shutShut,
       .unprivileged = true,
       .wrapper = Injecting("pwrite64:error=EIO:when=1")},
      // The outputs of one command go in place as one: a rename that fails at
      // either puts back the one before it (a new one is removed again), also
      // where the file system makes no second name of a file (a copy keeps the
      // old one). One written in place goes last and the other is put back
      // when it fails.
      eigenRenameFails("EigenVectorsCannotBePutInPlace", 1, {kIn, kCorr, kOldVectors, kOldValues}),
      eigenRenameFails("EigenValuesCannotBePutInPlace", 2, {kIn, kCorr, kOldVectors, kOldValues}),
      eigenRenameFails("EigenValuesCannotBePutInPlaceAfterNewVectors", 2, {kIn, kCorr, kOldValues}),
      eigenRenameFails("EigenValuesCannotBePutInPlaceWithoutSecondNames", 2, {kIn, kCorr, kOldVectors, kOldValues},
                       " -e inject=link,linkat:error=EPERM"),
      {.name = "EigenValuesFailingInPlaceAfterTheVectors",
       .files = {kIn, kCorr, kOldVectors, {"shut/val.qmx", kOldValues.second}},
       .batch = "*EIGEN O=corr.qmx N=3 R=vec.qmx VAL=shut/val.qmx\r\n" + kNext,
       .message = "line 1 (*EIGEN O=corr.qmx N=3 R=vec.qmx VAL=shut/val.qmx): " + ioError +
                  "\nThe file was kept as it was: shut/val.qmx\n",
       .outputs = {"vec.qmx", "shut/val.qmx"},
       .settings = "OverWrite=O",
       .prepare = shutShut,
       .unprivileged = true,
       .listingEnd = "Run stopped: " + ioError +
                     "\nThe file was kept as it was: shut/val.qmx\nOutput file not written: vec.qmx\nOutput file not "
                     "written: shut/val.qmx\n\n\n",
       .wrapper = Injecting("pwrite64:error=EIO:when=1")},
      // Writes interrupted by a signal go on, every other one of each kind,
      // beside the file and in place.
      {.name = "WritesInterruptedBySignals",
       .files = {kIn, shut},
       .batch =
           "*STAND O=in.qmx R=o.qmx\r\n*STAND O=in.qmx R=shut/f.qmx\r\n*OUTPUT O=o.qmx\r\n*OUTPUT O=shut/f.qmx\r\n",
       .message = "",
       .outputs = {"o.qmx", "shut/f.qmx"},
       .settings = "OverWrite=O",
       .completes = true,
       // A new file gets the bits of any new file; one written in place keeps its own.
       .prepare =
           [shut, shutShut](const fs::path& folder) {
             fs::permissions(folder / shut.first, fs::perms(0604));
             shutShut(folder);
           },
       .unprivileged = true,
       .afterwards =
           [](const fs::path& folder) {
             ExpectMode(folder / "o.qmx", NewFileMode());
             ExpectMode(folder / "shut/f.qmx", 0604);
           },
       .wrapper = Injecting("write,pwrite64:error=EINTR:when=1+2")},
      {.name = "FolderNamedAsOutput",
       .files = {kIn, {"sub/kept.qmx", kOld.second}},
       .batch = "*STAND O=in.qmx R=sub\r\n" + kNext,
       .message = "line 1 (*STAND O=in.qmx R=sub): Cannot open output file for standardized data: FOLDER/sub (Is a "
                  "directory)\n",
       .outputs = {}},
  };
  for (Case& c : WritePathCases()) cases.push_back(std::move(c));
  return cases;
}

// The names of the run's folder and the folders in it that start with a dot:
// temporary files left behind, beside their files or in the run's temporary
// folder ".tmp".
std::vector<std::string> HiddenEntries(const fs::path& folder) {
  std::vector<std::string> hidden;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".") && entry.path() != folder / ".tmp") {
      hidden.push_back(entry.path().string());
    }
  }
  return hidden;
}

TEST(QmbrunFailures, EachEndsTheBatchAsItMustAndLeavesNoOutputThatLooksComplete) {
  for (const Case& c : Cases()) {
#ifndef MORVA_WITH_WINDOWS
    if (c.graphics) continue;
#endif
    const fs::path relative = fs::path("tools") / "failures" / c.name;
    std::optional<testsupport::SmallFileSystem> mounted;
    if (c.smallFileSystem != nullptr) {
      testsupport::SmallFileSystem::Leave(testsupport::ArtefactFolder() / relative / "small");
    }
    const fs::path folder = qmbtest::FreshFolder(relative);
    if (c.smallFileSystem != nullptr) {
      mounted.emplace(folder / "small", c.smallFileSystem);
      if (!mounted->Mounted()) {
        std::cout << "[ SKIPPED  ] " << c.name << ": cannot mount a small file system (" << mounted->Error() << ")\n";
        continue;
      }
    }
    WriteFiles(folder, c.files);
    for (const auto& [name, target] : c.links) {
      fs::create_directories((folder / name).parent_path());
      fs::create_symlink(target, folder / name);
    }
    WriteFile(folder / "run.qmb", c.batch);
    if (c.settings != nullptr) qmbtest::WriteSettings(folder, {"[Config]", c.settings});
    // The run's temporary folder is its own, so that what it leaves there shows.
    fs::create_directory(folder / ".tmp");
    std::string asUser = "TMPDIR='" + (folder / ".tmp").string() + "'";
    if (c.unprivileged) {
      const std::optional<std::string> command = testsupport::UnprivilegedCommand();
      if (!command) {
        std::cout << "[ SKIPPED  ] " << c.name << ": running as root without setpriv to run as another user\n";
        continue;
      }
      asUser += " " + *command;
      testsupport::HandOver(folder);
    }
    if (c.prepare) c.prepare(folder);

    const auto run = [&] {
      return qmbtest::Run(folder, c.options + " run.qmb " + c.parameters, asUser + " " + c.wrapper);
    };
    qmbtest::Outcome outcome{};
    if (c.fileSizeLimit > 0) {
      const testsupport::FileSizeLimit full(c.fileSizeLimit);
      outcome = run();
    } else {
      outcome = run();
    }
    // Folders the user may not write are the user's again, to be cleared.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    if (c.afterwards) c.afterwards(folder);
    EXPECT_EQ(outcome.err, Replaced(c.message, "FOLDER/", folder.string() + "/")) << c.name;
    EXPECT_EQ(HiddenEntries(folder), std::vector<std::string>{}) << c.name;
    const auto before = [&](const std::string& name) {
      return std::find_if(c.files.begin(), c.files.end(), [&](const auto& f) { return f.first == name; });
    };
    const auto link = [&](const std::string& name) {
      return std::find_if(c.links.begin(), c.links.end(), [&](const auto& l) { return l.first == name; });
    };
    // The files that outputs lead to, as the run's folder names them.
    std::vector<std::string> ledTo;
    for (const auto& [name, target] : c.links) {
      ledTo.push_back((fs::path(name).parent_path() / target).lexically_normal().string());
    }
    const bool written = c.completes;
    // Whatever the run did, a file it was not to write keeps its contents.
    for (const auto& [name, contents] : c.files) {
      const bool throughLink = std::find(ledTo.begin(), ledTo.end(), name) != ledTo.end();
      if (std::find(c.outputs.begin(), c.outputs.end(), name) == c.outputs.end() && !(written && throughLink)) {
        EXPECT_EQ(rtl::ReadWholeFile((folder / name).string()), contents) << c.name << ": " << name;
      }
    }
    if (!c.listingEnd.empty()) {
      EXPECT_TRUE(outcome.raw.ends_with(Replaced(c.listingEnd, "FOLDER/", folder.string() + "/"))) << c.name << ":\n"
                                                                                                   << outcome.raw;
    }
    if (c.completes) {
      EXPECT_EQ(outcome.status, 0) << c.name;
      EXPECT_NE(outcome.out.find("Output: Morvapc"), std::string::npos) << c.name << ": the outputs were not read";
      for (const std::string& output : c.outputs) {
        EXPECT_TRUE(fs::exists(folder / output)) << c.name << ": " << output;
        if (link(output) != c.links.end()) {
          EXPECT_TRUE(fs::is_symlink(folder / output)) << c.name << ": " << output << " was replaced";
          const std::string file = (fs::path(output).parent_path() / link(output)->second).lexically_normal().string();
          if (before(file) != c.files.end()) {
            EXPECT_NE(rtl::ReadWholeFile((folder / file).string()), before(file)->second) << c.name << ": " << file;
          }
        } else if (before(output) != c.files.end()) {
          EXPECT_NE(rtl::ReadWholeFile((folder / output).string()), before(output)->second)
              << c.name << ": " << output << " was not written";
        }
      }
      continue;
    }
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_EQ(outcome.out.find("Output: Morvapc"), std::string::npos) << c.name << ": the next command ran";
    for (const std::string& output : c.outputs) {
      if (link(output) != c.links.end()) {
        EXPECT_TRUE(fs::is_symlink(folder / output)) << c.name << ": " << output;
        EXPECT_EQ(fs::read_symlink(folder / output), link(output)->second) << c.name << ": " << output;
      } else if (std::find(c.damaged.begin(), c.damaged.end(), output) != c.damaged.end()) {
        EXPECT_NE(rtl::ReadWholeFile((folder / output).string()), before(output)->second) << c.name << ": " << output;
      } else if (before(output) != c.files.end()) {
        EXPECT_EQ(rtl::ReadWholeFile((folder / output).string()), before(output)->second) << c.name << ": " << output;
      } else {
        EXPECT_FALSE(fs::exists(folder / output)) << c.name << ": " << output;
      }
    }
  }
}

// Two batches appending their results to one file at once (OW=A), many
// times over: both end well and the file holds what it held, then each result
// whole, one after the other; also when the file is not there yet, and both
// would make it.
TEST(QmbrunFailures, TwoBatchesAppendingToOneFileAtOnceKeepBothResults) {
  const fs::path root = qmbtest::FreshFolder(fs::path("tools") / "failures" / "TwoBatchesAppendingAtOnce");
  const fs::path results = root / "results.qmx";
  const std::vector<std::string> inputs = {kIn.second, "1 2 2 0\r\n1 9\r\n4 2\r\n"};
  std::vector<fs::path> folders;
  std::vector<std::string> alone;  // each batch's result, written to a new file
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    folders.push_back(root / ("batch" + std::to_string(i + 1)));
    fs::create_directory(folders.back());
    WriteFile(folders.back() / "in.qmx", inputs[i]);
    WriteFile(folders.back() / "run.qmb", "*CONFIG OW=A\r\n*STAND O=in.qmx R=../results.qmx\r\n");
    fs::remove(results);
    ASSERT_EQ(qmbtest::Run(folders.back(), "run.qmb").status, 0);
    alone.push_back(rtl::ReadWholeFile(results.string()));
  }
  ASSERT_NE(alone[0], alone[1]);
  struct Rounds {
    const char* name;
    std::optional<std::string> before;  // nothing: no file before
    int count;
  };
  for (const Rounds& rounds : {Rounds{"no file before", std::nullopt, 20}, Rounds{"a file before", kOld.second, 10}}) {
    for (int round = 0; round < rounds.count; ++round) {
      SCOPED_TRACE(std::string(rounds.name) + ", round " + std::to_string(round));
      fs::remove(results);
      if (rounds.before) WriteFile(results, *rounds.before);
      std::vector<int> status(folders.size(), -1);
      std::vector<std::thread> runs;
      for (std::size_t i = 0; i < folders.size(); ++i) {
        runs.emplace_back([&, i] { status[i] = qmbtest::Run(folders[i], "run.qmb").status; });
      }
      for (std::thread& run : runs) run.join();
      EXPECT_EQ(status, (std::vector<int>{0, 0}));
      const std::string old = rounds.before.value_or("");
      const std::string now = rtl::ReadWholeFile(results.string());
      EXPECT_TRUE(now == old + alone[0] + alone[1] || now == old + alone[1] + alone[0]) << now;
    }
  }
}

// A run stopped while it puts a command's outputs (or a plot's pages) in
// place: a signal it can catch waits until all are in place, so they come
// from one run, and the listing ends saying the run was stopped. A kill at
// the second rename leaves the first new and the second old, with the first's
// old file under a hidden second name; so does a clean-up that fails. Each
// output is whole either way, and the next run that writes one of them
// removes what was left and never puts an old file back.
TEST(QmbrunFailures, AStoppedRunLeavesWholeOutputsAndTheNextRunPutsNothingBack) {
  struct StopCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string batch;
    std::string options;
    std::string fault;          // what strace injects
    std::vector<bool> leftNew;  // which of the two outputs the stopped run left new
    bool hiddenLeft;            // a hidden second name stays for the next run
    std::string listingEnd;     // the end of the stopped run's listing; empty: not checked
    int status;                 // the stopped run's exit status as the shell gives it (128 + a signal)
    std::string first;          // the two outputs
    std::string second;
    bool graphics = false;
  };
  const std::string renames = "rename,renameat,renameat2:";
  const std::string eigenFiles = "--overwrite";
  const std::vector<std::pair<std::string, std::string>> eigen = {kIn, kCorr, kOldVectors, kOldValues};
  const std::vector<std::pair<std::string, std::string>> plot = {kIn, kTwoTrees, kOldPicture, kOldPage2};
  const std::string plotOptions = "--overwrite --plots pics --plot-format png";
  const StopCase cases[] = {
      {"KilledAtTheSecondRename",
       eigen,
       kEigen,
       eigenFiles,
       renames + "signal=KILL:when=2",
       {true, false},
       true,
       "",
       137,
       "vec.qmx",
       "val.qmx"},
      {"TerminatedAtTheSecondRename",
       eigen,
       kEigen,
       eigenFiles,
       renames + "signal=TERM:when=2",
       {true, true},
       false,
       "\nRun stopped: Terminated\n",
       143,
       "vec.qmx",
       "val.qmx"},
      {"InterruptedInTheCleanUp",
       eigen,
       kEigen,
       eigenFiles,
       "unlink,unlinkat:signal=INT:when=1",
       {true, true},
       false,
       "\nRun stopped: Interrupt\n",
       130,
       "vec.qmx",
       "val.qmx"},
      {"TerminatedInTheCleanUp",
       eigen,
       kEigen,
       eigenFiles,
       "unlink,unlinkat:signal=TERM:when=1",
       {true, true},
       false,
       "\nRun stopped: Terminated\n",
       143,
       "vec.qmx",
       "val.qmx"},
      {"ACleanUpThatFails",
       eigen,
       kEigen,
       eigenFiles,
       "unlink,unlinkat:error=EIO:when=1",
       {true, true},
       true,
       "",
       0,
       "vec.qmx",
       "val.qmx"},
      {"PagesTerminatedAtTheSecondRename",
       plot,
       "*TREE O=t2.qmx\r\n",
       plotOptions,
       renames + "signal=TERM:when=2",
       {true, true},
       false,
       "\nRun stopped: Terminated\n",
       143,
       kOldPicture.first,
       kOldPage2.first,
       true},
      {"PagesTerminatedInTheCleanUp",
       plot,
       "*TREE O=t2.qmx\r\n",
       plotOptions,
       "unlink,unlinkat:signal=TERM:when=1",
       {true, true},
       false,
       "\nRun stopped: Terminated\n",
       143,
       kOldPicture.first,
       kOldPage2.first,
       true},
      {"PagesKilledAtTheSecondRename",
       plot,
       "*TREE O=t2.qmx\r\n",
       plotOptions,
       renames + "signal=KILL:when=2",
       {true, false},
       true,
       "",
       137,
       kOldPicture.first,
       kOldPage2.first,
       true},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
#ifndef MORVA_WITH_WINDOWS
    if (c.graphics) continue;
#endif
    const fs::path folder = qmbtest::FreshFolder(fs::path("tools") / "failures" / "Stopped" / c.name);
    WriteFiles(folder, c.files);
    const auto old = [&](const std::string& name) {
      return std::find_if(c.files.begin(), c.files.end(), [&](const auto& f) { return f.first == name; })->second;
    };
    WriteFile(folder / "stopped.qmb", c.batch);
    fs::create_directory(folder / ".tmp");
    const std::string temporaries = "TMPDIR='" + (folder / ".tmp").string() + "' ";
    const qmbtest::Outcome stopped = qmbtest::Run(folder, c.options + " stopped.qmb", temporaries + Injecting(c.fault));
    EXPECT_EQ(stopped.status, c.status);
    EXPECT_TRUE(stopped.raw.ends_with(c.listingEnd)) << stopped.raw;
    std::map<std::string, std::string> after;
    for (std::size_t i = 0; i < 2; ++i) {
      const std::string& output = i == 0 ? c.first : c.second;
      after[output] = rtl::ReadWholeFile((folder / output).string());
      EXPECT_EQ(after[output] != old(output), c.leftNew[i]) << output;
    }
    EXPECT_EQ(HiddenEntries(folder).empty(), !c.hiddenLeft);

    // The next run writes the first output again, appending where it can:
    // what the stopped run made stays, and nothing older comes back.
    const bool pages = c.graphics;
    WriteFile(folder / "next.qmb", pages ? c.batch : "*CONFIG OW=A\r\n*STAND O=in.qmx R=" + c.first + "\r\n");
    const qmbtest::Outcome next = qmbtest::Run(folder, c.options + " next.qmb", temporaries);
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.err, "");
    EXPECT_EQ(HiddenEntries(folder), std::vector<std::string>{});
    const std::string now = rtl::ReadWholeFile((folder / c.first).string());
    EXPECT_NE(now, old(c.first));
    if (!pages) {
      EXPECT_TRUE(now.starts_with(after[c.first]) && now.size() > after[c.first].size()) << now;
      EXPECT_EQ(rtl::ReadWholeFile((folder / c.second).string()), after[c.second]);
    }
  }
}

// A stop (SIGTERM, SIGINT) while the user's file in a shut folder is being
// written in place waits for the copy to end: the file holds the new result
// whole, and the listing ends saying the run was stopped.
TEST(QmbrunFailures, AStopDuringAWriteInPlaceWaitsForTheCopy) {
  const std::optional<std::string> asUser = testsupport::UnprivilegedCommand();
  if (!asUser) GTEST_SKIP() << "running as root without setpriv to run as another user";
  struct SignalCase {
    const char* signal;
    int status;  // as the shell gives it
  };
  for (const SignalCase& c : {SignalCase{"TERM", 143}, SignalCase{"INT", 130}}) {
    SCOPED_TRACE(c.signal);
    const fs::path folder = qmbtest::FreshFolder(fs::path("tools") / "failures" / "StoppedInPlace" / c.signal);
    WriteFiles(folder, {kIn, {"shut/f.qmx", std::string(1 << 20, ' ')}});
    WriteFile(folder / "run.qmb", "*STAND O=in.qmx R=alone.qmx\r\n*STAND O=in.qmx R=shut/f.qmx\r\n");
    qmbtest::WriteSettings(folder, {"[Config]", "OverWrite=O"});
    fs::create_directory(folder / ".tmp");
    testsupport::HandOver(folder);
    ShutFolder(folder / "shut");
    // The old bytes take 16 writes to save; the stop comes at the first of the new.
    const std::string fault = "pwrite64:signal=" + std::string(c.signal) + ":when=17";
    const qmbtest::Outcome stopped = qmbtest::Run(
        folder, "run.qmb", "TMPDIR='" + (folder / ".tmp").string() + "' " + *asUser + " " + Injecting(fault));
    fs::permissions(folder / "shut", fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(stopped.status, c.status);
    EXPECT_EQ(rtl::ReadWholeFile((folder / "shut/f.qmx").string()),
              rtl::ReadWholeFile((folder / "alone.qmx").string()));
    EXPECT_TRUE(
        stopped.raw.ends_with(std::string("\nRun stopped: ") + (c.status == 143 ? "Terminated" : "Interrupt") + "\n"))
        << stopped.raw;
    EXPECT_EQ(fs::directory_iterator(folder / ".tmp"), fs::directory_iterator()) << "the staged bytes are removed";
    EXPECT_EQ(HiddenEntries(folder), std::vector<std::string>{});
  }
}

// A file or folder that another program holds locked (as `flock FILE
// COMMAND` does): after a short wait the run says on standard error which
// one it waits for, and goes on when the lock is freed. An output of a
// private file written in place waits meanwhile in the temporary folder,
// readable by its owner only.
TEST(QmbrunFailures, ARunWaitingForALockSaysSoAndGoesOnWhenItIsFree) {
  struct LockCase {
    const char* name;
    const char* locked;  // relative to the run's folder
    std::string batch;
    std::string options;
    std::string waiting;   // the message, FOLDER/ standing for the run's folder
    bool inPlace = false;  // the output is a private file of the user's in a folder the user may not write
    bool graphics = false;
  };
  const std::vector<LockCase> cases = {
      {"AppendBesideTheFile", "shut/app.qmx", "*CONFIG OW=A\r\n*STAND O=in.qmx R=shut/app.qmx\r\n", "",
       "line 2 (*STAND O=in.qmx R=shut/app.qmx): Waiting for shut/app.qmx: another program is writing it\n"},
      {"AppendInPlace", "shut/app.qmx", "*CONFIG OW=A\r\n*STAND O=in.qmx R=shut/app.qmx\r\n", "",
       "line 2 (*STAND O=in.qmx R=shut/app.qmx): Waiting for shut/app.qmx: another program is writing it\n", true},
      {"PlotsFolder", "pics", "*TREE O=t2.qmx\r\n", "--plots pics --plot-format png",
       "line 1 (*TREE O=t2.qmx): Waiting for pics: another program is writing it\n", false, true},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
#ifndef MORVA_WITH_WINDOWS
    if (c.graphics) continue;
#endif
    const fs::path folder = qmbtest::FreshFolder(fs::path("tools") / "failures" / "Lock" / c.name);
    fs::create_directories(folder / "shut");
    fs::create_directories(folder / "pics");
    fs::create_directories(folder / ".tmp");
    WriteFile(folder / "in.qmx", kIn.second);
    WriteFile(folder / "t2.qmx", kTwoTrees.second);
    WriteFile(folder / "shut" / "app.qmx", kOld.second);
    WriteFile(folder / "run.qmb", c.batch);
    std::string environment = "TMPDIR='" + (folder / ".tmp").string() + "'";
    if (c.inPlace) {
      const std::optional<std::string> command = testsupport::UnprivilegedCommand();
      if (!command) {
        std::cout << "[ SKIPPED  ] " << c.name << ": running as root without setpriv to run as another user\n";
        continue;
      }
      environment += " " + *command;
      testsupport::HandOver(folder);
      ShutFolder(folder / "shut");
      fs::permissions(folder / "shut" / "app.qmx", fs::perms(0600));
    }
    const int holder = open((folder / c.locked).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    qmbtest::Outcome outcome{};
    std::thread run([&] { outcome = qmbtest::Run(folder, c.options + " run.qmb", environment); });
    // The message comes after a short wait, and the run waits on.
    const std::string waiting = Replaced(c.waiting, "FOLDER/", folder.string() + "/");
    std::string said;
    for (const auto end = std::chrono::steady_clock::now() + testsupport::kGenerousWait;
         said != waiting && std::chrono::steady_clock::now() < end;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      said = fs::exists(folder / "messages.txt") ? rtl::ReadWholeFile((folder / "messages.txt").string()) : "";
    }
    EXPECT_EQ(said, waiting);
    std::vector<fs::path> staged;
    for (const auto& entry : fs::directory_iterator(folder / ".tmp")) {
      if (entry.path().filename().string().starts_with(".")) staged.push_back(entry.path());
    }
    if (c.inPlace) {
      ASSERT_EQ(staged.size(), 1u) << "the new bytes wait in the temporary folder";
      EXPECT_EQ(fs::status(staged[0]).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    } else {
      EXPECT_EQ(staged, std::vector<fs::path>{});
    }
    flock(holder, LOCK_UN);
    close(holder);
    run.join();
    fs::permissions(folder / "shut", fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, waiting);
    EXPECT_EQ(HiddenEntries(folder), std::vector<std::string>{});
    if (c.graphics) {
      EXPECT_TRUE(fs::exists(folder / "pics" / "Tree-1-1.png"));
    } else {
      const std::string appended = rtl::ReadWholeFile((folder / "shut" / "app.qmx").string());
      EXPECT_TRUE(appended.starts_with(kOld.second) && appended.size() > kOld.second.size()) << appended;
    }
  }
}

}  // namespace
