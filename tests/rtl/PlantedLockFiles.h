#pragma once
// What another user may plant in a folder that the user may write but not
// read (mode 1733, root's), where the user's runs take turns through a lock
// file: things at the lock file's name, each holding or leading to names of
// the user's files elsewhere. The tests plant them as root (another user's
// is made so with chown) and run the user's work as the unprivileged user.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/FileLock.h"
#include "rtl/Leftovers.h"
#include "rtl/TextFile.h"
#include "tests/support/Unprivileged.h"

namespace plantedlocks {

namespace fs = std::filesystem;

inline constexpr uid_t kOtherUser = 4242;

// A process id that no process has now: a child that has ended.
inline pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// The name a run of this host that has ended left for a file of `entry`.
inline std::string LeftoverOfAnEndedRun(const std::string& entry, std::string_view suffix = rtl::kTemporarySuffix) {
  std::string name = rtl::LeftoverName(entry, suffix);
  const std::string own = "-" + std::to_string(getpid()) + "-";
  name.replace(name.find(own, name.rfind(".~")), own.size(), "-" + std::to_string(EndedProcess()) + "-");
  return name;
}

// base/mine, the user's folder, with a file of the user's and a leftover of
// the user's that a run which has ended left there; base/drop, the shared
// folder, root's.
struct Layout {
  fs::path base;
  fs::path mine;
  fs::path drop;
  std::string leftover;  // the leftover's name in mine

  fs::path LockFile() const { return drop / rtl::kFolderLockFile; }
  // Lines of a lock file that name the user's leftover elsewhere: up and
  // across, and by its whole path.
  std::string LinesNamingMine() const { return "../mine/" + leftover + "\n" + (mine / leftover).string() + "\n"; }
};

inline void Make(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

inline void Own(const fs::path& path, uid_t owner, unsigned mode) {
  testsupport::GiveTo(path, {owner, owner});
  if (!fs::is_symlink(path)) fs::permissions(path, fs::perms(mode));
}

inline Layout MakeLayout(const fs::path& base, unsigned dropMode = 01733) {
  Layout layout{base, base / "mine", base / "drop", LeftoverOfAnEndedRun("keep.qmx")};
  fs::create_directory(layout.mine);
  fs::create_directory(layout.drop);
  Make(layout.mine / "keep.qmx", "the user's own\n" + layout.LinesNamingMine());
  Make(layout.mine / layout.leftover, "a leftover the user may remove");
  testsupport::HandOver(layout.mine);
  fs::permissions(layout.drop, fs::perms(dropMode));
  return layout;
}

// A thing planted at the lock file's name, and why the run does not use it.
struct Plant {
  const char* name;
  std::function<void(const Layout&)> plant;
  const char* reason;
};

// What another user plants, each apart.
inline std::vector<Plant> PlantsOfAnotherUser() {
  return {
      {"another user's file all may write",
       [](const Layout& at) {
         Make(at.LockFile(), at.LinesNamingMine());
         Own(at.LockFile(), kOtherUser, 0666);
       },
       "another user's file"},
      {"another user's private file",
       [](const Layout& at) {
         Make(at.LockFile(), at.LinesNamingMine());
         Own(at.LockFile(), kOtherUser, 0600);
       },
       "another user's file"},
      {"another user's pipe",
       [](const Layout& at) {
         if (mkfifo(at.LockFile().c_str(), 0666) != 0) throw std::runtime_error("no pipe");
         Own(at.LockFile(), kOtherUser, 0666);
       },
       "not a regular file"},
      {"a link to a file of the user's",
       [](const Layout& at) {
         fs::create_symlink(at.mine / "keep.qmx", at.LockFile());
         Own(at.LockFile(), kOtherUser, 0);
       },
       "a symbolic link"},
      {"a second name of a file of the user's",
       [](const Layout& at) { fs::create_hard_link(at.mine / "keep.qmx", at.LockFile()); }, "a file with another name"},
  };
}

// Each entry below the folder: its kind, bits and owner, and but for a
// folder its names, size, time of change and content (a link's target), as
// root sees them.
inline std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> state;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    struct stat status {};
    if (lstat(entry.path().c_str(), &status) != 0) continue;
    std::string seen = "mode " + std::to_string(status.st_mode) + " owner " + std::to_string(status.st_uid);
    if (!S_ISDIR(status.st_mode)) {
      seen += " links " + std::to_string(status.st_nlink) + " size " + std::to_string(status.st_size) + " changed " +
              std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
    }
    if (S_ISREG(status.st_mode)) seen += " holding " + rtl::ReadWholeFile(entry.path().string());
    if (S_ISLNK(status.st_mode)) seen += " to " + fs::read_symlink(entry.path()).string();
    state[fs::relative(entry.path(), folder).string()] = seen;
  }
  return state;
}

// The entries after a run, against those before: each as it was but those
// `removed`, and no new one but those `added`.
inline void ExpectOnly(const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after, const std::set<std::string>& added,
                       const std::set<std::string>& removed) {
  for (const auto& [name, seen] : before) {
    const auto now = after.find(name);
    if (removed.contains(name)) {
      EXPECT_EQ(now, after.end()) << name << " stayed";
    } else if (now == after.end()) {
      ADD_FAILURE() << name << " was removed";
    } else {
      EXPECT_EQ(now->second, seen) << name << " was changed";
    }
  }
  for (const auto& [name, seen] : after) {
    if (!before.contains(name)) {
      EXPECT_TRUE(added.contains(name)) << name << " was made: " << seen;
    }
  }
}

}  // namespace plantedlocks
