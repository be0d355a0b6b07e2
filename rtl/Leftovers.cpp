#include "rtl/Leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "rtl/InPlaceWrite.h"
#include "rtl/ResolvedName.h"
#include "rtl/WriteNotices.h"

namespace rtl {
namespace {

// This host's name as it goes into the names: at most 32 characters, each a
// letter, digit, '-' or '_'.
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

bool IsHex(std::string_view text, std::size_t digits) {
  return text.size() == digits && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Cuts the first of the suffixes the name ends with; false when none.
bool CutSuffix(std::string_view& entry) {
  for (const std::string_view suffix : {kTemporarySuffix, kKeptSuffix, kNoteSuffix}) {
    if (entry.ends_with(suffix)) {
      entry.remove_suffix(suffix.size());
      return true;
    }
  }
  return false;
}

// What the name of a leftover tells: the process of this host that made it,
// and the name of the file it was made for, where it holds all of it.
struct LeftoverOrigin {
  long maker;
  std::optional<std::string> target;
};

std::optional<LeftoverOrigin> ParseLeftover(std::string_view entry) {
  if (!entry.starts_with('.') || !CutSuffix(entry)) return std::nullopt;
  const std::string host = "-" + HostTag();
  if (!entry.ends_with(host)) return std::nullopt;
  entry.remove_suffix(host.size());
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
  LeftoverOrigin origin{std::stol(std::string(digits)), std::nullopt};
  const std::string_view start = entry.substr(1, entry.size() - 11);
  if (NameHash(start) == std::stoul(std::string(entry.substr(entry.size() - 8)), nullptr, 16)) {
    origin.target = std::string(start);
  }
  return origin;
}

bool ProcessEnded(long pid) {
  return pid != static_cast<long>(getpid()) && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// A name of an entry of the folder itself: no folder part, no way up, and
// nothing after a NUL byte that the system would not see.
bool IsPlainName(std::string_view entry) {
  return !entry.empty() && entry != "." && entry != ".." &&
         entry.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Whether a leftover of this owner is the user's: the user's own, or, for
// root, whose new file takes the owner of the file it replaces (and so do
// its leftovers), one of the owner of the folder's file it was made for.
bool LeftByTheUser(int folder, uid_t owner, const std::optional<std::string>& target) {
  const uid_t user = geteuid();
  if (owner == user) return true;
  if (user != 0 || !target || !IsPlainName(*target)) return false;
  struct stat status {};
  return fstatat(folder, target->c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && status.st_uid == owner;
}

// The process that made the folder's entry, when the user may remove it as
// a leftover: a plain name of the folder (whether listed or read from a
// lock file), shaped as such a name of a process of this host that has
// ended, and a regular file the user left (its status read without
// following a link). Anything else, another user's file above all, stays.
std::optional<long> RemovableLeftover(int folder, std::string_view entry) {
  if (!IsPlainName(entry)) return std::nullopt;
  const std::optional<LeftoverOrigin> origin = ParseLeftover(entry);
  if (!origin || !ProcessEnded(origin->maker)) return std::nullopt;
  struct stat status {};
  const std::string name(entry);
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
      !LeftByTheUser(folder, status.st_uid, origin->target)) {
    return std::nullopt;
  }
  return origin->maker;
}

}  // namespace

std::string_view NameStart(std::string_view name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

// At most 100 bytes of the target's name go in, so that every name fits a
// folder entry.
std::string LeftoverName(const std::string& entry, std::string_view suffix) {
  char middle[64];
  std::snprintf(middle, sizeof middle, ".~%08x-%ld-%08x-", NameHash(entry), static_cast<long>(getpid()),
                RandomNumber());
  return "." + std::string(NameStart(entry, 100)) + middle + HostTag() + std::string(suffix);
}

std::string WithSuffix(std::string_view leftover, std::string_view suffix) {
  std::string_view stem = leftover;
  CutSuffix(stem);
  return std::string(stem) + std::string(suffix);
}

void RemoveStale(int folder, const std::string& folderName) noexcept {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;  // a folder that cannot be listed keeps what it holds
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  try {
    std::vector<std::pair<std::string, long>> stale;
    while (const dirent* entry = readdir(entries)) {
      if (const auto maker = RemovableLeftover(folder, entry->d_name)) stale.emplace_back(entry->d_name, *maker);
    }
    // Notes first: what a killed write in place left unfinished is named,
    // and the old bytes it saved stay.
    std::set<std::string> spared;
    for (const auto& [name, maker] : stale) {
      if (!name.ends_with(kNoteSuffix)) continue;
      for (std::string& kept : SettleUnfinishedWrite(folder, folderName, name, maker)) spared.insert(std::move(kept));
    }
    for (const auto& [name, maker] : stale) {
      if (!spared.contains(name)) unlinkat(folder, name.c_str(), 0);
    }
  } catch (...) {  // out of memory: what is left stays for a later writer
  }
  closedir(entries);
}

void RemoveIfStale(int folder, const std::string& entry) noexcept {
  if (RemovableLeftover(folder, entry)) unlinkat(folder, entry.c_str(), 0);
}

bool RenameNoReplace(int folder, const std::string& from, const std::string& to, const std::string& shown) {
  if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a second name fails alike when `to` exists.
  if (linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
    RemoveMadeFile(folder, from, shown);
    return true;
  }
  if (errno == EEXIST) return false;
  return renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

void RemoveMadeFile(int folder, const std::string& entry, const std::string& shown, int made) noexcept {
  if (entry.empty()) return;
  const int saved = errno;
  const std::optional<bool> named = made < 0 ? std::optional<bool>(true) : StillNamed(made, folder, entry);
  if (!named || (*named && unlinkat(folder, entry.c_str(), 0) != 0 && errno != ENOENT)) {
    TellWriteNotice("Temporary file not removed: " + shown + " (" + std::strerror(errno) + ")");
  }
  errno = saved;
}

}  // namespace rtl
