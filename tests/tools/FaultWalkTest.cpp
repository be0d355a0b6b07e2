// The write path walked fault by fault. Each run below is first traced to
// list the file-system calls it makes; then, for each of those calls in turn,
// it runs again with an error, a SIGKILL and a SIGTERM at that call, and what
// it left is checked:
// - each output holds its old content or its new one, whole (a SIGKILL in the
//   middle of a write in place, which nothing can undo, excepted);
// - the outputs of one commit come from one run, unless a SIGKILL came
//   between their renames;
// - every file the run made is its owner's alone, and each output has the
//   permission bits and the owner it had (or the bits of any new file);
// - a run that ends well leaves no temporary file, or names each it left;
// - the same run, run again, ends as the run without a fault ends, with whole
//   new outputs, and leaves no temporary file behind, whatever the stopped
//   run left; an output that a kill left torn it names, and where the old
//   bytes are, which it keeps.
// Calls of kinds a run makes many of (opens, writes) are sampled; every
// rename, link, unlink and sync is walked, and every status read (stat) and
// other call on the run's files.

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
#include <thread>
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

enum class Program { Qmbrun, EditorSave, SettingsExit };

struct Walk {
  const char* name;
  Files files;                       // the run folder's files before the run: name, contents
  std::string arguments;             // the program's, run in the run folder
  std::vector<std::string> outputs;  // the files the run writes (or must leave alone)
  int status = 0;                    // the exit status of the run without a fault
  std::string says{};                // what its standard error holds, when it is refused
  bool appends = false;              // the outputs are appended to
  bool oneCommit = false;            // the outputs go in place as one
  bool unprivileged = false;         // the run is a user's without privileges
  Program program = Program::Qmbrun;
  std::function<void(const fs::path& work)> prepare{};  // owners and permissions
};

// Kinds of calls walked at every occurrence, at every occurrence that names
// the run's files, and at a sample of those. A read of a status or a link
// changes nothing, so that a stop there finds what a stop at a call next to
// it finds: those are walked with an error at every occurrence that names
// the run's files, and with a stop at a sample of them.
const std::set<std::string> kEveryCall = {"rename", "renameat", "renameat2", "link",     "linkat",
                                          "unlink", "unlinkat", "fsync",     "fdatasync"};
const std::set<std::string> kEachOnTheFiles = {"ftruncate", "fallocate", "flock",  "fchmod",
                                               "fchown",    "mkdir",     "mkdirat"};
const std::set<std::string> kReadsOnTheFiles = {"stat",  "lstat",    "fstat",     "newfstatat",
                                                "statx", "readlink", "readlinkat"};
const std::set<std::string> kSampledOnTheFiles = {"open", "openat", "creat", "write", "pwrite64"};
constexpr std::size_t kSamples = 4;
const std::vector<std::string> kError = {"error=EIO"};
const std::vector<std::string> kStops = {"signal=KILL", "signal=TERM"};
const std::vector<std::string> kFaults = {"error=EIO", "signal=KILL", "signal=TERM"};

