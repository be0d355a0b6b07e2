#include "rtl/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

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

// Names of a target's files in a folder: Prefix + process id + "-" + a
// number in hex digits + Suffix. Temporary files take 8 random digits and a
// name cut short enough for the longest name a folder entry may have; the
// files a commit keeps take the new file's inode number in 16 digits and the
// target's whole name, so that they never stand for another target.
struct TemporaryNames {
  fs::path folder;
  std::string prefix;
  std::string suffix;
  int digits = 8;

  TemporaryNames(const std::string& target, const std::string& in) : folder(in) {
    prefix = "." + fs::path(target).filename().string().substr(0, 100) + ".~";
    suffix = "-" + HostTag() + ".tmp";
  }

  // The names of what a commit keeps of the target: ending ".old" for the
  // replaced file, ".new" for the mark that there was none.
  static TemporaryNames Kept(const std::string& target, bool hadOld) {
    TemporaryNames names(target, FolderOf(target));
    names.prefix = "." + fs::path(target).filename().string() + ".~";
    names.suffix = "-" + HostTag() + (hadOld ? ".old" : ".new");
    names.digits = 16;
    return names;
  }

  std::string Make(std::uint64_t number) const {
    char middle[48];
    std::snprintf(middle, sizeof middle, "%ld-%0*llx", static_cast<long>(getpid()), digits,
                  static_cast<unsigned long long>(number));
    return (folder / (prefix + middle + suffix)).string();
  }

  struct Parts {
    long pid = 0;
    std::uint64_t number = 0;
  };

  // The process id and the number in a name of this target, or nothing for any other name.
  std::optional<Parts> Parse(std::string_view entry) const {
    if (entry.size() <= prefix.size() + suffix.size() || !entry.starts_with(prefix) || !entry.ends_with(suffix)) {
      return std::nullopt;
    }
    entry = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const size_t dash = entry.find('-');
    if (dash == 0 || dash == std::string_view::npos || entry.size() - dash - 1 != static_cast<size_t>(digits)) {
      return std::nullopt;
    }
    Parts parts;
    for (char c : entry.substr(0, dash)) {
      if (c < '0' || c > '9' || parts.pid > 99999999) return std::nullopt;
      parts.pid = parts.pid * 10 + (c - '0');
    }
    for (char c : entry.substr(dash + 1)) {
      const bool digit = c >= '0' && c <= '9';
      if (!digit && !(c >= 'a' && c <= 'f')) return std::nullopt;
      parts.number = parts.number * 16 + static_cast<std::uint64_t>(digit ? c - '0' : c - 'a' + 10);
    }
    return parts;
  }

  // The process id and the number of an inner temporary file: one that an
  // AtomicFile of a temporary file of the target made ("." + that name + ".~"
  // + ...), as writers that take a path once did.
  std::optional<Parts> ParseInner(std::string_view entry) const {
    const std::string joint = suffix + ".~";
    const size_t split = entry.find(joint);
    if (!entry.starts_with(".") || split == std::string_view::npos ||
        !Parse(entry.substr(1, split + suffix.size() - 1))) {
      return std::nullopt;
    }
    return Parse(prefix + std::string(entry.substr(split + joint.size())));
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
      const auto parts = names.Parse(it->path().filename().string());
      if (parts && ProcessEnded(parts->pid)) unlink(it->path().c_str());
    }
  } catch (...) {  // a folder that cannot be listed keeps what it holds
  }
}

// What became of a file that a commit kept.
enum class PutBack {
  Done,        // the target holds what it held before the commit again
  Untouched,   // the commit had not replaced the target yet
  Superseded,  // the new file is not there: another file (or none) has taken its place since
  Failed,      // the new file stays (errno tells why)
};

// Undoes a commit of `target` that kept its old file under the name `kept`
// (or, `hadOld` false, marked there that there was none): while the target is
// still the file `placed` that the commit put there, or there is none, the old
// file takes its place again (or the new one is removed). Where another file
// has taken the place since, it stays, and so does the kept file unless
// `dropSuperseded`. Only calls that a signal handler may make.
PutBack PutBackKept(const char* kept, const char* target, ino_t placed, bool hadOld, bool dropSuperseded) noexcept {
  struct stat now {};
  struct stat old {};
  if (lstat(target, &now) != 0) {
    if (errno != ENOENT) return PutBack::Failed;
    if (!hadOld) {
      unlink(kept);
      return PutBack::Superseded;
    }
    return rename(kept, target) == 0 ? PutBack::Done : PutBack::Failed;
  }
  // The kept file is the target itself when the commit stopped before replacing it.
  if (hadOld && lstat(kept, &old) == 0 && old.st_dev == now.st_dev && old.st_ino == now.st_ino) {
    unlink(kept);
    return PutBack::Untouched;
  }
  if (now.st_ino != placed) {
    if (!hadOld || dropSuperseded) unlink(kept);
    return PutBack::Superseded;
  }
  if (!hadOld) {
    if (unlink(target) != 0) return PutBack::Failed;
    unlink(kept);
    return PutBack::Done;
  }
  return rename(kept, target) == 0 ? PutBack::Done : PutBack::Failed;
}

