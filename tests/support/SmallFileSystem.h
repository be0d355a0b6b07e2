#pragma once
// A small file system of its own (tmpfs) mounted on a folder for a scope's
// life, so that a test can fill it: writes past its size fail with "No space
// left on device" as on a full disk. Mounting needs root (or the right to
// mount); where it is refused, Mounted() is false and Error() says why.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

class SmallFileSystem {
 public:
  // Mounts a tmpfs of `size` ("32k") on the folder, made when missing, of
  // root's mode 755.
  SmallFileSystem(const std::filesystem::path& folder, const std::string& size) : folder_(folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string options = "size=" + size + ",mode=755";
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~SmallFileSystem() {
    if (mounted_) Leave(folder_);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

  // Unmounts whatever is mounted on the folder (one an earlier run left).
  static void Leave(const std::filesystem::path& folder) {
    while (umount2(folder.c_str(), MNT_DETACH) == 0) {
    }
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace testsupport
