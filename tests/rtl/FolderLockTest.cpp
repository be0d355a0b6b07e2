// Nothing another user plants in a folder steers a writer there: a name
// read from a lock file or a folder's listing is acted on only as a plain
// name of that folder, for a leftover that is the user's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "rtl/AtomicFile.h"
#include "rtl/Leftovers.h"
#include "tests/rtl/PlantedLockFiles.h"
#include "tests/support/ArtefactFolder.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using plantedlocks::Make;
using plantedlocks::Own;

fs::path TestFolder(const std::string& part) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return testsupport::FreshArtefactFolder(fs::path("rtl") / "folder-lock" / info->name() / part);
}

}  // namespace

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
