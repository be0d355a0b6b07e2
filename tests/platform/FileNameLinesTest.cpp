// A file name too long for its window's width, broken into lines that show it whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileNameLines.h"
#include "rtl/TextChars.h"

namespace {

using plat::FileNameLines;
using Lines = std::vector<std::string>;

// One unit of width per character, however many bytes it takes.
int CharacterWidth(std::string_view text) { return static_cast<int>(rtl::CharacterCount(text)); }

TEST(FileNameLinesTest, BreaksAfterTheFoldersThatFitAndCutsOnlyWhatHasNone) {
  const struct {
    const char* name;
    std::string file;
    int width;
    Lines lines;
  } cases[] = {
      {"fits", "/data/out.qmx", 13, {"/data/out.qmx"}},
      {"empty", "", 5, {""}},
      {"after the last folder that fits", "/data/site/b/out.qmx", 12, {"/data/site/", "b/out.qmx"}},
      {"a folder per line", "/alpha/beta/gamma.qmx", 9, {"/alpha/", "beta/", "gamma.qmx"}},
      {"a name longer than a line is cut", "/d/abcdefghij.qmx", 6, {"/d/", "abcdef", "ghij.q", "mx"}},
      {"a leading slash does not stand alone", "/abcdefgh", 4, {"/abc", "defg", "h"}},
      {"no folder at all", "abcdefg", 3, {"abc", "def", "g"}},
      {"a UTF-8 letter is never split",
       "/d/\xC5\x82\xC5\x82\xC5\x82\xC5\x82",
       5,
       {"/d/", "\xC5\x82\xC5\x82\xC5\x82\xC5\x82"}},
      {"a UTF-8 letter is never split when cut", "\xC5\x82\xC5\x82\xC5\x82", 2, {"\xC5\x82\xC5\x82", "\xC5\x82"}},
      {"a width below one character still moves on", "abc", 0, {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileNameLines(c.file, c.width, CharacterWidth), c.lines);
  }
}

// At most a few lines: the first and the last kept, the middle marked as left out.
TEST(FileNameLinesTest, ANameLongerThanTheLinesAllowedLosesItsMiddle) {
  const struct {
    const char* name;
    std::string file;
    int width;
    std::size_t maxLines;
    Lines lines;
  } cases[] = {
      {"fits in the lines", "/alpha/beta/gamma.qmx", 9, 3, {"/alpha/", "beta/", "gamma.qmx"}},
      {"the file's own name stays whole", "/alpha/beta/gamma/delta/out.qmx", 9, 3, {"/alpha...", "delta/", "out.qmx"}},
      {"the last lines break after folders from the end",
       "/a1/b2/c3/d4/e5/f6/g7/h8/i9/j0/end.qmx",
       8,
       4,
       {"/a1/b2/", "c3/d4...", "i9/j0/", "end.qmx"}},
      {"no folders: cut between characters", "abcdefghijklmnopqrstuvwxyz", 5, 4, {"abcde", "fg...", "qrstu", "vwxyz"}},
      {"fewer than two lines asked count as two", "abcdefghij", 4, 1, {"a...", "ghij"}},
      {"the mark alone when nothing else fits beside it", "abcdefghijkl", 3, 2, {"...", "jkl"}},
      {"a UTF-8 letter is never split",
       "\xC5\x82\xC5\x82\xC5\x82\xC5\x82\xC5\x82\xC5\x82\xC5\x82\xC5\x82\xC5\x82",
       4,
       2,
       {"\xC5\x82...", "\xC5\x82\xC5\x82\xC5\x82\xC5\x82"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines lines = FileNameLines(c.file, c.width, CharacterWidth, c.maxLines);
    EXPECT_EQ(lines, c.lines);
    for (const std::string& line : lines) EXPECT_LE(CharacterWidth(line), c.width) << line;
  }
}

// A name of thousands of characters still takes the few lines asked for.
TEST(FileNameLinesTest, AVeryLongNameTakesNoMoreLinesThanAsked) {
  std::string name;
  while (name.size() < 3541) name += "/folder-" + std::to_string(name.size());
  name += "/result.qmx";
  const Lines lines = FileNameLines(name, 60, CharacterWidth, 6);
  ASSERT_EQ(lines.size(), 6U);
  EXPECT_EQ(lines.front(), name.substr(0, lines.front().size()));
  EXPECT_EQ(lines.back().substr(lines.back().size() - 11), "/result.qmx");
  EXPECT_NE(lines[2].find(plat::kElision), std::string::npos);
}

TEST(FileNameLinesTest, AMessageBreaksAtBlanksCutsLongWordsAndKeepsToTheLinesAllowed) {
  const struct {
    const char* name;
    std::string message;
    int width;
    std::size_t maxLines;
    Lines lines;
  } cases[] = {
      {"fits", "Bad format", 20, 5, {"Bad format"}},
      {"its own line breaks kept, CR LF too", "Bad format\r\nOnly E of F", 20, 5, {"Bad format", "Only E of F"}},
      {"broken after the last blank that fits", "Unable to open the file", 12, 5, {"Unable to ", "open the ", "file"}},
      {"a long name broken after its folders", "File /data/site/out.qmx", 11, 5, {"File /data/", "site/", "out.qmx"}},
      {"a long word cut", "x abcdefghijkl", 5, 5, {"x ", "abcde", "fghij", "kl"}},
      {"too many lines: the middle left out", "a\nb\nc\nd\ne\nf\ng", 5, 5, {"a", "b", "...", "f", "g"}},
      {"fewer than three lines asked count as three", "a\nb\nc\nd", 5, 1, {"a", "...", "d"}},
      {"long paragraphs shortened, the short reason between them whole",
       "abcdefghijklmnopqrst\nwhy\nABCDEFGHIJKLMNOPQRSTUVWXY",
       5,
       7,
       {"abcde", "...", "pqrst", "why", "ABCDE", "...", "UVWXY"}},
      {"the longest paragraph shortened first",
       "abcdefghijklmnopqrst\nwhy\nABCDEFGHIJKLMNOPQRSTUVWXY",
       5,
       9,
       {"abcde", "fghij", "klmno", "pqrst", "why", "ABCDE", "...", "PQRST", "UVWXY"}},
      {"paragraphs at their shortest: the middle left out",
       "abcdefghijk\nw\nx\ny\nABCDEFGHIJK",
       5,
       6,
       {"abcde", "fghij", "...", "ABCDE", "FGHIJ", "K"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::MessageLines(c.message, c.width, CharacterWidth, c.maxLines), c.lines);
  }
}

}  // namespace
