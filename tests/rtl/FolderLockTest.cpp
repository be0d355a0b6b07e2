// Nothing another user plants in a folder steers a writer there: a lock file
// that is not the user's own regular file with one name is never written,
// cut, removed or waited for, and the user is told of it; a name read from a
// lock file or a folder's listing is acted on only as a plain name of that
// folder, for a leftover that is the user's own.

#include "rtl/FileLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "rtl/AtomicFile.h"
#include "rtl/FileBytes.h"
#include "rtl/Leftovers.h"
#include "rtl/StopSignals.h"
#include "rtl/WriteNotices.h"
#include "tests/rtl/PlantedLockFiles.h"
#include "tests/support/ArtefactFolder.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using plantedlocks::Layout;
using plantedlocks::Make;
using plantedlocks::Own;

fs::path TestFolder(const std::string& part) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return testsupport::FreshArtefactFolder(fs::path("rtl") / "folder-lock" / info->name() / part);
}

// The user's work in the folder "drop" of the current one: its lock taken as
// a plots folder's is, and a file written there as an output is. Whether the
// lock was held, and what the user was told.
std::string WriteIntoDrop() {
  std::vector<std::string> told;
  const testsupport::ScopedHook notices(rtl::InstallWriteNoticeHook,
                                        [&](const std::string& text) { told.push_back(text); });
  std::string seen;
  {
    const rtl::FolderLock lock("drop", "drop");
    seen = lock.Held() ? "held" : "not held";
  }
  rtl::AtomicFile file("drop/out.qmx");
  if (!rtl::WriteAll(file.Descriptor(), "new", 3)) return seen + ", not written";
  file.Commit();
  seen += ", written";
  for (const std::string& text : told) seen += "\n" + text;
  return seen;
}

}  // namespace

// Planted in turn in a folder of mode 1733 (or, last, one the user may read):
// the run ends well, takes turns where any lock file may be trusted, names
// what it does not use, and changes nothing but its own output and the
// user's own leftovers of the folder; another user's file, and every file
// outside the folder, stay as they were.
TEST(FolderLock, NothingPlantedInAFolderSteersAWriterThere) {
  if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "only root can plant files of another user";
  const std::string ownLockFile =
      std::string(rtl::kFolderLockFile) + "-" + std::to_string(testsupport::UnprivilegedIds().uid);
  const std::string userLeftover = plantedlocks::LeftoverOfAnEndedRun("out.qmx");
  const std::string otherLeftover = plantedlocks::LeftoverOfAnEndedRun("out.qmx", rtl::kKeptSuffix);
  // The user's own leftover and another user's in the folder.
  const auto leftovers = [&](const Layout& at) {
    Make(at.drop / userLeftover, "the user's");
    Own(at.drop / userLeftover, testsupport::UnprivilegedIds().uid, 0600);
    Make(at.drop / otherLeftover, "another user's");
    Own(at.drop / otherLeftover, plantedlocks::kOtherUser, 0600);
  };
  // A lock file of the user's that a killed run left, which names the
  // leftovers of the folder and the user's leftover elsewhere.
  const auto leftLockFile = [&](const Layout& at, const std::string& name) {
    leftovers(at);
    Make(at.drop / name, at.LinesNamingMine() + userLeftover + "\n" + otherLeftover + "\n");
    Own(at.drop / name, testsupport::UnprivilegedIds().uid, 0600);
  };
  const auto anotherUsers = [](const fs::path& file, unsigned mode) {
    Make(file, "another user's");
    Own(file, plantedlocks::kOtherUser, mode);
  };

  struct Case {
    std::string name;
    std::function<void(const Layout&)> plant;
    std::string seen;  // WriteIntoDrop's
    std::set<std::string> removed{};
    unsigned mode = 01733;
  };
  std::vector<Case> cases;
  for (const plantedlocks::Plant& plant : plantedlocks::PlantsOfAnotherUser()) {
    cases.push_back({plant.name, plant.plant,
                     "held, written\nLock file not used: drop/.~lock.morva (" + std::string(plant.reason) + ")"});
  }
  const std::vector<Case> more = {
      {"another user's files at the names of both lock files",
       [&](const Layout& at) {
         anotherUsers(at.LockFile(), 0600);
         anotherUsers(at.drop / ownLockFile, 0666);
       },
       "not held, written\nLock file not used: drop/.~lock.morva (another user's file)\nLock file not used: drop/" +
           ownLockFile + " (another user's file)"},
      {"the user's lock file that a killed run left",
       [&](const Layout& at) { leftLockFile(at, rtl::kFolderLockFile); },
       "held, written",
       {"drop/.~lock.morva", "drop/" + userLeftover}},
      {"the user's own lock file that a killed run left beside another user's",
       [&](const Layout& at) {
         anotherUsers(at.LockFile(), 0600);
         leftLockFile(at, ownLockFile);
       },
       "held, written\nLock file not used: drop/.~lock.morva (another user's file)",
       {"drop/" + ownLockFile, "drop/" + userLeftover}},
      {"the user's own lock file that a killed run left beside none",
       [&](const Layout& at) { leftLockFile(at, ownLockFile); },
       "held, written",
       {"drop/" + ownLockFile, "drop/" + userLeftover}},
      {"leftovers in a folder the user may read", leftovers, "held, written", {"drop/" + userLeftover}, 0777},
  };
  cases.insert(cases.end(), more.begin(), more.end());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const Layout at = plantedlocks::MakeLayout(TestFolder(std::to_string(i)), c.mode);
    c.plant(at);
    const auto before = plantedlocks::Snapshot(at.base);
    const std::string seen = testsupport::RunUnprivileged([&] {
      fs::current_path(at.base);
      return WriteIntoDrop();
    });
    EXPECT_EQ(seen, c.seen);
    const auto after = plantedlocks::Snapshot(at.base);
    plantedlocks::ExpectOnly(before, after, {"drop/out.qmx"}, c.removed);
    EXPECT_TRUE(after.contains("drop/out.qmx") && after.at("drop/out.qmx").ends_with(" holding new"));
  }
}

