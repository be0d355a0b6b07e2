// The write path walked fault by fault. Each run below is first traced to
// list the file-system calls it makes; then, for each of those calls in turn,
// it runs again with an error, a SIGKILL and a SIGTERM at that call, and what
// it left is checked:
// - each output holds its old content or its new one, whole (a SIGKILL in the
//   middle of a write in place, which nothing can undo, excepted);
// - the outputs of one commit come from one run, unless a SIGKILL came
//   between their renames;
// - every file the run made is its owner's alone, and each output has the
//   permission bits it had (or those of any new file);
// - the same run, run again, ends well with whole new outputs and leaves no
//   temporary file behind, whatever the stopped run left.
// Calls of kinds a run makes many of (opens, writes) are sampled; every
// rename, link, unlink and sync is walked.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "rtl/TextFile.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

using Files = std::vector<std::pair<std::string, std::string>>;

enum class Program { Qmbrun, EditorSave, SettingsExit };

struct Walk {
  const char* name;
  Files files;                       // the run folder's files before the run: name, contents
  std::string arguments;             // the program's, run in the run folder
  std::vector<std::string> outputs;  // the files the run writes
  bool appends = false;              // the outputs are appended to
  bool oneCommit = false;            // the outputs go in place as one
  bool unprivileged = false;         // the run is a user's without privileges
  Program program = Program::Qmbrun;
  std::function<void(const fs::path& work)> prepare{};  // folders' permissions
};

// Kinds of calls walked at every occurrence, at every occurrence that names
// the run's files, and at a sample of those.
const std::set<std::string> kEveryCall = {"rename", "renameat", "renameat2", "link",     "linkat",
                                          "unlink", "unlinkat", "fsync",     "fdatasync"};
const std::set<std::string> kEachOnTheFiles = {"ftruncate", "fallocate", "flock", "fchmod", "fchown"};
const std::set<std::string> kSampledOnTheFiles = {"open", "openat", "creat", "write", "pwrite64"};
constexpr std::size_t kSamples = 4;
const char* const kFaults[] = {"error=EIO", "signal=KILL", "signal=TERM"};

std::string TracedKinds() {
  std::string kinds;
  for (const auto* set : {&kEveryCall, &kEachOnTheFiles, &kSampledOnTheFiles}) {
    for (const std::string& kind : *set) kinds += (kinds.empty() ? "" : ",") + kind;
  }
  return kinds;
}

// One call of the traced process's main thread: its kind and its number
// among the calls of that kind (from 1, as strace counts for an injection).
struct Call {
  std::string kind;
  int number;
  bool onTheFiles;  // it names the run's folder, or a name relative to it
};

// Whether a line of an strace log (-y) names the run's files: a path in the
// run's folder, or relative to it (the current folder).
bool NamesTheRunsFiles(std::string line, const std::string& work) {
  const std::string current = "AT_FDCWD<";
  for (std::size_t at = line.find(current); at != std::string::npos; at = line.find(current, at)) {
    line.erase(at + current.size() - 1, line.find('>', at) - at - current.size() + 2);
  }
  const bool relative =
      line.find("AT_FDCWD, \"") != std::string::npos && line.find("AT_FDCWD, \"/") == std::string::npos;
  return relative || line.find(work) != std::string::npos;
}

// The calls of the main thread in an strace log (-f -y).
std::vector<Call> CallsOfTheMainThread(const std::string& log, const std::string& work) {
  std::vector<Call> calls;
  std::map<std::string, int> counts;
  std::istringstream lines(log);
  std::string main;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string pid;
    std::string call;
    words >> pid >> call;
    if (main.empty()) main = pid;
    const std::size_t open = call.find('(');
    if (pid != main || open == std::string::npos || call.starts_with('<')) continue;
    const std::string kind = call.substr(0, open);
    calls.push_back({kind, ++counts[kind], NamesTheRunsFiles(line, work)});
  }
  return calls;
}

// The calls to walk: every one of some kinds, a sample of others.
std::vector<Call> CallsToWalk(const std::vector<Call>& calls) {
  std::vector<Call> walked;
  std::map<std::string, std::vector<Call>> sampled;
  for (const Call& call : calls) {
    if (kEveryCall.contains(call.kind) || (call.onTheFiles && kEachOnTheFiles.contains(call.kind))) {
      walked.push_back(call);
    } else if (call.onTheFiles && kSampledOnTheFiles.contains(call.kind)) {
      sampled[call.kind].push_back(call);
    }
  }
  for (const auto& [kind, all] : sampled) {
    const std::size_t count = std::min(kSamples, all.size());
    for (std::size_t i = 0; i < count; ++i) {
      walked.push_back(all[count == 1 ? 0 : i * (all.size() - 1) / (count - 1)]);
    }
  }
  return walked;
}

