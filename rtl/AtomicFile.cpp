#include "rtl/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/FileBytes.h"
#include "rtl/FileLock.h"
#include "rtl/InPlaceWrite.h"
#include "rtl/Leftovers.h"
#include "rtl/ResolvedName.h"
#include "rtl/ScopeGuard.h"
#include "rtl/StopSignals.h"

namespace rtl {
namespace {

namespace fs = std::filesystem;

std::string SystemReason() { return errno ? std::string(std::strerror(errno)) : std::string(); }

std::string FolderOf(const std::string& target) {
  const fs::path path(target);
  return path.has_parent_path() ? path.parent_path().string() : std::string(".");
}

// Where bytes wait that cannot wait beside their file: the folder the
// environment names, as the system's temporary folder is found, or /tmp.
std::string StagingFolderName() {
  for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/tmp";
}

// The permission bits of a new file: 0666 less the umask, read where the
// system tells it, so that the process's umask is never changed.
unsigned NewFileMode() {
  unsigned mask = 0;
  bool known = false;
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (!known && std::fgets(line, sizeof line, status) != nullptr) {
      known = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
  }
  if (!known) {
    const mode_t current = umask(022);
    umask(current);
    mask = current;
  }
  return 0666 & ~mask;
}

// Opens a folder's file for writing in place, for reading too where the user
// may (an append reads it; a write over its bytes saves them first).
int OpenForWriting(int folder, const std::string& entry, bool append) {
  const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
  const int descriptor = openat(folder, entry.c_str(), O_RDWR | flags);
  if (descriptor >= 0 || append || errno != EACCES) return descriptor;
  return openat(folder, entry.c_str(), O_WRONLY | flags);
}

// Gives a new file (`made` its status) the owner and group of the file it is
// to replace; false when the user may not. (Its permission bits follow on
// Commit.)
bool TakeOver(int descriptor, const struct stat& made, const struct stat& old) {
  return (made.st_uid == old.st_uid && made.st_gid == old.st_gid) || fchown(descriptor, old.st_uid, old.st_gid) == 0;
}

// A copy of the old file under the name `kept`, where the file system makes no
// second name of a file: its bytes, permission bits and, where the user may,
// its owner. False, with errno set, when it cannot be made.
bool CopyOld(int folder, const std::string& entry, const std::string& kept, const struct stat& old) {
  const int from = openat(folder, entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (from < 0) return false;
  const ScopeExit closeFrom([from] { close(from); });
  const int out = openat(folder, kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) return false;
  bool ok = CopyBytes(from, out);
  if (ok && fchown(out, old.st_uid, old.st_gid) != 0) errno = 0;  // a user who may not give the copy away keeps it
  ok = ok && fchmod(out, old.st_mode & 07777) == 0 && fsync(out) == 0;
  const int reason = errno;
  ok = close(out) == 0 && ok;
  if (!ok) {
    unlinkat(folder, kept.c_str(), 0);
    errno = reason;
  }
  return ok;
}

}  // namespace

// One commit of one or more files: the files are whole on the disk first,
// the locks of their folders (and of the files appended to) are taken next,
// and then, the stop signals held, each takes its place; a failure undoes what
// this commit put in place.
class CommitRun {
 public:
  CommitRun(const std::vector<AtomicFile*>& files, CommitOutcome& outcome) : outcome_(outcome) {
    // Those that can be undone first: what is written in place stays written.
    for (AtomicFile* file : files) {
      if (file->way_ == AtomicFile::Way::Replace) files_.push_back(file);
    }
    for (AtomicFile* file : files) {
      if (file->way_ != AtomicFile::Way::Replace) files_.push_back(file);
    }
  }

  void Run() {
    outcome_ = {};
    const ScopeExit drop([this] {
      for (AtomicFile* file : files_) file->Discard();
    });
    for (AtomicFile* file : files_) {
      if (file->temporary_.descriptor < 0) throw EInOutError("File not open for writing: " + file->name_);
    }
    for (AtomicFile* file : files_) file->SyncTemporary();
    const std::vector<std::unique_ptr<FolderLock>> folders = LockFolders();
    for (AtomicFile* file : files_) file->LockTarget();

    const HeldSignals held;
    const bool keep = files_.size() > 1;
    std::vector<AtomicFile*> done;
    AtomicFile* current = nullptr;
    try {
      for (AtomicFile* file : files_) {
        current = file;
        file->Place(keep);
        done.push_back(file);
      }
    } catch (const EInPlaceWriteError& error) {
      if (error.Damaged()) outcome_.damaged.push_back(current->name_);
      Undo(done);
      throw;
    } catch (...) {
      Undo(done);
      throw;
    }
    for (AtomicFile* file : done) {
      file->Settle();
      outcome_.placed.push_back(file->name_);
    }
  }

