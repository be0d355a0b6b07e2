#include "rtl/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "rtl/Exception.h"
#include "rtl/ScopeGuard.h"

namespace rtl {
namespace {

LockWaitHooks& Hooks() {
  static LockWaitHooks hooks;
  return hooks;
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

FolderLock::FolderLock(const std::string& folder, const std::string& waitingFor, bool required) {
  errno = 0;
  descriptor_ = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) {
    if (!required && (errno == EACCES || errno == EPERM)) return;
    throw EInOutError("Cannot lock folder " + folder, std::strerror(errno));
  }
  const ScopeFail close([this] { ::close(descriptor_); });
  if (!LockExclusive(descriptor_, waitingFor)) throw EInOutError("Cannot lock folder " + folder, std::strerror(errno));
}

FolderLock::~FolderLock() {
  if (descriptor_ >= 0) close(descriptor_);
}

}  // namespace rtl
