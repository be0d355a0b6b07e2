// Comment lines, the header line and its type checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "matrix/MatrixFiles.h"
#include "matrix/MatrixIO.h"
#include "matrix/MatrixWords.h"
#include "tests/support/EndlessInput.h"
#include "tests/support/RecordedServices.h"

namespace {

using filetest::ErrorOf;
using filetest::Text;
using filetest::Written;

constexpr TMatrixTypeSet kAnyType{1, 2, 3, 4, 5, 6, 7, 8};

// Reads a header with listing off and only marks a non-fatal failure when the reader returns
// false, so the header is still returned. The comment list is thrown away, and an E_Morvapc goes
// on out to the test.
TMatrixHeader ReadHeader(const std::string& text, TMatrixTypeSet allowed = kAnyType) {
  auto f = Text(text);
  std::unique_ptr<rtl::StringList> comments;
  TMatrixHeader header;
  EXPECT_TRUE(ReadMatrixHeader(f, comments, header, false, allowed));
  return header;
}

// One row of the refusal table: `what` names the case in the test name and in printouts, `text` is
// the whole input, `allowed` the types the caller accepts, and `message` the text before the line
// suffix the test adds.
struct HeaderRefusal {
  const char* what;
  const char* text;
  TMatrixTypeSet allowed;
  const char* message;
  int line;  // of the header; after the last line when the file ends before one (0: an empty file)
};

// Makes gtest print a failing case by its name rather than dumping the struct's bytes.
void PrintTo(const HeaderRefusal& c, std::ostream* os) { *os << c.what; }

class HeaderMessages : public ::testing::TestWithParam<HeaderRefusal> {};

TEST_P(HeaderMessages, RefusesWithTheSystemsText) {
  const HeaderRefusal& c = GetParam();
  auto f = Text(c.text);
  std::unique_ptr<rtl::StringList> comments;
  TMatrixHeader header;
  const bool ended = c.message == std::string("Problem in reading input matrix header.") ||
                     c.message == std::string("EOF reading matrix header");
  std::string expected = c.message;
  // A line of 0 adds no suffix, so EmptyFile expects the bare message.
  if (c.line > 0) {
    expected += (ended ? "\nNo matrix header after line " : "\nMatrix header on line ") + std::to_string(c.line) +
                " of input file.";
  }
  EXPECT_EQ(ErrorOf([&] { ReadMatrixHeader(f, comments, header, false, c.allowed); }), expected);
}

// The table pins the exact text. A label letter is cut off before the row count is judged ("xL" is
// reported as "x"). A comment character counts only in column one (" \"5" is taken as a type
// code). The row and column counts are checked after the type against the allowed set.
INSTANTIATE_TEST_SUITE_P(
    EveryMessage, HeaderMessages,
    ::testing::Values(
        HeaderRefusal{"OnlyComments", "\"one\r\n;two\r\n", kAnyType, "Problem in reading input matrix header.", 2},
        HeaderRefusal{"EmptyFile", "", kAnyType, "Problem in reading input matrix header.", 0},
        HeaderRefusal{"BlankLineAtEnd", "'c\r\n   \r\n", kAnyType, "EOF reading matrix header", 2},
        HeaderRefusal{"TypeNotNumber", "x 5 3 0\r\n", kAnyType, "Bad value for matrix type code: x", 1},
        HeaderRefusal{"RectangularForSymmetric",
                      "1 5 5 0",
                      {2, 3},
                      "Wrong type of input matrix (rectangular)\nmust be a symmetric matrix (2, 3).\n"
                      "Compute a dis/similarity matrix and try again.",
                      1},
        HeaderRefusal{"RectangularForTree",
                      "1 5 5 0",
                      {5, 6},
                      "Wrong type of input matrix (rectangular)\nmust be a tree matrix (5, 6).\n"
                      "Compute a dis/similarity matrix\nand then a tree matrix and try again.",
                      1},
        HeaderRefusal{"SymmetricForTree",
                      "2 5 5 0",
                      {5},
                      "Wrong type of input matrix (symmetric)\nmust be a tree matrix (5).\n"
                      "Compute tree matrix from dis/similarity matrix.",
                      1},
        HeaderRefusal{"RectangularForGraph",
                      "1 5 5 0",
                      {7, 8},
                      "Wrong type of input matrix (rectangular)\nmust be a graph matrix (7, 8).\n"
                      "Compute dis/similarity matrix\nand then agraph matrix and try again.",
                      1},
        HeaderRefusal{"SymmetricForGraph",
                      "3 5 5 0",
                      {7},
                      "Wrong type of input matrix (symmetric)\nmust be a graph matrix (7).\n"
                      "Compute graph matrix and try again.",
                      1},
        HeaderRefusal{"TreeForGraph",
                      "6 5 5 0",
                      {7, 8},
                      "Wrong type of input matrix (tree)\nmust be a graph matrix (7, 8).\n"
                      "Compute a tree matrix and try again.",
                      1},
        HeaderRefusal{"OtherWrongType", "4 5 5 0", {1}, "Wrong type of input matrix (4) must be: 1.", 1},
        HeaderRefusal{"TypeOutsideEveryList", "12 5 5 0", {}, "Wrong type of input matrix (12) must be: .", 1},
        HeaderRefusal{"RowsNotNumber", "1 xL 3 0", kAnyType, "Bad value for number of rows: x", 1},
        HeaderRefusal{"RowsMissing", "1", kAnyType, "Bad value for number of rows: ", 1},
        HeaderRefusal{"RowsNegative", "1 -5 3 0", kAnyType, "Bad value for number of rows: -5", 1},
        HeaderRefusal{"ColumnsNotNumber", "\"c\r\n1 5 zz 0\r\n", kAnyType, "Bad value for number of columns: zz", 2},
        HeaderRefusal{"ColumnsMissing", "1 5", kAnyType, "Bad value for number of columns: ", 1},
        HeaderRefusal{"SymmetricWithRowWordLabels", "2 5B 5 0", kAnyType,
                      "B or E codes for label positions\nare not permitted in symmetric matrices.", 1},
        HeaderRefusal{"SymmetricNotSquare", "2 5 6 0", kAnyType,
                      "number of rows and columns must be\nequal for symmetric matrices.", 1},
        HeaderRefusal{"DiagonalNotSquare", "4 5 4 0", kAnyType,
                      "number of rows and columns must be\nequal for symmetric matrices.", 1},
        HeaderRefusal{"TreeWithRowWordLabels", "5 5E 5 0", kAnyType,
                      "B or E codes for label positions\nare not permitted in tree matrices.", 1},
        HeaderRefusal{"GraphWithRowWordLabels", "7 5b 4 0", kAnyType,
                      "B or E codes for label positions\nare not permitted in graph matrices.", 1},
        HeaderRefusal{"NoMissingCode", "1 5 3", kAnyType, "Bad value for missing values code: ", 1},
        HeaderRefusal{"MissingValueNotInteger", "1 5 3 1 -9.5", kAnyType, "Bad code given for missing values: -9.5", 1},
        HeaderRefusal{"BlankLineTakenAsItStands", "\r\n  \r\n", kAnyType, "Bad value for matrix type code: ", 2},
        HeaderRefusal{"CommentCharacterInColumnTwo", " \"5 3 0\r\n", kAnyType, "Bad value for matrix type code: \"5",
                      1}),
    [](const auto& param) { return std::string(param.param.what); });

// l and L both give lcBlock, b gives lcBegin and E gives lcEnd. With missing code 0 the missing
// value keeps 99999.999. "1,4,,3 0" still gives 3 columns, so the empty word between the two
// commas is skipped.
TEST(MatrixHeader, ReadsLabelLettersInEitherCase) {
  const TMatrixHeader h = ReadHeader("1 10l 5L 0\r\n");
  EXPECT_EQ(h.type, 1);
  EXPECT_EQ(h.rows, 10);
  EXPECT_EQ(h.rowLabelCode, lcBlock);
  EXPECT_EQ(h.cols, 5);
  EXPECT_EQ(h.colLabelCode, lcBlock);
  EXPECT_EQ(h.missingCode, 0);
  EXPECT_DOUBLE_EQ(h.missingValue, 99999.999);

  EXPECT_EQ(ReadHeader("1 4b 3 0").rowLabelCode, lcBegin);
  EXPECT_EQ(ReadHeader("1 4E 3 0").rowLabelCode, lcEnd);
  EXPECT_EQ(ReadHeader("1,4,,3 0").cols, 3);  // commas separate words too
}

// For type 3, the column count's L comes back as lcNone: a square matrix keeps its labels on the
// rows only.
TEST(MatrixHeader, ColumnLabelsOfASquareMatrixAreItsRowLabels) {
  const TMatrixHeader h = ReadHeader("3 6 6L 0");
  EXPECT_EQ(h.type, 3);
  EXPECT_EQ(h.rowLabelCode, lcBlock);
  EXPECT_EQ(h.colLabelCode, lcNone);
}

// Code 1 takes the next word as the missing value, read as an integer; "-9.5" is refused in the
// table above.
TEST(MatrixHeader, MissingValueIsAnInteger) {
  const TMatrixHeader h = ReadHeader("1 5 3 1 -999");
  EXPECT_EQ(h.missingCode, 1);
  EXPECT_EQ(h.missingValue, -999.0);
}

// CRLF, LF and CR line ends give the same result. The four comment characters " ' ; ` are each
// stripped from their line. The reader stops right after the header line, so the next ReadLine
// returns "next".
TEST(MatrixHeader, CollectsCommentsAndStopsAfterTheHeaderLine) {
  for (const char* text :
       {"\"first\r\n'second\r\n;third\r\n`fourth\r\n1 2 3 0\r\nnext\r\n",
        "\"first\n'second\n;third\n`fourth\n1 2 3 0\nnext\n", "\"first\r'second\r;third\r`fourth\r1 2 3 0\rnext\r"}) {
    auto f = Text(text);
    std::unique_ptr<rtl::StringList> comments;
    TMatrixHeader h;
    ASSERT_TRUE(ReadMatrixHeader(f, comments, h, false, kAnyType));
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->Text(), "first\r\nsecond\r\nthird\r\nfourth\r\n");
    std::string rest;
    f.ReadLine(rest);
    EXPECT_EQ(rest, "next");
  }
}

