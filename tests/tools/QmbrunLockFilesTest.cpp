// A lock file that another user planted in a plots folder that the user may
// write but not read, through qmbrun as the user runs it: the pages are
// saved, the user is told which lock file was not used, and nothing of
// another user's or outside the folder changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/rtl/PlantedLockFiles.h"
#include "tests/support/Qmbrun.h"
#include "tests/support/Unprivileged.h"

namespace fs = std::filesystem;

TEST(QmbrunLockFiles, PlotsIntoAFolderWithAPlantedLockFileAreSavedAndItIsNamed) {
  if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "only root can plant files of another user";
  const std::optional<std::string> asUser = testsupport::UnprivilegedCommand();
  if (!asUser) GTEST_SKIP() << "running as root without setpriv to run as another user";
  const std::vector<plantedlocks::Plant> plants = plantedlocks::PlantsOfAnotherUser();
  for (std::size_t i = 0; i < plants.size(); ++i) {
    SCOPED_TRACE(plants[i].name);
    const fs::path folder = qmbtest::FreshFolder(fs::path("tools") / "lock-files" / std::to_string(i));
    plantedlocks::Make(folder / "t2.qmx", qmbtest::kTwoSmallTrees);
    plantedlocks::Make(folder / "run.qmb", "*TREE O=t2.qmx\r\n");
    testsupport::HandOver(folder);
    const plantedlocks::Layout at = plantedlocks::MakeLayout(folder);
    plants[i].plant(at);
    const auto before = plantedlocks::Snapshot(folder);

    const qmbtest::Outcome outcome = qmbtest::Run(folder, "--plots drop --plot-format emf run.qmb", *asUser);
    const std::string notice = "Lock file not used: drop/.~lock.morva (" + std::string(plants[i].reason) + ")";
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "line 1 (*TREE O=t2.qmx): warning: " + notice + "\n");
    EXPECT_NE(outcome.raw.find("Warning: " + notice + "\n"), std::string::npos) << outcome.raw;
    plantedlocks::ExpectOnly(before, plantedlocks::Snapshot(folder),
                             {"drop/Tree-1-1.emf", "drop/Tree-1-2.emf", "stdout.txt", "messages.txt", "listing.txt"},
                             {});
    EXPECT_TRUE(fs::is_regular_file(at.drop / "Tree-1-2.emf"));
  }
}
