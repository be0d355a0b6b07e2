/*
 * Tests the string routines for words, characters, padding, trimming and number parsing; the word
 * numbers and character positions they use start at 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "matrix/util/UtStr.h"

namespace {

TEST(Words, RunsOfDelimitersSeparateOnce) {
  const std::string s = "  1,, 2  3";
  // Runs of blanks and commas count as one separator, so "  1,, 2  3" holds three words.
  EXPECT_EQ(CountWords(s, " ,"), 3);
  EXPECT_EQ(GetWord(2, s, " ,"), "2");
  EXPECT_EQ(GetWord(3, s, " ,"), "3");
  EXPECT_EQ(GetWord(4, s, " ,"), "");
  EXPECT_EQ(GetWord(0, s, " ,"), "1") << "numbers below 1 give the first word";
  int position = 0;
  // Positions are 1-based: the '2' is the seventh character of s.
  EXPECT_TRUE(FindWordStart(2, s, " ,", position));
  EXPECT_EQ(position, 7);
  EXPECT_FALSE(FindWordStart(4, s, " ,", position));
  EXPECT_EQ(position, 7) << "a missing word leaves the position";

  EXPECT_EQ(CountWords("", " ,"), 0);
  EXPECT_EQ(CountWords(" ,, ", " ,"), 0);
  EXPECT_EQ(CountWords("a\tb", " ,"), 1) << "a tab is no delimiter unless given";
}

TEST(Characters, FindAndPad) {
  EXPECT_TRUE(HasChar("LBE", 'B'));
  EXPECT_FALSE(HasChar("LBE", 'b'));
  int position = 0;
  EXPECT_TRUE(FindChar("a:b:c", ':', position));
  // The first ':' of "a:b:c" is its second character.
  EXPECT_EQ(position, 2);
  EXPECT_FALSE(FindChar("abc", ':', position));

  EXPECT_EQ(PadWithChar("ab", '*', 5), "ab***");
  // Text already wider than the width comes back uncut.
  EXPECT_EQ(PadWithSpaces("abcdef", 3), "abcdef");
  EXPECT_EQ(PadWithSpaces("ab", 4), "ab  ");
  EXPECT_EQ(TrimTrailing(" a b \t\r\n"), " a b");
  EXPECT_EQ(TrimBoth("  a b  "), "a b");
  EXPECT_EQ(TrimBoth("   "), "");
}

TEST(ParseExtended, NumbersAndErrorPositions) {
  struct Case {
    const char* text;
    bool ok;
    long double value;  // the number, or the bad character's position - 1
  };
  // On failure, value holds the count of characters accepted before the fault. "12a" stops at 'a',
  // the third character, giving 2. A number cut short or too large, such as "1e+" or "1e99999",
  // gives the text's length. Empty or blank text succeeds with 0.
  const Case cases[] = {
      {"12", true, 12},   {" -1.5E+003 ", true, -1500},
      {"", true, 0},      {"  ", true, 0},
      {"3.", true, 3},    {".5", true, 0.5L},
      {"+2", true, 2},    {"1,5", false, 1},
      {"12a", false, 2},  {"-", false, 1},
      {"1e", false, 2},   {"1e+", false, 3},
      {"inf", false, 0},  {"1e99999", false, 7},
      {"1..2", false, 2}, {"1 2", false, 1},
  };
  for (const Case& c : cases) {
    // -99 shows that every case, a failing one too, writes value.
    long double value = -99;
    EXPECT_EQ(ParseExtended(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(Characters, PadByDisplayColumns) {
  const std::string ideograph = "\xE4\xB8\xAD";
  // Widths count display columns: the ideograph and "a" fill three of five, which leaves two
  // spaces.
  EXPECT_EQ(PadWithSpaces(ideograph + "a", 5), ideograph + "a  ") << "an ideograph takes two columns";
  EXPECT_EQ(PadWithChar("Z\xC3\xBC", '.', 4), "Z\xC3\xBC..") << "a UTF-8 letter one";
  // One column for 'a' and four for the escape byte make five, so one space reaches six.
  EXPECT_EQ(PadWithSpaces("a\x1B", 6), "a\x1B ") << "an escape byte the four of its \\xHH";
}

}  // namespace