// With no comment lines the reader resets the caller's pointer to null, even when a list was
// passed in.
TEST(MatrixHeader, NoCommentsLeavesTheListNull) {
  auto f = Text("1 2 3 0\r\n");
  auto comments = std::make_unique<rtl::StringList>();  // a list from before is dropped
  TMatrixHeader h;
  ReadMatrixHeader(f, comments, h, false, kAnyType);
  EXPECT_FALSE(comments);
}

// Comments gathered before the refusal stay in the caller's list rather than being dropped with
// the exception.
TEST(MatrixHeader, CommentsReadBeforeAFailureStayWithTheCaller) {
  auto f = Text("\"kept\r\nx 1 1 0\r\n");
  std::unique_ptr<rtl::StringList> comments;
  TMatrixHeader h;
  ErrorOf([&] { ReadMatrixHeader(f, comments, h, false, kAnyType); });
  ASSERT_TRUE(comments);
  EXPECT_EQ((*comments)[0], "kept");
}

// Comment lines without end (a program that keeps writing them into a pipe)
// are refused once they hold as much as the longest line, as an endless line
// is, or once there are more of them than any file holds.
TEST(MatrixHeader, EndlessCommentLinesAreRefusedAtTheLimits) {
  struct Case {
    std::string line;  // written into the pipe over and over
    const char* message;
  };
  const Case cases[] = {
      {"\"" + std::string(1000, 'c') + "\r\n",
       "Comment lines too long for a matrix file (more than 16777216 characters) on line 16744 of input file."},
      {"\" a comment\n", "Too many comment lines for a matrix file (more than 65536) on line 65537 of input file."},
      {"'\r\n", "Too many comment lines for a matrix file (more than 65536) on line 65537 of input file."},
  };
  const std::filesystem::path folder = filetest::ScratchDir();
  for (const Case& c : cases) {
    const testsupport::EndlessPipe pipe(folder / "comments", c.line);
    // The read runs through OutcomeInChild. Its string is either the refusal text or the marker
    // returned after a read that ends without error.
    const auto outcome = testsupport::OutcomeInChild([&] {
      rtl::TextReader f(pipe.Path().string());
      std::unique_ptr<rtl::StringList> comments;
      TMatrixHeader h;
      ReadMatrixHeader(f, comments, h, false, kAnyType);
      return std::string("(read without error)");
    });
    // The first 12 characters of the repeated line name the failing case.
    EXPECT_EQ(outcome, c.message) << c.line.substr(0, 12);
  }
}

