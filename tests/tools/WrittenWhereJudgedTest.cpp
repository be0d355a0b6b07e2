// What is judged is what is written. Every output's temporary file is made
// once, exclusively, in the folder its name was resolved to, and from then on
// reached only through the descriptor that creation returned (or its folder's
// descriptor): no temporary file, and no output, is opened by its name a
// second time.
// - Traced: qmbrun writes pages in every format and matrix files in every
//   way with each open traced, and each temporary file is opened once, each
//   output for writing at most once.
// - Raced: another user swaps his folder on the way to the outputs with his
//   link to a folder of his own, again and again, and plants there, under the
//   name of each temporary file he sees, a link to a file of root's, while
//   root writes pages and matrix files through that folder: nothing is ever
//   written outside it, and every page listed as saved is whole.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "rtl/TextFile.h"
#include "tests/plot/SavedPlots.h"
#include "tests/support/ArtefactFolder.h"
#include "tests/support/Qmbrun.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using qmbtest::kEarlierResult;
using qmbtest::kSmallMatrix;
using qmbtest::kTwoSmallTrees;

using Files = std::vector<std::pair<std::string, std::string>>;

std::string Fixture(const std::string& name) { return rtl::ReadWholeFile(std::string(MORVA_FIXTURES) + "/" + name); }

// Makes the files of a run in its folder.
void MakeFiles(const fs::path& folder, const Files& files) {
  for (const auto& [name, contents] : files) {
    fs::create_directories((folder / name).parent_path());
    std::ofstream(folder / name, std::ios::binary) << contents;
  }
}

// Runs qmbrun in the folder as qmbtest::Run does, its temporary folder
// folder/tmp, behind `before` (a tracer, a user's ids), under which the leak
// checker cannot work.
qmbtest::Outcome RunQmbrun(const fs::path& folder, const std::string& before, const std::string& arguments) {
  return qmbtest::Run(folder, arguments,
                      "TMPDIR='" + (folder / "tmp").string() + "' ASAN_OPTIONS=detect_leaks=0 " + before);
}

// ---- Traced ----

// One call on a file in an strace log (-y): its kind, the file's whole name
// as the folder's descriptor and the name given make it (the first name of a
// rename), the rest of its arguments (an open's flags) and whether it did
// what it was asked.
struct Call {
  std::string kind;
  std::string path;
  std::string rest;
  bool done;
};

// A call on a file in a line of strace -y: `kind(FOLDER<folder>, "name",
// rest) = result`, the folder left out where the name is a path; nothing
// for a line of another form. (Read without a regular expression, which the
// sanitizer build's compiler warns of.)
std::optional<Call> CallOn(std::string_view line) {
  line.remove_prefix(std::min(line.find_first_not_of("0123456789 "), line.size()));  // a thread's id
  const std::size_t open = line.find('(');
  const std::size_t result = line.rfind(") = ");
  if (open == std::string_view::npos || result == std::string_view::npos || result < open) return std::nullopt;
  std::string_view arguments = line.substr(open + 1, result - open - 1);
  std::string_view folder;
  if (!arguments.starts_with('"')) {
    const std::size_t from = arguments.find('<');
    const std::size_t to = arguments.find(">, ");
    if (from == std::string_view::npos || to == std::string_view::npos || to < from) return std::nullopt;
    folder = arguments.substr(from + 1, to - from - 1);
    arguments.remove_prefix(to + 3);
  }
  const std::size_t quoted = arguments.find('"', 1);
  if (!arguments.starts_with('"') || quoted == std::string_view::npos) return std::nullopt;
  const std::string name(arguments.substr(1, quoted - 1));
  const fs::path path = name.starts_with("/") ? fs::path(name) : fs::path(folder) / name;
  return Call{std::string(line.substr(0, open)), path.lexically_normal().string(),
              std::string(arguments.substr(quoted + 1)), !line.substr(result + 4).starts_with('-')};
}

