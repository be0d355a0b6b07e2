#pragma once
// Advisory locks (flock) that writers of one file or folder take in turn.
//
// A lock that another process holds is waited for. After a short wait the
// installed hook `waiting` is told what is waited for (so that the user sees
// why the run stands still), and while the wait goes on `poll` is called a few
// times a second: it may raise to give up the wait (a cancelled run), and the
// lock is then not taken. Without hooks the wait is silent and endless.

#include <sys/types.h>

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

// The lock file that stands for a folder that the user may write but not
// read (and so cannot lock itself): made by the writer that takes the lock,
// removed by it before it lets the lock go (a stopped or killed writer leaves
// it to the next one). Such a folder cannot be listed,
// so its holder writes down in it the names it makes in the folder meanwhile
// (RecordNameUnderLock), and the next holder removes those that a killed
// holder left, each only as a name of that folder. A lock file is used only
// when it is the user's own regular file with no other name; another (one
// another user planted, a link, a pipe) is never written, cut or removed,
// and the user is told that it is not used. The user's runs then take turns
// through a lock file of the user's own beside it: this name, "-" and the
// user's number.
inline constexpr const char* kFolderLockFile = ".~lock.morva";

// Writes the entry of the folder (a name of Leftovers.h just made) in the
// lock file of the folder, when this process holds the folder's lock through
// one; nothing otherwise.
void RecordNameUnderLock(int folder, const std::string& entry) noexcept;

// The exclusive lock of a folder, held while the object lives. Two runs that
// write in one folder take turns through it, also for files that do not
// exist yet. A folder the user may read is locked itself; one the user may
// only write is locked through its lock file, which needs no read permission.
// (Two users of whom one may read the folder and the other may not do not
// take turns, nor do two users who may only write it.) Where no lock file
// there may be trusted, the user is told so and nothing is held. A folder
// whose lock this process holds already is not locked
// again: what the process writes there meanwhile is done under that lock
// (the process writes its files on one thread).
class FolderLock {
 public:
  // Resolves the folder's name for writing (ResolvedName.h: links judged)
  // and waits for its lock; `waitingFor` names what the wait is for.
  // EInOutError "Cannot lock folder <folder>" with the system's reason when
  // it cannot.
  FolderLock(const std::string& folder, const std::string& waitingFor);
  // The lock of a folder open as a path, named `folderName`. Unless
  // `required`, a folder the user may neither read nor write leaves nothing
  // held.
  FolderLock(int folder, const std::string& folderName, const std::string& waitingFor, bool required);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const { return descriptor_ >= 0 || nested_; }

 private:
  void Lock(int folder, const std::string& folderName, const std::string& waitingFor, bool required);
  bool LockThroughFile(int folder, const std::string& folderName, const std::string& waitingFor);

  int descriptor_ = -1;    // the folder open for reading, or its lock file
  int folder_ = -1;        // the folder of a lock file, open as a path
  std::string lockEntry_;  // the lock file's name in that folder, when one is held
  std::string lockFile_;   // the lock file's name as shown, when one is held
  bool nested_ = false;    // the process held the lock already
  dev_t device_ = 0;       // the folder held
  ino_t inode_ = 0;
};

}  // namespace rtl
