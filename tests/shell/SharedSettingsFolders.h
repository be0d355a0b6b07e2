#pragma once
// Settings that another user could have laid out for the user: the settings
// home (XDG_CONFIG_HOME) a folder that all may write, as /tmp is, holding the
// settings folder "morva" as a link to a folder with a planted morva.ini, or
// the settings folder itself shared, with a morva.ini of another user's in
// it. The other user is the unprivileged one of Unprivileged.h, whom only
// root can make an owner.

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/Unprivileged.h"

namespace shelltest {

// Settings that would make every run replace existing outputs.
inline constexpr char kPlantedSettings[] = "[Config]\r\nOverWrite=O\r\nEditor=planted-editor\r\n";

enum class SharedLayout {
  OtherUsersLink,  // home/morva, another user's link to a folder of theirs
  OwnLink,         // home/morva, the user's own link to a folder of theirs
  OtherUsersFile,  // home/morva shared as well, its morva.ini another user's
};

struct SharedSettingsCase {
  const char* name;  // also the name of the case's folder
  SharedLayout layout;
  bool read;  // whether the planted settings are read
};

inline constexpr SharedSettingsCase kSharedSettingsCases[] = {
    {"another-users-link", SharedLayout::OtherUsersLink, false},
    {"own-link", SharedLayout::OwnLink, true},
    {"another-users-file", SharedLayout::OtherUsersFile, false},
};

// Whether this run can lay the case out: another user's files need root.
inline bool CanLayOut(const SharedSettingsCase& c) {
  return c.layout == SharedLayout::OwnLink || testsupport::RunningAsRoot();
}

// Makes `path` another user's.
inline void OwnedByAnotherUser(const std::filesystem::path& path) {
  testsupport::GiveTo(path, testsupport::UnprivilegedIds());
}

// Lays the case out with `home` as the settings home; returns the planted
// morva.ini, which the settings come from when they are read.
inline std::filesystem::path LaySharedSettings(const std::filesystem::path& home, SharedLayout layout) {
  namespace fs = std::filesystem;
  fs::create_directories(home);
  fs::permissions(home, fs::perms(01777));
  const fs::path folder = layout == SharedLayout::OtherUsersFile ? home / "morva" : home.parent_path() / "planted";
  fs::create_directories(folder);
  const fs::path planted = folder / "morva.ini";
  std::ofstream(planted, std::ios::binary) << kPlantedSettings;
  if (layout == SharedLayout::OtherUsersFile) {
    fs::permissions(folder, fs::perms(01777));
    OwnedByAnotherUser(planted);
    return planted;
  }
  fs::create_directory_symlink(folder, home / "morva");
  if (layout == SharedLayout::OtherUsersLink) {
    OwnedByAnotherUser(folder);
    OwnedByAnotherUser(planted);
    OwnedByAnotherUser(home / "morva");
  }
  return planted;
}

// The warning that names the settings left alone and why.
inline std::string SharedSettingsWarning(const std::filesystem::path& home, SharedLayout layout) {
  const std::filesystem::path ini = home / "morva" / "morva.ini";
  const std::string why = layout == SharedLayout::OtherUsersLink
                              ? "Permission denied: link " + (std::filesystem::canonical(home) / "morva").string()
                              : "Permission denied";
  return "Settings file cannot be used (" + why + "): " + ini.string() +
         "\nIt is neither read nor written; the defaults apply.";
}

}  // namespace shelltest