// The calls on files of a log of strace -y -s with each thread in a file of
// its own, so that no call is split in two.
std::vector<Call> CallsIn(const std::string& log) {
  std::vector<Call> calls;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (std::optional<Call> call = CallOn(line)) calls.push_back(std::move(*call));
  }
  return calls;
}

bool IsOpen(const Call& call) {
  return call.kind == "open" || call.kind == "openat" || call.kind == "openat2" || call.kind == "creat";
}

// A call that ends a name: the file is removed, or renamed to take its place.
bool EndsTheName(const Call& call) { return call.kind.starts_with("unlink") || call.kind.starts_with("rename"); }

// Whether the file's name is one the write path makes beside a file: waiting
// bytes (".tmp"), saved old bytes or a second name (".old"), a note (".note").
bool IsMadeBeside(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.starts_with(".") && name.find(".~") != std::string::npos &&
         (name.ends_with(".tmp") || name.ends_with(".old") || name.ends_with(".note"));
}

bool OpensForWriting(const std::string& flags) {
  return flags.find("O_WRONLY") != std::string::npos || flags.find("O_RDWR") != std::string::npos ||
         flags.find("O_CREAT") != std::string::npos || flags.find("O_TRUNC") != std::string::npos;
}

struct TracedRun {
  const char* name;
  Files files;                       // the run folder's files before the run
  std::string arguments;             // qmbrun's
  std::vector<std::string> outputs;  // the matrix files it writes; the pages are those its listing names
  bool unprivileged = false;         // run as a user without privileges
  std::function<void(const fs::path& folder)> prepare{};
};

void PrintTo(const TracedRun& run, std::ostream* out) { *out << run.name; }

class OpenedOnce : public ::testing::TestWithParam<TracedRun> {};

// Each temporary file (and each file of saved old bytes or of a note) is
// opened once, as it is made, and its name is used once more only, to put it
// in place or remove it; each output is opened for writing at most once.
TEST_P(OpenedOnce, EachTemporaryFileIsOpenedOnceAndEachOutputForWritingAtMostOnce) {
  const TracedRun& run = GetParam();
  std::string asUser;
  if (run.unprivileged) {
    const std::optional<std::string> command = testsupport::UnprivilegedCommand();
    if (!command) GTEST_SKIP() << "running as root without setpriv to run as another user";
    asUser = *command;
  }
  const fs::path folder = testsupport::FreshArtefactFolder(fs::path("tools") / "opened-once" / run.name);
  const fs::path traces = testsupport::FreshArtefactFolder(fs::path("tools") / "opened-once" / "traces" / run.name);
  MakeFiles(folder, run.files);
  fs::create_directories(folder / "tmp");
  testsupport::HandOver(folder);
  if (run.prepare) run.prepare(folder);
  const std::string tracer =
      "strace -f -ff -qq -y -s 4096 -e trace=open,openat,openat2,creat,unlink,unlinkat,rename,renameat,renameat2 -o '" +
      (traces / "log").string() + "' " + asUser;
  const qmbtest::Outcome outcome = RunQmbrun(folder, tracer, run.arguments);
  ASSERT_EQ(outcome.status, 0) << outcome.err;

  std::vector<Call> calls;
  for (const auto& log : fs::directory_iterator(traces)) {
    for (Call& call : CallsIn(rtl::ReadWholeFile(log.path().string()))) calls.push_back(std::move(call));
  }
  const fs::path real = fs::canonical(folder);
  std::vector<std::string> outputs = run.outputs;
  for (const std::string& page : savedplots::SavedFiles(outcome.raw)) outputs.push_back(page);
  ASSERT_FALSE(outputs.empty());

  std::map<std::string, std::vector<std::string>> madeBeside;  // each file's opens: their flags
  for (const Call& call : calls) {
    if (IsOpen(call) && call.done && IsMadeBeside(call.path) && call.path.starts_with(real.string())) {
      madeBeside[call.path];
    }
  }
  for (const Call& call : calls) {
    if (IsOpen(call) && madeBeside.contains(call.path)) madeBeside[call.path].push_back(call.rest);
  }
  EXPECT_FALSE(madeBeside.empty()) << "the trace shows the temporary files";
  for (const auto& [path, flags] : madeBeside) {
    EXPECT_EQ(flags.size(), 1u) << path << " opened again";
    for (const char* flag : {"O_CREAT", "O_EXCL", "O_NOFOLLOW"}) {
      EXPECT_NE(flags.front().find(flag), std::string::npos) << path << " made without " << flag;
    }
    int ends = 0;
    for (const Call& call : calls) ends += EndsTheName(call) && call.path == path ? 1 : 0;
    EXPECT_EQ(ends, 1) << path << " put in place or removed " << ends << " times";
  }
  for (const std::string& output : outputs) {
    const fs::path path = real / output;
    int writing = 0;
    for (const Call& call : calls) writing += IsOpen(call) && call.path == path.string() && OpensForWriting(call.rest);
    EXPECT_LE(writing, 1) << output << " opened for writing again";
    EXPECT_GT(fs::file_size(folder / output), 0u) << output;
  }
}

