#include "rtl/ResolvedName.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string_view>
#include <system_error>
#include <utility>

#include "rtl/Exception.h"

namespace rtl {
namespace {

constexpr int kMostLinks = 40;  // as many as the system follows in one name

// The parts of a path, without empty ones and ".".
std::deque<std::string> PartsOf(std::string_view path) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    const std::size_t cut = path.find('/');
    const std::string_view part = path.substr(0, cut);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return parts;
}

// A name in a folder: the folder's name ("" for the current one) and the entry.
std::string Joined(const std::string& folder, const std::string& entry) {
  if (folder.empty()) return entry;
  return folder.ends_with('/') ? folder + entry : folder + "/" + entry;
}

bool IsShared(const struct stat& folder) { return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0; }

// The system follows a link in a shared folder only for the folder's owner
// and for the link's own.
bool MayFollow(const struct stat& link, const struct stat& folder) {
  return !IsShared(folder) || link.st_uid == folder.st_uid || link.st_uid == geteuid();
}

// The system refuses to create over a file or a pipe in a shared folder that
// belongs to neither the user nor the folder's owner.
bool MayWriteOver(const struct stat& file, const struct stat& folder) {
  if (!S_ISREG(file.st_mode) && !S_ISFIFO(file.st_mode)) return true;
  return !IsShared(folder) || file.st_uid == folder.st_uid || file.st_uid == geteuid();
}

// The walk along a name: the folder reached so far, open as a path, and its
// name with the links resolved.
class Walk {
 public:
  Walk(const std::string& name, const std::string& refusal) : name_(name), refusal_(refusal) {
    parts_ = PartsOf(name);
    StartAt(name.starts_with('/'));
  }

  bool AtEnd() const { return parts_.empty(); }
  std::string Next() {
    std::string part = std::move(parts_.front());
    parts_.pop_front();
    return part;
  }
  void PutBack(std::string part) { parts_.push_front(std::move(part)); }

