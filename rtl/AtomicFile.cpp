#include "rtl/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#include "rtl/Exception.h"
#include "rtl/FileLock.h"
#include "rtl/ScopeGuard.h"

namespace rtl {
namespace {

namespace fs = std::filesystem;

std::string SystemReason() { return errno ? std::string(std::strerror(errno)) : std::string(); }

// The file a name stands for: a symbolic link is followed to the file it leads
// to, so that the link stays and its file is replaced.
std::string ReplacedFile(const std::string& name) {
  std::error_code ec;
  if (!fs::is_symlink(name, ec)) return name;
  const fs::path real = fs::canonical(name, ec);
  return ec ? name : real.string();
}

std::string FolderOf(const std::string& target) {
  const fs::path path(target);
  return path.has_parent_path() ? path.parent_path().string() : std::string(".");
}

// Where bytes wait that cannot wait beside their file.
std::string StagingFolder() {
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  return ec ? std::string("/tmp") : folder.string();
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

// Temporary names of a target in a folder: Prefix + process id + "-" + 8 hex
// digits + Suffix.
struct TemporaryNames {
  fs::path folder;
  std::string prefix;
  std::string suffix;

  TemporaryNames(const std::string& target, const std::string& in) : folder(in) {
    // Short enough for the longest name a folder entry may have.
    prefix = "." + fs::path(target).filename().string().substr(0, 100) + ".~";
    suffix = "-" + HostTag() + ".tmp";
  }

  std::string Make(unsigned random) const {
    char middle[40];
    std::snprintf(middle, sizeof middle, "%ld-%08x", static_cast<long>(getpid()), random);
    return (folder / (prefix + middle + suffix)).string();
  }

  // The process id in a temporary name of this target, or 0 for any other name.
  long OwnerOf(std::string_view entry) const {
    if (entry.size() <= prefix.size() + suffix.size() || !entry.starts_with(prefix) || !entry.ends_with(suffix)) {
      return 0;
    }
    entry = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const size_t dash = entry.find('-');
    if (dash == 0 || dash == std::string_view::npos || entry.size() - dash - 1 != 8) return 0;
    long pid = 0;
    for (char c : entry.substr(0, dash)) {
      if (c < '0' || c > '9' || pid > 99999999) return 0;
      pid = pid * 10 + (c - '0');
    }
    for (char c : entry.substr(dash + 1)) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
    }
    return pid;
  }
};

bool ProcessEnded(long pid) {
  return pid != static_cast<long>(getpid()) && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of ended processes that the names describe.
void RemoveStale(const TemporaryNames& names) noexcept {
  try {
    std::error_code ec;
    for (fs::directory_iterator it(names.folder, ec), end; !ec && it != end; it.increment(ec)) {
      const long owner = names.OwnerOf(it->path().filename().string());
      if (owner > 0 && ProcessEnded(owner)) unlink(it->path().c_str());
    }
  } catch (...) {  // a folder that cannot be listed keeps what it holds
  }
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

// Puts the staged bytes into the open target itself, after its own bytes
// (append) or in their place. The room is made sure of first, and the bytes
// beyond the old end are written before any old byte: until the first old
// byte is overwritten a failure leaves the file as it was, cut back to its
// old length.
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
  const auto cutBack = [&] {
    const int reason = errno;
    const bool cut = CutTo(target, oldLength);
    errno = reason;
    FailInPlace(name, !cut);
  };

  if (!Reserve(target, start, length)) FailInPlace(name, false);
  // Beyond the old end first: the file grows, its old bytes untouched.
  off_t written = 0;
  if (end > oldLength && !CopyRange(source, oldLength - start, target, oldLength, end - oldLength, written)) {
    cutBack();
  }
  // Then over the old bytes, which no full disk stops any more.
  const off_t over = std::min(end, oldLength) - start;
  if (over > 0 && !CopyRange(source, 0, target, start, over, written)) {
    if (written == 0) cutBack();
    FailInPlace(name, true);
  }
  const bool shorter = !append && length < oldLength;
  if (shorter && !CutTo(target, length)) FailInPlace(name, over > 0);
  int synced;
  do {
    synced = fsync(target);
  } while (synced != 0 && errno == EINTR);
  if (synced != 0) {
    if (over <= 0 && !shorter) cutBack();
    FailInPlace(name, true);
  }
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

// The temporary files of this process, for the signal handler: slots of
// copied names, each taken and given back with one atomic exchange.
constexpr size_t kRegisteredLimit = 256;
std::array<std::atomic<char*>, kRegisteredLimit>& Registered() {
  static std::array<std::atomic<char*>, kRegisteredLimit> slots{};
  return slots;
}

void Register(const std::string& path) {
  char* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  for (std::atomic<char*>& slot : Registered()) {
    char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, copy)) return;
  }
  delete[] copy;  // all slots taken: the next writer of the file removes it
}

// Called once the file is gone (removed or renamed).
void Unregister(const std::string& path) noexcept {
  for (std::atomic<char*>& slot : Registered()) {
    char* held = slot.load();
    if (held != nullptr && path == held && slot.compare_exchange_strong(held, nullptr)) {
      delete[] held;
      return;
    }
  }
}

void RemoveTemporariesAndEnd(int signal) {
  const int saved = errno;
  for (std::atomic<char*>& slot : Registered()) {
    if (const char* path = slot.load()) unlink(path);
  }
  errno = saved;
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// True when the open file is still the one the name leads to (not replaced
// or removed meanwhile).
bool StillNamed(int descriptor, const std::string& name) {
  struct stat opened {};
  struct stat named {};
  return fstat(descriptor, &opened) == 0 && stat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Renames `from` to `to` unless `to` exists (false with EEXIST then).
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a second name fails alike when `to` exists.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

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

void RemoveTemporariesOnSignals() {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGABRT}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction removing {};
    removing.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&removing.sa_mask);
    sigaction(signal, &removing, nullptr);
  }
}

AtomicFile::AtomicFile(const std::string& target, Mode mode, Link link)
    : name_(target), target_(link == Link::Follow ? ReplacedFile(target) : target), mode_(mode) {
  struct stat existing {};
  const bool found = (link == Link::Follow ? stat(target_.c_str(), &existing) : lstat(target_.c_str(), &existing)) == 0;
  // A link that gives way to the new file hands nothing of its own on to it.
  const bool exists = found && !S_ISLNK(existing.st_mode);
  const bool append = mode == Mode::Append;
  errno = 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    way_ = Way::Device;
    temporary_ = target_;
    descriptor_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC));
    if (descriptor_ < 0) throw EInOutError("Cannot create file " + name_, SystemReason());
    return;
  }

  const ScopeFail drop([this] { Discard(); });
  if (exists) {
    // Opened as writing in place would open it, so that what the owner
    // forbids stays forbidden; an append reads the file too.
    targetDescriptor_ = open(target_.c_str(), (append ? O_RDWR : O_WRONLY) | O_CLOEXEC | O_NOCTTY);
    if (targetDescriptor_ < 0) throw EInOutError("Cannot create file " + name_, SystemReason());
  }
  RemoveStaleTemporaries(target_);
  if (StartTemporary(FolderOf(target_))) {
    if (!exists || TakeOver(descriptor_, existing)) {
      if (exists) finalMode_ = existing.st_mode & 07777;
      close(targetDescriptor_);
      targetDescriptor_ = -1;
      return;
    }
    // The new file could not be the owner's: the file itself takes the bytes.
    Forget();
  } else if (!exists || (errno != EACCES && errno != EPERM)) {
    throw EInOutError("Cannot create file " + name_, SystemReason());
  }
  StartCopy();
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : name_(std::move(other.name_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      descriptor_(std::exchange(other.descriptor_, -1)),
      targetDescriptor_(std::exchange(other.targetDescriptor_, -1)),
      finalMode_(other.finalMode_),
      mode_(other.mode_),
      way_(other.way_) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    Discard();
    name_ = std::move(other.name_);
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, {});
    descriptor_ = std::exchange(other.descriptor_, -1);
    targetDescriptor_ = std::exchange(other.targetDescriptor_, -1);
    finalMode_ = other.finalMode_;
    mode_ = other.mode_;
    way_ = other.way_;
  }
  return *this;
}

