// Characters of text kept as bytes: UTF-8 when the text is valid UTF-8, else a
// byte a character (Windows-1252). Counts, cuts, caret steps and the widths of
// formatted text all follow the one rule.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rtl/Format.h"
#include "rtl/TextChars.h"

namespace {

using namespace rtl;

const std::string kE = "\xC3\xA9";              // é, two bytes
const std::string kEuro = "\xE2\x82\xAC";       // €, three bytes
const std::string kHerb = "\xF0\x9F\x8C\xBF";   // a four-byte character
const std::string kIdeograph = "\xE4\xB8\xAD";  // a Chinese ideograph, two columns
const std::string kSmile = "\xF0\x9F\x98\x80";  // an emoji, two columns
const std::string kDiaeresis = "\xCC\x88";      // a combining diaeresis, drawn on the letter before it
const std::string kU = "u" + kDiaeresis;        // "ü" decomposed

// Cuts keep whole letters: a letter is a character with the combining marks
// after it, as a caret step is.
TEST(TextCharsTest, CountsCutsAndStepsByCharactersAndLetters) {
  const struct {
    const char* name;
    std::string text;
    std::size_t characters;
    std::size_t letters;
    std::size_t firstThree;  // bytes of the first three letters
    std::size_t prefix14;    // the longest start of at most 14 bytes
    std::size_t afterFirst;  // where the second letter starts
    std::size_t beforeEnd;   // where the last letter starts
  } cases[] = {
      {"ASCII", "Homo sapiens", 12, 12, 3, 12, 1, 11},
      {"two-byte letters", "Z" + kE + kE + "rich", 7, 7, 5, 9, 1, 8},
      {"a letter first", kE + "t" + kE, 3, 3, 5, 5, 2, 3},
      {"three- and four-byte characters", kEuro + kHerb + "ab", 4, 4, 8, 9, 3, 8},
      {"a four-byte character across 14 bytes", "Abcdefghijklm" + kHerb, 14, 14, 3, 13, 1, 13},
      {"a letter and its accent are one", kU + kU + kU + "x", 7, 4, 9, 10, 3, 9},
      {"several marks on a letter across 14 bytes", "abcdefghijkl" + kU + "\xCC\x81", 15, 13, 3, 12, 1, 12},
      {"a mark with no letter before it", kDiaeresis + "ab", 3, 3, 4, 4, 2, 3},
      {"Windows-1252: a byte a character", "Z\xFC\xFCrich", 7, 7, 3, 7, 1, 6},
      {"a stray continuation byte makes it Windows-1252",
       "ab\xA9"
       "cd",
       5, 5, 3, 5, 1, 4},
      {"a cut UTF-8 sequence makes it Windows-1252", "ab\xC3", 3, 3, 3, 3, 1, 2},
      {"empty", "", 0, 0, 0, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CharacterCount(c.text), c.characters);
    EXPECT_EQ(LetterCount(c.text), c.letters);
    EXPECT_EQ(LettersLength(c.text, 3), c.firstThree);
    EXPECT_EQ(LettersLength(c.text, SIZE_MAX, 14), c.prefix14);
    EXPECT_EQ(NextCharacter(c.text, 0), c.afterFirst);
    EXPECT_EQ(PreviousCharacter(c.text, c.text.size()), c.beforeEnd);
  }
}

// What typing or a paste keeps within an edit's limits: whole letters of what
// was put in, from its start.
TEST(TextCharsTest, AnInsertionKeepsTheWholeLettersThatFit) {
  const struct {
    const char* name;
    std::string before, put, after;
    std::size_t letters, bytes;
    std::optional<std::size_t> kept;  // bytes of `put`
  } cases[] = {
      {"typed within the limit", "ab", "c", "", 3, 99, 1},
      {"a letter beyond the limit", "abc", "d", "", 3, 99, 0},
      {"a mark typed onto the last letter", "abu", kDiaeresis, "", 3, 99, 2},
      {"a paste cut between its letters", "", kU + kU + kU, "", 2, 99, 6},
      {"a mark beyond the room goes alone", "abu", kDiaeresis, "", 9, 4, 0},
      {"a letter beyond the room goes with its mark", "ab", kU, "", 9, 4, 0},
      {"a mark after the paste joins its last letter", "a", "xy", kDiaeresis, 2, 99, 1},
      {"Windows-1252: a byte a letter", "\xFC\xFC", "\xFC\xFC", "", 3, 99, 1},
      {"a text over its limit without the change", "abcd", "e", "", 3, 99, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.before + c.put + c.after;
    EXPECT_EQ(FittingInsertLength(text, c.before.size(), c.before.size() + c.put.size(), c.letters, c.bytes), c.kept);
  }
}

TEST(TextCharsTest, StepsThroughATextAndBackOneCharacterAtATime) {
  const std::string text = "a" + kE + kEuro + kHerb + "z";
  const std::size_t starts[] = {0, 1, 3, 6, 10, 11};
  std::size_t at = 0;
  for (std::size_t k = 1; k < std::size(starts); ++k) EXPECT_EQ(at = NextCharacter(text, at), starts[k]);
  for (std::size_t k = std::size(starts) - 1; k > 0; --k) EXPECT_EQ(at = PreviousCharacter(text, at), starts[k - 1]);
  EXPECT_EQ(PreviousCharacter(text, 0), 0u);
  EXPECT_EQ(NextCharacter(text, text.size()), text.size() + 1) << "past the end a byte a step";
}

TEST(TextCharsTest, WideCharactersTakeTwoColumns) {
  const struct {
    const char* name;
    char32_t u;
    int columns;
  } cases[] = {
      {"ASCII", U'a', 1},
      {"a Polish letter", U'\u0142', 1},
      {"a Greek letter", U'\u03B1', 1},
      {"a sun drawn as text", U'\u2600', 1},
      {"a Hangul jamo", U'\u1100', 2},
      {"an ideograph", U'\u4E2D', 2},
      {"the ideographic space", U'\u3000', 2},
      {"a Hangul syllable", U'\uD55C', 2},
      {"a full-width letter", U'\uFF21', 2},
      {"the half-width katakana after the full-width forms", U'\uFF61', 1},
      {"an emoji", U'\U0001F600', 2},
      {"an emoji at the end of a range", U'\U0001F64F', 2},
      {"an arrow after that range", U'\U0001F650', 1},
      {"an ideograph of the second plane", U'\U00020000', 2},
      {"a private-use character", U'\U000F0000', 1},
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterColumns(c.u), c.columns) << c.name;
  EXPECT_EQ(TextColumns("a\xF0\x9F\x98\x80\xE4\xB8\xAD" + kE), 6u);
  EXPECT_EQ(TextColumns("\xE9\xE9"), 2u) << "Windows-1252 holds no wide character";
}

// A line may join UTF-8 to Windows-1252 (a file name and a label): each
// character is read as it came.
TEST(TextCharsTest, MixedTextReadsEachCharacterAsItCame) {
  const struct {
    const char* name;
    std::string text;
    std::string utf8;
    bool holdsUtf8Letter;
  } cases[] = {
      {"ASCII", "Bern", "Bern", false},
      {"UTF-8", "Z" + kE + "rich", "Z" + kE + "rich", true},
      {"Windows-1252", "Gen\xE8ve \x80", "Gen\xC3\xA8ve " + kEuro, false},
      {"both in one line", "Z" + kE + " Gen\xE8ve", "Z" + kE + " Gen\xC3\xA8ve", true},
      {"a cut UTF-8 sequence", "ab\xC3", "ab\xC3\x83", false},
      {"four bytes and a stray byte", kHerb + "\xFF", kHerb + "\xC3\xBF", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MixedTextToUtf8(c.text), c.utf8);
    EXPECT_EQ(HoldsUtf8Letter(c.text), c.holdsUtf8Letter);
  }
}

TEST(TextCharsTest, FormatWidthsCountDisplayColumnsAndLengthsCountCharacters) {
  const struct {
    const char* name;
    const char* pattern;
    std::string text;
    std::string formatted;
  } cases[] = {
      {"right-aligned letter", "[%8s]", "Z" + kE + "rich", "[  Z" + kE + "rich]"},
      {"left-aligned letter", "[%-8s]", "Z" + kE + "rich", "[Z" + kE + "rich  ]"},
      {"cut by characters", "[%.2s]", kE + kEuro + "x", "[" + kE + kEuro + "]"},
      {"cut by letters, each with its accent", "[%.2s]", kU + kU + "x", "[" + kU + kU + "]"},
      {"cut by characters, padded by columns", "[%6.2s]", kHerb + kHerb + kHerb, "[  " + kHerb + kHerb + "]"},
      {"an ideograph takes two columns", "[%-5s]", kIdeograph + "a", "[" + kIdeograph + "a  ]"},
      {"a control byte takes the columns of its \\xHH", "[%6s]", "a\x1B", "[ a\x1B]"},
      {"Windows-1252 as it was", "[%8s]", "Z\xFCrich", "[  Z\xFCrich]"},
      {"wider text is not cut", "[%2s]", kE + kE + kE, "[" + kE + kE + kE + "]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Format(c.pattern, c.text), c.formatted);
  }
  EXPECT_EQ(Format("%*s|%5d", 4, kE, 7), "   " + kE + "|    7") << "numbers after a text keep their width";
}

// Text from files is shown with every control character made visible, and
// it takes the columns of what is shown: tables pad by them.
TEST(TextCharsTest, ShownTextHasItsControlsMadeVisibleAndTakesTheColumnsShown) {
  const struct {
    const char* name;
    std::string text;
    std::string shown;  // empty: shown as it is
    std::size_t columns;
  } cases[] = {
      {"plain ASCII", "Homo sapiens", "", 12},
      {"an escape sequence", "a\x1B[2Jb", "a\\x1B[2Jb", 9},
      {"a window title", "\x1B]0;t\x07", "\\x1B]0;t\\x07", 12},
      {"backspace and DEL", "x\by\x7F", "x\\x08y\\x7F", 10},
      {"a tab stays", "a\tb", "", 3},
      {"line ends stay, a lone CR does not", "a\r\nb\nc\rd", "a\r\nb\nc\\x0Dd", 8},
      {"a C1 control in UTF-8",
       "a\xC2\x9B"
       "b",
       "a\\xC2\\x9Bb", 10},
      {"UTF-8 letters, an ideograph and an emoji", "Z" + kE + "rich" + kIdeograph + kSmile, "", 10},
      {"Windows-1252 letters 0x80 to 0x9F stay", "\x80\x9B\x8A", "", 3},
      {"unassigned Windows-1252 bytes stand for C1 controls", "a\x81\x9D", "a\\x81\\x9D", 9},
      {"Windows-1252 beside UTF-8 in one line", "Gen\xE8ve " + kE, "", 8},
      {"a combining accent takes no column", "Zu\xCC\x88rich", "", 6},
      {"a byte-order mark", "\xEF\xBB\xBFx", "\\xEF\\xBB\\xBFx", 13},
      {"a malformed sequence is two Windows-1252 letters", "\xC0\x9B", "", 2},
      {"empty", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = c.shown.empty() ? c.text : c.shown;
    EXPECT_EQ(VisibleText(c.text), shown);
    EXPECT_EQ(VisibleText(shown), shown) << "made visible once and for all";
    EXPECT_EQ(DisplayColumns(c.text), c.columns);
    EXPECT_EQ(DisplayColumns(shown), c.columns) << "the columns of what is shown";
  }
}

TEST(TextCharsTest, CutsAndPadsByDisplayColumns) {
  const struct {
    const char* name;
    std::string text;
    std::size_t columns;
    std::size_t prefix;  // bytes of the longest start shown in `columns`
    std::string right;   // padded to `columns` columns, right-aligned
  } cases[] = {
      {"ASCII", "abcdef", 4, 4, "abcdef"},
      {"padded", "ab", 4, 2, "  ab"},
      {"a wide character is not split", "a" + kIdeograph + "b", 2, 1, "a" + kIdeograph + "b"},
      {"a wide character that fits", "a" + kIdeograph + "b", 3, 4, "a" + kIdeograph + "b"},
      {"an emoji padded", kSmile, 4, 4, "  " + kSmile},
      {"a control byte is not split from its \\xHH", "ab\x1B", 5, 2, "ab\x1B"},
      {"a control byte that fits", "ab\x1B", 7, 3, " ab\x1B"},
      {"Windows-1252 a byte a column", "Z\xFCrich", 3, 3, "Z\xFCrich"},
      {"an accent is not cut from its letter", "Zu\xCC\x88rich", 2, 4, "Zu\xCC\x88rich"},
      {"an accent padded as no column", "Zu\xCC\x88rich", 8, 8, "  Zu\xCC\x88rich"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DisplayColumnsPrefixLength(c.text, c.columns), c.prefix);
    EXPECT_EQ(PadToColumns(c.text, c.columns, true), c.right);
  }
  EXPECT_EQ(PadToColumns(kIdeograph, 5, false), kIdeograph + "   ");
}

// A character and the combining marks after it are one caret step of its own
// columns: decomposed letters (as file names from some systems bring them),
// Korean syllables of jamo and Japanese kana with their sound marks; a mark
// with no character before it still takes a column. The generated tables
// come from Unicode 14.
TEST(TextCharsTest, ACharacterWithItsCombiningMarksIsOneStep) {
  const std::string umlaut = "\xCC\x88";                              // U+0308
  const std::string acute = "\xCC\x81";                               // U+0301
  const std::string hangul = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB";  // U+1112 U+1161 U+11AB
  const std::string kana = "\xE3\x81\x8B\xE3\x82\x99";                // U+304B U+3099
  const std::string joined = "\xF0\x9F\x91\xA8\xE2\x80\x8D";          // U+1F468 U+200D
  const struct {
    const char* name;
    std::string text;
    std::vector<std::size_t> starts;  // of the steps, and the end
    std::size_t columns;
  } cases[] = {
      {"a decomposed letter", "Zu" + umlaut + "rich", {0, 1, 4, 5, 6, 7, 8}, 6},
      {"two marks on one letter", "a" + umlaut + acute + "b", {0, 5, 6}, 2},
      {"a mark that encloses", "1\xE2\x83\x9Dx", {0, 4, 5}, 2},
      {"a variation selector", "\xE2\x98\x80\xEF\xB8\x8Fx", {0, 6, 7}, 2},
      {"a syllable of jamo", hangul + "x", {0, 9, 10}, 3},
      {"kana with its voiced sound mark", kana + "x", {0, 6, 7}, 3},
      {"the zero-width joiner", joined + "x", {0, 7, 8}, 3},
      {"a mark with no letter before it", umlaut + "ab", {0, 2, 3, 4}, 3},
      {"Windows-1252: a byte a step", "Zu\xA8rich", {0, 1, 2, 3, 4, 5, 6, 7}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::size_t> forward{0};
    for (std::size_t at = 0; at < c.text.size();) forward.push_back(at = NextCharacter(c.text, at));
    EXPECT_EQ(forward, c.starts);
    std::vector<std::size_t> backward{c.text.size()};
    for (std::size_t at = c.text.size(); at > 0;) backward.insert(backward.begin(), at = PreviousCharacter(c.text, at));
    EXPECT_EQ(backward, c.starts);
    std::vector<std::size_t> steps;
    for (const TCaretStep& step : CaretSteps(c.text)) steps.push_back(step.offset);
    steps.push_back(c.text.size());
    EXPECT_EQ(steps, c.starts);
    EXPECT_EQ(TextColumns(c.text), c.columns);
  }
  EXPECT_EQ(PreviousCharacter("Zu" + umlaut + "rich", 2), 1u) << "from between the letter and its mark, to the letter";
  EXPECT_EQ(CharacterColumns(U'\u0308'), 0);
  EXPECT_EQ(CharacterColumns(U'\u3099'), 0) << "a mark, though the East Asian Width calls it wide";
  EXPECT_EQ(CharacterColumns(U'\u1161'), 0);
  EXPECT_EQ(CharacterColumns(U'\u200D'), 0);
  EXPECT_EQ(CharacterColumns(U'\u0903'), 1) << "a spacing mark takes its column";
}

}  // namespace