std::vector<TracedRun> TracedRuns() {
  const std::string stand = "*STAND O=in.qmx R=";
  std::vector<TracedRun> runs = {
      {.name = "NewMatrixFile",
       .files = {{"in.qmx", kSmallMatrix}, {"run.qmb", stand + "new.qmx\r\n"}},
       .arguments = "run.qmb",
       .outputs = {"new.qmx"}},
      {.name = "MatrixFileWrittenOver",
       .files = {{"in.qmx", kSmallMatrix}, {"run.qmb", stand + "old.qmx\r\n"}, {"old.qmx", kEarlierResult}},
       .arguments = "--overwrite run.qmb",
       .outputs = {"old.qmx"}},
      {.name = "MatrixFileAppendedTo",
       .files = {{"in.qmx", kSmallMatrix},
                 {"run.qmb", "*CONFIG OW=A\r\n" + stand + "app.qmx\r\n"},
                 {"app.qmx", kEarlierResult}},
       .arguments = "run.qmb",
       .outputs = {"app.qmx"}},
      {.name = "MatrixFileWrittenInPlace",
       .files = {{"in.qmx", kSmallMatrix}, {"run.qmb", stand + "shut/f.qmx\r\n"}, {"shut/f.qmx", kEarlierResult}},
       .arguments = "--overwrite run.qmb",
       .outputs = {"shut/f.qmx"},
       .unprivileged = true,
       .prepare = [](const fs::path& folder) { fs::permissions(folder / "shut", fs::perms(0555)); }},
  };
#ifdef MORVA_WITH_WINDOWS
  // A tree two pages tall and a plot of three matrices, each page over an
  // earlier one where the format saves it in a file of its own.
  const Files plots = {{"tree.qmx", Fixture("treeplot/usarrests-upgma.qmx")},
                       {"three.qmx", Fixture("mxplot/golden/three.qmx")},
                       {"run.qmb", "*TREE O=tree.qmx\r\n*MXPLOT O=three.qmx D=NO X=1 Y=2\r\n"}};
  for (const auto& [name, format, old] :
       {std::tuple{"PagesAsPdf", "pdf", "Tree-1.pdf"}, std::tuple{"PagesAsPng", "png", "Tree-1-p2.png"},
        std::tuple{"PagesAsEmf", "emf", "MxPlot-2-3.emf"}}) {
    Files files = plots;
    files.emplace_back(std::string("pics/") + old, "an earlier page");
    runs.push_back({.name = name,
                    .files = files,
                    .arguments = std::string("--overwrite --plots pics --plot-format ") + format + " run.qmb",
                    .outputs = {}});
  }
#endif
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Runs, OpenedOnce, ::testing::ValuesIn(TracedRuns()),
                         [](const ::testing::TestParamInfo<TracedRun>& run) { return std::string(run.param.name); });

// ---- Raced ----

