/*
 * Tests the editor's matrix reader and writer by feeding text through ReadEditorMatrices and
 * comparing the cells, comments, header fields or exact error messages that come back. Writer
 * tests build TMatrixStr objects, turn them into lines with EditorFileLines, and often read that
 * text back with both the editor's reader and the analysis program's reader (ExpectAnalysisReads),
 * so a saved file must open in both. Limit tests read endless or oversized inputs through
 * OutcomeInChild and compare the returned string with the expected refusal. The last tests cover
 * ReplaceFileWithLines on disk and the index rule TMatrixStr uses for each matrix type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalysisReadBack.h"
#include "EditorTestSupport.h"
#include "dataeditor/EdReader.h"
#include "dataeditor/EdWriter.h"
#include "matrix/Constu.h"
#include "rtl/Exception.h"
#include "tests/support/EndlessInput.h"

namespace {

using namespace dataeditor_test;

// Reads every matrix in an in-memory text; any error the reader raises goes on to the caller as an
// exception.
std::vector<std::unique_ptr<TMatrixStr>> ReadText(const std::string& text) {
  auto f = rtl::TextReader::FromText(text);
  return ReadEditorMatrices(f);
}

// Catches any std::exception, not only E_Morvapc, so messages such as the integer-conversion text
// of the "2Q" case come through too; the sentinel makes a read that wrongly succeeds show up as a
// readable mismatch.
std::string ReadError(const std::string& text) {
  try {
    ReadText(text);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(read without error)";
}

// Only E_Morvapc is caught, so any other exception escapes and fails the test; the written lines
// themselves are discarded.
std::string WriteError(const TMatrixStr& m) {
  try {
    EditorFileLines({&m});
  } catch (const E_Morvapc& e) {
    return e.what();
  }
  return "(written without error)";
}

// Every line gets a "\n", the last one included: {"a", "b"} becomes "a\nb\n", so read-backs see LF
// line ends instead of the CRLF of the hand-written inputs.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// --- Reader ------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  const char* text;
  const char* error;
};

TEST(EditorReader, RefusesBadHeadersWithTheirMessages) {
  // Messages are compared exactly, full stops and embedded line breaks included; the header fields
  // are type, rows, columns, missing code and an optional missing value.
  const HeaderCase cases[] = {
      {"empty file", "", "EOF reading matrix header."},
      {"comments only", "\"a\r\n;b\r\n", "Problem in reading input matrix header."},
      {"blank lines and no header", "\"a\r\n\r\n   \r\n", "EOF reading matrix header"},
      {"type not a number", "x 3 2 0\r\n", "Bad value for matrix type code: x"},
      {"type out of range", "9 3 2 0\r\n", "Bad value for matrix type code: 9"},
      {"type zero", "0 3 2 0\r\n", "Bad value for matrix type code: 0"},
      {"unknown row letter", "1 3X 2 0\r\n", "Bad value for number of rows: 3X"},
      {"negative rows", "1 -3 2 0\r\n", "Bad value for number of rows: -3"},
      {"negative columns", "1 3 -2 0\r\n", "Bad value for number of columns: -2"},
      {"columns not a number", "1 3 2Q 0\r\n", "'2Q' is not a valid integer value"},
      {"missing code not a number", "1 3 2 y\r\n", "Bad value for missing values code: y"},
      {"missing value not an integer", "1 3 2 1 -9.5\r\n", "Bad code given for missing values: -9.5"},
      {"missing value absent", "1 3 2 1\r\n", "Bad code given for missing values: "},
      {"symmetric with B", "2 3B 3 0\r\n", "B or E codes for label positions are not permitted in symmetric matrices."},
      {"symmetric not square", "3 3 4 0\r\n", "Number of rows and columns\n must be equal"},
      {"diagonal not square", "4 3 2 0\r\n", "Number of rows and columns\n must be equal"},
      {"tree with 3 columns", "5 3 3 0\r\n", "Number of columns\nmust equal 2"},
      {"too large", "2 100000 100000 0\r\n", "Matrix too large (100000 x 100000)."},
      {"body ends early", "1 2 2 0\r\n1 2\r\n", "EOF trying to read line"},
      {"a size the rest cannot hold, refused before room is taken", "1 3000 3000 0\r\n1 2 3\r\n",
       "Matrix header gives a size (3000 by 3000) that the rest of the input file cannot hold."},
  };
  // The case name is streamed so that a failure says which input it was.
  for (const auto& c : cases) EXPECT_EQ(ReadError(c.text), c.error) << c.name;
}

// Lines, words and comment lines beyond the analysis program's limits, and
// inputs without end: refused at the limit, never read on and on.
TEST(EditorReader, TakesTheLimitsOfTheAnalysisReader) {
  // The folder holds the two fifos and the header file, and is removed when the test ends.
  const ScratchFolder folder;
  const testsupport::EndlessPipe comments(folder.File("comments.fifo"), "\" a comment\n");
  const testsupport::EndlessPipe values(folder.File("values.fifo"), "1 2 ");
  // 300 nines make the row-count word of the header longer than the 255-character item limit.
  const std::string longWord(300, '9');
  WriteBytes(folder.File("header.qmx"), "1 " + longWord + " 2 0\r\n");
  // The message quotes only the first 40 characters of the long word followed by "...".
  const std::string quoted = std::string(40, '9') + "...";
  struct Case {
    const char* name;
    std::string file;
    std::string error;
  };
  const Case cases[] = {
      {"a device without line ends", "/dev/zero",
       "Line too long for a matrix file (more than 16777216 characters) on line 1 of input file."},
      {"a pipe of values without line ends", values.Path().string(),
       "Line too long for a matrix file (more than 16777216 characters) on line 1 of input file."},
      {"endless comment lines from a pipe", comments.Path().string(),
       "Too many comment lines for a matrix file (more than 65536) on line 65537 of input file."},
      {"a header word longer than an item", folder.File("header.qmx"),
       "Word too long to be a matrix item (more than 255 characters): " + quoted + " on line 1 of input file."},
  };
  for (const Case& c : cases) {
    // Each read goes through OutcomeInChild and the returned string is compared with the expected
    // message; the lambda returns the sentinel when the read ends without error.
    const auto outcome = testsupport::OutcomeInChild([&] {
      rtl::TextReader f(c.file);
      ReadEditorMatrices(f);
      return std::string("(read without error)");
    });
    EXPECT_EQ(outcome, c.error) << c.name;
  }
}

// The body's words are kept as text whatever their length within the line
// limit: a stored file with long labels opens, its labels whole.
TEST(EditorReader, LongLabelsLoadWhole) {
  const std::string label(1000, 'L');
  // "2B" puts each row's label before its values; the 1000-character label is far past the
  // 255-character limit that header words meet, yet it is kept whole.
  const auto matrices = ReadText("1 2B 2 0\r\n" + label + " 1 2\r\nPan 3 5\r\n");
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_EQ(matrices[0]->GetCell(1, 0), label);
  EXPECT_EQ(matrices[0]->GetCell(2, 0), "Pan");
}

// A module that finds no dimension to keep writes matrices without columns or
// without rows. The editor loads them, and what it saves reads back through
// its own reader and the analysis program's.
TEST(EditorReader, EmptyMatricesLoadAndSaveBack) {
  // The first matrix has 4 labelled rows and 0 columns, so its label line is followed by four
  // empty value lines; the second is a diagonal matrix with 0 rows.
  const auto matrices = ReadText("1 4L 0  0\r\nA B C D \r\n\r\n\r\n\r\n\r\n4 0  0  0\r\n");
  ASSERT_EQ(matrices.size(), 2u);
  EXPECT_EQ(matrices[0]->Cols, 0);
  EXPECT_EQ(matrices[0]->GetCell(4, 0), "D");
  EXPECT_EQ(matrices[1]->Rows, 0);
  const std::string saved = Joined(EditorFileLines({matrices[0].get(), matrices[1].get()}));
  // ExpectAnalysisReads is called on one reader in turn, so matrix 2 must follow matrix 1 in the
  // same text.
  EXPECT_EQ(ReadText(saved).size(), 2u);
  auto f = rtl::TextReader::FromText(saved);
  ExpectAnalysisReads(f, *matrices[0], 1);
  ExpectAnalysisReads(f, *matrices[1], 2);
}

TEST(EditorReader, LabelsPlacedByTheRowLetter) {
  // Labels first in each row ("3b", lower case), no column labels.
  auto m = ReadText("1 3b 2 0\r\n A 1 2\r\n B 3 4\r\n C 5 6\r\n");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0]->GetCell(1, 0), "A");
  EXPECT_EQ(m[0]->GetCell(3, 0), "C");
  EXPECT_EQ(m[0]->GetCell(0, 1), "C1");
  EXPECT_EQ(m[0]->GetCell(0, 2), "C2");
  EXPECT_EQ(m[0]->GetCell(3, 2), "6");

  // Labels last; defaults "R" + k without any.
  auto last = ReadText("1 2E 2 0\r\n1 2 A\r\n3 4 B\r\n1 2 2 0\r\n7 8\r\n9 10\r\n");
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0]->GetCell(2, 0), "B");
  EXPECT_EQ(last[0]->GetCell(2, 1), "3");
  EXPECT_EQ(last[1]->GetCell(2, 0), "R2");
}

TEST(EditorReader, SymmetricColumnLetterMovesToTheRows) {
  // The label letter given on the column count of a symmetric matrix is read as a row label line;
  // the lower triangle follows, one more value per row.
  auto m = ReadText("2 3 3L 0\r\n A B C\r\n 0\r\n 1 0\r\n 2 3 0\r\n");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0]->GetCell(2, 0), "B");
  // The label is also the column heading, and (r, c) above the diagonal is its mirror.
  EXPECT_EQ(m[0]->GetCell(0, 2), "B");
  // (1, 3) mirrors (3, 1), which holds the first value of the third triangle line, "2".
  EXPECT_EQ(m[0]->GetCell(1, 3), "2");
  // A symmetric matrix without labels gets "RC" + k as its shared row and column labels.
  EXPECT_EQ(ReadText("2 2 2 0\r\n0\r\n1 0\r\n")[0]->GetCell(2, 0), "RC2");
}

TEST(EditorReader, RowsTakeTheirWordsFromAsManyLinesAsNeeded) {
  // Extra words on a row's line are dropped; a row split over two lines reads on.
  auto m = ReadText("1 2 3 0\r\n1 2 3 99 99\r\n4,5\r\n6\r\n");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0]->GetCell(1, 3), "3");
  EXPECT_EQ(m[0]->GetCell(2, 1), "4");
  EXPECT_EQ(m[0]->GetCell(2, 3), "6");
  // A tab ends a word as a blank does.
  EXPECT_EQ(ReadText("1 1 1 0\r\na\tb\r\n")[0]->GetCell(1, 1), "a");
}

TEST(EditorReader, EachMatrixKeepsItsOwnComments) {
  // Lines starting with ", ', ; or ` are comments; the blank line between the two matrices is
  // skipped, and each run of comments goes to the matrix whose header follows it.
  auto m = ReadText("\"first\r\n'second\r\n1 1 1 0\r\n5\r\n;third\r\n\r\n`fourth\r\n4 1 1 0\r\n7\r\n");
  ASSERT_EQ(m.size(), 2u);
  ASSERT_TRUE(m[0]->Comments);
  EXPECT_EQ(m[0]->Comments->Text(), "first\r\nsecond\r\n");
  ASSERT_TRUE(m[1]->Comments);
  EXPECT_EQ(m[1]->Comments->Text(), "third\r\nfourth\r\n");
  // A diagonal matrix (type 4) without column labels gets the heading "Diag".
  EXPECT_EQ(m[1]->GetCell(0, 1), "Diag");
}

TEST(EditorReader, MissingValueKeptAsItsText) {
  // With code 2 the missing value is kept as text; with code 0 the trailing word 77 is not kept,
  // so MissingText stays empty.
  auto m = ReadText("1 1 1 2 -999\r\n-999\r\n");
  EXPECT_EQ(m[0]->MissingCode, 2);
  EXPECT_EQ(m[0]->MissingText, "-999");
  EXPECT_EQ(ReadText("1 1 1 0 77\r\n5\r\n")[0]->MissingText, "");
}

// Every cell, row by row, the label row and column included.
std::vector<std::vector<std::string>> CellsOf(const TMatrixStr& m) {
  // Row 0 and column 0 hold the labels, so the result has Rows + 1 lists of Cols + 1 texts, and
  // (0, 0) is the empty corner.
  std::vector<std::vector<std::string>> cells;
  for (int r = 0; r <= m.Rows; ++r) {
    cells.emplace_back();
    for (int c = 0; c <= m.Cols; ++c) cells.back().emplace_back(m.GetCell(r, c));
  }
  return cells;
}

TEST(EditorReader, TabsSeparateAndAByteOrderMarkIsPassedOver) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string body = "a b\r\nx y z\r\n1 2 3\r\n4 5 6\r\n";
  const std::vector<std::vector<std::string>> labelled = {
      {"", "x", "y", "z"}, {"a", "1", "2", "3"}, {"b", "4", "5", "6"}};
  struct Case {
    const char* name;
    std::string bytes;
    std::string comments;
  };
  // All four inputs must give the same cells; a tab inside a comment line is kept as part of the
  // comment.
  const Case cases[] = {
      {"tab-separated", "1\t2L\t3L\t0\r\na\tb\r\nx\ty\tz\r\n1\t2\t3\r\n4\t5\t6\r\n", ""},
      {"tabs mixed with blanks and commas", "\t1 \t2L\t 3L 0\t\r\n\ta  b\r\nx,\ty z\r\n 1\t\t2 ,3\t\r\n4 \t5\t6\r\n",
       ""},
      {"mark before the header", bom + "1 2L 3L 0\r\n" + body, ""},
      {"mark before a comment", bom + "\"tabbed\tcomment\r\n1 2L 3L 0\r\n" + body, "tabbed\tcomment\r\n"},
  };
  ScratchFolder folder;
  const std::string file = folder.File("foreign.qmx");
  for (const Case& c : cases) {
    WriteBytes(file, c.bytes);
    rtl::TextReader f(file);
    const auto m = ReadEditorMatrices(f);
    ASSERT_EQ(m.size(), 1u) << c.name;
    EXPECT_EQ(m[0]->MatType, mtRectangular) << c.name;
    EXPECT_EQ(CellsOf(*m[0]), labelled) << c.name;
    EXPECT_EQ(m[0]->Comments ? m[0]->Comments->Text() : "", c.comments) << c.name;
  }

  // A file holding nothing but the byte order mark is refused with the same message as an empty
  // file.
  WriteBytes(file, bom);
  rtl::TextReader onlyMark(file);
  try {
    ReadEditorMatrices(onlyMark);
    ADD_FAILURE() << "a file holding only the mark read without error";
  } catch (const E_Morvapc& e) {
    EXPECT_EQ(e.Message(), "EOF reading matrix header.") << "a file holding only the mark is empty";
  }
}

// --- Writer --------------------------------------------------------------------

TEST(EditorWriter, BlocksBreakOnceALinePassesEightyCharacters) {
  // The arguments are type, rows, columns, missing code, missing text and comment lines, the
  // fields the header test sets by hand.
  TMatrixStr m(1, 1, 30, 0, "", nullptr);
  for (int c = 1; c <= 30; ++c) {
    // Labels run "L001x" to "L030x", 5 characters each, so each written item is a blank plus 5
    // characters.
    m.SetCell(0, c, "L" + std::string(3 - std::to_string(c).size(), '0') + std::to_string(c) + "x");
    m.SetCell(1, c, "1");
  }
  m.SetCell(1, 0, "Only");
  auto lines = EditorFileLines({&m});
  ASSERT_GE(lines.size(), 4u);
  // The header line ends in a blank, as every item does.
  EXPECT_EQ(lines[0], "1 1L 30L 0 ");
  EXPECT_EQ(lines[1], " Only");
  // 30 labels of 5 characters: 14 items give 84 characters, then a new line begins.
  EXPECT_EQ(lines[2].size(), 84u);
  EXPECT_EQ(lines[3].size(), 84u);
  EXPECT_EQ(lines[4].size(), 12u);
  // Every body line starts with a blank.
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i][0], ' ') << i;
}

TEST(EditorWriter, EmptyLabelsGetTheReadersDefaults) {
  TMatrixStr rect(1, 2, 2, 0, "", nullptr);
  TMatrixStr sym(2, 2, 2, 0, "", nullptr);
  TMatrixStr graph(7, 2, 1, 0, "", nullptr);
  for (TMatrixStr* m : {&rect, &sym}) {
    m->SetCell(1, 1, "1");
    m->SetCell(2, 1, "2");
    m->SetCell(2, 2, "3");
  }
  rect.SetCell(1, 2, "4");
  graph.SetCell(1, 1, "1");
  graph.SetCell(1, 2, "2");
  graph.SetCell(1, 3, "0.5");
  // Empty labels are written as the reader's defaults: "R" and "C" for a rectangular matrix, "RC"
  // once for a symmetric one; for type 7 the column line is written as "OTU i OTU j Dist" and row
  // 1's three cells make one line.
  EXPECT_EQ(Joined(EditorFileLines({&rect, &sym, &graph})),
            "1 2L 2L 0 \n R1 R2\n C1 C2\n 1 4\n 2 3\n"
            "2 2L 2L 0 \n RC1 RC2\n 1\n 2 3\n"
            "7 2L 1L 0 \n R1 R2\nOTU i OTU j Dist\n 1 2 0.5\n");
}

struct RefusalCase {
  const char* name;
  int type, rows, cols;
  int r, c;
  const char* text;
  const char* error;
};

TEST(EditorWriter, RefusesCellsThatWouldBeMisread) {
  const RefusalCase cases[] = {
      {"empty value", 1, 2, 2, 2, 1, "", "Empty cell in matrix 1 at (row 2, col 1)."},
      {"blank inside a value", 1, 2, 2, 1, 2, "1 2",
       "Cell in matrix 1 at (row 1, col 2) holds a blank or a comma: 1 2"},
      {"label with a blank", 1, 2, 2, 1, 0, "Big cat",
       "Cell in matrix 1 at (row 1, col 0) holds a blank or a comma: Big cat"},
      {"column label with a comma", 1, 2, 2, 0, 2, "a,b",
       "Cell in matrix 1 at (row 0, col 2) holds a blank or a comma: a,b"},
      {"tab in a value", 1, 2, 2, 2, 2, "1\t2", "Cell in matrix 1 at (row 2, col 2) holds a tab: 1\t2"},
      {"label with an escape", 1, 2, 2, 1, 0, "A\033b",
       "Cell in matrix 1 at (row 1, col 0) holds a control character: A\\x1Bb"},
      {"label with a backspace", 1, 2, 2, 2, 0, "A\bb",
       "Cell in matrix 1 at (row 2, col 0) holds a control character: A\\x08b"},
      {"control character before a blank", 1, 2, 2, 1, 0, "A\033b c",
       "Cell in matrix 1 at (row 1, col 0) holds a control character: A\\x1Bb c"},
      {"empty tree column label", 5, 2, 2, 0, 2, "", "Empty cell in matrix 1 at (row 0, col 2)."},
      {"empty diagonal value", 4, 2, 2, 2, 1, "", "Empty cell in matrix 1 at (row 2, col 1)."},
      {"empty graph end", 7, 2, 1, 1, 2, "", "Empty cell in matrix 1 at (row 1, col 2)."},
  };
  for (const auto& k : cases) {
    TMatrixStr m(k.type, k.rows, k.cols, 0, "", nullptr);
    // Every cell from row 0 to the larger size and columns 0 to 3 is filled with "1", so only the
    // case's own cell can be refused.
    for (int r = 0; r <= std::max(k.rows, k.cols); ++r)
      for (int c = 0; c <= 3; ++c) m.SetCell(r, c, "1");
    // The control-character case reports the escape even though the text also holds a blank, and
    // escapes are shown as \x with two hex digits.
    m.SetCell(k.r, k.c, k.text);
    EXPECT_EQ(WriteError(m), k.error) << k.name;
  }
}

// The readers part words at blanks, commas and tabs only: a label holding
// another control character loads as the file has it, to be repaired, and a
// save names it before anything is written.
TEST(EditorWriter, ALabelReadWithAControlCharacterIsNamedAtTheSave) {
  // The escape byte does not part words, so the first label line gives "A\033b" and "c" as the two
  // row labels.
  const auto matrices = ReadText("1 2L 1 0\r\n A\033b c\r\n 1\r\n 2\r\n");
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_EQ(matrices[0]->GetCell(1, 0), "A\033b");
  EXPECT_EQ(matrices[0]->GetCell(2, 0), "c");
  EXPECT_EQ(WriteError(*matrices[0]), "Cell in matrix 1 at (row 1, col 0) holds a control character: A\\x1Bb");
}

TEST(EditorWriter, RefusesHeadersThatDoNotFitTheirType) {
  struct Case {
    const char* name;
    int type, rows, cols, code;
    const char* missing;
    const char* error;
  };
  const Case cases[] = {
      {"type 0", 0, 2, 2, 0, "", "Matrix 1: Bad value for matrix type code: 0"},
      {"diagonal not square", 4, 3, 2, 0, "", "Matrix 1: Number of rows and columns\n must be equal"},
      {"symmetric not square", 2, 3, 2, 0, "", "Matrix 1: Number of rows and columns\n must be equal"},
      {"tree of three columns", 5, 3, 3, 0, "", "Matrix 1: Number of columns\nmust equal 2"},
      {"missing value not an integer", 1, 1, 1, 1, "-9.5", "Matrix 1: Bad code given for missing values: -9.5"},
      {"missing value absent", 1, 1, 1, 1, "", "Matrix 1: Bad code given for missing values: "},
  };
  for (const auto& k : cases) {
    // Fields are set after construction, so the constructor never sees these inconsistent values
    // and only the writer's checks refuse them.
    TMatrixStr m(1, 1, 1, 0, "", nullptr);
    m.MatType = k.type;
    m.Rows = k.rows;
    m.Cols = k.cols;
    m.MissingCode = k.code;
    m.MissingText = k.missing;
    // Writer messages repeat the reader's header messages with "Matrix 1: " in front.
    EXPECT_EQ(WriteError(m), k.error) << k.name;
  }
}

// The comment lines of a matrix are saved only within what the readers take
// before a header, so that a saved file opens again in both programs.
TEST(EditorWriter, CommentLinesStayWithinWhatTheReadersTake) {
  const auto numbered = [](int count) {
    rtl::StringList lines;
    // Comment lines "c1" to "cN", as many as asked for.
    for (int k = 1; k <= count; ++k) lines.Add("c" + std::to_string(k));
    return lines;
  };
  // 256 lines of 65536 characters with quote and line end fill the limit.
  const auto longLines = [](std::size_t lastLength) {
    rtl::StringList lines;
    // 255 lines of 65534 characters plus a quote and a line end make 65536 each; a last line of
    // 65534 brings 256 lines to exactly 16777216, and 65535 goes one over.
    for (int k = 1; k < 256; ++k) lines.Add(std::string(65534, 'x'));
    lines.Add(std::string(lastLength, 'y'));
    return lines;
  };
  struct Case {
    const char* name;
    rtl::StringList comments;
    std::string error;
  };
  const Case cases[] = {
      {"as many lines as the readers take", numbered(65536), ""},
      {"one line more", numbered(65537), "Matrix 1: Too many comment lines for a matrix file (more than 65536)."},
      {"as many characters as the readers take", longLines(65534), ""},
      {"one character more", longLines(65535),
       "Matrix 1: Comment lines too long for a matrix file (more than 16777216 characters)."},
  };
  for (const Case& c : cases) {
    TMatrixStr m(1, 1, 1, 0, "", &c.comments);
    m.SetCell(1, 0, "R1");
    m.SetCell(0, 1, "C1");
    m.SetCell(1, 1, "5");
    if (!c.error.empty()) {
      EXPECT_EQ(WriteError(m), c.error) << c.name;
      continue;
    }
    const std::string text = Joined(EditorFileLines({&m}));
    auto f = rtl::TextReader::FromText(text);
    ExpectAnalysisReads(f, m, 1);
    // The count of comment lines read back must equal the count saved.
    EXPECT_EQ(ReadText(text).front()->Comments->Count(), c.comments.Count()) << c.name;
  }
}

TEST(EditorWriter, ReplacesTheFileOnlyAfterACompleteWrite) {
  ScratchFolder folder;
  const std::string target = folder.File("data.qmx");
  WriteBytes(target, "old");
  // Lines are written with CRLF ends, and the folder holds only the target afterwards, so no other
  // file is left behind.
  ReplaceFileWithLines(target, {"1 1L 1L 0 ", " A"});
  EXPECT_EQ(ReadBytes(target), "1 1L 1L 0 \r\n A\r\n");
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"data.qmx"});

  // A target that cannot be replaced (a folder) stays as it was, and no new file is left behind.
  const std::string blocked = folder.File("blocked.qmx");
  // A folder at the target path makes the replace fail; its contents and the folder list stay as
  // they were.
  fs::create_directories(fs::path(blocked) / "inside");
  EXPECT_THROW(ReplaceFileWithLines(blocked, {"x"}), rtl::EInOutError);
  EXPECT_TRUE(fs::is_directory(fs::path(blocked) / "inside"));
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"blocked.qmx", "data.qmx"}));

  // A folder that does not exist: nothing is written.
  EXPECT_THROW(ReplaceFileWithLines(folder.File("none/data.qmx"), {"x"}), rtl::EInOutError);
}

TEST(EditorMatrix, CellsFollowTheIndexRuleOfTheirType) {
  // The symmetric store: labels and lower triangle, n + n(n+1)/2 + 1 texts.
  TMatrixStr sym(3, 4, 4, 0, "", nullptr);
  // Four labels shared by rows and columns, 10 lower-triangle texts for n = 4, and one more: 15 in
  // all.
  EXPECT_EQ(sym.CellCount(), 4 + 10 + 1);
  sym.SetCell(0, 3, "L3");
  // Row and column labels share one store, so setting (0, 3) also sets (3, 0).
  EXPECT_EQ(sym.GetCell(3, 0), "L3");
  sym.SetCell(1, 4, "x");
  // (1, 4) above the diagonal is stored as (4, 1).
  EXPECT_EQ(sym.GetCell(4, 1), "x");
  // Outside the store: read empty, written nowhere.
  TMatrixStr rect(1, 2, 2, 0, "", nullptr);
  // Column 3 is outside a 2 by 2 store, so the write is dropped and the read gives "".
  rect.SetCell(1, 3, "beyond");
  EXPECT_EQ(rect.GetCell(2, 0), "");
  EXPECT_EQ(rect.GetCell(1, 3), "");
  TMatrixStr graph(8, 2, 5, 0, "", nullptr);
  // For type 8 with 2 rows and 5 columns the store holds 24 texts, and (5, 3) lies inside it even
  // though row 5 is past Rows.
  EXPECT_EQ(graph.CellCount(), 4 * 6);
  graph.SetCell(5, 3, "e5");
  EXPECT_EQ(graph.GetCell(5, 3), "e5");
}

}  // namespace
