#include "rtl/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/FileLock.h"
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

std::string EntryOf(const std::string& path) { return fs::path(path).filename().string(); }

// The system follows a link in a shared folder (sticky and writable by all)
// only for the folder's owner and the link's own.
bool MayFollow(const struct stat& link, const std::string& folder) {
  struct stat shared {};
  if (stat(folder.c_str(), &shared) != 0) return true;
  const bool sticky = (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0;
  return !sticky || link.st_uid == shared.st_uid || link.st_uid == geteuid();
}

// The file a name stands for: links followed one by one, each only where the
// system would follow it for this user. A link that leads nowhere gives the
// name it leads to. EInOutError naming the name when a link may not be
// followed, or the links go round.
std::string FollowedLinks(const std::string& name) {
  constexpr int kMostLinks = 40;  // as many as the system follows
  std::string path = name;
  for (int links = 0;; ++links) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    const std::string folder = FolderOf(path);
    errno = links == kMostLinks ? ELOOP : EACCES;
    if (links == kMostLinks || !MayFollow(link, folder))
      throw EInOutError("Cannot create file " + name, SystemReason());
    std::string to(static_cast<std::size_t>(link.st_size) + 256, '\0');
    const ssize_t n = readlink(path.c_str(), to.data(), to.size());
    if (n < 0) throw EInOutError("Cannot create file " + name, SystemReason());
    to.resize(static_cast<std::size_t>(n));
    path = to.starts_with('/') ? to : (fs::path(folder) / to).string();
  }
}

// Where bytes wait that cannot wait beside their file.
std::string StagingFolder() {
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  return ec ? std::string("/tmp") : folder.string();
}

int OpenFolder(const std::string& folder) { return open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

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

// This host's name as it goes into temporary names: at most 32 characters,
// each a letter, digit, '-' or '_'.
const std::string& HostTag() {
  static const std::string tag = [] {
    char name[256] = {};
    std::string text = gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
    text = text.substr(0, 32);
    for (char& c : text) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
      if (!plain) c = '_';
    }
    return text.empty() ? std::string("host") : text;
  }();
  return tag;
}

