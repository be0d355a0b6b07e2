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
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/FileBytes.h"
#include "rtl/Leftovers.h"
#include "rtl/ResolvedName.h"
#include "rtl/ScopeGuard.h"
#include "rtl/WriteNotices.h"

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

// A lock file as a writer found it: held (open and locked), not used (why,
// in the user's words, and which file it was), or not there.
struct LockFileTurn {
  OwnedDescriptor file;
  std::string refused;
  dev_t device = 0;
  ino_t inode = 0;
};

// Why a lock file of this status is not used, or nothing when it may be: a
// regular file of the user's with no other name, so that writing it, cutting
// it and removing it touch nothing but the lock file itself (never another
// user's file, a pipe that would hold a writer, or a file of the user's
// elsewhere).
std::optional<std::string> LockFileFault(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) return "a symbolic link";
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  if (status.st_uid != geteuid()) return "another user's file";
  if (status.st_nlink != 1) return "a file with another name";
  return std::nullopt;
}

LockFileTurn Refusal(const struct stat& status, std::string why) {
  return {OwnedDescriptor(), std::move(why), status.st_dev, status.st_ino};
}

// Opens the folder's lock file `entry`, made private where there is none
// (with `make`), when it may be trusted; another is refused without being
// changed: opened without following a link, without waiting (a pipe) and
// without cutting, and judged on what was opened. Nothing, with errno set,
// on failure.
std::optional<LockFileTurn> OpenLockFile(int folder, const std::string& entry, bool make) {
  const int flags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (make ? O_CREAT : 0);
  OwnedDescriptor file(openat(folder, entry.c_str(), flags, 0600));
  struct stat status {};
  if (file.Get() < 0) {
    if (errno == ENOENT && !make) return LockFileTurn{};
    // Not opened: refused when what is there may not be trusted (a link,
    // another user's private file), an error otherwise.
    const int reason = errno;
    if (fstatat(folder, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      if (std::optional<std::string> fault = LockFileFault(status)) return Refusal(status, std::move(*fault));
    }
    errno = reason;
    return std::nullopt;
  }
  if (fstat(file.Get(), &status) != 0) return std::nullopt;
  if (std::optional<std::string> fault = LockFileFault(status)) return Refusal(status, std::move(*fault));
  LockFileTurn held;
  held.file = std::move(file);
  return held;
}

// Takes the lock of the folder's lock file `entry` (opened as OpenLockFile
// opens it); a lock had on a file that its holder removed meanwhile is let
// go and taken again on the file there now, so that only one writer at a
// time holds the lock of the file the folder names. What a killed holder
// wrote down in it is removed. Nothing, with errno set, on failure.
std::optional<LockFileTurn> TakeLockFile(int folder, const std::string& entry, const std::string& waitingFor,
                                         bool make) {
  constexpr int kMostTries = 100;
  for (int tries = 0; tries < kMostTries; ++tries) {
    std::optional<LockFileTurn> turn = OpenLockFile(folder, entry, make);
    if (!turn || turn->file.Get() < 0) return turn;
    if (!LockExclusive(turn->file.Get(), waitingFor)) return std::nullopt;
    const std::optional<bool> named = StillNamed(turn->file.Get(), folder, entry);
    if (!named) return std::nullopt;
    if (*named) {
      RemoveRecordedNames(turn->file.Get(), folder);
      return turn;
    }
  }
  errno = EAGAIN;
  return std::nullopt;
}

// Whether the folder's lock file `entry` is there and may not be trusted;
// nothing, with errno set, when its status cannot be read.
std::optional<bool> LockFileRefused(int folder, const std::string& entry) {
  struct stat status {};
  if (fstatat(folder, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    return std::nullopt;
  }
  return LockFileFault(status).has_value();
}

// The lock file of the user's own, beside the one that all share, through
// which the user's runs take turns where that one is another's.
std::string OwnLockFileName() { return std::string(kFolderLockFile) + "-" + std::to_string(geteuid()); }

// Tells the user which lock file is not used and why, once for each file.
void TellNotUsed(const std::string& shown, const LockFileTurn& turn) {
  static std::mutex guard;
  static std::set<std::tuple<dev_t, ino_t, std::string>> told;
  {
    const std::lock_guard lock(guard);
    if (!told.emplace(turn.device, turn.inode, turn.refused).second) return;
  }
  TellWriteNotice("Lock file not used: " + shown + " (" + turn.refused + ")");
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
    const bool locked = errno == EACCES && LockThroughFile(folder, folderName, waitingFor);
    if (!locked) {
      if (!required && (errno == EACCES || errno == EPERM)) return;
      throw EInOutError(refusal, std::strerror(errno));
    }
    // No lock file there may be trusted: the user has been told, and the
    // run goes on without taking turns.
    if (descriptor_ < 0) return;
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

// Takes the lock of the folder's lock file, made where there is none. One
// that may not be trusted (another user's, say) is named to the user and not
// used: the user's runs then take turns through a lock file of the user's
// own beside it, which a holder of the shared one waits for as well, and
// removes when a killed run left it. True with nothing held when neither
// may be trusted; false, with errno set, when the lock cannot be had.
bool FolderLock::LockThroughFile(int folder, const std::string& folderName, const std::string& waitingFor) {
  OwnedDescriptor kept(fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (kept.Get() < 0) return false;
  const std::string own = OwnLockFileName();
  const auto shown = [&](const std::string& entry) { return (std::filesystem::path(folderName) / entry).string(); };
  const auto hold = [&](LockFileTurn& turn, const std::string& entry) {
    descriptor_ = turn.file.Release();
    folder_ = kept.Release();
    lockEntry_ = entry;
    lockFile_ = shown(entry);
  };
  constexpr int kMostTries = 100;
  for (int tries = 0; tries < kMostTries; ++tries) {
    std::optional<LockFileTurn> shared = TakeLockFile(kept.Get(), kFolderLockFile, waitingFor, true);
    if (!shared) return false;
    if (shared->file.Get() >= 0) {
      // Let go, its name removed, unless it is held.
      ScopeExit letGo([&] { RemoveMadeFile(kept.Get(), kFolderLockFile, shown(kFolderLockFile), shared->file.Get()); });
      std::optional<LockFileTurn> mine = TakeLockFile(kept.Get(), own, waitingFor, false);
      if (!mine) return false;
      if (mine->file.Get() >= 0) RemoveMadeFile(kept.Get(), own, shown(own), mine->file.Get());
      letGo.Dismiss();
      hold(*shared, kFolderLockFile);
      return true;
    }
    std::optional<LockFileTurn> mine = TakeLockFile(kept.Get(), own, waitingFor, true);
    if (!mine) return false;
    if (mine->file.Get() < 0) {
      TellNotUsed(shown(kFolderLockFile), *shared);
      TellNotUsed(shown(own), *mine);
      return true;
    }
    ScopeExit letGo([&] { RemoveMadeFile(kept.Get(), own, shown(own), mine->file.Get()); });
    // The shared lock file may have gone meanwhile (its owner removed it),
    // and a run of the user's may hold a new one: the turns go through that.
    const std::optional<bool> refused = LockFileRefused(kept.Get(), kFolderLockFile);
    if (!refused) return false;
    if (*refused) {
      letGo.Dismiss();
      TellNotUsed(shown(kFolderLockFile), *shared);
      hold(*mine, own);
      return true;
    }
  }
  errno = EAGAIN;
  return false;
}

// A lock file goes before its lock, so that the next writer takes the lock
// of a file the folder names. A stop leaves it (the stop handler does not
// know it): the names written down in it, of files made just before the stop
// as well, are there for the next writer to remove.
FolderLock::~FolderLock() {
  if (descriptor_ >= 0) {
    const std::lock_guard guard(HeldFoldersGuard());
    std::erase_if(HeldFolders(),
                  [this](const HeldFolder& held) { return held.device == device_ && held.inode == inode_; });
  }
  if (!lockFile_.empty()) RemoveMadeFile(folder_, lockEntry_, lockFile_, descriptor_);
  if (descriptor_ >= 0) close(descriptor_);
  if (folder_ >= 0) close(folder_);
}

}  // namespace rtl