// The names of the files that qmbrun writes in share/sub, with the victim's
// file of each name.
const std::vector<std::string> kOutputs = {"Tree-1.pdf",   "Tree-1-1.png", "Tree-1-2.png", "Tree-1-1.emf",
                                           "Tree-1-2.emf", "out.qmx",      "app.qmx"};

// The name of the output a temporary file waits for: ".NAME.~...tmp".
std::optional<std::string> OutputOfTemporary(const std::string& entry) {
  const std::size_t mark = entry.find(".~");
  if (!entry.starts_with(".") || mark == std::string::npos || !entry.ends_with(".tmp")) return std::nullopt;
  return entry.substr(1, mark - 1);
}

// A random number of microseconds below `most`, so that the moment of the
// next exchange is anywhere in a caller's work.
int Microseconds(std::mt19937& random, int most) { return std::uniform_int_distribution(0, most)(random); }

// Waits busy, for a moment shorter than a sleep can be.
void Spin(int microseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
  while (std::chrono::steady_clock::now() < until) {
  }
}

// The other user's work, until a byte comes on `stop`: his folder `sub` in
// the shared folder and his link `bait` there (to his folder `lure`) change
// names, the link standing as `sub` now and then for a moment; meanwhile,
// for each temporary file he sees in his folder, he puts in `lure` a link of
// the same name to the victim's file of the output it waits for.
[[noreturn]] void Exchange(int share, int folder, const fs::path& lurePath, int lure, const fs::path& victim,
                           int stop) {
  const testsupport::UserIds user = testsupport::UnprivilegedIds();
  if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(2);
  if (symlinkat(lurePath.c_str(), share, "bait") != 0) _exit(3);
  DIR* listing = fdopendir(folder);
  if (listing == nullptr) _exit(4);
  std::mt19937 random(static_cast<unsigned>(getpid()));
  for (;;) {
    pollfd stopping{stop, POLLIN, 0};
    if (poll(&stopping, 1, 0) != 0) _exit(0);
    rewinddir(listing);
    while (const dirent* entry = readdir(listing)) {
      if (const std::optional<std::string> output = OutputOfTemporary(entry->d_name)) {
        symlinkat((victim / *output).c_str(), lure, entry->d_name);
      }
    }
    renameat2(share, "sub", share, "bait", RENAME_EXCHANGE);
    Spin(Microseconds(random, 300));
    renameat2(share, "sub", share, "bait", RENAME_EXCHANGE);
    usleep(static_cast<useconds_t>(Microseconds(random, 1500)));
  }
}

// The whole of a file of a folder open as a descriptor; nothing when it cannot be read.
std::optional<std::string> ContentIn(int folder, const std::string& entry) {
  const int file = openat(folder, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string bytes;
  char buffer[1 << 16];
  for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  close(file);
  return bytes;
}

// The names in a folder with their contents (a link's: where it leads).
std::map<std::string, std::string> Held(const fs::path& folder) {
  std::map<std::string, std::string> held;
  for (const auto& entry : fs::directory_iterator(folder)) {
    held[entry.path().filename().string()] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                                                : rtl::ReadWholeFile(entry.path().string());
  }
  return held;
}

// The names whose content differs between two states of a folder, or that
// only one of them holds.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, content] : after) {
    if (!before.contains(name) || before.at(name) != content) changed.push_back(name);
  }
  for (const auto& [name, content] : before) {
    if (!after.contains(name)) changed.push_back(name);
  }
  return changed;
}

