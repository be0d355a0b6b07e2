// The folders runs of the tests write in: each run has its own, which the
// processes it starts share, and a run removes only the folders of its own
// test's runs that have ended.

#include "tests/support/ArtefactFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder as a run leaves it, with its lock file.
fs::path RunFolderOf(const fs::path& parent, const std::string& name) {
  fs::create_directories(parent / name);
  std::ofstream(parent / name / ".running");
  return parent / name;
}

TEST(ArtefactFolder, IsTheRunsOwnAndSharedWithTheProcessesItStarts) {
  const fs::path& folder = testsupport::ArtefactFolder();
  EXPECT_EQ(folder.parent_path(), fs::path(MORVA_ARTEFACTS));
  EXPECT_TRUE(folder.filename().string().starts_with("test_support.")) << folder;
  EXPECT_TRUE(fs::exists(folder / ".running"));

  FILE* child = popen("echo \"$MORVA_RUN_ARTEFACTS\"", "r");
  ASSERT_NE(child, nullptr);
  char line[4096] = {};
  const bool read = std::fgets(line, sizeof line, child) != nullptr;
  pclose(child);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(line), folder.string() + "\n");
}

TEST(ArtefactFolder, ARunRemovesOnlyTheFoldersOfItsTestsEndedRuns) {
  const fs::path parent = testsupport::FreshArtefactFolder("runs");
  const fs::path ended = RunFolderOf(parent, "sample.aaaaaa");
  const fs::path running = RunFolderOf(parent, "sample.bbbbbb");
  const fs::path otherTest = RunFolderOf(parent, "sample_two.cccccc");
  const fs::path longerName = RunFolderOf(parent, "sample.dddddd.old");
  fs::create_directories(parent / "sample.eeeeee");  // being made: no lock file yet
  std::ofstream(ended / "picture.png") << "drawn";

  // The running one's lock is held, as its process holds it.
  const int lock = ::open((running / ".running").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  testsupport::artefacts_detail::RemoveEndedRuns(parent, "sample");
  ::close(lock);

  EXPECT_FALSE(fs::exists(ended));
  for (const fs::path& kept : {running, otherTest, longerName, parent / "sample.eeeeee"}) {
    EXPECT_TRUE(fs::exists(kept)) << kept;
  }
}

}  // namespace
