/*
 * Helpers behind the file dialogs. Split breaks the filter text into description and pattern pairs
 * (on '|') and splits each pattern list (on ';'). MatchesPattern tests a name against one pattern
 * through WildMatch. IsFilePattern and WithDefaultExtension decide what a typed name means.
 */
#include "platform/CommonDialogs.h"

#include "rtl/ResolvedName.h"

#include <cctype>
#include <system_error>

namespace plat {

namespace {

// Empty parts are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// On a '*', tries every tail of the name, the empty one last. So "*.QMX" matches "a.qmx" once the
// tail ".qmx" is reached.
bool WildMatch(const char* name, const char* pattern) {
  for (; *pattern != '\0'; ++pattern, ++name) {
    if (*pattern == '*') {
      for (const char* rest = name;; ++rest) {
        if (WildMatch(rest, pattern + 1)) return true;
        if (*rest == '\0') return false;
      }
    }
    if (*name == '\0') return false;
    if (*pattern != '?' && !SameLetter(*pattern, *name)) return false;
  }
  return *name == '\0';
}

}  // namespace

std::vector<FilterEntry> ParseFilter(const std::string& filter) {
  std::vector<FilterEntry> entries;
  if (filter.empty()) return entries;
  auto parts = Split(filter, '|');
  // Parts are taken in pairs, so with "A|*.a|B" the lone "B" makes no entry.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], Split(parts[i + 1], ';')});
  return entries;
}

bool MatchesPattern(const std::string& fileName, const std::string& pattern) {
  if (pattern == "*.*" || pattern == "*") return true;
  return WildMatch(fileName.c_str(), pattern.c_str());
}

bool IsFilePattern(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (path.find_first_of("*?", slash == std::string::npos ? 0 : slash + 1) == std::string::npos) return false;
  try {
    return !rtl::StatusIfThere(path, false).has_value();
  } catch (const std::system_error&) {
    return false;
  }
}

std::string WithDefaultExtension(const std::string& fileName, const std::string& defaultExt) {
  if (fileName.empty() || defaultExt.empty()) return fileName;
  auto slash = fileName.find_last_of('/');
  auto base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  // Any dot in the last part counts, so "name." keeps no added extension, while "v1.0/name" gets
  // one.
  if (base.find('.') != std::string::npos) return fileName;
  return fileName + "." + defaultExt;
}

}  // namespace plat
