#pragma once
// A folder of one test's own under the test artefacts, its name ending in a
// part unique to this run ("<relative>-XXXXXX"), so that two runs of the
// suite that share one build (two ctest at once) never meet in it. It is
// removed when the test that made it passes, and kept to look at otherwise.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

namespace uniquefolder {

// The folders made during the running test.
inline std::vector<std::filesystem::path>& Made() {
  static std::vector<std::filesystem::path> made;
  return made;
}

// Removes the folders a test made once it passed.
class Remover : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override {
    std::vector<std::filesystem::path> made = std::move(Made());
    Made().clear();
    if (!test.result()->Passed()) return;
    for (const std::filesystem::path& folder : made) {
      std::error_code ec;
      // A folder shut for a test's run is opened again to be removed.
      for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
           !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (std::filesystem::is_directory(it->symlink_status(ec))) {
          std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                       std::filesystem::perm_options::add, ec);
        }
      }
      std::filesystem::remove_all(folder, ec);
    }
  }
};

}  // namespace uniquefolder

inline std::filesystem::path UniqueFolder(const std::filesystem::path& relative) {
  static const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new uniquefolder::Remover);
    return true;
  }();
  (void)listening;
  const std::filesystem::path parent = std::filesystem::path(MORVA_ARTEFACTS) / relative.parent_path();
  std::filesystem::create_directories(parent);
  std::string pattern = (parent / (relative.filename().string() + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
  // Open to the unprivileged user that some tests run as, as any folder made for a test is.
  std::filesystem::permissions(pattern, std::filesystem::perms(0755));
  uniquefolder::Made().push_back(pattern);
  return pattern;
}

}  // namespace testsupport