std::string TracedKinds() {
  std::string kinds;
  for (const auto* set : {&kEveryCall, &kEachOnTheFiles, &kReadsOnTheFiles, &kSampledOnTheFiles}) {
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

// A call to walk, and the faults to put there.
struct WalkedCall {
  Call call;
  const std::vector<std::string>* faults;
};

// The calls to walk: every one of some kinds, a sample of others.
std::vector<WalkedCall> CallsToWalk(const std::vector<Call>& calls) {
  std::vector<WalkedCall> walked;
  std::map<std::string, std::vector<Call>> sampled;
  for (const Call& call : calls) {
    if (kEveryCall.contains(call.kind) || (call.onTheFiles && kEachOnTheFiles.contains(call.kind))) {
      walked.push_back({call, &kFaults});
    } else if (call.onTheFiles && kReadsOnTheFiles.contains(call.kind)) {
      walked.push_back({call, &kError});
      sampled[call.kind].push_back(call);
    } else if (call.onTheFiles && kSampledOnTheFiles.contains(call.kind)) {
      sampled[call.kind].push_back(call);
    }
  }
  for (const auto& [kind, all] : sampled) {
    const std::size_t count = std::min(kSamples, all.size());
    for (std::size_t i = 0; i < count; ++i) {
      const Call& call = all[count == 1 ? 0 : i * (all.size() - 1) / (count - 1)];
      walked.push_back({call, kReadsOnTheFiles.contains(kind) ? &kStops : &kFaults});
    }
  }
  return walked;
}

// What a folder holds: each file's, link's and folder's name with its
// content (a link's target), bits and owner.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> held;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat status {};
    if (lstat(entry.path().c_str(), &status) != 0) continue;
    std::string facts = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + " ";
    if (S_ISLNK(status.st_mode)) facts += fs::read_symlink(entry.path()).string();
    if (S_ISREG(status.st_mode)) facts += rtl::ReadWholeFile(entry.path().string());
    held[entry.path().string()] = facts;
  }
  return held;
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

uid_t OwnerOf(const fs::path& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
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
    base_ = testsupport::FreshArtefactFolder(fs::path("tools") / "fault-walk" / GetParam().name);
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

  // What the last run wrote to standard error.
  std::string Said() const { return rtl::ReadWholeFile((base_ / "err.txt").string()); }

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

  // Each output has the bits and the owner it had, or a new file's.
  void ExpectModesAndOwners() const {
    for (const std::string& output : GetParam().outputs) {
      if (!fs::exists(work_ / output)) continue;
      const auto before = std::find_if(before_.begin(), before_.end(), [&](const auto& b) { return b.name == output; });
      EXPECT_EQ(ModeOf(work_ / output), before != before_.end() ? before->mode : NewFileMode()) << output;
      if (before != before_.end()) {
        EXPECT_EQ(OwnerOf(work_ / output), before->owner) << output;
      }
    }
  }

  // A run that ended well left no temporary file, or said which it left;
  // run again without a fault, it left none but the old bytes of a file
  // that a kill left torn, which it named.
  void ExpectLeftoversNamed(const std::string& said, bool again) const {
    for (const fs::path& left : Leftovers(work_)) {
      const std::string named = again ? "its old content is in " + left.string() : left.filename().string();
      EXPECT_NE(said.find(named), std::string::npos) << left << " left without a word:\n" << said;
    }
  }

  // After the run again: an output that the stopped run left torn is named,
  // with the file that keeps its old bytes; one it left whole is not.
  void ExpectTornNamed(const std::string& output, bool torn, const std::string& said) const {
    const std::string damaged = fs::weakly_canonical(work_ / output).string() + " in place left it damaged";
    const std::size_t at = said.find(damaged);
    EXPECT_EQ(at != std::string::npos, torn) << said;
    if (at == std::string::npos) return;
    const std::string in = "its old content is in ";
    const std::size_t from = said.find(in, at);
    ASSERT_NE(from, std::string::npos) << said;
    const std::string kept = said.substr(from + in.size(), said.find('\n', from) - from - in.size());
    EXPECT_EQ(Content(kept), Before(output)) << kept;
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
  struct Status {
    std::string name;
    unsigned mode;
    uid_t owner;
  };
  std::map<std::string, std::optional<std::string>> fresh_;  // the outputs after a run without fault
  std::vector<Status> before_;                               // the outputs' bits and owners before the run
};

TEST_P(FaultWalk, EachFaultLeavesWholeFilesAndTheNextRunEndsWell) {
  const Walk& walk = GetParam();
  Reset();
  const std::map<std::string, std::string> initial = Snapshot(work_);
  for (const std::string& output : walk.outputs) {
    if (fs::exists(work_ / output)) before_.push_back({output, ModeOf(work_ / output), OwnerOf(work_ / output)});
  }
  ASSERT_EQ(Run(""), walk.status) << Said();
  EXPECT_NE(Said().find(walk.says), std::string::npos) << Said();
  fresh_ = Outputs();
  for (const std::string& output : walk.outputs) ASSERT_TRUE(fresh_[output]) << output;
  ExpectModesAndOwners();
  ExpectLeftoversNamed(Said(), true);

  Reset();
  const fs::path log = base_ / "calls.log";
  ASSERT_EQ(Run("strace -f -qq -y -o '" + log.string() + "' -e trace=" + TracedKinds()), walk.status);
  const std::string calls = rtl::ReadWholeFile(log.string());
  EXPECT_EQ(CreatedNotPrivate(calls, work_.string()), std::vector<std::string>{});
  const std::vector<WalkedCall> walked = CallsToWalk(CallsOfTheMainThread(calls, work_.string()));
  ASSERT_FALSE(walked.empty());
  std::string listed;
  for (const WalkedCall& at : walked) listed += " " + at.call.kind + "#" + std::to_string(at.call.number);
  std::cout << "[ WALKING  ]" << listed << "\n";
  std::set<std::map<std::string, std::string>> ranAgainFrom;

  for (const auto& [call, faults] : walked) {
    for (const std::string& fault : *faults) {
      const std::string at = call.kind + ":" + fault + ":when=" + std::to_string(call.number);
      SCOPED_TRACE(at);
      Reset();
      const int status = Run("strace -f -qq -o /dev/null -e inject=" + at);
      // A run that says it ended well did all it was to do, and one that is
      // refused is refused whatever the fault.
      if (status == 0) {
        EXPECT_EQ(walk.status, 0) << Said();
        for (const auto& [output, now] : Outputs()) EXPECT_EQ(IsNew(output, now), true) << output << " ended well";
      }
      // A run that left the folder as it found it leaves the run again to
      // find what the run without a fault found, checked above.
      const std::map<std::string, std::string> state = Snapshot(work_);
      if (state == initial) continue;
      const bool killed = fault == "signal=KILL";
      // Nothing undoes a kill in the middle of a write in place.
      const bool tornExcused = killed && walk.unprivileged && !kEveryCall.contains(call.kind) && call.kind != "openat";
      const std::map<std::string, std::optional<std::string>> left = Outputs();
      std::set<bool> states;
      std::set<std::string> torn;
      for (const auto& [output, now] : left) {
        const std::optional<bool> isNew = IsNew(output, now);
        if (!tornExcused) {
          EXPECT_TRUE(isNew.has_value()) << output << " is neither old nor new:\n" << now.value_or("");
        }
        if (isNew) states.insert(*isNew);
        if (!isNew && now) torn.insert(output);
      }
      if (walk.oneCommit && !killed) {
        EXPECT_LE(states.size(), 1u) << "the outputs come from two runs";
      }
      if (status == 0) ExpectLeftoversNamed(Said(), false);
      ExpectPrivateLeftovers();
      if (!tornExcused) ExpectModesAndOwners();

      // The run again finds what a run again from the same state found.
      if (!ranAgainFrom.insert(state).second) continue;
      ASSERT_EQ(Run(""), walk.status) << Said();
      for (const auto& [output, before] : left) {
        const std::string expected = walk.appends ? before.value_or("") + Added(output) : *fresh_[output];
        EXPECT_EQ(Content(work_ / output), expected) << output << " after the run again";
        ExpectTornNamed(output, torn.contains(output), Said());
      }
      ExpectModesAndOwners();
      ExpectLeftoversNamed(Said(), true);
    }
  }
}

const char kCorr[] = "3 3 3 0\r\n1\r\n0.5 1\r\n0.2 0.3 1\r\n";
const char kOldSettings[] =
    "[Config]\r\nFileFormat=e12.5\r\nListingFormat=10.3f\r\nListingIndent=4\r\nDefaultDir=/tmp/\r\n"
    "OverWrite=A\r\nEditor=mvedit --wide\r\n[MainWindow]\r\nPage=1\r\n[Mvedit]\r\nFontFace=Courier New\r\n"
    "FontSize=10\r\n";
const std::string kAppend = "*CONFIG OW=A\r\n*STAND O=in.qmx R=app.qmx\r\n";

// Sets a file's or folder's owner (root or the unprivileged user) and bits.
void Own(const fs::path& path, bool byRoot, unsigned mode) {
  const testsupport::UserIds user = testsupport::UnprivilegedIds();
  if (testsupport::RunningAsRoot()) lchown(path.c_str(), byRoot ? 0 : user.uid, byRoot ? 0 : user.gid);
  if (!fs::is_symlink(path)) fs::permissions(path, fs::perms(mode));
}

// A shared folder (sticky, writable by all, root's) in the run folder that
// holds a link of the unprivileged user's to a folder of root's.
void LinkOfAnotherUserInASharedFolder(const fs::path& work, const std::string& link, const std::string& to) {
  fs::create_directories(work / "share");
  Own(work / "share", true, 01777);
  for (fs::path folder = work / to; folder != work; folder = folder.parent_path()) Own(folder, true, 0755);
  fs::create_directory_symlink("../" + to, work / "share" / link);
  Own(work / "share" / link, false, 0);
}

std::vector<Walk> Walks() {
  const std::string kStand = "*STAND O=in.qmx R=";
  std::vector<Walk> walks = {
      {.name = "TwoOutputsOverOldFiles",
       .files = {{"corr.qmx", kCorr},
                 {"run.qmb", "*EIGEN O=corr.qmx N=3 R=vec.qmx VAL=val.qmx\r\n"},
                 {"vec.qmx", kEarlierResult},
                 {"val.qmx", std::string(kEarlierResult) + "\r\n"}},
       .arguments = "--overwrite run.qmb",
       .outputs = {"vec.qmx", "val.qmx"},
       .oneCommit = true,
       .prepare =
           [](const fs::path& work) {
             fs::permissions(work / "vec.qmx", fs::perms(0600));
             fs::permissions(work / "val.qmx", fs::perms(0640));
           }},
      {.name = "AppendToAFile",
       .files = {{"in.qmx", kSmallMatrix}, {"run.qmb", kAppend}, {"app.qmx", kEarlierResult}},
       .arguments = "run.qmb",
       .outputs = {"app.qmx"},
       .appends = true},
      {.name = "AppendToNoFile",
       .files = {{"in.qmx", kSmallMatrix}, {"run.qmb", kAppend}},
       .arguments = "run.qmb",
       .outputs = {"app.qmx"},
       .appends = true},
      {.name = "WriteInPlaceAsAUser",
       .files = {{"in.qmx", kSmallMatrix}, {"run.qmb", kStand + "shut/f.qmx\r\n"}, {"shut/f.qmx", kEarlierResult}},
       .arguments = "--overwrite run.qmb",
       .outputs = {"shut/f.qmx"},
       .unprivileged = true,
       .prepare = [](const fs::path& work) { fs::permissions(work / "shut", fs::perms(0555)); }},
      {.name = "ReadOnlyFileAsAUser",
       .files = {{"in.qmx", kSmallMatrix}, {"run.qmb", kStand + "ro.qmx\r\n"}, {"ro.qmx", kEarlierResult}},
       .arguments = "--overwrite run.qmb",
       .outputs = {"ro.qmx"},
       .status = 1,
       .says = "ro.qmx (Permission denied)",
       .unprivileged = true,
       .prepare = [](const fs::path& work) { fs::permissions(work / "ro.qmx", fs::perms(0444)); }},
      {.name = "UnreadableFileInPlaceAsAUser",
       .files = {{"in.qmx", kSmallMatrix}, {"run.qmb", kStand + "shut/f.qmx\r\n"}, {"shut/f.qmx", kEarlierResult}},
       .arguments = "--overwrite run.qmb",
       .outputs = {"shut/f.qmx"},
       .status = 1,
       .says = "shut/f.qmx (Permission denied)",
       .unprivileged = true,
       .prepare =
           [](const fs::path& work) {
             fs::permissions(work / "shut" / "f.qmx", fs::perms(0200));
             fs::permissions(work / "shut", fs::perms(0555));
           }},
      {.name = "OverwriteThroughALinkToAFolder",
       .files = {{"in.qmx", kSmallMatrix},
                 {"run.qmb", kStand + "share/sub/out.qmx\r\n"},
                 {"victim/dir/out.qmx", kEarlierResult}},
       .arguments = "--overwrite run.qmb",
       .outputs = {"victim/dir/out.qmx"},
       .status = 1,
       .says = "(Permission denied: link share/sub)",
       .prepare = [](const fs::path& work) { LinkOfAnotherUserInASharedFolder(work, "sub", "victim/dir"); }},
      {.name = "AppendThroughALinkToAFolder",
       .files = {{"in.qmx", kSmallMatrix},
                 {"run.qmb", "*CONFIG OW=A\r\n" + kStand + "share/sub/out.qmx\r\n"},
                 {"victim/dir/out.qmx", kEarlierResult}},
       .arguments = "run.qmb",
       .outputs = {"victim/dir/out.qmx"},
       .status = 1,
       .says = "(Permission denied: link share/sub)",
       .prepare = [](const fs::path& work) { LinkOfAnotherUserInASharedFolder(work, "sub", "victim/dir"); }},
      {.name = "AnotherUsersFileInASharedFolder",
       .files = {{"in.qmx", kSmallMatrix}, {"run.qmb", kStand + "st/pl.qmx\r\n"}, {"st/pl.qmx", kEarlierResult}},
       .arguments = "--overwrite run.qmb",
       .outputs = {"st/pl.qmx"},
       .status = 1,
       .says = "st/pl.qmx (Permission denied)",
       .prepare =
           [](const fs::path& work) {
             Own(work / "st", true, 01777);
             Own(work / "st" / "pl.qmx", false, 0666);
           }},
  };
#ifdef EDITOR_SAVE
  walks.push_back({.name = "DataEditorSave",
                   .files = {{"m.qmx", kSmallMatrix}},
                   .arguments = "m.qmx 42",
                   .outputs = {"m.qmx"},
                   .program = Program::EditorSave,
                   .prepare = [](const fs::path& work) { fs::permissions(work / "m.qmx", fs::perms(0640)); }});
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
  const std::string kTreeRun = "*TREE O=t2.qmx\r\n";
  walks.push_back({.name = "TwoPagePlot",
                   .files = {{"t2.qmx", kTwoSmallTrees},
                             {"run.qmb", kTreeRun},
                             {"pics/Tree-1-1.png", "an earlier picture"},
                             {"pics/Tree-1-2.png", "another earlier picture"}},
                   .arguments = "--overwrite --plots pics --plot-format png run.qmb",
                   .outputs = {"pics/Tree-1-1.png", "pics/Tree-1-2.png"},
                   .oneCommit = true});
  // One document of both pages, written over an earlier one.
  walks.push_back(
      {.name = "TwoPagePlotAsOnePdf",
       .files = {{"t2.qmx", kTwoSmallTrees}, {"run.qmb", kTreeRun}, {"pics/Tree-1.pdf", "an earlier document"}},
       .arguments = "--overwrite --plots pics --plot-format pdf run.qmb",
       .outputs = {"pics/Tree-1.pdf"},
       .oneCommit = true});
  // Metafiles here, pictures above: the writes of both libraries are walked,
  // and a metafile is made more quickly.
  walks.push_back({.name = "TwoPagePlotIntoAWriteOnlyFolder",
                   .files = {{"t2.qmx", kTwoSmallTrees}, {"run.qmb", kTreeRun}},
                   .arguments = "--overwrite --plots wo --plot-format emf run.qmb",
                   .outputs = {"wo/Tree-1-1.emf", "wo/Tree-1-2.emf"},
                   .oneCommit = true,
                   .unprivileged = true,
                   .prepare = [](const fs::path& work) {
                     fs::create_directory(work / "wo");
                     Own(work / "wo", false, 0300);
                   }});
  walks.push_back({.name = "PlotsThroughALinkInASharedFolder",
                   .files = {{"t2.qmx", kTwoSmallTrees},
                             {"run.qmb", kTreeRun},
                             {"victim/pl/Tree-1-1.png", "an earlier picture"},
                             {"victim/pl/Tree-1-2.png", "another earlier picture"}},
                   .arguments = "--overwrite --plots share/pl --plot-format png run.qmb",
                   .outputs = {"victim/pl/Tree-1-1.png", "victim/pl/Tree-1-2.png"},
                   .status = 1,
                   .says = "Cannot make folder share/pl: Permission denied",
                   .prepare = [](const fs::path& work) { LinkOfAnotherUserInASharedFolder(work, "pl", "victim/pl"); }});
#endif
  return walks;
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultWalk, ::testing::ValuesIn(Walks()),
                         [](const ::testing::TestParamInfo<Walk>& run) { return std::string(run.param.name); });

#ifdef MORVA_WITH_WINDOWS
// Runs saving one page set into one plots folder at once, some of them
// stopped or killed part-way: each page a run listed as saved is there,
// whole, once the runs have ended (a later run may have put its own in its
// place, never taken it away), and a run after them leaves nothing behind.
TEST(PageSetsAtOnce, APageListedAsSavedStaysThere) {
  const fs::path root = testsupport::FreshArtefactFolder(fs::path("tools") / "fault-walk" / "PageSetsAtOnce");
  const fs::path plots = root / "pp";
  constexpr int kRuns = 6;
  const auto run = [&](int round, int number, const std::string& stop) {
    const fs::path folder = root / ("run-" + std::to_string(round) + "-" + std::to_string(number));
    fs::create_directories(folder);
    std::ofstream(folder / "t2.qmx", std::ios::binary) << kTwoSmallTrees;
    std::ofstream(folder / "run.qmb", std::ios::binary) << "*TREE O=t2.qmx\r\n*TREE O=t2.qmx\r\n";
    const std::string command = "cd '" + folder.string() + "' && env -u XDG_RUNTIME_DIR XDG_CONFIG_HOME='" +
                                (folder / "config").string() + "' SOURCE_DATE_EPOCH=0 ASAN_OPTIONS=detect_leaks=0 " +
                                stop + " '" + QMBRUN + "' --overwrite --plots '" + plots.string() +
                                "' --plot-format png run.qmb >out.txt 2>err.txt </dev/null";
    const int status = std::system(command.c_str());
    const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ended ? rtl::ReadWholeFile((folder / "out.txt").string()) : std::string();
  };
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> listings(kRuns);
    {
      std::vector<std::thread> runs;
      for (int i = 0; i < kRuns; ++i) {
        // Two of the runs are stopped part-way, at a moment that differs from round to round.
        const std::string after = std::to_string(0.3 * (round + i)) + "s";
        // In the foreground, timeout stops qmbrun alone and waits for its end,
        // so that no stopped run outlives its turn.
        const std::string stop = i == 4   ? "timeout --foreground -s KILL " + after
                                 : i == 5 ? "timeout --foreground -s TERM " + after
                                          : "";
        runs.emplace_back([&, i, stop] { listings[i] = run(round, i, stop); });
      }
      for (std::thread& r : runs) r.join();
    }
    int ended = 0;
    for (const std::string& listing : listings) {
      if (listing.empty()) continue;
      ++ended;
      for (const std::string& page : savedplots::SavedFiles(listing)) {
        EXPECT_TRUE(savedplots::IsWholePage(page, Content(page).value_or(""))) << page << " listed as saved";
      }
    }
    EXPECT_GE(ended, 4) << "the runs that were not stopped end well";
  }
  ASSERT_FALSE(run(0, 0, "").empty());
  EXPECT_EQ(Leftovers(plots), std::vector<fs::path>{}) << "left after a run";
}
#endif

}  // namespace
