#include "rtl/InPlaceWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "rtl/AtomicFile.h"
#include "rtl/FileBytes.h"
#include "rtl/Leftovers.h"
#include "rtl/ScopeGuard.h"
#include "rtl/WriteNotices.h"

namespace rtl {
namespace {

namespace fs = std::filesystem;

// What the note of a write in place holds: where the new bytes go in the
// file, what it held before, and which file it is.
struct InPlaceNote {
  long long start = 0;      // where the new bytes begin
  long long oldLength = 0;  // the file's length before
  long long newLength = 0;  // the new bytes' length
  unsigned long long device = 0;
  unsigned long long inode = 0;
  std::string target;  // the file's name, absolute
};

std::string NoteText(const InPlaceNote& note) {
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "%lld %lld %lld %llu %llu\n", note.start, note.oldLength, note.newLength,
                note.device, note.inode);
  return numbers + note.target;
}

std::optional<InPlaceNote> ParseNote(const std::string& text) {
  const std::size_t end = text.find('\n');
  if (end == std::string::npos) return std::nullopt;
  InPlaceNote note;
  if (std::sscanf(text.substr(0, end).c_str(), "%lld %lld %lld %llu %llu", &note.start, &note.oldLength,
                  &note.newLength, &note.device, &note.inode) != 5) {
    return std::nullopt;
  }
  note.target = text.substr(end + 1);
  if (!note.target.starts_with('/')) return std::nullopt;
  return note;
}

// The whole of a small file of the folder; nothing when it cannot be read.
std::optional<std::string> ReadEntry(int folder, const std::string& entry) {
  const int file = openat(folder, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  const ScopeExit closeFile([file] { close(file); });
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(file, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string EntryOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Gives the saved old bytes of a damaged file (the entry `saved` of the
// folder) a name that no writer removes, beside them: the start of the
// file's name + ".old-" + the process id of the write. The entry that holds
// them is returned: the new name, or the old one when none could be given.
std::string KeepOldBytes(int folder, const std::string& saved, const std::string& target, long maker) {
  const std::string stem =
      DirectoryOf(saved) + std::string(NameStart(EntryOf(target), 100)) + ".old-" + std::to_string(maker);
  for (int n = 1; n <= 20; ++n) {
    const std::string kept = n == 1 ? stem : stem + "-" + std::to_string(n);
    if (RenameNoReplace(folder, saved, kept, saved)) return kept;
    if (errno != EEXIST) break;
  }
  return saved;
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

// The failure of a write in place: the system's reason, and whether the
// old bytes stayed as they were (and where they are when they did not).
[[noreturn]] void FailInPlace(const std::string& name, bool damaged, const std::string& oldContent = {}) {
  throw EInPlaceWriteError(name, errno ? std::string(std::strerror(errno)) : std::string(), damaged, oldContent);
}

// The saved old bytes and the note of one write in place, beside its staged
// bytes in their folder. Both go when the write ends, but for old bytes that
// are the last copy of a damaged file's content.
class InPlaceRecord {
 public:
  explicit InPlaceRecord(const StagedBytes& staged)
      : folder_(staged.folder),
        shownFolder_(DirectoryOf(staged.shown)),
        saved_(WithSuffix(staged.entry, kKeptSuffix)),
        note_(WithSuffix(staged.entry, kNoteSuffix)) {}
  ~InPlaceRecord() {
    if (noted_) RemoveMadeFile(folder_, note_, shownFolder_ + note_);
    if (savedDescriptor_ < 0) return;
    close(savedDescriptor_);
    if (!kept_) RemoveMadeFile(folder_, saved_, shownFolder_ + saved_);
  }
  InPlaceRecord(const InPlaceRecord&) = delete;
  InPlaceRecord& operator=(const InPlaceRecord&) = delete;

  // Saves `length` bytes of the target from `from`.
  bool Save(int target, off_t from, off_t length) {
    savedDescriptor_ = openat(folder_, saved_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (savedDescriptor_ < 0) return false;
    from_ = from;
    length_ = length;
    off_t written = 0;
    return CopyRange(target, from, savedDescriptor_, 0, length, written);
  }

  // Writes the note, whole before any byte of the file is written.
  bool Note(const InPlaceNote& note) {
    const int file = openat(folder_, note_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) return false;
    noted_ = true;
    const std::string text = NoteText(note);
    const bool written = WriteAll(file, text.data(), text.size());
    const int reason = errno;
    const bool closed = close(file) == 0;
    if (!written) errno = reason;
    return written && closed;
  }

  // Writes the saved bytes back and cuts the file to its old length; true
  // when it holds its old bytes again.
  bool WriteBack(int target, off_t oldLength) const {
    off_t written = 0;
    return (savedDescriptor_ < 0 || CopyRange(savedDescriptor_, 0, target, from_, length_, written)) &&
           CutTo(target, oldLength) && Sync(target);
  }

  // Keeps the saved bytes of a file that stays damaged; where they are,
  // empty when nothing was saved.
  std::string KeepOldBytes(const std::string& target) {
    if (savedDescriptor_ < 0) return {};
    kept_ = true;
    return shownFolder_ + rtl::KeepOldBytes(folder_, saved_, target, static_cast<long>(getpid()));
  }

 private:
  int folder_;
  std::string shownFolder_;  // the folder's name as the user is told it, with its final '/'
  std::string saved_;
  std::string note_;
  int savedDescriptor_ = -1;
  off_t from_ = 0;
  off_t length_ = 0;
  bool noted_ = false;
  bool kept_ = false;
};

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// How a killed write in place left its file.
enum class Left { Old, New, Damaged };

// Whether `length` bytes of the file from `at` are those of the folder's entry.
bool HoldsBytesOf(int file, off_t at, int folder, const std::string& entry, off_t length) {
  if (length <= 0) return true;
  const int other = openat(folder, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (other < 0) return false;
  const bool same = SameBytes(file, at, other, 0, length);
  close(other);
  return same;
}

// The file a note names, as a killed write left it: its old content whole,
// its new content whole, or neither. A file that cannot be read is judged by
// its length; one that is no longer there, or another file now, is damaged
// for all that is known.
Left JudgeLeftFile(const InPlaceNote& note, int folder, const std::string& staged, const std::string& saved) {
  const int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int file = open(note.target.c_str(), O_RDONLY | flags);
  const bool readable = file >= 0;
  if (!readable) file = open(note.target.c_str(), O_PATH | flags);
  if (file < 0) return Left::Damaged;
  const ScopeExit closeFile([file] { close(file); });
  struct stat now {};
  if (fstat(file, &now) != 0 || now.st_dev != note.device || now.st_ino != note.inode) return Left::Damaged;
  const off_t size = now.st_size;
  const auto holds = [&](const std::string& entry, off_t length) {
    return !readable || HoldsBytesOf(file, note.start, folder, entry, length);
  };
  if (size == note.oldLength && holds(saved, note.oldLength - note.start)) return Left::Old;
  if (size == note.start + note.newLength && holds(staged, note.newLength)) return Left::New;
  return Left::Damaged;
}

std::string DamagedNotice(const InPlaceNote& note, const std::string& oldContent) {
  const std::string stopped = "A run that was stopped while writing " + note.target + " in place left it damaged";
  if (!oldContent.empty()) return stopped + "; its old content is in " + oldContent;
  if (note.start > 0) return stopped + "; its first " + std::to_string(note.start) + " bytes are its old content";
  return stopped + "; it was empty before";
}

}  // namespace

bool MayWriteOverInPlace(int target, off_t oldLength, bool append) {
  return append || oldLength == 0 || (fcntl(target, F_GETFL) & O_ACCMODE) == O_RDWR;
}

void WriteInPlace(int target, const StagedBytes& staged, bool append, const std::string& name,
                  const std::string& path) {
  errno = 0;
  const int source = staged.descriptor;
  struct stat staging {};
  struct stat old {};
  if (fstat(source, &staging) != 0 || fstat(target, &old) != 0) FailInPlace(name, false);
  const off_t length = staging.st_size;
  const off_t oldLength = old.st_size;
  const off_t start = append ? oldLength : 0;
  const off_t end = start + length;
  const off_t over = std::min(end, oldLength) - start;
  const bool shorter = !append && length < oldLength;
  const bool overwrites = over > 0 || shorter;

  if (!Reserve(target, start, length)) FailInPlace(name, false);
  if (!MayWriteOverInPlace(target, oldLength, append)) {
    errno = EACCES;
    FailInPlace(name, false);
  }
  InPlaceRecord record(staged);
  if (overwrites && !record.Save(target, start, oldLength - start)) FailInPlace(name, false);
  if (!record.Note({start, oldLength, length, old.st_dev, old.st_ino, Absolute(path)})) FailInPlace(name, false);
  const auto fail = [&] {
    const int reason = errno;
    const bool back = record.WriteBack(target, oldLength);
    const std::string oldContent = back ? std::string() : record.KeepOldBytes(path);
    errno = reason;
    FailInPlace(name, !back, oldContent);
  };
  off_t written = 0;
  // Beyond the old end first: the file grows, its old bytes untouched.
  if (end > oldLength && !CopyRange(source, oldLength - start, target, oldLength, end - oldLength, written)) fail();
  if (over > 0 && !CopyRange(source, 0, target, start, over, written)) fail();
  if (shorter && !CutTo(target, length)) fail();
  if (!Sync(target)) fail();
}

std::vector<std::string> SettleUnfinishedWrite(int folder, const std::string& folderName, const std::string& note,
                                               long maker) {
  const std::string saved = WithSuffix(note, kKeptSuffix);
  const std::string staged = WithSuffix(note, kTemporarySuffix);
  // What stays for a later writer: the note and the bytes it tells of.
  const std::vector<std::string> all = {note, saved, staged};
  // Another user's note, and the bytes it tells of, are that user's to be
  // told of.
  struct stat noteStatus {};
  if (fstatat(folder, note.c_str(), &noteStatus, AT_SYMLINK_NOFOLLOW) != 0 || noteStatus.st_uid != geteuid()) {
    return all;
  }
  // A note that cannot be read now is kept for a later writer; one cut
  // short tells of a write that had not begun.
  const std::optional<std::string> text = ReadEntry(folder, note);
  if (!text) return all;
  const std::optional<InPlaceNote> read = ParseNote(*text);
  if (!read) return {};
  // A write that got to its end removed its saved old bytes (or, with none,
  // its staged ones): a note left behind then tells of nothing. Bytes whose
  // status cannot be read are kept, with the note, for a later writer.
  struct stat status {};
  const std::string& marker = read->oldLength > read->start ? saved : staged;
  if (fstatat(folder, marker.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return all;
  }
  if (JudgeLeftFile(*read, folder, staged, saved) != Left::Damaged) return {};
  const std::string kept = read->oldLength > read->start ? KeepOldBytes(folder, saved, read->target, maker) : "";
  const std::string shown = kept.empty() ? kept : folderName == "." ? kept : folderName + "/" + kept;
  TellWriteNotice(DamagedNotice(*read, shown));
  return {kept};
}

}  // namespace rtl