 private:
  // The locks of the folders where files take their places (and of those
  // appended to, where the file may be missing yet), each folder once, taken
  // in one order (by device and inode) so that two commits never wait for
  // each other. Two commits in one folder then take turns: what one finds
  // there (an old file to keep, its own new file to undo) is not changed by
  // the other meanwhile.
  std::vector<std::unique_ptr<FolderLock>> LockFolders() const {
    std::vector<std::tuple<dev_t, ino_t, const AtomicFile*>> folders;
    for (const AtomicFile* file : files_) {
      const bool renames = file->way_ == AtomicFile::Way::Replace || file->mode_ == AtomicFile::Mode::Append;
      if (!renames || file->folder_ < 0) continue;
      struct stat folder {};
      errno = 0;
      if (fstat(file->folder_, &folder) != 0) throw EInOutError("Cannot replace file " + file->name_, SystemReason());
      folders.emplace_back(folder.st_dev, folder.st_ino, file);
    }
    std::sort(folders.begin(), folders.end());
    std::vector<std::unique_ptr<FolderLock>> locks;
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const auto& [device, inode, file] = folders[i];
      if (i > 0 && std::get<0>(folders[i - 1]) == device && std::get<1>(folders[i - 1]) == inode) continue;
      locks.push_back(std::make_unique<FolderLock>(file->folder_, FolderOf(file->target_), file->name_, false));
    }
    return locks;
  }

  // Puts back what this commit put in place, the last first; a file written
  // in place, or one that cannot be put back, stays new.
  void Undo(const std::vector<AtomicFile*>& done) {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
      if (!(*it)->Undo()) outcome_.placed.push_back((*it)->name_);
    }
  }

  std::vector<AtomicFile*> files_;
  CommitOutcome& outcome_;
};

EInPlaceWriteError::EInPlaceWriteError(const std::string& name, const std::string& reason, bool damaged,
                                       const std::string& oldContent)
    : EInOutError("Error writing file " + name, reason),
      damaged_(damaged),
      note_(std::string(damaged ? kDamagedInPlace : kKeptInPlace) + name +
            (oldContent.empty() ? std::string() : "\n" + std::string(kOldContentIn) + oldContent)),
      text_(std::string(EInOutError::what()) + "\n" + note_) {}

AtomicFile::AtomicFile(const std::string& target, Mode mode) : name_(target), target_(target), mode_(mode) {
  const bool append = mode == Mode::Append;
  const std::string refusal = "Cannot create file " + name_;
  ResolvedFile resolved = ResolveFileForWriting(target, refusal);
  target_ = resolved.Path();
  entry_ = resolved.entry;
  folder_ = resolved.folder.Release();
  const ScopeFail drop([this] { Close(); });
  const std::optional<struct stat>& existing = resolved.existing;
  if (existing && !S_ISREG(existing->st_mode)) {
    StartDevice(*existing, append);
    return;
  }
  RemoveStale(folder_, FolderOf(target_));
  errno = 0;
  if (existing) {
    // Opened as writing in place would open it, so that what the owner
    // forbids stays forbidden; an append reads the file too.
    targetDescriptor_ = OpenForWriting(folder_, entry_, append);
    if (targetDescriptor_ < 0) throw EInOutError(refusal, SystemReason());
  }
  if (StartTemporary(folder_, FolderOf(target_))) {
    if (!existing || TakeOver(temporary_.descriptor, made_, *existing)) {
      finalMode_ = existing ? existing->st_mode & 07777 : NewFileMode();
      // An append keeps the file open: its commit locks and reads the file
      // opened here, and opens its name again only when another file has
      // taken it meanwhile.
      if (!append) CloseTarget();
      return;
    }
    // The new file could not be the owner's: the file itself takes the bytes.
    temporary_.Remove();
  } else if (!existing || (errno != EACCES && errno != EPERM)) {
    throw EInOutError(refusal, SystemReason());
  }
  // Old bytes that cannot be saved before they are written over are not
  // written over: such a file is refused at once.
  if (!MayWriteOverInPlace(targetDescriptor_, existing->st_size, append)) {
    errno = EACCES;
    throw EInOutError(refusal, SystemReason());
  }
  StartCopy();
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept { *this = std::move(other); }

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    Close();
    name_ = std::move(other.name_);
    target_ = std::move(other.target_);
    entry_ = std::move(other.entry_);
    folder_ = std::exchange(other.folder_, -1);
    staging_ = std::exchange(other.staging_, -1);
    temporary_ = std::move(other.temporary_);
    targetDescriptor_ = std::exchange(other.targetDescriptor_, -1);
    finalMode_ = other.finalMode_;
    mode_ = other.mode_;
    way_ = other.way_;
    noOld_ = other.noOld_;
    inPlace_ = other.inPlace_;
    kept_ = std::exchange(other.kept_, {});
    hadOld_ = other.hadOld_;
    made_ = other.made_;
  }
  return *this;
}