// Creates a temporary file of the target in the folder, readable by its
// owner only; false, with errno set, when it cannot. The permission bits a
// new file would have been given are kept for Commit.
bool AtomicFile::StartTemporary(const std::string& folder) {
  const TemporaryNames names(target_, folder);
  std::random_device seed;
  for (int attempt = 0; attempt <= 100; ++attempt) {
    temporary_ = names.Make(static_cast<unsigned>(seed()));
    errno = 0;
    // Made with the bits of a new file (the user's umask, a folder's default
    // entries), learnt, and at once shut to others before any byte goes in.
    descriptor_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor_ >= 0) {
      Register(temporary_);
      struct stat made {};
      if (fstat(descriptor_, &made) != 0 || fchmod(descriptor_, 0600) != 0) {
        const int saved = errno;
        Forget();
        errno = saved;
        return false;
      }
      finalMode_ = made.st_mode & 07777;
      return true;
    }
    if (errno != EEXIST) break;
  }
  const int saved = errno;
  temporary_.clear();
  errno = saved;
  return false;
}

// The bytes wait in the system's temporary folder, for the open target.
void AtomicFile::StartCopy() {
  way_ = Way::Copy;
  const std::string folder = StagingFolder();
  RemoveStale(TemporaryNames(target_, folder));
  if (!StartTemporary(folder)) throw EInOutError("Cannot create file " + name_, SystemReason());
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

// Way::Copy: the target, locked, takes the bytes in place of its own or after
// them. Appenders take the folder's lock first, as on the other way.
void AtomicFile::CopyIntoTarget() {
  std::optional<FolderLock> folder;
  if (mode_ == Mode::Append) folder.emplace(FolderOf(target_), name_, false);
  for (;;) {
    errno = 0;
    if (!LockExclusive(targetDescriptor_, name_)) throw EInOutError("Cannot replace file " + name_, SystemReason());
    if (StillNamed(targetDescriptor_, target_)) break;
    // Replaced meanwhile: the file there now takes the bytes.
    close(targetDescriptor_);
    targetDescriptor_ = open(target_.c_str(), (mode_ == Mode::Append ? O_RDWR : O_WRONLY) | O_CLOEXEC | O_NOCTTY);
    if (targetDescriptor_ < 0) throw EInOutError("Cannot replace file " + name_, SystemReason());
  }
  WriteInPlace(targetDescriptor_, temporary_, mode_ == Mode::Append, name_);
}

// Way::Replace, appending: under the lock of the folder (which exists before
// the file does) and of the file, a new file of its bytes and then the new
// ones takes its place, or the new bytes become the file when there is none.
void AtomicFile::CommitAppend() {
  const FolderLock folder(FolderOf(target_), name_, false);
  for (;;) {
    errno = 0;
    const int old = open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    if (old < 0) {
      // No file yet: the new bytes become it, unless another writer made it meanwhile.
      if (errno == ENOENT && RenameNoReplace(temporary_, target_)) {
        Unregister(std::exchange(temporary_, {}));
        return;
      }
      if (errno == EEXIST) continue;
      throw EInOutError("Cannot replace file " + name_, SystemReason());
    }
    const ScopeExit unlock([old] { close(old); });
    if (!LockExclusive(old, name_)) throw EInOutError("Cannot replace file " + name_, SystemReason());
    if (!StillNamed(old, target_)) continue;

    AtomicFile longer(target_);
    if (longer.way_ == Way::Copy) {
      // The file cannot be replaced: the bytes go after its own (it is locked already).
      WriteInPlace(longer.targetDescriptor_, temporary_, true, name_);
      return;
    }
    errno = 0;
    if (!CopyBytes(old, longer.descriptor_) || !CopyInto(temporary_, longer.descriptor_)) {
      throw EInOutError("Error writing file " + name_, SystemReason());
    }
    longer.Commit();
    return;
  }
}

void AtomicFile::Commit() {
  if (temporary_.empty()) throw EInOutError("File not open for writing: " + name_);
  const ScopeExit done([this] { Discard(); });
  SyncTemporary();
  switch (way_) {
    case Way::Device: temporary_.clear(); break;
    case Way::Copy: CopyIntoTarget(); break;
    case Way::Replace:
      if (mode_ == Mode::Append) {
        CommitAppend();
        break;
      }
      errno = 0;
      if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw EInOutError("Cannot replace file " + name_, SystemReason());
      }
      Unregister(std::exchange(temporary_, {}));
      break;
  }
}

// Closes and removes the temporary file, and lets the signal handler forget it.
void AtomicFile::Forget() noexcept {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (way_ != Way::Device && !temporary_.empty()) {
    unlink(temporary_.c_str());
    Unregister(temporary_);
  }
  temporary_.clear();
}

void AtomicFile::Discard() noexcept {
  const int saved = errno;
  Forget();
  if (targetDescriptor_ >= 0) close(targetDescriptor_);
  targetDescriptor_ = -1;
  errno = saved;
}

void AtomicFile::RemoveStaleTemporaries(const std::string& target) noexcept {
  try {
    RemoveStale(TemporaryNames(target, FolderOf(target)));
  } catch (...) {  // names that cannot be made remove nothing
  }
}

}  // namespace rtl
