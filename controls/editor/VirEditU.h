#pragma once
// Text routines of the multi-line editor: display columns with tabs expanded,
// and the break search of word wrap. Text is kept as bytes; a character
// (rtl/TextChars.h: a UTF-8 character of a line that is UTF-8, with the
// combining marks after it, else a byte) takes the columns it is drawn in on
// the fixed-pitch grid (two for a wide one, rtl::CharacterColumns), and a tab
// moves the display column on to the next multiple of the tab size, so
// "\t\tx" with tabs of 8 shows x in column 17.

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/TextChars.h"

inline bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

// The width in columns of a line after a character that takes `columns`
// columns of its own, given its width before it.
inline std::int32_t AdvanceWidth(std::int32_t width, char ch, int tabSize, std::int32_t columns = 1) {
  return ch == '\t' ? (width / tabSize + 1) * tabSize : width + columns;
}

// One character of a line with the combining marks after it (one caret
// step, rtl/TextChars.h): its length in bytes and the columns it takes.
struct TCharacterCells {
  std::int32_t bytes;
  std::int32_t columns;
};

// The character that starts at byte offset `at` of a line of `length` bytes,
// with its marks; `Text` is anything indexable by byte offset, and `utf8` says
// the line is UTF-8. In a Windows-1252 line every byte is a character of one
// column.
template <class Text>
TCharacterCells CharacterAt(const Text& text, std::int32_t length, std::int32_t at, bool utf8) {
  auto plain = [&](std::int32_t i) { return i >= length || static_cast<unsigned char>(text[i]) < 0x80; };
  if (!utf8 || (plain(at) && plain(at + 1))) return {1, 1};
  const rtl::TCaretStep step = rtl::Utf8StepAt([&text](std::size_t i) { return text[static_cast<std::int32_t>(i)]; },
                                               static_cast<std::size_t>(length), static_cast<std::size_t>(at));
  return {static_cast<std::int32_t>(step.length), step.columns};
}

// The number of columns `text` takes when it starts in column 1.
std::int32_t ExpandedWidth(std::string_view text, int tabSize);

// The line with every tab replaced by the blanks up to its stop.
std::string ExpandTabs(std::string_view text, int tabSize);

// What a line without tabs shows in display columns first..last - 1 (from 1):
// the characters that start there, and a blank for the visible half of a wide
// character that `first` cuts.
std::string TextOfColumns(std::string_view text, std::int32_t first, std::int32_t last);

// The display column (1-based) of byte position `pos` (1-based) of a line.
// Positions beyond the end count one column each. Position 0 gives column 1.
std::int32_t PositionToColumn(std::string_view text, std::int32_t pos, int tabSize);

// The byte position that shows display column `column` of a line: the start
// of the character covering that column (a tab covers the columns up to its
// stop, a wide character both of its columns), or past the end one position
// per column.
std::int32_t ColumnToPosition(std::string_view text, std::int32_t column, int tabSize);

// Word wrap of one paragraph. `Text` is anything indexable by byte offset;
// `utf8` says that the paragraph is UTF-8, whose characters are never cut.
// Given a display line that starts at byte offset `start`, returns the offset
// at which the next line starts, or `length` when the rest fits in
// `wrapColumn` columns. The break is searched backwards from the first
// character that does not fit: a blank or tab breaks there (the blanks stay at
// the end of the upper line), a hyphen breaks just after itself; without
// either the line is cut hard, between two characters. The next line starts at
// the first byte that is no blank.
template <class Text>
std::int32_t NextLineStart(const Text& text, std::int32_t length, std::int32_t start, std::int32_t wrapColumn,
                           int tabSize, bool utf8) {
  std::int32_t width = 0;
  std::int32_t overflow = start;
  while (overflow < length) {
    const TCharacterCells character = CharacterAt(text, length, overflow, utf8);
    std::int32_t next = AdvanceWidth(width, text[overflow], tabSize, character.columns);
    if (next > wrapColumn) break;
    width = next;
    overflow += character.bytes;
  }
  if (overflow >= length) return length;

  auto skipBlanks = [&](std::int32_t at) {
    while (at < length && IsBlankChar(text[at])) ++at;
    return at;
  };
  for (std::int32_t at = overflow; at >= start; --at) {
    // A blank or hyphen that bears a combining mark keeps it: no break there.
    if (!IsBlankChar(text[at]) && text[at] != '-') continue;
    if (CharacterAt(text, length, at, utf8).bytes > 1) continue;
    return skipBlanks(IsBlankChar(text[at]) ? at : at + 1);
  }
  // A hard break always takes at least one character, so wrapping ends.
  if (overflow > start) return overflow;
  return start + CharacterAt(text, length, start, utf8).bytes;
}

// Whether the `length` bytes of `text` are UTF-8 (rtl/TextChars.h).
template <class Text>
bool ReadsAsUtf8(const Text& text, std::int32_t length) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(length));
  for (std::int32_t i = 0; i < length; ++i) bytes += text[i];
  return rtl::IsUtf8(bytes);
}