// Creations in the strace log that named the run's files with other bits than 0600.
std::vector<std::string> CreatedNotPrivate(const std::string& log, const std::string& work) {
  std::vector<std::string> found;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (NamesTheRunsFiles(line, work) && line.find("O_CREAT") != std::string::npos &&
        line.find(", 0600)") == std::string::npos) {
      found.push_back(line);
    }
  }
  return found;
}

std::optional<std::string> Content(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  return rtl::ReadWholeFile(path.string());
}

unsigned ModeOf(const fs::path& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

unsigned NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The hidden files the run's folder holds, and the files of its temporary
// folder (not what the toolkit keeps there in a folder of its own).
std::vector<fs::path> Leftovers(const fs::path& work) {
  std::vector<fs::path> left;
  for (const auto& entry : fs::recursive_directory_iterator(work)) {
    const bool hidden =
        entry.path().filename().string().starts_with(".") || entry.path().parent_path() == work / ".tmp";
    if (hidden && entry.is_regular_file()) left.push_back(entry.path());
  }
  return left;
}

class FaultWalk : public ::testing::TestWithParam<Walk> {
 protected:
  void SetUp() override {
    base_ = fs::path(MORVA_ARTEFACTS) / "tools" / "fault-walk" / GetParam().name;
    work_ = base_ / "work";
    if (GetParam().unprivileged) {
      const std::optional<std::string> command = testsupport::UnprivilegedCommand();
      if (!command) GTEST_SKIP() << "running as root without setpriv to run as another user";
      asUser_ = *command;
    }
  }

  // The run folder as it was before the run.
  void Reset() {
    if (fs::exists(work_)) {
      for (const auto& entry : fs::recursive_directory_iterator(work_)) {
        if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      }
    }
    fs::remove_all(work_);
    fs::create_directories(work_ / ".tmp");
    for (const auto& [name, contents] : GetParam().files) {
      fs::create_directories((work_ / name).parent_path());
      std::ofstream(work_ / name, std::ios::binary) << contents;
    }
    testsupport::HandOver(work_);
    if (GetParam().prepare) GetParam().prepare(work_);
  }

  // Runs the program in the run folder behind `tracer`; the exit status as a
  // shell gives it.
  int Run(const std::string& tracer) const {
    const Walk& walk = GetParam();
    std::string program = QMBRUN;
#ifdef EDITOR_SAVE
    if (walk.program == Program::EditorSave) program = EDITOR_SAVE;
#endif
#ifdef SETTINGS_EXIT
    if (walk.program == Program::SettingsExit) program = SETTINGS_EXIT;
#endif
    const std::string command = "cd '" + work_.string() + "' && env -u XDG_RUNTIME_DIR XDG_CONFIG_HOME='" +
                                (base_ / "config").string() + "' SOURCE_DATE_EPOCH=0 TMPDIR='" +
                                (work_ / ".tmp").string() + "' ASAN_OPTIONS=detect_leaks=0 " + tracer + " " + asUser_ +
                                " '" + program + "' " + walk.arguments + " >'" + (base_ / "out.txt").string() +
                                "' 2>'" + (base_ / "err.txt").string() + "' </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::optional<std::string> Before(const std::string& name) const {
    for (const auto& [file, contents] : GetParam().files) {
      if (file == name) return contents;
    }
    return std::nullopt;
  }

  // The outputs' contents now.
  std::map<std::string, std::optional<std::string>> Outputs() const {
    std::map<std::string, std::optional<std::string>> now;
    for (const std::string& output : GetParam().outputs) now[output] = Content(work_ / output);
    return now;
  }

  // What a whole run adds to an output: all of it, or for an append the bytes after the old ones.
  std::string Added(const std::string& output) const {
    const std::string old = Before(output).value_or("");
    return GetParam().appends ? fresh_.at(output)->substr(old.size()) : *fresh_.at(output);
  }

  // Whether the output holds its new content (true), its old one (false), or
  // neither (nothing).
  std::optional<bool> IsNew(const std::string& output, const std::optional<std::string>& now) const {
    const std::optional<std::string> old = Before(output);
    const std::optional<std::string> made =
        GetParam().appends ? std::optional<std::string>(old.value_or("") + Added(output)) : fresh_.at(output);
    if (now == made) return true;
    if (now == old) return false;
    return std::nullopt;
  }

  void ExpectModes() const {
    for (const std::string& output : GetParam().outputs) {
      if (!fs::exists(work_ / output)) continue;
      const auto mode = std::find_if(modes_.begin(), modes_.end(), [&](const auto& m) { return m.first == output; });
      EXPECT_EQ(ModeOf(work_ / output), mode != modes_.end() ? mode->second : NewFileMode()) << output;
    }
  }

  // Whatever a stopped run left is its owner's alone, but for a file that was
  // about to take its output's place, which had taken that output's bits, and
  // a second name of a replaced file, which is that file.
  void ExpectPrivateLeftovers() const {
    for (const fs::path& left : Leftovers(work_)) {
      const std::string name = left.filename().string();
      unsigned allowed = 0600;
      for (const std::string& output : GetParam().outputs) {
        const fs::path path = work_ / output;
        if (left.parent_path() == path.parent_path() && name.starts_with("." + path.filename().string() + ".~")) {
          allowed |= name.ends_with(".old") ? 07777 : fs::exists(path) ? ModeOf(path) : NewFileMode();
        }
      }
      EXPECT_EQ(ModeOf(left) & ~allowed, 0u) << left;
    }
  }

  fs::path base_;
  fs::path work_;
  std::string asUser_;
  std::map<std::string, std::optional<std::string>> fresh_;  // the outputs after a run without fault
  std::vector<std::pair<std::string, unsigned>> modes_;      // the outputs' bits before the run
};

TEST_P(FaultWalk, EachFaultLeavesWholeFilesAndTheNextRunEndsWell) {
  const Walk& walk = GetParam();
  Reset();
  for (const std::string& output : walk.outputs) {
    if (fs::exists(work_ / output)) modes_.emplace_back(output, ModeOf(work_ / output));
  }
  ASSERT_EQ(Run(""), 0) << rtl::ReadWholeFile((base_ / "err.txt").string());
  fresh_ = Outputs();
  for (const std::string& output : walk.outputs) ASSERT_TRUE(fresh_[output]) << output;

  Reset();
  const fs::path log = base_ / "calls.log";
  ASSERT_EQ(Run("strace -f -qq -y -o '" + log.string() + "' -e trace=" + TracedKinds()), 0);
  const std::string calls = rtl::ReadWholeFile(log.string());
  EXPECT_EQ(CreatedNotPrivate(calls, work_.string()), std::vector<std::string>{});
  const std::vector<Call> walked = CallsToWalk(CallsOfTheMainThread(calls, work_.string()));
  ASSERT_FALSE(walked.empty());
  std::string listed;
  for (const Call& call : walked) listed += " " + call.kind + "#" + std::to_string(call.number);
  std::cout << "[ WALKING  ]" << listed << "\n";

  for (const Call& call : walked) {
    for (const char* fault : kFaults) {
      const std::string at = call.kind + ":" + fault + ":when=" + std::to_string(call.number);
      SCOPED_TRACE(at);
      Reset();
      Run("strace -f -qq -o /dev/null -e inject=" + at);
      const bool killed = std::string(fault) == "signal=KILL";
      // Nothing undoes a kill in the middle of a write in place.
      const bool tornExcused = killed && walk.unprivileged && !kEveryCall.contains(call.kind) && call.kind != "openat";
      const std::map<std::string, std::optional<std::string>> left = Outputs();
      std::set<bool> states;
      for (const auto& [output, now] : left) {
        const std::optional<bool> isNew = IsNew(output, now);
        if (!tornExcused) {
          EXPECT_TRUE(isNew.has_value()) << output << " is neither old nor new:\n" << now.value_or("");
        }
        if (isNew) states.insert(*isNew);
      }
      if (walk.oneCommit && !killed) {
        EXPECT_LE(states.size(), 1u) << "the outputs come from two runs";
      }
      ExpectPrivateLeftovers();
      if (!tornExcused) ExpectModes();

      ASSERT_EQ(Run(""), 0) << rtl::ReadWholeFile((base_ / "err.txt").string());
      for (const auto& [output, before] : left) {
        const std::string expected = walk.appends ? before.value_or("") + Added(output) : *fresh_[output];
        EXPECT_EQ(Content(work_ / output), expected) << output << " after the run again";
      }
      ExpectModes();
      EXPECT_EQ(Leftovers(work_), std::vector<fs::path>{}) << "left after the run again";
    }
  }
}

const char kIn[] = "1 3 2 0\r\n1 2\r\n3 4\r\n5 7\r\n";
const char kOld[] = "\" an earlier result\r\n1 1 1 0\r\n5\r\n";
const char kCorr[] = "3 3 3 0\r\n1\r\n0.5 1\r\n0.2 0.3 1\r\n";
const char kTwoTrees[] =
    "5 3L 2 0\r\nA B C\r\n1 1.0\r\n2 2.0\r\n3\r\n5 4L 2 0\r\nP Q R S\r\n1 1.0\r\n2 3.0\r\n3 2.0\r\n4\r\n";
const char kOldSettings[] =
    "[Config]\r\nFileFormat=e12.5\r\nListingFormat=10.3f\r\nListingIndent=4\r\nDefaultDir=/tmp/\r\n"
    "OverWrite=A\r\nEditor=mvedit --wide\r\n[MainWindow]\r\nPage=1\r\n[Mvedit]\r\nFontFace=Courier New\r\n"
    "FontSize=10\r\n";
const std::string kAppend = "*CONFIG OW=A\r\n*STAND O=in.qmx R=app.qmx\r\n";

std::vector<Walk> Walks() {
  std::vector<Walk> walks = {
      {.name = "TwoOutputsOverOldFiles",
       .files = {{"corr.qmx", kCorr},
                 {"run.qmb", "*EIGEN O=corr.qmx N=3 R=vec.qmx VAL=val.qmx\r\n"},
                 {"vec.qmx", kOld},
                 {"val.qmx", std::string(kOld) + "\r\n"}},
       .arguments = "--overwrite run.qmb",
       .outputs = {"vec.qmx", "val.qmx"},
       .oneCommit = true},
      {.name = "AppendToAFile",
       .files = {{"in.qmx", kIn}, {"run.qmb", kAppend}, {"app.qmx", kOld}},
       .arguments = "run.qmb",
       .outputs = {"app.qmx"},
       .appends = true},
      {.name = "AppendToNoFile",
       .files = {{"in.qmx", kIn}, {"run.qmb", kAppend}},
       .arguments = "run.qmb",
       .outputs = {"app.qmx"},
       .appends = true},
      {.name = "WriteInPlaceAsAUser",
       .files = {{"in.qmx", kIn}, {"run.qmb", "*STAND O=in.qmx R=shut/f.qmx\r\n"}, {"shut/f.qmx", kOld}},
       .arguments = "--overwrite run.qmb",
       .outputs = {"shut/f.qmx"},
       .unprivileged = true,
       .prepare = [](const fs::path& work) { fs::permissions(work / "shut", fs::perms(0555)); }},
  };
#ifdef EDITOR_SAVE
  walks.push_back({.name = "DataEditorSave",
                   .files = {{"m.qmx", kIn}},
                   .arguments = "m.qmx 42",
                   .outputs = {"m.qmx"},
                   .program = Program::EditorSave});
#endif
#ifdef SETTINGS_EXIT
  // Exit writes every key at once: each one's old value differs from the new.
  walks.push_back({.name = "SettingsAtExit",
                   .files = {{"config/morva/morva.ini", kOldSettings}},
                   .arguments = "config",
                   .outputs = {"config/morva/morva.ini"},
                   .oneCommit = true,
                   .program = Program::SettingsExit});
#endif
#ifdef MORVA_WITH_WINDOWS
  walks.push_back({.name = "TwoPagePlot",
                   .files = {{"t2.qmx", kTwoTrees},
                             {"run.qmb", "*TREE O=t2.qmx\r\n"},
                             {"pics/Tree-1-1.png", "an earlier picture"},
                             {"pics/Tree-1-2.png", "another earlier picture"}},
                   .arguments = "--overwrite --plots pics --plot-format png run.qmb",
                   .outputs = {"pics/Tree-1-1.png", "pics/Tree-1-2.png"},
                   .oneCommit = true});
#endif
  return walks;
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultWalk, ::testing::ValuesIn(Walks()),
                         [](const ::testing::TestParamInfo<Walk>& run) { return std::string(run.param.name); });

}  // namespace
