#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "platform/MessageBox.h"
#include "rtl/AtomicFile.h"
#include "rtl/Exception.h"
#include "rtl/FileBytes.h"
#include "rtl/FileLock.h"
#include "rtl/ResolvedName.h"
#include "rtl/StringList.h"
#include "rtl/TextFile.h"

namespace plat {

namespace {

// The name of a "[Section]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = rtl::Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return rtl::Trim(line.substr(1, close - 1));
}

// The key of a "Key=Value" line, or nothing for comments and other lines.
std::optional<std::string_view> KeyName(std::string_view line) {
  const std::string_view trimmed = rtl::Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return rtl::Trim(line.substr(0, equals));
}

std::string ValueOf(std::string_view line) {
  std::string_view value = rtl::Trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

std::string KeyLine(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + std::string(value);
}

// Says once per file, for the life of the program, why it is left alone: in a
// warning box, or on standard error where no boxes are installed.
void WarnLeftAlone(const std::string& path, const std::string& why) {
  static std::set<std::string> warned;
  if (!warned.insert(path).second) return;
  const std::string text =
      "Settings file " + why + ": " + path + "\nIt is neither read nor written; the defaults apply.";
  if (!ShowMessageIfPossible(text, MsgKind::Warning)) std::fprintf(stderr, "warning: %s\n", text.c_str());
}

// Why a settings file is left alone (WarnLeftAlone), raised while it is read.
struct LeftAlone {
  std::string why;
};

[[noreturn]] void Refuse(const std::string& why) { throw LeftAlone{why}; }
[[noreturn]] void RefuseForSystemReason() { Refuse("cannot be used (" + std::string(std::strerror(errno)) + ")"); }

// Opens the file for reading by the rule its writing follows
// (rtl/ResolvedName.h), so that it is read only where it would be written: a
// link on the way followed only where the system would follow it for this
// user, a file of another user's in a shared folder refused, a status that
// cannot be read refused (taken for a missing file, the file would be
// replaced by one holding only the keys written now). The file is opened
// once, through its resolved folder and without following a link, so that
// what was judged is what is read; reading a device or a pipe could block the
// program's start or never end, so only a regular file is taken. No
// descriptor when there is no file.
rtl::OwnedDescriptor OpenForReading(const std::string& path) {
  std::optional<rtl::ResolvedFile> resolved;
  try {
    resolved = rtl::ResolveFileForReading(path, "Settings file " + path);
  } catch (const rtl::EInOutError& refused) {
    Refuse("cannot be used (" + refused.Reason() + ")");
  }
  if (!resolved || !resolved->existing) return {};
  rtl::OwnedDescriptor file(
      openat(resolved->folder.Get(), resolved->entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT) return {};
    RefuseForSystemReason();
  }
  struct stat status {};
  if (fstat(file.Get(), &status) != 0) RefuseForSystemReason();
  if (!S_ISREG(status.st_mode)) Refuse("is not a regular file");
  if (status.st_dev != resolved->existing->st_dev || status.st_ino != resolved->existing->st_ino) {
    Refuse("cannot be used (it was replaced while it was opened)");
  }
  return file;
}

// The text of an open file, refused when it holds a line longer than
// rtl::kTextLineLimit (the limit of the system's other readers) before that
// line fills the memory.
std::string TextWithinLineLimit(int file) {
  std::string text;
  std::size_t run = 0;  // bytes since the last line end
  char buffer[1 << 16];
  for (;;) {
    errno = 0;
    const ssize_t n = rtl::ReadAt(file, buffer, sizeof buffer, static_cast<off_t>(text.size()));
    if (n < 0) RefuseForSystemReason();
    if (n == 0) return text;
    for (ssize_t i = 0; i < n; ++i) {
      run = buffer[i] == '\r' || buffer[i] == '\n' ? 0 : run + 1;
      if (run > rtl::kTextLineLimit) {
        Refuse("has a line of more than " + std::to_string(rtl::kTextLineLimit) + " characters");
      }
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The file's lines, empty when there is no file; nothing when it is left
// alone (WarnLeftAlone).
std::optional<IniFile> LoadIfUsable(const std::string& path) {
  try {
    const rtl::OwnedDescriptor file = OpenForReading(path);
    if (file.Get() < 0) return IniFile::FromText({});
    return IniFile::FromText(rtl::WithoutByteOrderMark(TextWithinLineLimit(file.Get())));
  } catch (const LeftAlone& reason) {
    WarnLeftAlone(path, reason.why);
    return std::nullopt;
  }
}

// The file is replaced whole: a reader or a crash never sees half of it.
void Save(const IniFile& ini, const std::string& path) {
  rtl::TextWriter writer(path);
  for (const std::string& line : ini.Lines()) writer.WriteLine(line);
  writer.Close();
}

// One key to set (or, without a value, to remove).
struct KeyWrite {
  std::string section;
  std::string key;
  std::optional<std::string> value;
};

// The keys held by the profile updates that live, by the file's path.
std::map<std::string, std::vector<KeyWrite>>& HeldUpdates() {
  static std::map<std::string, std::vector<KeyWrite>> held;
  return held;
}

void SetKeys(IniFile& ini, const std::vector<KeyWrite>& writes) {
  for (const KeyWrite& write : writes) {
    if (write.value) {
      ini.Write(write.section, write.key, *write.value);
    } else {
      ini.Remove(write.section, write.key);
    }
  }
}

// The file with the keys set; nothing when they change nothing or the file
// is left alone.
std::optional<IniFile> ChangedFile(const std::string& path, const std::vector<KeyWrite>& writes) {
  std::optional<IniFile> ini = LoadIfUsable(path);
  if (!ini) return std::nullopt;
  const std::vector<std::string> before = ini->Lines();
  SetKeys(*ini, writes);
  if (ini->Lines() == before) return std::nullopt;
  return ini;
}

// Sets the keys and replaces the file once, unless they change nothing or the
// file is left alone. Programs that save at one time (the analysis program
// and the data editor at exit) take turns through the lock of the file's
// folder, and read the file again once they hold it, so that no save loses
// the keys another one wrote meanwhile.
void SetKeysInFile(const std::string& path, const std::vector<KeyWrite>& writes) {
  if (!ChangedFile(path, writes)) return;
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const rtl::ResolvedFolder made = rtl::ResolveFolderForWriting(folder, "Cannot make folder " + folder, true);
  const rtl::FolderLock turn(made.folder.Get(), made.name, path, true);
  if (const std::optional<IniFile> ini = ChangedFile(path, writes)) Save(*ini, path);
}

// Every failed save of the settings says so, the file and why: "Settings not
// saved: " rather than the words of the step that failed (a file that exists
// was not "created"), and what a failure while writing it in place left.
void SaveKeys(const std::string& path, const std::vector<KeyWrite>& writes) {
  try {
    SetKeysInFile(path, writes);
  } catch (const rtl::EInPlaceWriteError& failed) {
    throw rtl::EInOutError("Settings not saved: " + path, failed.Reason() + "\n" + failed.Note());
  } catch (const rtl::EInOutError& failed) {
    throw rtl::EInOutError("Settings not saved: " + path, failed.Reason());
  }
}

}  // namespace

std::string ProfilePath(const std::string& fileName) {
  if (std::filesystem::path(fileName).has_parent_path()) return fileName;
  std::filesystem::path folder;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folder = std::filesystem::path(home) / ".config";
  } else {
    folder = ".config";
  }
  return (folder / "morva" / fileName).string();
}

IniFile IniFile::FromText(std::string_view text) {
  rtl::StringList list;
  list.SetText(text);
  return FromLines({list.begin(), list.end()});
}

IniFile IniFile::FromLines(std::vector<std::string> lines) {
  IniFile ini;
  ini.lines_ = std::move(lines);
  return ini;
}

IniFile ReadProfileFile(const std::string& fileName) {
  const std::string path = ProfilePath(fileName);
  std::optional<IniFile> ini = LoadIfUsable(path);
  if (!ini) return IniFile::FromText({});
  if (const auto held = HeldUpdates().find(path); held != HeldUpdates().end()) SetKeys(*ini, held->second);
  return std::move(*ini);
}

std::optional<IniFile::Range> IniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i]);
    if (!name || !rtl::SameText(*name, section)) continue;
    size_t end = i + 1;
    while (end < lines_.size() && !SectionName(lines_[end])) ++end;
    return Range{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> IniFile::FindKey(const Range& range, std::string_view key) const {
  for (size_t i = range.header + 1; i < range.end; ++i) {
    const auto name = KeyName(lines_[i]);
    if (name && rtl::SameText(*name, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  const auto line = FindKey(*range, key);
  if (!line) return std::nullopt;
  return ValueOf(lines_[*line]);
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  const auto range = FindSection(section);
  if (!range) {
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(KeyLine(key, value));
    return;
  }
  if (const auto line = FindKey(*range, key)) {
    lines_[*line] = KeyLine(key, value);
    return;
  }
  // After the section's last non-blank line, so a blank line before the next section stays.
  size_t at = range->end;
  while (at > range->header + 1 && rtl::Trim(lines_[at - 1]).empty()) --at;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), KeyLine(key, value));
}

void IniFile::Remove(std::string_view section, std::string_view key) {
  // Every line of the key goes: a file edited by hand may hold it twice, and
  // the second would read once the first was gone.
  for (auto range = FindSection(section); range; range = FindSection(section)) {
    const auto line = FindKey(*range, key);
    if (!line) return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
  }
}

std::optional<std::string> ReadProfileString(const std::string& fileName, std::string_view section,
                                             std::string_view key) {
  return ReadProfileFile(fileName).Read(section, key);
}

void WriteProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                        std::optional<std::string_view> value) {
  const std::string path = ProfilePath(fileName);
  KeyWrite write{std::string(section), std::string(key), std::nullopt};
  if (value) write.value = std::string(*value);
  if (const auto held = HeldUpdates().find(path); held != HeldUpdates().end()) {
    held->second.push_back(std::move(write));
    return;
  }
  SaveKeys(path, {write});
}

ProfileUpdate::ProfileUpdate(const std::string& fileName)
    : path_(ProfilePath(fileName)), first_(HeldUpdates().try_emplace(path_).second) {}

ProfileUpdate::~ProfileUpdate() {
  if (first_) HeldUpdates().erase(path_);
}

void ProfileUpdate::Commit() {
  if (!first_) return;
  const auto held = HeldUpdates().extract(path_);
  first_ = false;
  SaveKeys(path_, held.mapped());
}

}  // namespace plat
