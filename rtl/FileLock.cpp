#include "rtl/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/FileBytes.h"
#include "rtl/Leftovers.h"
#include "rtl/ResolvedName.h"
#include "rtl/ScopeGuard.h"
#include "rtl/StopSignals.h"

namespace rtl {
namespace {

LockWaitHooks& Hooks() {
  static LockWaitHooks hooks;
  return hooks;
}

// A folder whose lock this process holds, with the descriptor of its lock
// file when it is held through one (-1 otherwise).
struct HeldFolder {
  dev_t device;
  ino_t inode;
  int lockFile;
};

std::vector<HeldFolder>& HeldFolders() {
  static std::vector<HeldFolder> held;
  return held;
}

std::mutex& HeldFoldersGuard() {
  static std::mutex guard;
  return guard;
}

bool IsHeld(const struct stat& folder) {
  const std::lock_guard guard(HeldFoldersGuard());
  return std::any_of(HeldFolders().begin(), HeldFolders().end(), [&](const HeldFolder& held) {
    return held.device == folder.st_dev && held.inode == folder.st_ino;
  });
}

// Removes what the names written down in a lock file name, where their
// makers have ended, and empties it.
void RemoveRecordedNames(int file, int folder) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ReadAt(file, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    RemoveIfStale(folder, text.substr(start, end - start));
  }
  CutTo(file, 0);
}

// One try; EWOULDBLOCK when another holds the lock.
bool TryLock(int descriptor) {
  for (;;) {
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

LockWaitHooks InstallLockWaitHooks(LockWaitHooks hooks) { return std::exchange(Hooks(), std::move(hooks)); }

bool LockExclusive(int descriptor, const std::string& name) {
  if (TryLock(descriptor)) return true;
  if (errno != EWOULDBLOCK) return false;
  const LockWaitHooks hooks = Hooks();
  if (!hooks.waiting && !hooks.poll) {
    while (flock(descriptor, LOCK_EX) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }
  // Polled, so that the hooks can speak and the user can cancel meanwhile.
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
    if (TryLock(descriptor)) return true;
    if (errno != EWOULDBLOCK) return false;
    if (!told && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kLockNoticeDelayMs)) {
      told = true;
      if (hooks.waiting) hooks.waiting(name);
    }
    if (hooks.poll) hooks.poll();
  }
}

void RecordNameUnderLock(int folder, const std::string& entry) noexcept {
  const std::lock_guard guard(HeldFoldersGuard());
  const auto throughFile = [](const HeldFolder& held) { return held.lockFile >= 0; };
  if (std::none_of(HeldFolders().begin(), HeldFolders().end(), throughFile)) return;
  const int saved = errno;
  struct stat status {};
  if (fstat(folder, &status) == 0) {
    for (const HeldFolder& held : HeldFolders()) {
      if (!throughFile(held) || held.device != status.st_dev || held.inode != status.st_ino) continue;
      const std::string line = entry + "\n";
      (void)WriteAll(held.lockFile, line.data(), line.size());
    }
  }
  errno = saved;
}

FolderLock::FolderLock(const std::string& folder, const std::string& waitingFor) {
  const std::string shown = folder.empty() ? std::string(".") : folder;
  const ResolvedFolder resolved = ResolveFolderForWriting(shown, "Cannot lock folder " + shown);
  Lock(resolved.folder.Get(), shown, waitingFor, true);
}

FolderLock::FolderLock(int folder, const std::string& folderName, const std::string& waitingFor, bool required) {
  Lock(folder, folderName, waitingFor, required);
}

void FolderLock::Lock(int folder, const std::string& folderName, const std::string& waitingFor, bool required) {
  const std::string refusal = "Cannot lock folder " + folderName;
  struct stat status {};
  errno = 0;
  if (fstat(folder, &status) != 0) throw EInOutError(refusal, std::strerror(errno));
  // A folder this process holds already: what it writes there now is done
  // under that lock.
  if (IsHeld(status)) {
    nested_ = true;
    return;
  }
  errno = 0;
  const int readable = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) {
    // A folder that may not be read: its lock file, where the user may write.
    if (errno != EACCES || !LockThroughFile(folder, waitingFor)) {
      if (!required && (errno == EACCES || errno == EPERM)) return;
      throw EInOutError(refusal, std::strerror(errno));
    }
    lockFile_ = (std::filesystem::path(folderName) / kFolderLockFile).string();
    RegisterTemporary(lockFile_);
  } else {
    descriptor_ = readable;
    const ScopeFail close([this] { ::close(std::exchange(descriptor_, -1)); });
    if (!LockExclusive(descriptor_, waitingFor)) throw EInOutError(refusal, std::strerror(errno));
  }
  const std::lock_guard guard(HeldFoldersGuard());
  HeldFolders().push_back({status.st_dev, status.st_ino, lockFile_.empty() ? -1 : descriptor_});
  device_ = status.st_dev;
  inode_ = status.st_ino;
}

// Takes the lock of the folder's lock file, made where there is none. A lock
// had on a file that its holder removed meanwhile is let go and taken again
// on the file there now, so that only one writer at a time holds the lock of
// the file the folder names. False, with errno set, when it cannot be had.
bool FolderLock::LockThroughFile(int folder, const std::string& waitingFor) {
  OwnedDescriptor kept(fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (kept.Get() < 0) return false;
  constexpr int kMostTries = 100;
  for (int tries = 0; tries < kMostTries; ++tries) {
    OwnedDescriptor file(
        openat(kept.Get(), kFolderLockFile, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() < 0 || !LockExclusive(file.Get(), waitingFor)) return false;
    const std::optional<bool> named = StillNamed(file.Get(), kept.Get(), kFolderLockFile);
    if (!named) return false;
    if (*named) {
      RemoveRecordedNames(file.Get(), kept.Get());
      descriptor_ = file.Release();
      folder_ = kept.Release();
      return true;
    }
  }
  errno = EAGAIN;
  return false;
}

// A lock file goes before its lock, so that the next writer takes the lock
// of a file the folder names; it is forgotten by the stop handler first, so
// that a stop meanwhile cannot remove another writer's lock file.
FolderLock::~FolderLock() {
  if (descriptor_ >= 0) {
    const std::lock_guard guard(HeldFoldersGuard());
    std::erase_if(HeldFolders(),
                  [this](const HeldFolder& held) { return held.device == device_ && held.inode == inode_; });
  }
  if (!lockFile_.empty()) {
    UnregisterTemporary(lockFile_);
    RemoveMadeFile(folder_, kFolderLockFile, lockFile_);
  }
  if (descriptor_ >= 0) close(descriptor_);
  if (folder_ >= 0) close(folder_);
}

}  // namespace rtl
