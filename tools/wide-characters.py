#!/usr/bin/env python3
"""Writes rtl/CharacterColumns.cpp: the characters that take two columns on a
fixed-pitch grid, from the East Asian Width property of Python's Unicode
database (wide W and full-width F; unassigned code points of the ideograph
blocks count as wide, other unassigned ones join the ranges around them).

Usage: tools/wide-characters.py > rtl/CharacterColumns.cpp && clang-format -i rtl/CharacterColumns.cpp
"""
import unicodedata

# Blocks whose unassigned code points are wide by default.
WIDE_BY_DEFAULT = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]


def wide(code_point):
    """True, False, or None for an unassigned code point outside those blocks."""
    character = chr(code_point)
    if unicodedata.category(character) == "Cn":
        return True if any(a <= code_point <= b for a, b in WIDE_BY_DEFAULT) else None
    return unicodedata.east_asian_width(character) in ("W", "F")


def wide_ranges():
    ranges, first, last = [], None, None
    for code_point in range(0x110000):
        is_wide = wide(code_point)
        if is_wide is None:
            continue
        if is_wide:
            first = code_point if first is None else first
            last = code_point
        elif first is not None:
            ranges.append((first, last))
            first = None
    if first is not None:
        ranges.append((first, last))
    return ranges


def main():
    ranges = wide_ranges()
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
    print("// The wide characters, in ranges of code points in ascending order.")
    print("constexpr std::array<TRange, %d> kWide = {{" % len(ranges))
    for first, last in ranges:
        print("    {0x%X, 0x%X}," % (first, last))
    print("}};")
    print()
    print("}  // namespace")
    print()
    print("int CharacterColumns(char32_t u) {")
    print("  const auto range = std::upper_bound(kWide.begin(), kWide.end(), u,")
    print("                                      [](char32_t point, const TRange& r) { return point < r.first; });")
    print("  return range != kWide.begin() && u <= std::prev(range)->last ? 2 : 1;")
    print("}")
    print()
    print("}  // namespace rtl")


if __name__ == "__main__":
    main()