// With listing on, RecordedServices collects what the reader lists. Each comment is listed
// indented under "Comments:". The nc field shows a value only for missing code 1; code 2 with
// value 7 still shows "none".
TEST(MatrixHeader, ListsCommentsAndSummary) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  for (const Case& c : {
           Case{"1 10L 5L 0", {"type=1, size=10 by 5, nc=none  (rectangular)"}},
           Case{"\"a note\r\n7 5 4 1 -999",
                {"Comments:", " a note", "type=7, size=5 by 4, nc=-999  (graph (dissimilarity))"}},
           Case{"2 3 3 2 7", {"type=2, size=3 by 3, nc=none  (dissimilarity)"}},
       }) {
    testsupport::RecordedServices listing;
    auto f = Text(c.text);
    std::unique_ptr<rtl::StringList> comments;
    TMatrixHeader h;
    ReadMatrixHeader(f, comments, h, true, kAnyType);
    EXPECT_EQ(listing.lines, c.lines) << c.text;
  }
}

// Codes 0, 9 and 15 are left out of the list and the rest come in ascending order. A set built
// from 16 and -1 does not contain 16.
TEST(MatrixHeader, AllowedTypeList) {
  EXPECT_EQ(ListAllowedTypes({2, 3}), "2, 3");
  EXPECT_EQ(ListAllowedTypes({}), "");
  EXPECT_EQ(ListAllowedTypes({0, 8, 9, 15, 1}), "1, 8");
  EXPECT_FALSE(TMatrixTypeSet({16, -1}).Contains(16));
}

