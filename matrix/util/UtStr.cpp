/*
 * Implements the word, padding, trimming and number routines declared for UtStr over string_view
 * inputs. The word routines share one scanner, ForEachWord. It skips runs of delimiters and hands
 * each word's 0-based start and length to a callback that can stop the scan early. The public
 * routines turn those values into 1-based positions. ParseExtended trims its text and validates it
 * with BadCharIndex before from_chars converts it, so a failure can report where the text stopped
 * being a number.
 */
#include "matrix/util/UtStr.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "rtl/TextChars.h"

namespace {

// Calls visit(start, length) for each word of s, 0-based, until it returns false.
template <class Visit>
void ForEachWord(std::string_view s, std::string_view delimiters, Visit visit) {
  std::size_t pos = 0;
  while (true) {
    // Skips the delimiter run before the next word; npos means only delimiters remain, so an empty
    // string or one made only of delimiters yields no words.
    pos = s.find_first_not_of(delimiters, pos);
    if (pos == std::string_view::npos) return;
    std::size_t end = s.find_first_of(delimiters, pos);
    // The last word runs to the end of s when no delimiter follows it.
    if (end == std::string_view::npos) end = s.size();
    if (!visit(pos, end - pos)) return;
    pos = end;
  }
}

// The cast keeps chars above 127 from reaching isdigit as negative values, which the C library
// does not accept.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Index of the first character of text past a run of digits from pos.
std::size_t SkipDigits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos;
}

// The 0-based index of the first character of text that does not continue a
// real number (text.size() when the text ends too early); npos when all of
// text is one. Mantissa digits and exponent digits are required.
std::size_t BadCharIndex(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t intStart = pos;
  pos = SkipDigits(text, pos);
  // digits records whether the mantissa has a digit on either side of the point, so "." or "+"
  // alone is rejected.
  bool digits = pos > intStart;
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t fracStart = ++pos;
    pos = SkipDigits(text, pos);
    digits = digits || pos > fracStart;
  }
  // A sign or point with no digits fails at the next character, e.g. "+x" gives 1 and "-" gives 1,
  // its size.
  if (!digits) return pos;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t expStart = pos;
    pos = SkipDigits(text, pos);
    // An exponent without digits fails where they should start, e.g. "1e+" gives 3, its size,
    // meaning the text ended too early.
    if (pos == expStart) return pos;
  }
  // npos only when the scan consumed the whole text, e.g. "1.5e3" stops at 5, its size; "12x"
  // gives 2.
  return pos == text.size() ? std::string_view::npos : pos;
}

}  // namespace

int CountWords(std::string_view s, std::string_view delimiters) {
  int count = 0;
  // The callback never stops the scan, so every word is counted.
  ForEachWord(s, delimiters, [&](std::size_t, std::size_t) {
    ++count;
    return true;
  });
  return count;
}

// When s has fewer than n words, position is left untouched and the result is false; n of 0 or
// less matches the first word, since ++count is at least 1.
bool FindWordStart(int n, std::string_view s, std::string_view delimiters, int& position) {
  int count = 0;
  bool found = false;
  ForEachWord(s, delimiters, [&](std::size_t start, std::size_t) {
    if (++count < n) return true;
    // Converts the 0-based start to 1-based, e.g. "  ab cd" with blank delimiters and n 2: cd
    // starts at index 5, so position is 6.
    position = static_cast<int>(start) + 1;
    found = true;
    return false;
  });
  return found;
}

std::string GetWord(int n, std::string_view s, std::string_view delimiters) {
  int count = 0;
  std::string word;
  ForEachWord(s, delimiters, [&](std::size_t start, std::size_t length) {
    // Stops at word n, so the result stays empty when s has fewer words.
    if (++count < n) return true;
    word = s.substr(start, length);
    return false;
  });
  return word;
}

bool HasChar(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

bool FindChar(std::string_view s, char c, int& position) {
  const std::size_t at = s.find(c);
  if (at == std::string_view::npos) return false;
  // The 1-based position of the first occurrence; position is unchanged when c is absent.
  position = static_cast<int>(at) + 1;
  return true;
}

std::string PadWithChar(std::string_view s, char c, int length) {
  std::string padded(s);
  // The shortfall is measured in display columns, not bytes, so text whose bytes and columns
  // differ still lines up; length 0 or less leaves s as it is.
  const std::size_t shown = rtl::DisplayColumns(s);
  if (length > 0 && shown < static_cast<std::size_t>(length))
    padded.append(static_cast<std::size_t>(length) - shown, c);
  return padded;
}

std::string PadWithSpaces(std::string_view s, int length) { return PadWithChar(s, ' ', length); }

// Drops every trailing byte whose unsigned value is 32 or less, so control characters go along
// with blanks.
std::string TrimTrailing(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return std::string(s);
}

std::string TrimBoth(std::string_view s) {
  // Only ' ' is trimmed, not tabs; once first exists, find_last_not_of cannot return npos, so the
  // kept length is at least 1.
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

bool ParseExtended(std::string_view s, long double& value) {
  std::string text = TrimBoth(s);
  // Dropping a trailing point lets "1e5." parse as 100000, and a lone "." becomes empty and then
  // reads as 0.
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text.empty()) text = "0";
  // bad indexes the trimmed text, so leading blanks of s are not counted, e.g. "  12x" trims to
  // "12x" and yields 2.
  std::size_t bad = BadCharIndex(text);
  if (bad == std::string_view::npos) {
    // from_chars takes no '+' and ignores the locale.
    const std::size_t start = text[0] == '+' ? 1 : 0;
    long double parsed = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), parsed);
    // from_chars reports out-of-range text through ec, and isfinite rejects anything that still
    // comes out infinite.
    if (result.ec == std::errc() && std::isfinite(parsed)) {
      value = parsed;
      return true;
    }
    // Text whose syntax passes but cannot be held is reported just past its end, e.g. "1e99999"
    // gives 7.
    bad = text.size();
  }
  // The bad character's 1-based position, minus 1.
  value = static_cast<long double>(bad);
  return false;
}