// Root writes pages in each format and matrix files into another user's
// folder in a shared folder while that user swaps it with his link, a few
// hundred runs in all. Runs that meet the link are refused; the others write
// in the folder they judged and list only whole pages; the victim's files
// stay as they were, byte for byte.
TEST(LinkExchange, NothingIsWrittenOutsideTheFolderThatWasJudged) {
  if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "only root can give the folder and the link to another user";
  constexpr int kRounds = 50;
  const testsupport::UserIds user = testsupport::UnprivilegedIds();
  const fs::path base = testsupport::FreshArtefactFolder(fs::path("tools") / "link-exchange");
  MakeFiles(base, {{"in.qmx", kSmallMatrix},
                   {"t2.qmx", kTwoSmallTrees},
                   {"tree.qmb", "*TREE O=t2.qmx\r\n"},
                   {"matrix.qmb",
                    "*STAND O=in.qmx R=share/sub/out.qmx\r\n*CONFIG OW=A\r\n"
                    "*STAND O=in.qmx R=share/sub/app.qmx\r\n"}});
  fs::create_directories(base / "tmp");
  fs::create_directories(base / "share" / "sub");
  fs::create_directories(base / "lure");
  fs::create_directories(base / "victim");
  fs::permissions(base / "share", fs::perms(01777));
  for (const char* theirs : {"share/sub", "lure"}) ASSERT_EQ(chown((base / theirs).c_str(), user.uid, user.gid), 0);
  for (const std::string& output : kOutputs) {
    std::ofstream(base / "victim" / output, std::ios::binary) << "root's own " << output << "\r\n";
  }
  const std::map<std::string, std::string> victim = Held(base / "victim");

  // A run without the other user gives the matrix file a run writes.
  ASSERT_EQ(RunQmbrun(base, "", "--overwrite matrix.qmb").status, 0);
  const std::string standardised = rtl::ReadWholeFile((base / "share" / "sub" / "out.qmx").string());

  const int share = open((base / "share").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const int folder = open((base / "share" / "sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int lure = open((base / "lure").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(share, 0);
  ASSERT_GE(folder, 0);
  ASSERT_GE(lure, 0);
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  const pid_t other = fork();
  if (other == 0) {
    close(stop[1]);
    Exchange(share, dup(folder), base / "lure", lure, base / "victim", stop[0]);
  }
  close(stop[0]);

  std::map<std::string, int> written;
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {"pdf", "--overwrite --plots share/sub --plot-format pdf tree.qmb"},
      {"png", "--overwrite --plots share/sub --plot-format png tree.qmb"},
      {"emf", "--overwrite --plots share/sub --plot-format emf tree.qmb"},
      {"matrix", "--overwrite matrix.qmb"}};
  for (int round = 1; round <= kRounds && !HasFailure(); ++round) {
    for (const auto& [kind, arguments] : kinds) {
      SCOPED_TRACE(kind + " in round " + std::to_string(round));
      const qmbtest::Outcome outcome = RunQmbrun(base, "", arguments);
      if (outcome.status != 0) {
        EXPECT_NE(outcome.err.find("share/sub"), std::string::npos) << "a failure that is no refusal:\n" << outcome.err;
        continue;
      }
      ++written[kind];
      for (const std::string& page : savedplots::SavedFiles(outcome.raw)) {
        const std::string entry = fs::path(page).filename().string();
        EXPECT_TRUE(savedplots::IsWholePage(entry, ContentIn(folder, entry).value_or("")))
            << page << " listed as saved";
      }
      if (kind == "matrix") {
        EXPECT_EQ(ContentIn(folder, "out.qmx"), standardised);
        EXPECT_TRUE(ContentIn(folder, "app.qmx").value_or("").ends_with(standardised));
      }
    }
  }
  (void)!write(stop[1], "x", 1);
  close(stop[1]);
  int status = 0;
  waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's work ended with " << status;
  for (const int descriptor : {share, folder, lure}) close(descriptor);

  EXPECT_EQ(Changed(victim, Held(base / "victim")), std::vector<std::string>{}) << "written in the victim's folder";
  for (const char* kind : {"pdf", "png", "emf", "matrix"}) {
    EXPECT_GT(written[kind], 0) << "no " << kind << " run got past the link to write";
  }
  std::cout << "[ WRITTEN  ]";
  for (const auto& [kind, count] : written) std::cout << " " << kind << ": " << count;
  std::cout << "\n";
}

}  // namespace