// Label letters are written in upper case. lcNone leaves a blank where the letter would be, so "1
// 10  5  0" keeps its spacing. A column code of lcBegin raises E_Morvapc_Internal instead of
// writing a header the reader would refuse.
TEST(MatrixHeaderWriter, WritesLettersAndBlanks) {
  EXPECT_EQ(Written([](rtl::TextWriter& f) { WriteMatrixHeader(f, 1, 10, 5, 0, 0, "e", lcBlock, lcBlock); }),
            "1 10L 5L 0\r\n");
  EXPECT_EQ(Written([](rtl::TextWriter& f) { WriteMatrixHeader(f, 1, 10, 5, 0, 0, "e", lcNone, lcNone); }),
            "1 10  5  0\r\n");
  EXPECT_EQ(Written([](rtl::TextWriter& f) { WriteMatrixHeader(f, 1, 4, 2, 0, 0, "e", lcEnd, lcNone); }),
            "1 4E 2  0\r\n");
  // Columns take no word labels: such a header could not be read back.
  EXPECT_THROW(Written([](rtl::TextWriter& f) { WriteMatrixHeader(f, 1, 4, 2, 0, 0, "e", lcNone, lcBegin); }),
               E_Morvapc_Internal);
}

// The missing value goes out as an integer whatever the file format, so the
// header reader takes back what the writer wrote.
TEST(MatrixHeaderWriter, MissingValueReadsBack) {
  // Both a float format and "e" give "-999", and the reader takes it back as missing code 1 with
  // value -999.
  for (const char* format : {"e", "8.4f"}) {
    const std::string text = Written([&](rtl::TextWriter& f) { WriteMatrixHeader(f, 1, 2, 3, 1, -999, format, 0, 0); });
    EXPECT_EQ(text, "1 2  3  1 -999\r\n");
    const TMatrixHeader h = ReadHeader(text);
    EXPECT_EQ(h.missingCode, 1);
    EXPECT_EQ(h.missingValue, -999.0);
  }
  // A missing value that is not a whole number cannot be written as an integer, so the writer
  // refuses it with an internal error.
  EXPECT_THROW(Written([](rtl::TextWriter& f) { WriteMatrixHeader(f, 1, 2, 3, 1, 99999.999, "e", 0, 0); }),
               E_Morvapc_Internal);
}

TEST(MatrixHeaderWriter, CommentLines) {
  rtl::StringList comments;
  comments.Add("first");
  comments.Add("");
  // Each comment gets a leading quote, so an empty comment is written as a lone quote line. A null
  // list writes nothing.
  EXPECT_EQ(Written([&](rtl::TextWriter& f) { WriteMatrixComments(f, &comments); }), "\"first\r\n\"\r\n");
  EXPECT_EQ(Written([](rtl::TextWriter& f) { WriteMatrixComments(f, nullptr); }), "");
}

