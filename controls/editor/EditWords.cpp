/*
 * Finds words and text inside one paragraph, using 0-based byte offsets. Search either compares
 * bytes directly or upper-cases both sides with UpperCp1252; that maps byte to byte, so offsets in
 * the upper-cased copy are offsets in the original. The word functions step over runs of
 * delimiters and non-delimiters, then pass each boundary through CaretStopFrom, which can only
 * move it forward.
 */
#include "controls/editor/EditWords.h"

#include <algorithm>
#include <array>
#include <string>

#include "controls/editor/VirEditU.h"
#include "rtl/TextChars.h"

namespace {

constexpr std::string_view kDelimiters = "\t'\r\n ,./?;:`\"<>[]{}-=\\+|()%&^$#!~*@";

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& ch : result) ch = UpperCp1252(ch);
  return result;
}

}  // namespace

bool IsWordDelimiter(char ch) { return kDelimiters.find(ch) != std::string_view::npos; }

char UpperCp1252(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char>(c - 0x20);
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return ch;
  }
}

std::int32_t FindText(std::string_view text, std::string_view pattern, std::int32_t from, bool matchCase) {
  // Gives -1 for an empty pattern, a negative start, or a pattern that cannot fit after from: "bc"
  // in "abc" from 2 gives -1, since 2 + 2 > 3.
  if (pattern.empty() || from < 0 || static_cast<std::size_t>(from) + pattern.size() > text.size()) return -1;
  std::size_t found;
  if (matchCase) {
    found = text.find(pattern, static_cast<std::size_t>(from));
  } else {
    found = Upper(text).find(Upper(pattern), static_cast<std::size_t>(from));
  }
  return found == std::string_view::npos ? -1 : static_cast<std::int32_t>(found);
}

// Walks every match from offset 0, restarting one byte past each so overlapping matches count;
// without matchCase every step upper-cases the whole text again.
std::int32_t FindTextBefore(std::string_view text, std::string_view pattern, std::int32_t before, bool matchCase) {
  std::int32_t last = -1;
  for (std::int32_t at = FindText(text, pattern, 0, matchCase); at >= 0 && at < before;
       at = FindText(text, pattern, at + 1, matchCase)) {
    last = at;
  }
  return last;
}

std::int32_t CaretStopFrom(std::string_view text, std::int32_t at) {
  if (at <= 0 || at >= static_cast<std::int32_t>(text.size())) return at;
  const auto stop =
      static_cast<std::int32_t>(rtl::NextCharacter(text, rtl::PreviousCharacter(text, static_cast<std::size_t>(at))));
  return std::max(stop, at);
}

std::int32_t WordStartBefore(std::string_view text, std::int32_t at) {
  // In "ab  cd" from 4, the first loop steps back over the two blanks to 2 and the second over
  // "ab" to 0.
  at = std::min<std::int32_t>(at, static_cast<std::int32_t>(text.size()));
  while (at > 0 && IsWordDelimiter(text[static_cast<std::size_t>(at - 1)])) --at;
  while (at > 0 && !IsWordDelimiter(text[static_cast<std::size_t>(at - 1)])) --at;
  return CaretStopFrom(text, at);
}

std::int32_t WordEndAfter(std::string_view text, std::int32_t at) {
  const auto length = static_cast<std::int32_t>(text.size());
  while (at < length && !IsWordDelimiter(text[static_cast<std::size_t>(at)])) ++at;
  while (at < length && IsWordDelimiter(text[static_cast<std::size_t>(at)])) ++at;
  return CaretStopFrom(text, at);
}

TWordSpan WordAt(std::string_view text, std::int32_t at) {
  const auto length = static_cast<std::int32_t>(text.size());
  auto isWord = [&](std::int32_t i) {
    return i >= 0 && i < length && !IsWordDelimiter(text[static_cast<std::size_t>(i)]);
  };
  at = std::clamp(at, 0, length);
  // An offset just past a word steps back onto it: in "ab cd" at 2 the span becomes {0, 3}, the
  // word plus its trailing blank.
  if (!isWord(at) && isWord(at - 1)) --at;
  // At the end of a text with no word before it the span is empty, {length, length}.
  if (!isWord(at)) return at < length ? TWordSpan{at, CaretStopFrom(text, at + 1)} : TWordSpan{at, at};
  std::int32_t first = at;
  while (isWord(first - 1)) --first;
  std::int32_t last = at;
  while (isWord(last)) ++last;
  while (last < length && IsBlankChar(text[static_cast<std::size_t>(last)])) ++last;
  return {CaretStopFrom(text, first), CaretStopFrom(text, last)};
}
