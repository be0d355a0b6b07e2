#pragma once
// Measures text as a terminal or the listing window shows it, for tests that
// check what lines up: UTF-8 decoded here, apart from the program's own
// decoder, and a small table of the wide characters the tests use.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shown {

// The code points of UTF-8 text; nothing when the text is not UTF-8. Kept
// apart from the program's own decoder on purpose.
inline std::optional<std::u32string> Utf8CodePoints(std::string_view text) {
  std::u32string points;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80                   ? 1
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                       : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead < 0xF5 ? 4
                                                     : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
    char32_t u = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      u = (u << 6) | (next & 0x3F);
    }
    points += u;
    at += static_cast<std::size_t>(length);
  }
  return points;
}

// The columns a terminal gives the characters the tests use: two for the
// Chinese ideographs and the emoji, none for the combining accents, one for
// any other.
inline std::size_t Columns(char32_t u) {
  if (u >= 0x0300 && u <= 0x036F) return 0;
  return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x1F300 && u <= 0x1FAFF) ? 2 : 1;
}

// The display columns of a UTF-8 text.
inline std::size_t ColumnsOf(std::string_view text) {
  const std::optional<std::u32string> points = Utf8CodePoints(text);
  EXPECT_TRUE(points) << "not UTF-8: " << text;
  std::size_t columns = 0;
  for (const char32_t u : points.value_or(U"")) columns += Columns(u);
  return columns;
}

// The display columns at which the words of a text end.
inline std::vector<std::size_t> WordEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool endOfWord = text[at] != ' ' && (at + 1 == text.size() || text[at + 1] == ' ');
    if (endOfWord) ends.push_back(ColumnsOf(text.substr(0, at + 1)));
  }
  return ends;
}

}  // namespace shown
