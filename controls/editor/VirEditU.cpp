/*
 * Measures and slices one line of editor text by display columns, where a character may fill more
 * than one column. ForEachCharacter is the walk beneath every function: it checks once per line
 * whether the text is UTF-8, splits it with CharacterAt, and reports each character's span as the
 * change AdvanceWidth made to the running width, so a tab reports the columns it really fills.
 */
#include "controls/editor/VirEditU.h"

#include "rtl/TextChars.h"

namespace {

// Calls visit(offset, cells, widthBefore) for each character of a line, in
// order, with the columns they take counted from 0; stops early when visit
// returns true and then returns true itself.
template <class Visit>
bool ForEachCharacter(std::string_view text, int tabSize, Visit visit) {
  const bool utf8 = rtl::IsUtf8(text);
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t width = 0;
  for (std::int32_t at = 0; at < length;) {
    const TCharacterCells cells = CharacterAt(text, length, at, utf8);
    const std::int32_t before = width;
    width = AdvanceWidth(width, text[static_cast<std::size_t>(at)], tabSize, cells.columns);
    if (visit(at, TCharacterCells{cells.bytes, width - before}, before)) return true;
    at += cells.bytes;
  }
  return false;
}

}  // namespace

std::int32_t ExpandedWidth(std::string_view text, int tabSize) {
  std::int32_t width = 0;
  ForEachCharacter(text, tabSize, [&width](std::int32_t, TCharacterCells cells, std::int32_t before) {
    width = before + cells.columns;
    return false;
  });
  return width;
}

std::string ExpandTabs(std::string_view text, int tabSize) {
  std::string result;
  result.reserve(text.size());
  ForEachCharacter(text, tabSize, [&](std::int32_t at, TCharacterCells cells, std::int32_t) {
    if (text[static_cast<std::size_t>(at)] == '\t') {
      // A tab becomes as many blanks as the columns it fills at that place, so the expanded line
      // keeps its layout.
      result.append(static_cast<std::size_t>(cells.columns), ' ');
    } else {
      result.append(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(cells.bytes)));
    }
    return false;
  });
  return result;
}

std::string TextOfColumns(std::string_view text, std::int32_t first, std::int32_t last) {
  std::string result;
  // Columns are 1-based, first inclusive and last exclusive, with tab size 1; the walk stops at
  // the first character starting at or past last.
  ForEachCharacter(text, 1, [&](std::int32_t at, TCharacterCells cells, std::int32_t before) {
    const std::int32_t column = before + 1;
    if (column >= last) return true;
    if (column >= first) {
      result.append(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(cells.bytes)));
    } else if (column + cells.columns > first) {
      // A character starting before first but reaching into it gives blanks for its part from
      // first on: a two-column character at column 3 with first 4 gives one blank.
      result.append(static_cast<std::size_t>(column + cells.columns - first), ' ');
    }
    return false;
  });
  return result;
}

std::int32_t PositionToColumn(std::string_view text, std::int32_t pos, int tabSize) {
  if (pos == 0) return 1;
  if (pos < 2 || text.empty()) return pos;
  // The columns of the characters that start before the position.
  std::int32_t width = 0;
  ForEachCharacter(text, tabSize, [&](std::int32_t at, TCharacterCells cells, std::int32_t before) {
    if (at >= pos - 1) return true;
    width = before + cells.columns;
    return false;
  });
  const auto length = static_cast<std::int32_t>(text.size());
  // Positions are 1-based, and each position past the line's end adds one column: "abc" at
  // position 5 gives 3 + 1 + 1 = 5.
  return width + 1 + std::max(0, pos - 1 - length);
}

std::int32_t ColumnToPosition(std::string_view text, std::int32_t column, int tabSize) {
  if (column < 2 || text.empty()) return column;
  std::int32_t position = 0;
  std::int32_t width = 0;
  const bool covered =
      ForEachCharacter(text, tabSize, [&](std::int32_t at, TCharacterCells cells, std::int32_t before) {
        width = before + cells.columns;
        position = at + 1;
        return column <= width;
      });
  if (covered) return position;
  // Past the last character each column is one more position: column 10 in "abc" gives 3 + 7 = 10.
  return static_cast<std::int32_t>(text.size()) + (column - width);
}