AtomicFile::~AtomicFile() { Close(); }

// The target itself takes the bytes (a device, a pipe): opened in the folder
// it was judged in, and written only when it is the file that was judged.
void AtomicFile::StartDevice(const struct stat& judged, bool append) {
  way_ = Way::Device;
  const std::string refusal = "Cannot create file " + name_;
  errno = 0;
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | (append ? O_APPEND : 0);
  temporary_.descriptor = openat(folder_, entry_.c_str(), flags);
  temporary_.shown = target_;
  if (temporary_.descriptor < 0) throw EInOutError(refusal, SystemReason());
  struct stat opened {};
  errno = 0;
  if (fstat(temporary_.descriptor, &opened) != 0) throw EInOutError(refusal, SystemReason());
  if (opened.st_dev != judged.st_dev || opened.st_ino != judged.st_ino) {
    errno = EAGAIN;  // another file took the name meanwhile
    throw EInOutError(refusal, SystemReason());
  }
}

// Creates a temporary file of the target in the folder, readable by its
// owner only from the start and open for reading too (an append and a write
// in place read it back); false, with errno set, when it cannot.
bool AtomicFile::StartTemporary(int folder, const std::string& folderName) {
  for (int attempt = 0; attempt <= 100; ++attempt) {
    const std::string entry = LeftoverName(entry_, kTemporarySuffix);
    RecordNameUnderLock(folder, entry);
    int descriptor;
    {
      // Made and registered as one: a stop meanwhile waits, so that the stop
      // handler removes every temporary file that was made.
      const HeldSignals held;
      errno = 0;
      descriptor = openat(folder, entry.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (descriptor >= 0) {
        temporary_.folder = folder;
        temporary_.entry = entry;
        temporary_.shown = (fs::path(folderName) / entry).string();
        temporary_.descriptor = descriptor;
        RegisterTemporary(folder, entry);
      }
    }
    if (descriptor >= 0) {
      if (fstat(descriptor, &made_) != 0) {
        const int saved = errno;
        temporary_.Remove();
        errno = saved;
        return false;
      }
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The bytes wait in the system's temporary folder, for the open target.
void AtomicFile::StartCopy() {
  way_ = Way::Copy;
  const std::string staging = StagingFolderName();
  ResolvedFolder folder;
  try {
    folder = ResolveFolderForWriting(staging, "Cannot create file " + name_);
  } catch (const EInOutError& error) {
    throw EInOutError("Cannot create file " + name_, "temporary folder " + staging + ": " + error.Reason());
  }
  RemoveStale(folder.folder.Get(), folder.name);
  staging_ = folder.folder.Release();
  if (!StartTemporary(staging_, folder.name)) {
    throw EInOutError("Cannot create file " + name_, "temporary folder " + staging + ": " + SystemReason());
  }
}

// Syncs the temporary file, which stays open; a new file beside the target
// gets its permission bits now, as it is about to take its place. A device
// or a pipe is closed: it has taken its bytes.
void AtomicFile::SyncTemporary() {
  const int descriptor = temporary_.descriptor;
  if (descriptor < 0) return;
  errno = 0;
  bool ok = way_ != Way::Replace || fchmod(descriptor, finalMode_) == 0;
  // A device or a pipe may not sync; its writes were checked.
  ok = ok && (Sync(descriptor) || (way_ == Way::Device && errno == EINVAL));
  if (way_ == Way::Device) {
    const int syncError = ok ? 0 : errno;
    temporary_.descriptor = -1;
    ok = close(descriptor) == 0 && ok;
    if (syncError != 0) errno = syncError;
  }
  if (!ok) throw EInOutError("Error writing file " + name_, SystemReason());
}

// Takes the lock of the file a commit writes into or appends to (the lock of
// its folder is held already for an append), waiting for other writers.
void AtomicFile::LockTarget() {
  if (way_ == Way::Replace && mode_ == Mode::Append) {
    PrepareAppend();
  } else if (way_ == Way::Copy && !LockTargetAsNamed()) {
    throw EInOutError("Cannot replace file " + name_, SystemReason());
  }
}

// Opens the target where it is not open yet and locks it, again while
// another file takes its name meanwhile; false when there is no file.
bool AtomicFile::LockTargetAsNamed() {
  constexpr int kMostTries = 100;
  const std::string refusal = "Cannot replace file " + name_;
  for (int tries = 0; tries < kMostTries; ++tries) {
    errno = 0;
    if (targetDescriptor_ < 0) targetDescriptor_ = OpenForWriting(folder_, entry_, mode_ == Mode::Append);
    if (targetDescriptor_ < 0) {
      if (errno == ENOENT) return false;
      throw EInOutError(refusal, SystemReason());
    }
    if (!LockExclusive(targetDescriptor_, name_)) throw EInOutError(refusal, SystemReason());
    const std::optional<bool> named = StillNamed(targetDescriptor_, folder_, entry_);
    if (!named) throw EInOutError(refusal, SystemReason());
    if (*named) return true;
    CloseTarget();
  }
  errno = EAGAIN;
  throw EInOutError(refusal, SystemReason());
}

// Way::Replace, appending: under the lock of the file, a new file of its
// bytes and then the new ones is made to take its place; where there is no
// file, the new bytes will become it.
void AtomicFile::PrepareAppend() {
  if (!LockTargetAsNamed()) {
    noOld_ = true;
    return;
  }
  const std::string refusal = "Cannot replace file " + name_;
  struct stat old {};
  errno = 0;
  if (fstat(targetDescriptor_, &old) != 0) throw EInOutError(refusal, SystemReason());
  // The bytes added wait in the first temporary file (removed with this
  // object when it goes); the second takes the file's bytes and then those.
  Temporary added = std::move(temporary_);
  if (!StartTemporary(folder_, FolderOf(target_))) throw EInOutError(refusal, SystemReason());
  if (!TakeOver(temporary_.descriptor, made_, old)) {
    // The file is another owner's now: the new bytes go after its own.
    temporary_ = std::move(added);
    way_ = Way::Copy;
    return;
  }
  errno = 0;
  if (lseek(targetDescriptor_, 0, SEEK_SET) != 0 || !CopyBytes(targetDescriptor_, temporary_.descriptor) ||
      lseek(added.descriptor, 0, SEEK_SET) != 0 || !CopyBytes(added.descriptor, temporary_.descriptor)) {
    throw EInOutError("Error writing file " + name_, SystemReason());
  }
  finalMode_ = old.st_mode & 07777;
  SyncTemporary();
}

// Puts the bytes in place; with `keepOld`, a file that replaces its target
// keeps what it replaces under a second name, for Undo. Called with the stop
// signals held.
void AtomicFile::Place(bool keepOld) {
  switch (way_) {
    case Way::Device: break;
    case Way::Copy:
      WriteInPlace(targetDescriptor_, {temporary_.descriptor, temporary_.folder, temporary_.entry, temporary_.shown},
                   mode_ == Mode::Append, name_, target_);
      break;
    case Way::Replace: {
      if (keepOld && !noOld_) KeepOld();
      errno = 0;
      const std::string& from = temporary_.entry;
      const bool renamed = noOld_ ? RenameNoReplace(temporary_.folder, from, entry_, temporary_.shown)
                                  : renameat(temporary_.folder, from.c_str(), folder_, entry_.c_str()) == 0;
      if (!renamed) {
        const int reason = errno;
        Settle();
        errno = reason;
        throw EInOutError("Cannot replace file " + name_, SystemReason());
      }
      temporary_.Placed();
      inPlace_ = true;
      break;
    }
  }
}

// Gives the target that the new file is about to replace a second name beside
// it (a copy where the file system has none); nothing when there is no file.
void AtomicFile::KeepOld() {
  struct stat old {};
  errno = 0;
  hadOld_ = fstatat(folder_, entry_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!hadOld_) {
    if (errno == ENOENT) return;
    throw EInOutError("Cannot replace file " + name_, SystemReason());
  }
  const std::string kept = LeftoverName(entry_, kKeptSuffix);
  RecordNameUnderLock(folder_, kept);
  errno = 0;
  const bool made = linkat(folder_, entry_.c_str(), folder_, kept.c_str(), 0) == 0 ||
                    ((errno == EPERM || errno == EOPNOTSUPP) && CopyOld(folder_, entry_, kept, old));
  if (!made) {
    hadOld_ = false;
    throw EInOutError("Cannot replace file " + name_, SystemReason());
  }
  kept_ = kept;
}

// Undoes this commit's Place(true): true when the target no longer holds the
// new bytes. A file that has taken the new one's place since stays; so does
// the new one when the target's status cannot be read.
bool AtomicFile::Undo() noexcept {
  if (!inPlace_) return false;
  inPlace_ = false;
  struct stat now {};
  bool undone;
  if (fstatat(folder_, entry_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
    undone = errno == ENOENT;
  } else if (now.st_dev != made_.st_dev || now.st_ino != made_.st_ino) {
    undone = true;
  } else {
    undone = hadOld_ ? renameat(folder_, kept_.c_str(), folder_, entry_.c_str()) == 0
                     : unlinkat(folder_, entry_.c_str(), 0) == 0;
    if (undone && hadOld_) kept_.clear();
  }
  Settle();
  return undone;
}

// Removes the second name of the replaced file: the new file stands.
void AtomicFile::Settle() noexcept {
  if (kept_.empty()) return;
  RemoveMadeFile(folder_, kept_, (fs::path(FolderOf(target_)) / kept_).string());
  kept_.clear();
}

AtomicFile::Temporary::Temporary(Temporary&& other) noexcept
    : folder(std::exchange(other.folder, -1)),
      entry(std::exchange(other.entry, {})),
      shown(std::exchange(other.shown, {})),
      descriptor(std::exchange(other.descriptor, -1)) {}

AtomicFile::Temporary& AtomicFile::Temporary::operator=(Temporary&& other) noexcept {
  if (this != &other) {
    Remove();
    folder = std::exchange(other.folder, -1);
    entry = std::exchange(other.entry, {});
    shown = std::exchange(other.shown, {});
    descriptor = std::exchange(other.descriptor, -1);
  }
  return *this;
}

void AtomicFile::Temporary::Placed() noexcept {
  if (!entry.empty()) UnregisterTemporary(folder, entry);
  Forget();
}

// Removes the file only while its entry still names it: what another
// writer put there meanwhile stays.
void AtomicFile::Temporary::Remove() noexcept {
  if (!entry.empty()) {
    RemoveMadeFile(folder, entry, shown, descriptor);
    UnregisterTemporary(folder, entry);
  }
  Forget();
}

void AtomicFile::Temporary::Forget() noexcept {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
  folder = -1;
  entry.clear();
  shown.clear();
}

void AtomicFile::CloseTarget() noexcept {
  if (targetDescriptor_ >= 0) close(targetDescriptor_);
  targetDescriptor_ = -1;
}

void AtomicFile::Discard() noexcept {
  const int saved = errno;
  temporary_.Remove();
  CloseTarget();
  errno = saved;
}

void AtomicFile::Close() noexcept {
  Discard();
  Settle();
  for (int* folder : {&folder_, &staging_}) {
    if (*folder >= 0) close(*folder);
    *folder = -1;
  }
}

void AtomicFile::Write(std::string_view bytes) {
  if (temporary_.descriptor < 0) throw EInOutError("File not open for writing: " + name_);
  errno = 0;
  if (WriteAll(temporary_.descriptor, bytes.data(), bytes.size())) return;
  const std::string reason = SystemReason();
  Discard();
  throw EInOutError("Error writing file " + name_, reason);
}

void AtomicFile::Commit() {
  CommitOutcome outcome;
  CommitRun({this}, outcome).Run();
}

bool CommitOutcome::IsPlaced(const std::string& name) const {
  return std::find(placed.begin(), placed.end(), name) != placed.end();
}

bool CommitOutcome::IsDamaged(const std::string& name) const {
  return std::find(damaged.begin(), damaged.end(), name) != damaged.end();
}

void CommitTogether(std::vector<AtomicFile>& files, CommitOutcome& outcome) {
  std::vector<AtomicFile*> all;
  for (AtomicFile& file : files) all.push_back(&file);
  CommitRun(all, outcome).Run();
}

}  // namespace rtl