  // The status of an entry of the folder reached, nothing when there is none.
  std::optional<struct stat> StatusOf(const std::string& entry) {
    struct stat status {};
    if (fstatat(folder_.Get(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return status;
    if (errno != ENOENT) Fail(errno);
    return std::nullopt;
  }

  struct stat FolderStatus() {
    struct stat status {};
    if (fstat(folder_.Get(), &status) != 0) Fail(errno);
    return status;
  }

  // Goes into the folder `entry` of the folder reached.
  void Enter(const std::string& entry) {
    const int next = openat(folder_.Get(), entry.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) Fail(errno);
    folder_ = OwnedDescriptor(next);
    text_ = Joined(text_, entry);
  }

  // Goes to the folder that holds the folder reached, as the system does.
  void Leave() {
    const int next = openat(folder_.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) Fail(errno);
    folder_ = OwnedDescriptor(next);
    const std::size_t cut = text_.rfind('/');
    const std::string last = cut == std::string::npos ? text_ : text_.substr(cut + 1);
    if (text_.empty() || last == "..") {
      text_ = Joined(text_, "..");
    } else if (text_ != "/") {
      text_ = cut == std::string::npos ? std::string() : text_.substr(0, cut == 0 ? 1 : cut);
    }
  }

  // Follows the link `entry` of the folder reached, where the system would
  // follow it for this user: what it leads to takes its place in the rest of
  // the name.
  void Follow(const std::string& entry, const struct stat& link) {
    const std::string shown = Joined(text_, entry);
    if (++links_ > kMostLinks) Fail(ELOOP, shown);
    if (!MayFollow(link, FolderStatus())) Fail(EACCES, shown);
    std::string to(static_cast<std::size_t>(link.st_size) + 256, '\0');
    const ssize_t n = readlinkat(folder_.Get(), entry.c_str(), to.data(), to.size());
    if (n < 0) Fail(errno, shown);
    to.resize(static_cast<std::size_t>(n));
    if (to.empty()) Fail(ENOENT, shown);
    if (to.starts_with('/')) StartAt(true);
    std::deque<std::string> rest = PartsOf(to);
    parts_.insert(parts_.begin(), rest.begin(), rest.end());
  }

  // Makes the folder `entry` in the folder reached; one that another made
  // meanwhile will do.
  void Make(const std::string& entry) {
    if (mkdirat(folder_.Get(), entry.c_str(), 0777) != 0 && errno != EEXIST) Fail(errno);
  }

  // Refuses a file that may not be written over where it lies.
  void JudgeExisting(const struct stat& file, const struct stat& folder) {
    if (!MayWriteOver(file, folder)) Fail(EACCES);
  }

  OwnedDescriptor TakeFolder() { return std::move(folder_); }
  const std::string& Text() const { return text_; }

  // EInOutError with the system's reason, naming the link that is the cause
  // when it is not the name itself.
  [[noreturn]] void Fail(int error, const std::string& link = {}) const {
    std::string reason = std::strerror(error);
    if (!link.empty() && link != name_) reason += ": link " + link;
    throw EInOutError(refusal_, reason);
  }

 private:
  void StartAt(bool root) {
    const int start = open(root ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (start < 0) Fail(errno);
    folder_ = OwnedDescriptor(start);
    text_ = root ? "/" : "";
  }

  const std::string& name_;
  const std::string& refusal_;
  std::deque<std::string> parts_;
  OwnedDescriptor folder_;
  std::string text_;  // "" for the current folder
  int links_ = 0;
};

// A name that can only be a folder's: it ends in "/", "." or "..".
bool NamesAFolder(const std::string& name) {
  return name.ends_with('/') || name == "." || name == ".." || name.ends_with("/.") || name.ends_with("/..");
}

// Walks the name to its file. A folder on the way that is not there (or is
// no folder) gives nothing where `missingIsNothing`, and is refused otherwise.
std::optional<ResolvedFile> ResolveFile(const std::string& name, const std::string& refusal, bool missingIsNothing) {
  Walk walk(name, refusal);
  if (name.empty()) walk.Fail(ENOENT);
  if (NamesAFolder(name)) walk.Fail(EISDIR);
  for (;;) {
    if (walk.AtEnd()) walk.Fail(EISDIR);  // a link that leads to a folder
    const std::string part = walk.Next();
    if (part == "..") {
      walk.Leave();
      continue;
    }
    const std::optional<struct stat> status = walk.StatusOf(part);
    if (status && S_ISLNK(status->st_mode)) {
      walk.Follow(part, *status);
      continue;
    }
    if (!walk.AtEnd()) {
      if (!status || !S_ISDIR(status->st_mode)) {
        if (missingIsNothing) return std::nullopt;
        walk.Fail(status ? ENOTDIR : ENOENT);
      }
      walk.Enter(part);
      continue;
    }
    ResolvedFile file;
    file.folderStatus = walk.FolderStatus();
    if (status) walk.JudgeExisting(*status, file.folderStatus);
    file.existing = status;
    file.folderName = walk.Text().empty() ? std::string(".") : walk.Text();
    file.entry = part;
    file.folder = walk.TakeFolder();
    return file;
  }
}

}  // namespace

OwnedDescriptor::OwnedDescriptor(OwnedDescriptor&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

OwnedDescriptor& OwnedDescriptor::operator=(OwnedDescriptor&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

OwnedDescriptor::~OwnedDescriptor() {
  if (descriptor_ >= 0) close(descriptor_);
}

int OwnedDescriptor::Release() { return std::exchange(descriptor_, -1); }

std::string ResolvedFile::Path() const { return Joined(folderName == "." ? std::string() : folderName, entry); }

ResolvedFile ResolveFileForWriting(const std::string& name, const std::string& refusal) {
  return *ResolveFile(name, refusal, false);
}

std::optional<ResolvedFile> ResolveFileForReading(const std::string& name, const std::string& refusal) {
  return ResolveFile(name, refusal, true);
}

ResolvedFolder ResolveFolderForWriting(const std::string& name, const std::string& refusal, bool make) {
  Walk walk(name, refusal);
  while (!walk.AtEnd()) {
    const std::string part = walk.Next();
    if (part == "..") {
      walk.Leave();
      continue;
    }
    const std::optional<struct stat> status = walk.StatusOf(part);
    if (!status) {
      if (!make) walk.Fail(ENOENT);
      walk.Make(part);
      walk.PutBack(part);
      continue;
    }
    if (S_ISLNK(status->st_mode)) {
      walk.Follow(part, *status);
      continue;
    }
    if (!S_ISDIR(status->st_mode)) walk.Fail(ENOTDIR);
    walk.Enter(part);
  }
  return {walk.TakeFolder(), walk.Text().empty() ? std::string(".") : walk.Text()};
}

std::optional<struct stat> StatusIfThere(const std::string& name, bool followLink) {
  struct stat status {};
  if ((followLink ? stat(name.c_str(), &status) : lstat(name.c_str(), &status)) == 0) return status;
  if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
  throw std::system_error(errno, std::generic_category());
}

std::optional<bool> StillNamed(int descriptor, int folder, const std::string& entry) {
  struct stat opened {};
  struct stat named {};
  if (fstat(descriptor, &opened) != 0) return std::nullopt;
  if (fstatat(folder, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    return std::nullopt;
  }
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace rtl