// The start of a name, at most `limit` bytes, never cut inside a UTF-8 letter.
std::string_view NameStart(std::string_view name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

// FNV-1a: a short mark of the whole name, for names cut short.
std::uint32_t NameHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

std::uint32_t RandomNumber() {
  static thread_local std::mt19937 numbers{std::random_device{}()};
  return static_cast<std::uint32_t>(numbers());
}

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kKeptSuffix = ".old";

bool IsHex(std::string_view text, std::size_t digits) {
  return text.size() == digits && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The names of the files this system makes of a target in a folder: "." +
// the start of the target's name + ".~" + a hash of the whole name + "-" +
// process id + "-" + 8 hex digits + "-" + host + suffix. At most 100 bytes of
// the name go in, so every name fits a folder entry.
std::string LeftoverName(const std::string& entry, std::string_view suffix) {
  char middle[64];
  std::snprintf(middle, sizeof middle, ".~%08x-%ld-%08x-", NameHash(entry), static_cast<long>(getpid()),
                RandomNumber());
  return "." + std::string(NameStart(entry, 100)) + middle + HostTag() + std::string(suffix);
}

// The process that made the entry on this host, when it is such a name.
std::optional<long> LeftoverMaker(std::string_view entry) {
  if (!entry.starts_with('.')) return std::nullopt;
  const auto cut = [&entry](std::string_view end) {
    const bool found = entry.ends_with(end);
    if (found) entry.remove_suffix(end.size());
    return found;
  };
  if (!cut(kTemporarySuffix) && !cut(kKeptSuffix)) return std::nullopt;
  if (!cut("-" + HostTag())) return std::nullopt;
  const std::size_t number = entry.rfind('-');
  if (number == std::string_view::npos || !IsHex(entry.substr(number + 1), 8)) return std::nullopt;
  entry = entry.substr(0, number);
  const std::size_t pid = entry.rfind('-');
  const std::string_view digits = pid == std::string_view::npos ? std::string_view() : entry.substr(pid + 1);
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  entry = entry.substr(0, pid);
  if (entry.size() < 10 || entry.substr(entry.size() - 10, 2) != ".~" || !IsHex(entry.substr(entry.size() - 8), 8)) {
    return std::nullopt;
  }
  return std::stol(std::string(digits));
}

bool ProcessEnded(long pid) {
  return pid != static_cast<long>(getpid()) && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes what processes of this host that have ended left in the folder:
// temporary files and second names of replaced files. Nothing is put back.
void RemoveStale(int folder) noexcept {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;  // a folder that cannot be listed keeps what it holds
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(entries)) {
    const auto maker = LeftoverMaker(entry->d_name);
    if (maker && ProcessEnded(*maker)) stale.emplace_back(entry->d_name);
  }
  for (const std::string& name : stale) unlinkat(folder, name.c_str(), 0);
  closedir(entries);
}

// True when the open file is still the one the folder's entry names (not
// replaced or removed meanwhile).
bool StillNamed(int descriptor, int folder, const std::string& entry) {
  struct stat opened {};
  struct stat named {};
  return fstat(descriptor, &opened) == 0 && fstatat(folder, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens a folder's file for writing in place, for reading too where the user
// may (an append reads it; a write over its bytes saves them first).
int OpenForWriting(int folder, const std::string& entry, bool append) {
  const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
  const int descriptor = openat(folder, entry.c_str(), O_RDWR | flags);
  if (descriptor >= 0 || append || errno != EACCES) return descriptor;
  return openat(folder, entry.c_str(), O_WRONLY | flags);
}

// Renames `from` to `to` in the folder unless `to` exists (false with EEXIST then).
bool RenameNoReplace(int folder, const std::string& from, const std::string& to) {
  if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a second name fails alike when `to` exists.
  if (linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
    unlinkat(folder, from.c_str(), 0);
    return true;
  }
  if (errno == EEXIST) return false;
  return renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

// Reads up to size bytes at the offset, through interruptions; -1 on failure.
ssize_t ReadAt(int source, char* buffer, size_t size, off_t at) {
  for (;;) {
    const ssize_t n = pread(source, buffer, size, at);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Copies the bytes from the descriptor's position on to the other descriptor.
bool CopyBytes(int source, int descriptor) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(source, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (!WriteAll(descriptor, buffer, static_cast<size_t>(n))) return false;
  }
}

// Copies `length` bytes of `source` from offset `from` to `target` at offset
// `to`; `written` counts the bytes that reached the target. False, with errno
// set, when a read or a write fails or the source ends early.
bool CopyRange(int source, off_t from, int target, off_t to, off_t length, off_t& written) {
  char buffer[1 << 16];
  written = 0;
  while (written < length) {
    const auto want = static_cast<size_t>(std::min<off_t>(length - written, static_cast<off_t>(sizeof buffer)));
    const ssize_t n = ReadAt(source, buffer, want, from + written);
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t put = pwrite(target, buffer + done, static_cast<size_t>(n - done), to + written);
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += put;
      written += put;
    }
  }
  return true;
}

// Reserves the room for the bytes in [from, from + length) of the file, its
// size unchanged, where the file system can; false, with errno set, when the
// room is not there (a full disk).
bool Reserve(int descriptor, off_t from, off_t length) {
  if (length <= 0) return true;
  int result;
  do {
    result = fallocate(descriptor, FALLOC_FL_KEEP_SIZE, from, length);
  } while (result != 0 && errno == EINTR);
  // A file system that cannot reserve: the bytes beyond the old end are
  // written first instead, before any old byte.
  return result == 0 || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL;
}

// Cuts the file to its length, through interruptions.
bool CutTo(int descriptor, off_t length) {
  int result;
  do {
    result = ftruncate(descriptor, length);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// The failure of a write in place: the system's reason, and whether the
// old bytes stayed as they were.
[[noreturn]] void FailInPlace(const std::string& name, bool damaged) {
  throw EInPlaceWriteError(name, errno ? std::string(std::strerror(errno)) : std::string(), damaged);
}

// The old bytes that a write in place is about to overwrite, kept in a
// private file beside the staged new ones, so that a failure part-way writes
// them back. A stop by a signal cannot come between (the caller holds them);
// a kill leaves the file to the next writer of that folder, which removes it.
class SavedBytes {
 public:
  SavedBytes(const std::string& staged, const std::string& name) {
    path_ = (fs::path(FolderOf(staged)) / LeftoverName(EntryOf(name), kKeptSuffix)).string();
  }
  ~SavedBytes() {
    if (descriptor_ < 0) return;
    close(descriptor_);
    unlink(path_.c_str());
    UnregisterTemporary(path_);
  }
  SavedBytes(const SavedBytes&) = delete;
  SavedBytes& operator=(const SavedBytes&) = delete;

  // Saves `length` bytes of the target from `from`; false, with errno set, when it cannot.
  bool Save(int target, off_t from, off_t length) {
    descriptor_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor_ < 0) return false;
    RegisterTemporary(path_);
    from_ = from;
    length_ = length;
    off_t written = 0;
    return CopyRange(target, from, descriptor_, 0, length, written);
  }

  // Writes the saved bytes back and cuts the file to its old length; true
  // when it holds its old bytes again.
  bool WriteBack(int target, off_t oldLength) const {
    off_t written = 0;
    return (descriptor_ < 0 || CopyRange(descriptor_, 0, target, from_, length_, written)) &&
           CutTo(target, oldLength) && fsync(target) == 0;
  }

 private:
  std::string path_;
  int descriptor_ = -1;
  off_t from_ = 0;
  off_t length_ = 0;
};

// Puts the staged bytes into the open target itself, after its own bytes
// (append) or in their place. The room is made sure of first, the bytes it
// overwrites are saved, and the bytes beyond the old end are written before
// any old byte: a failure then leaves the file as it was, its old bytes
// written back and cut back to its old length. Only a second failure while
// writing them back damages it.
void WriteInPlace(int target, const std::string& staged, bool append, const std::string& name) {
  errno = 0;
  const int source = open(staged.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) FailInPlace(name, false);
  const ScopeExit closeSource([source] { close(source); });
  struct stat staging {};
  struct stat old {};
  if (fstat(source, &staging) != 0 || fstat(target, &old) != 0) FailInPlace(name, false);
  const off_t length = staging.st_size;
  const off_t oldLength = old.st_size;
  const off_t start = append ? oldLength : 0;
  const off_t end = start + length;
  const off_t over = std::min(end, oldLength) - start;
  const bool shorter = !append && length < oldLength;

  if (!Reserve(target, start, length)) FailInPlace(name, false);
  SavedBytes saved(staged, name);
  // A file the user may write but not read cannot be saved first.
  const bool readable = (fcntl(target, F_GETFL) & O_ACCMODE) == O_RDWR;
  if ((over > 0 || shorter) && readable && !saved.Save(target, start, oldLength - start)) FailInPlace(name, false);
  const auto fail = [&] {
    const int reason = errno;
    const bool back = saved.WriteBack(target, oldLength);
    errno = reason;
    FailInPlace(name, !back);
  };
  off_t written = 0;
  // Beyond the old end first: the file grows, its old bytes untouched.
  if (end > oldLength && !CopyRange(source, oldLength - start, target, oldLength, end - oldLength, written)) fail();
  if (over > 0 && !CopyRange(source, 0, target, start, over, written)) fail();
  if (shorter && !CutTo(target, length)) fail();
  int synced;
  do {
    synced = fsync(target);
  } while (synced != 0 && errno == EINTR);
  if (synced != 0) fail();
}

// Copies the bytes of the file `from` to the open descriptor.
bool CopyInto(const std::string& from, int descriptor) {
  const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  const bool ok = CopyBytes(source, descriptor);
  const int saved = errno;
  close(source);
  errno = saved;
  return ok;
}

// Gives a new file the owner and group of the file it is to replace; false
// when the user may not. (Its permission bits follow on Commit.)
bool TakeOver(int descriptor, const struct stat& old) {
  struct stat made {};
  if (fstat(descriptor, &made) != 0) return false;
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
  if (ok) TakeOver(out, old);  // a user who may not give the copy away keeps it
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
// the locks of appends are taken next, and then, the stop signals held, each
// takes its place; a failure undoes what this commit put in place.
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
      if (file->temporary_.empty()) throw EInOutError("File not open for writing: " + file->name_);
    }
    for (AtomicFile* file : files_) file->SyncTemporary();
    const std::vector<std::unique_ptr<FolderLock>> folders = LockFoldersOfAppends();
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
  // The folder locks of the appends, each folder once, taken in one order
  // (by device and inode) so that two commits never wait for each other.
  std::vector<std::unique_ptr<FolderLock>> LockFoldersOfAppends() const {
    std::vector<std::tuple<dev_t, ino_t, std::string, std::string>> folders;
    for (const AtomicFile* file : files_) {
      struct stat folder {};
      if (file->mode_ != AtomicFile::Mode::Append || file->folder_ < 0 || fstat(file->folder_, &folder) != 0) continue;
      folders.emplace_back(folder.st_dev, folder.st_ino, FolderOf(file->target_), file->name_);
    }
    std::sort(folders.begin(), folders.end());
    std::vector<std::unique_ptr<FolderLock>> locks;
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const auto& [device, inode, folder, name] = folders[i];
      if (i > 0 && std::get<0>(folders[i - 1]) == device && std::get<1>(folders[i - 1]) == inode) continue;
      locks.push_back(std::make_unique<FolderLock>(folder, name, false));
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

EInPlaceWriteError::EInPlaceWriteError(const std::string& name, const std::string& reason, bool damaged)
    : EInOutError("Error writing file " + name, reason),
      damaged_(damaged),
      note_(std::string(damaged ? kDamagedInPlace : kKeptInPlace) + name),
      text_(std::string(EInOutError::what()) + "\n" + note_) {}

bool WriteAll(int descriptor, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(descriptor, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

AtomicFile::AtomicFile(const std::string& target, Mode mode) : name_(target), target_(target), mode_(mode) {
  const bool append = mode == Mode::Append;
  if (IsOwnTemporary(target)) {
    StartDirect(append);
    return;
  }
  target_ = FollowedLinks(target);
  struct stat existing {};
  const bool exists = lstat(target_.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    StartDirect(append);
    return;
  }
  const ScopeFail drop([this] { Close(); });
  entry_ = EntryOf(target_);
  errno = 0;
  folder_ = OpenFolder(FolderOf(target_));
  if (folder_ < 0) throw EInOutError("Cannot create file " + name_, SystemReason());
  RemoveStale(folder_);
  errno = 0;
  if (exists) {
    // Opened as writing in place would open it, so that what the owner
    // forbids stays forbidden; an append reads the file too.
    targetDescriptor_ = OpenForWriting(folder_, entry_, append);
    if (targetDescriptor_ < 0) throw EInOutError("Cannot create file " + name_, SystemReason());
  }
  if (StartTemporary(folder_, FolderOf(target_))) {
    if (!exists || TakeOver(descriptor_, existing)) {
      finalMode_ = exists ? existing.st_mode & 07777 : NewFileMode();
      CloseTarget();
      return;
    }
    // The new file could not be the owner's: the file itself takes the bytes.
    Forget();
  } else if (!exists || (errno != EACCES && errno != EPERM)) {
    throw EInOutError("Cannot create file " + name_, SystemReason());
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
    temporary_ = std::exchange(other.temporary_, {});
    descriptor_ = std::exchange(other.descriptor_, -1);
    targetDescriptor_ = std::exchange(other.targetDescriptor_, -1);
    finalMode_ = other.finalMode_;
    mode_ = other.mode_;
    way_ = other.way_;
    noOld_ = other.noOld_;
    inPlace_ = other.inPlace_;
    kept_ = std::exchange(other.kept_, {});
    hadOld_ = other.hadOld_;
    placed_ = other.placed_;
  }
  return *this;
}

AtomicFile::~AtomicFile() { Close(); }

// The target itself takes the bytes: a device, a pipe, or a temporary file of
// another AtomicFile of this process, which that one commits or drops.
void AtomicFile::StartDirect(bool append) {
  way_ = Way::Device;
  temporary_ = target_;
  errno = 0;
  descriptor_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC));
  if (descriptor_ < 0) {
    temporary_.clear();
    throw EInOutError("Cannot create file " + name_, SystemReason());
  }
}

// Creates a temporary file of the target in the folder, readable by its
// owner only from the start; false, with errno set, when it cannot.
bool AtomicFile::StartTemporary(int folder, const std::string& folderName) {
  for (int attempt = 0; attempt <= 100; ++attempt) {
    const std::string entry = LeftoverName(entry_, kTemporarySuffix);
    errno = 0;
    descriptor_ = openat(folder, entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor_ >= 0) {
      temporary_ = (fs::path(folderName) / entry).string();
      RegisterTemporary(temporary_);
      struct stat made {};
      if (fstat(descriptor_, &made) != 0) {
        const int saved = errno;
        Forget();
        errno = saved;
        return false;
      }
      placed_ = made.st_ino;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The bytes wait in the system's temporary folder, for the open target.
void AtomicFile::StartCopy() {
  way_ = Way::Copy;
  const std::string staging = StagingFolder();
  errno = 0;
  const int folder = OpenFolder(staging);
  const ScopeExit closeFolder([folder] {
    if (folder >= 0) close(folder);
  });
  if (folder >= 0) RemoveStale(folder);
  if (folder < 0 || !StartTemporary(folder, staging)) {
    throw EInOutError("Cannot create file " + name_, "temporary folder " + staging + ": " + SystemReason());
  }
}

// Syncs and closes the temporary file; a new file beside the target gets its
// permission bits now, as it is about to take its place.
void AtomicFile::SyncTemporary() {
  if (descriptor_ < 0) return;
  errno = 0;
  bool ok = way_ != Way::Replace || fchmod(descriptor_, finalMode_) == 0;
  // A device or a pipe may not sync; its writes were checked.
  ok = ok && (fsync(descriptor_) == 0 || (way_ == Way::Device && errno == EINVAL));
  const int syncError = errno;
  ok = close(descriptor_) == 0 && ok;
  if (!ok && syncError != 0) errno = syncError;
  descriptor_ = -1;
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
  for (int tries = 0; tries < kMostTries; ++tries) {
    errno = 0;
    if (targetDescriptor_ < 0) targetDescriptor_ = OpenForWriting(folder_, entry_, mode_ == Mode::Append);
    if (targetDescriptor_ < 0) {
      if (errno == ENOENT) return false;
      throw EInOutError("Cannot replace file " + name_, SystemReason());
    }
    if (!LockExclusive(targetDescriptor_, name_)) throw EInOutError("Cannot replace file " + name_, SystemReason());
    if (StillNamed(targetDescriptor_, folder_, entry_)) return true;
    CloseTarget();
  }
  errno = EAGAIN;
  throw EInOutError("Cannot replace file " + name_, SystemReason());
}

// Way::Replace, appending: under the lock of the file, a new file of its
// bytes and then the new ones is made to take its place; where there is no
// file, the new bytes will become it.
void AtomicFile::PrepareAppend() {
  if (!LockTargetAsNamed()) {
    noOld_ = true;
    return;
  }
  struct stat old {};
  errno = 0;
  if (fstat(targetDescriptor_, &old) != 0) throw EInOutError("Cannot replace file " + name_, SystemReason());
  std::string added = std::exchange(temporary_, {});
  const ScopeExit dropAdded([&] {
    if (added.empty()) return;
    unlink(added.c_str());
    UnregisterTemporary(added);
  });
  if (!StartTemporary(folder_, FolderOf(target_))) throw EInOutError("Cannot replace file " + name_, SystemReason());
  if (!TakeOver(descriptor_, old)) {
    // The file is another owner's now: the new bytes go after its own.
    Forget();
    temporary_ = std::exchange(added, {});
    way_ = Way::Copy;
    return;
  }
  errno = 0;
  if (lseek(targetDescriptor_, 0, SEEK_SET) != 0 || !CopyBytes(targetDescriptor_, descriptor_) ||
      !CopyInto(added, descriptor_)) {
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
    case Way::Device: temporary_.clear(); break;
    case Way::Copy: WriteInPlace(targetDescriptor_, temporary_, mode_ == Mode::Append, name_); break;
    case Way::Replace: {
      if (keepOld && !noOld_) KeepOld();
      errno = 0;
      const std::string from = EntryOf(temporary_);
      const bool renamed = noOld_ ? RenameNoReplace(folder_, from, entry_)
                                  : renameat(folder_, from.c_str(), folder_, entry_.c_str()) == 0;
      if (!renamed) {
        const int reason = errno;
        Settle();
        errno = reason;
        throw EInOutError("Cannot replace file " + name_, SystemReason());
      }
      UnregisterTemporary(std::exchange(temporary_, {}));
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
// new bytes. A file that has taken the new one's place since stays.
bool AtomicFile::Undo() noexcept {
  if (!inPlace_) return false;
  inPlace_ = false;
  struct stat now {};
  bool undone = true;
  if (fstatat(folder_, entry_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == placed_) {
    undone = hadOld_ ? renameat(folder_, kept_.c_str(), folder_, entry_.c_str()) == 0
                     : unlinkat(folder_, entry_.c_str(), 0) == 0;
    if (undone && hadOld_) kept_.clear();
  }
  Settle();
  return undone;
}

// Removes the second name of the replaced file: the new file stands. One that
// cannot be removed is left to the next writer of the target.
void AtomicFile::Settle() noexcept {
  if (kept_.empty()) return;
  unlinkat(folder_, kept_.c_str(), 0);
  kept_.clear();
}

// Closes and removes the temporary file, and lets the stop handler forget it.
void AtomicFile::Forget() noexcept {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (way_ != Way::Device && !temporary_.empty()) {
    unlink(temporary_.c_str());
    UnregisterTemporary(temporary_);
  }
  temporary_.clear();
}

void AtomicFile::CloseTarget() noexcept {
  if (targetDescriptor_ >= 0) close(targetDescriptor_);
  targetDescriptor_ = -1;
}

void AtomicFile::Discard() noexcept {
  const int saved = errno;
  Forget();
  CloseTarget();
  errno = saved;
}

void AtomicFile::Close() noexcept {
  Discard();
  Settle();
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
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