LeftoverNotice& Notice() {
  static LeftoverNotice notice;
  return notice;
}

void Tell(const std::string& text) noexcept {
  try {
    if (Notice()) Notice()(text);
  } catch (...) {  // the notice cannot be given: what was done stays done
  }
}

// A file that an ended process kept of a target while putting it in place
// with other files.
struct Leftover {
  fs::path kept;
  ino_t placed;
  bool hadOld;
};

// Puts back what the ended process kept, and says what was found.
void Recover(const std::string& target, const Leftover& leftover) {
  switch (PutBackKept(leftover.kept.c_str(), target.c_str(), leftover.placed, leftover.hadOld, false)) {
    case PutBack::Done: Tell(std::string(leftover.hadOld ? kPutBackAfterStop : kRemovedAfterStop) + target); break;
    case PutBack::Untouched: break;
    case PutBack::Superseded:
      if (leftover.hadOld) Tell(std::string(kKeptAfterStop) + leftover.kept.string());
      break;
    case PutBack::Failed:
      Tell(std::string(kKeptAfterStop) + leftover.kept.string() + " (" + SystemReason() + ")");
      break;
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

// A copy of the old file under the name `kept`, where the file system makes no
// second name of a file: its bytes (or the link), permission bits and, where
// the user may, its owner. False, with errno set, when it cannot be made.
bool CopyOld(const std::string& from, const std::string& kept, const struct stat& old) {
  if (S_ISLNK(old.st_mode)) {
    std::string to(static_cast<size_t>(old.st_size) + 1, '\0');
    const ssize_t n = readlink(from.c_str(), to.data(), to.size());
    if (n < 0) return false;
    to.resize(static_cast<size_t>(n));
    return symlink(to.c_str(), kept.c_str()) == 0;
  }
  const int out = open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return false;
  bool ok = CopyInto(from, out);
  if (ok) TakeOver(out, old);  // a user who may not give the copy away keeps it
  ok = ok && fchmod(out, old.st_mode & 07777) == 0 && fsync(out) == 0;
  const int reason = errno;
  ok = close(out) == 0 && ok;
  if (!ok) {
    unlink(kept.c_str());
    errno = reason;
  }
  return ok;
}

// The mark that a commit found no file where it put the new one.
bool MakeMark(const std::string& kept) {
  const int mark = open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  return mark >= 0 && close(mark) == 0;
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

// True when the path is a temporary file of this process's own.
bool OwnTemporary(const std::string& path) noexcept {
  for (std::atomic<char*>& slot : Registered()) {
    const char* held = slot.load();
    if (held != nullptr && path == held) return true;
  }
  return false;
}

// The files that commits of this process keep until all their files are in
// place, for the signal handler, as the temporary files are.
struct KeptRecord {
  std::string kept;
  std::string target;
  ino_t placed;
  bool hadOld;
};

std::array<std::atomic<KeptRecord*>, kRegisteredLimit>& KeptRecords() {
  static std::array<std::atomic<KeptRecord*>, kRegisteredLimit> slots{};
  return slots;
}

void RegisterKept(const std::string& kept, const std::string& target, ino_t placed, bool hadOld) {
  auto* record = new KeptRecord{kept, target, placed, hadOld};
  for (std::atomic<KeptRecord*>& slot : KeptRecords()) {
    KeptRecord* empty = nullptr;
    if (slot.compare_exchange_strong(empty, record)) return;
  }
  delete record;  // all slots taken: the next writer of the file puts it back
}

void UnregisterKept(const std::string& kept) noexcept {
  for (std::atomic<KeptRecord*>& slot : KeptRecords()) {
    KeptRecord* held = slot.load();
    if (held != nullptr && held->kept == kept && slot.compare_exchange_strong(held, nullptr)) {
      delete held;
      return;
    }
  }
}

void RemoveTemporariesAndEnd(int signal) {
  const int saved = errno;
  for (std::atomic<KeptRecord*>& slot : KeptRecords()) {
    if (const KeptRecord* record = slot.load()) {
      PutBackKept(record->kept.c_str(), record->target.c_str(), record->placed, record->hadOld, true);
    }
  }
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

LeftoverNotice InstallLeftoverNotice(LeftoverNotice notice) { return std::exchange(Notice(), std::move(notice)); }

AtomicFile::AtomicFile(const std::string& target, Mode mode, Link link)
    : name_(target), target_(link == Link::Follow ? ReplacedFile(target) : target), mode_(mode) {
  const bool append = mode == Mode::Append;
  if (OwnTemporary(target_)) {
    StartDirect(append);
    return;
  }
  struct stat existing {};
  const auto look = [&] {
    const bool found =
        (link == Link::Follow ? stat(target_.c_str(), &existing) : lstat(target_.c_str(), &existing)) == 0;
    // A link that gives way to the new file hands nothing of its own on to it.
    return found && !S_ISLNK(existing.st_mode);
  };
  if (look() && !S_ISREG(existing.st_mode)) {
    StartDirect(append);
    return;
  }
  RemoveStaleTemporaries(target_);
  // That may have put an old file back.
  const bool exists = look();
  errno = 0;

  const ScopeFail drop([this] { Discard(); });
  if (exists) {
    // Opened as writing in place would open it, so that what the owner
    // forbids stays forbidden; an append reads the file too.
    targetDescriptor_ = open(target_.c_str(), (append ? O_RDWR : O_WRONLY) | O_CLOEXEC | O_NOCTTY);
    if (targetDescriptor_ < 0) throw EInOutError("Cannot create file " + name_, SystemReason());
  }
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
      way_(other.way_),
      kept_(std::exchange(other.kept_, {})),
      hadOld_(other.hadOld_),
      placed_(other.placed_) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    Discard();
    Settle();
    name_ = std::move(other.name_);
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, {});
    descriptor_ = std::exchange(other.descriptor_, -1);
    targetDescriptor_ = std::exchange(other.targetDescriptor_, -1);
    finalMode_ = other.finalMode_;
    mode_ = other.mode_;
    way_ = other.way_;
    kept_ = std::exchange(other.kept_, {});
    hadOld_ = other.hadOld_;
    placed_ = other.placed_;
  }
  return *this;
}

// A file put in place with others that is dropped before the others are
// stands as it is.
AtomicFile::~AtomicFile() {
  Discard();
  Settle();
}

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
      placed_ = made.st_ino;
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
void AtomicFile::CommitAppend(bool keepOld) {
  const FolderLock folder(FolderOf(target_), name_, false);
  for (;;) {
    errno = 0;
    const int old = open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    if (old < 0) {
      if (errno != ENOENT) throw EInOutError("Cannot replace file " + name_, SystemReason());
      // No file yet: the new bytes become it, unless another writer made it meanwhile.
      if (keepOld) KeepOld();
      if (RenameNoReplace(temporary_, target_)) {
        Unregister(std::exchange(temporary_, {}));
        return;
      }
      const int reason = errno;
      Settle();
      errno = reason;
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
    longer.PutInPlace(keepOld);
    kept_ = std::exchange(longer.kept_, {});
    hadOld_ = longer.hadOld_;
    placed_ = longer.placed_;
    return;
  }
}

void AtomicFile::Commit() { PutInPlace(false); }

// Puts the bytes in place; with `keepOld`, a file that replaces its target
// keeps what it replaces, for Undo.
void AtomicFile::PutInPlace(bool keepOld) {
  if (temporary_.empty()) throw EInOutError("File not open for writing: " + name_);
  const ScopeExit done([this] { Discard(); });
  SyncTemporary();
  switch (way_) {
    case Way::Device: temporary_.clear(); break;
    case Way::Copy: CopyIntoTarget(); break;
    case Way::Replace:
      if (mode_ == Mode::Append) {
        CommitAppend(keepOld);
        break;
      }
      if (keepOld) KeepOld();
      errno = 0;
      if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int reason = errno;
        Settle();
        errno = reason;
        throw EInOutError("Cannot replace file " + name_, SystemReason());
      }
      Unregister(std::exchange(temporary_, {}));
      break;
  }
}

// Keeps the target that the new file is about to replace under a hidden name
// beside it: a second name of the file (a copy where the file system has
// none), or a mark that there is no file. A name too long for the folder
// keeps nothing: that file cannot be put back.
void AtomicFile::KeepOld() {
  struct stat old {};
  errno = 0;
  const bool found = lstat(target_.c_str(), &old) == 0;
  if (!found && errno != ENOENT) throw EInOutError("Cannot replace file " + name_, SystemReason());
  const std::string kept = TemporaryNames::Kept(target_, found).Make(placed_);
  if (fs::path(kept).filename().string().size() > NAME_MAX) return;
  RegisterKept(kept, target_, placed_, found);
  errno = 0;
  const bool made = found ? link(target_.c_str(), kept.c_str()) == 0 || (errno != EEXIST && CopyOld(target_, kept, old))
                          : MakeMark(kept);
  if (!made) {
    const int reason = errno;
    UnregisterKept(kept);
    errno = reason;
    throw EInOutError("Cannot replace file " + name_, SystemReason());
  }
  kept_ = kept;
  hadOld_ = found;
}

// Undoes PutInPlace(true): true when the target no longer holds the new bytes.
bool AtomicFile::Undo() noexcept {
  if (kept_.empty()) return false;
  const PutBack result = PutBackKept(kept_.c_str(), target_.c_str(), placed_, hadOld_, true);
  UnregisterKept(kept_);
  kept_.clear();
  return result != PutBack::Failed;
}

// Removes what PutInPlace(true) kept: the new file stands.
void AtomicFile::Settle() noexcept {
  if (kept_.empty()) return;
  unlink(kept_.c_str());
  UnregisterKept(kept_);
  kept_.clear();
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
    const TemporaryNames temporaries(target, FolderOf(target));
    const TemporaryNames old = TemporaryNames::Kept(target, true);
    const TemporaryNames none = TemporaryNames::Kept(target, false);
    std::vector<Leftover> leftovers;
    std::error_code ec;
    for (fs::directory_iterator it(temporaries.folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string entry = it->path().filename().string();
      for (const auto& parts : {temporaries.Parse(entry), temporaries.ParseInner(entry)}) {
        if (parts && ProcessEnded(parts->pid)) unlink(it->path().c_str());
      }
      for (const TemporaryNames* kept : {&old, &none}) {
        if (const auto parts = kept->Parse(entry); parts && ProcessEnded(parts->pid)) {
          leftovers.push_back({it->path(), static_cast<ino_t>(parts->number), kept == &old});
        }
      }
    }
    for (const Leftover& leftover : leftovers) Recover(target, leftover);
  } catch (...) {  // a folder that cannot be listed keeps what it holds
  }
}

bool CommitOutcome::IsPlaced(const std::string& name) const {
  return std::find(placed.begin(), placed.end(), name) != placed.end();
}

bool CommitOutcome::IsDamaged(const std::string& name) const {
  return std::find(damaged.begin(), damaged.end(), name) != damaged.end();
}

void CommitTogether(std::vector<AtomicFile>& files, CommitOutcome& outcome) {
  outcome = {};
  std::vector<AtomicFile*> order;
  for (AtomicFile& file : files) {
    if (file.way_ == AtomicFile::Way::Replace) order.push_back(&file);
  }
  for (AtomicFile& file : files) {
    if (file.way_ != AtomicFile::Way::Replace) order.push_back(&file);
  }
  const bool keep = files.size() > 1;
  std::vector<AtomicFile*> done;
  AtomicFile* current = nullptr;
  // Puts back what is in place and drops the rest.
  const auto undo = [&] {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
      if (!(*it)->Undo()) outcome.placed.push_back((*it)->Target());
    }
    for (AtomicFile& file : files) file.Discard();
  };
  try {
    // Every file is whole on the disk before the first takes its place.
    for (AtomicFile* file : order) {
      if (file->temporary_.empty()) throw EInOutError("File not open for writing: " + file->name_);
      file->SyncTemporary();
    }
    for (AtomicFile* file : order) {
      current = file;
      file->PutInPlace(keep);
      done.push_back(file);
    }
  } catch (const EInPlaceWriteError& error) {
    if (error.Damaged()) outcome.damaged.push_back(current->Target());
    undo();
    throw;
  } catch (...) {
    undo();
    throw;
  }
  for (AtomicFile* file : done) {
    file->Settle();
    outcome.placed.push_back(file->Target());
  }
}

}  // namespace rtl
