#!/usr/bin/env python3
"""Writes rtl/CharacterColumns.cpp: the columns a character takes on a
fixed-pitch grid, from Python's Unicode database, which must be of Unicode 14.

- Two for the wide characters: East Asian Width wide W and full-width F;
  unassigned code points of the ideograph blocks count as wide, other
  unassigned ones join the ranges around them.
- None for the combining marks, drawn on the character before them:
  general categories Mn and Me (the wide ones among them too, such as the
  kana voiced sound mark of decomposed Japanese file names), the zero-width
  joiner, and the Hangul vowel and final consonant jamo, which join the
  leading consonant before them into one syllable (as decomposed Korean file
  names bring them).
- One for any other character.

Usage: tools/wide-characters.py > rtl/CharacterColumns.cpp && clang-format -i rtl/CharacterColumns.cpp
"""
import sys
import unicodedata

UNICODE_VERSION = "14.0.0"

# Blocks whose unassigned code points are wide by default.
WIDE_BY_DEFAULT = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]

# Combining characters outside the mark categories: the zero-width joiner, and
# the Hangul jamo of syllable types V and T (Hangul_Syllable_Type, which the
# database does not give).
JOINERS = [(0x200D, 0x200D), (0x1160, 0x11FF), (0xD7B0, 0xD7C6), (0xD7CB, 0xD7FB)]


def wide(code_point):
    """True, False, or None for an unassigned code point outside those blocks."""
    character = chr(code_point)
    if unicodedata.category(character) == "Cn":
        return True if any(a <= code_point <= b for a, b in WIDE_BY_DEFAULT) else None
    return unicodedata.east_asian_width(character) in ("W", "F")


def combining(code_point):
    """True for a character drawn on the one before it; unassigned ones are not."""
    if any(a <= code_point <= b for a, b in JOINERS):
        return True
    return unicodedata.category(chr(code_point)) in ("Mn", "Me")


def ranges_of(test):
    """The ranges of code points for which test gives True; None joins the ranges around it."""
    ranges, first, last = [], None, None
    for code_point in range(0x110000):
        result = test(code_point)
        if result is None:
            continue
        if result:
            first = code_point if first is None else first
            last = code_point
        elif first is not None:
            ranges.append((first, last))
            first = None
    if first is not None:
        ranges.append((first, last))
    return ranges


def print_table(name, comment, ranges):
    print("// %s, in ranges of code points in ascending order." % comment)
    print("constexpr std::array<TRange, %d> %s = {{" % (len(ranges), name))
    for first, last in ranges:
        print("    {0x%X, 0x%X}," % (first, last))
    print("}};")
    print()


def main():
    if unicodedata.unidata_version != UNICODE_VERSION:
        sys.exit("wide-characters.py: Python's Unicode database is %s, not %s"
                 % (unicodedata.unidata_version, UNICODE_VERSION))
    wide_ranges = ranges_of(wide)
    combining_ranges = ranges_of(combining)
    assert min(wide_ranges[0][0], combining_ranges[0][0]) >= 0x300, "CharacterColumns takes those below U+0300 as one"
    print("// Made by tools/wide-characters.py from Unicode %s; do not edit." % unicodedata.unidata_version)
    print('#include "rtl/TextChars.h"')
    print()
    print("#include <algorithm>")
    print("#include <array>")
    print("#include <iterator>")
    print()
    print("namespace rtl {")
    print("namespace {")
    print()
    print("struct TRange {")
    print("  char32_t first, last;")
    print("};")
    print()
    print_table("kWide", "The wide characters", wide_ranges)
    print_table("kCombining", "The combining characters", combining_ranges)
    print("template <std::size_t N>")
    print("bool Holds(const std::array<TRange, N>& ranges, char32_t u) {")
    print("  const auto range = std::upper_bound(ranges.begin(), ranges.end(), u,")
    print("                                      [](char32_t point, const TRange& r) { return point < r.first; });")
    print("  return range != ranges.begin() && u <= std::prev(range)->last;")
    print("}")
    print()
    print("}  // namespace")
    print()
    print("int CharacterColumns(char32_t u) {")
    print("  if (u < 0x300) return 1;")
    print("  // A combining mark takes no column, even one the East Asian Width calls wide.")
    print("  if (Holds(kCombining, u)) return 0;")
    print("  return Holds(kWide, u) ? 2 : 1;")
    print("}")
    print()
    print("}  // namespace rtl")


if __name__ == "__main__":
    main()