// A lock file that another user put in the place of the user's while the
// user held the lock (in a folder where others may remove the user's files)
// stays when the user lets the lock go.
TEST(FolderLock, AFileInThePlaceOfTheLockFileStays) {
  if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "only root can plant files of another user";
  const Layout at = plantedlocks::MakeLayout(TestFolder("0"), 0733);
  int held[2];
  int swapped[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(swapped), 0);
  std::thread other([&] {
    char signal = 0;
    if (read(held[0], &signal, 1) != 1) return;
    fs::rename(at.LockFile(), at.drop / "moved");
    Make(at.LockFile(), "another user's");
    Own(at.LockFile(), plantedlocks::kOtherUser, 0666);
    (void)!write(swapped[1], "s", 1);
  });
  const std::string seen = testsupport::RunUnprivileged([&] {
    const rtl::FolderLock lock(at.drop.string(), "drop");
    (void)!write(held[1], "h", 1);
    char signal = 0;
    return read(swapped[0], &signal, 1) == 1 ? std::string("let go") : std::string("not swapped");
  });
  close(held[1]);  // lets the other go should the user's work have failed
  other.join();
  for (const int end : {held[0], swapped[0], swapped[1]}) close(end);
  EXPECT_EQ(seen, "let go");
  ASSERT_TRUE(fs::exists(at.LockFile()));
  EXPECT_EQ(rtl::ReadWholeFile(at.LockFile().string()), "another user's");
}

// A run stopped in a folder the user may only write, right after it made a
// file there and before its stop handler knew of it, leaves the lock file
// with the file's name written down in it, and the next writer there
// removes the file.
TEST(FolderLock, AFileMadeJustBeforeAStopIsRemovedByTheNextWriter) {
  const fs::path base = TestFolder("0");
  const fs::path wo = base / "wo";
  fs::create_directory(wo);
  testsupport::HandOver(base);
  fs::permissions(wo, fs::perms(0300));
  const std::string seen = testsupport::RunUnprivileged([&] {
    const pid_t stopped = fork();
    if (stopped == 0) {
      rtl::HandleStopSignals();
      const rtl::FolderLock lock(wo.string(), "wo");
      const int folder = open(wo.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      const std::string made = rtl::LeftoverName("out.qmx", rtl::kTemporarySuffix);
      rtl::RecordNameUnderLock(folder, made);
      close(openat(folder, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      raise(SIGTERM);
      _exit(0);
    }
    int status = 0;
    waitpid(stopped, &status, 0);
    if (!WIFSIGNALED(status)) return std::string("not stopped");
    rtl::AtomicFile file((wo / "out.qmx").string());
    file.Commit();
    return std::string("written");
  });
  fs::permissions(wo, fs::perms(0700));
  EXPECT_EQ(seen, "written");
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(wo)) entries.push_back(entry.path().filename());
  EXPECT_EQ(entries, std::vector<std::string>{"out.qmx"});
}

// A new file of root's takes the owner of the file it replaces, and so does
// what a killed run of root's leaves beside it: the next writer of root's
// removes such a leftover of another owner only where it has the owner of
// the file it was made for.
TEST(Leftovers, RootRemovesAnotherOwnersLeftoverOnlyBesideThatOwnersFile) {
  if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "only root makes files of another user";
  const fs::path folder = TestFolder("0");
  Make(folder / "theirs.qmx", "theirs");
  Own(folder / "theirs.qmx", plantedlocks::kOtherUser, 0644);
  Make(folder / "roots.qmx", "root's");
  const std::string given = plantedlocks::LeftoverOfAnEndedRun("theirs.qmx");
  const std::string besideRoots = plantedlocks::LeftoverOfAnEndedRun("roots.qmx");
  const std::string besideNone = plantedlocks::LeftoverOfAnEndedRun("gone.qmx", rtl::kKeptSuffix);
  for (const std::string& leftover : {given, besideRoots, besideNone}) {
    Make(folder / leftover, "another user's");
    Own(folder / leftover, plantedlocks::kOtherUser, 0600);
  }
  const auto before = plantedlocks::Snapshot(folder);
  rtl::AtomicFile file((folder / "out.qmx").string());
  file.Commit();
  plantedlocks::ExpectOnly(before, plantedlocks::Snapshot(folder), {"out.qmx"}, {given});
}