// Comments copied from inputs leave room for the module's title lines: with
// the room filled to the last character, the header reader takes the whole
// block back, the newest input lines and every title line.
TEST(MatrixHeaderWriter, CopiedCommentsLeaveRoomForTheTitle) {
  // Builds lines tag1 to tagN, so the test can tell which lines were kept.
  const auto numbered = [](const std::string& tag, std::size_t count) {
    rtl::StringList lines;
    for (std::size_t k = 1; k <= count; ++k) lines.Add(tag + std::to_string(k));
    return lines;
  };
  // Each title line counts 1024 characters with its quote and line end.
  std::vector<std::string> title;
  for (std::size_t k = 0; k < kTitleCommentLines; ++k) title.push_back(std::string(1022, 't'));
  // The copied comments may keep at most this many lines, leaving the rest of the reader's line
  // limit to the title lines written after them.
  const std::size_t lineRoom = kMatrixCommentLineLimit - kTitleCommentLines;
  // 256 lines of 65536 characters with quote and line end fill the reader's limit.
  const auto longLine = [](int k) {
    std::string line = std::to_string(k);
    return line + std::string(65534 - line.size(), 'x');
  };
  rtl::StringList longLines;
  for (int k = 1; k <= 256; ++k) longLines.Add(longLine(k));

  struct Case {
    const char* name;
    std::vector<rtl::StringList> inputs;
    std::size_t kept;       // lines kept
    std::string firstKept;  // the oldest of them
  };
  const Case cases[] = {
      {"as many lines as the reader takes",
       {numbered("a", kMatrixCommentLineLimit)},
       lineRoom,
       "a" + std::to_string(kTitleCommentLines + 1)},
      {"two inputs that fit apart, not together",
       {numbered("a", 40000), numbered("b", 40000)},
       lineRoom,
       "a" + std::to_string(80000 - lineRoom + 1)},
      {"lines that fit", {numbered("a", 100), numbered("b", 100)}, 200, "a1"},
      {"as many characters as the reader takes", {longLines}, 255, longLine(2)},
  };
  for (const Case& c : cases) {
    TCopiedComments copied;
    // Inputs are added oldest first; Count gives how many lines survive trimming.
    for (const rtl::StringList& input : c.inputs) copied.Add(&input);
    EXPECT_EQ(copied.Count(), c.kept) << c.name;

    // Written in the order a module would write them: copied comments, then title lines, then a
    // minimal header.
    const std::string text = Written([&](rtl::TextWriter& f) {
      copied.Write(f);
      for (const std::string& line : title) f.WriteLine("\"" + line);
      f.WriteLine("1 1 1 0");
    });
    auto f = Text(text);
    std::unique_ptr<rtl::StringList> comments;
    TMatrixHeader header;
    ASSERT_TRUE(ReadMatrixHeader(f, comments, header, false, kAnyType)) << c.name;
    // The reader must return every kept line plus every title line, none cut off by its limits.
    ASSERT_EQ(comments->Count(), static_cast<int>(c.kept + title.size())) << c.name;
    EXPECT_EQ((*comments)[0], c.firstKept) << c.name;
    const rtl::StringList& newest = c.inputs.back();
    // The last kept line is the newest input's last line, just before the title block.
    EXPECT_EQ((*comments)[static_cast<int>(c.kept) - 1], newest[newest.Count() - 1]) << c.name;
    // The title block comes through whole, last line last.
    EXPECT_EQ((*comments)[comments->Count() - 1], title.back()) << c.name;
  }
}

// The least body of a matrix: `words` words of one character, parted by a
// blank, `perLine` to a line (every record starts on a new line).
std::string LeastBody(std::size_t words, std::size_t perLine) {
  std::string line;
  for (std::size_t k = 0; k < perLine; ++k) line += k == 0 ? "1" : " 1";
  std::string body;
  body.reserve(2 * words);
  // Each record takes at most perLine words. For words=5 and perLine=2 the body is "1 1\n1 1\n1",
  // and every body is 2*words - 1 characters long.
  for (std::size_t left = words; left > 0; left -= std::min(left, perLine)) {
    if (!body.empty()) body += '\n';
    // Copying only the first 2k-1 characters of the full line gives k words without a trailing
    // blank.
    body.append(line, 0, 2 * std::min(left, perLine) - 1);
  }
  return body;
}

