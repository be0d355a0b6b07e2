#pragma once
// Advisory locks (flock) that writers of one file or folder take in turn.
//
// A lock that another process holds is waited for. After a short wait the
// installed hook `waiting` is told what is waited for (so that the user sees
// why the run stands still), and while the wait goes on `poll` is called a few
// times a second: it may raise to give up the wait (a cancelled run), and the
// lock is then not taken. Without hooks the wait is silent and endless.

#include <functional>
#include <string>

namespace rtl {

struct LockWaitHooks {
  // Told once per wait, after kLockNoticeDelayMs, the name of what is waited for.
  std::function<void(const std::string& name)> waiting;
  // Called every kLockPollMs while the wait goes on; may raise.
  std::function<void()> poll;
};

inline constexpr int kLockNoticeDelayMs = 1000;
inline constexpr int kLockPollMs = 50;

// Replaces the installed hooks and returns the previous ones.
LockWaitHooks InstallLockWaitHooks(LockWaitHooks hooks);

// Waits for the exclusive advisory lock of an open file or folder, through
// interruptions by signals; `name` is what the hook `waiting` is told. False,
// with errno set, when the lock cannot be had.
bool LockExclusive(int descriptor, const std::string& name);

// The exclusive lock of a folder, held while the object lives. Two runs that
// write in one folder take turns through it, also for files that do not
// exist yet.
class FolderLock {
 public:
  // Opens the folder and waits for its lock; `waitingFor` names what the wait
  // is for. EInOutError "Cannot lock folder <folder>" with the system's reason
  // when it cannot, unless `required` is false: then a folder that cannot be
  // opened (one the user may not read) leaves nothing held.
  FolderLock(const std::string& folder, const std::string& waitingFor, bool required = true);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

}  // namespace rtl