// A header is measured against what the rest of its input holds before any
// room is taken for its matrix: a body of one-character words can just fill
// it, one word fewer cannot, whatever the kind of matrix and its labels, and
// whether the input is text in memory, a file or a pipe.
TEST(MatrixHeader, RefusesASizeTheRestOfTheInputCannotHold) {
  struct Case {
    const char* name;
    std::string header;
    std::size_t words;    // in the least body
    std::size_t perLine;  // words of a record
    const char* size;     // as the message gives it
  };
  // Each case needs more than 1 << 20 words, so the header check applies rather than being left to
  // the body reader. Symmetric takes the lower triangle with its diagonal: 1500*1501/2 = 1,125,750
  // words. Label blocks add one word per labelled row and column.
  const std::vector<Case> cases = {
      {"Rectangular", "1 1100 1000 0", 1100 * 1000, 1000, "1100 by 1000"},
      {"RectangularWithLabelBlocks", "1 1100L 1000L 0", 1100 + 1000 + 1100 * 1000, 1000, "1100 by 1000"},
      {"RowLabelsInRecords", "1 1100B 1000 0", 1100 * 1000, 1000, "1100 by 1000"},
      {"Symmetric", "2 1500 1500 0", 1500 * 1501 / 2, 1500, "1500 by 1500"},
      {"SymmetricWithLabels", "3 1500L 1500 0", 1500 + 1500 * 1501 / 2, 1500, "1500 by 1500"},
      {"Diagonal", "4 1100000 1100000 0", 1100000, 10, "1100000 by 1100000"},
      {"Tree", "5 1100000 2 0", 1100000, 2, "1100000 by 2"},
      {"TreeWithLabelBlocks", "6 600000L 2L 0", 600000 + 2 + 600000, 2, "600000 by 2"},
      {"Graph", "7 5 400000 0", 3 * 400000, 3, "5 by 400000"},
      {"GraphWithLabelBlocks", "8 600000L 200000L 0", 600000 + 3 + 3 * 200000, 3, "600000 by 200000"},
  };
  const auto refusal = [](const std::string& size) {
    return "Matrix header gives a size (" + size +
           ") that the rest of the input file cannot hold.\nMatrix header on line 1 of input file.";
  };
  // The list and header are reused across cases, since only the refusal text is checked.
  std::unique_ptr<rtl::StringList> comments;
  TMatrixHeader header;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = c.header + "\n" + LeastBody(c.words, c.perLine);
    ReadHeader(whole);                                       // the least body fills the header
    // Dropping the last two characters removes one word and the blank or line end before it. This
    // leaves the input one character short of the least body.
    auto shorter = Text(whole.substr(0, whole.size() - 2));  // the last word and its blank gone
    EXPECT_EQ(ErrorOf([&] { ReadMatrixHeader(shorter, comments, header, false, kAnyType); }), refusal(c.size));
  }

  // A file is measured by its size, a pipe by what it gives before it ends;
  // the body is still there to read.
  const std::filesystem::path folder = filetest::ScratchDir();
  const std::string whole = "1 1100 1000 0\n" + LeastBody(1100 * 1000, 1000);
  const std::string shorter = whole.substr(0, whole.size() - 2);
  // Binary mode keeps the bytes as given, so the file size matches the string the reader measures.
  std::ofstream((folder / "short.qmx").string(), std::ios::binary) << shorter;
  std::ofstream((folder / "whole.qmx").string(), std::ios::binary) << whole;
  rtl::TextReader shortFile((folder / "short.qmx").string());
  EXPECT_EQ(ErrorOf([&] { ReadMatrixHeader(shortFile, comments, header, false, kAnyType); }), refusal("1100 by 1000"));
  rtl::TextReader wholeFile((folder / "whole.qmx").string());
  EXPECT_TRUE(ReadMatrixHeader(wholeFile, comments, header, false, kAnyType));

  const testsupport::FedPipe shortPipe(folder / "short.fifo", shorter, 1);
  rtl::TextReader fromShortPipe(shortPipe.Path().string());
  EXPECT_EQ(ErrorOf([&] { ReadMatrixHeader(fromShortPipe, comments, header, false, kAnyType); }),
            refusal("1100 by 1000"));
  const testsupport::FedPipe wholePipe(folder / "whole.fifo", whole, 1);
  rtl::TextReader fromWholePipe(wholePipe.Path().string());
  // After the header check the pipe must still hold the whole body, so measuring the input must
  // not consume it.
  EXPECT_TRUE(ReadMatrixHeader(fromWholePipe, comments, header, false, kAnyType));
  Rect_mx m(header.rows, header.cols);
  EXPECT_TRUE(Read(m, fromWholePipe, true, {}, {}));
  // The last cell being read proves the body came through to its end after the header check.
  EXPECT_EQ(m.getxij(1100, 1000), 1.0);

  // A body of up to 1 << 20 words cut short is the body reader's to refuse,
  // naming the value it lacks.
  EXPECT_EQ(ReadHeader("1 1024 1024 0\n1 2 3\n").rows, 1024);
}

}  // namespace
