// Scripted sessions of the editor's model: the user's commands in order, the
// questions answered from a script, the files checked on disk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "dataeditor/EdReader.h"
#include "dataeditor/MveditModel.h"
#include "matrix/Constu.h"
#include "rtl/Exception.h"

namespace {

using namespace dataeditor_test;
using plat::mrCancel;
using plat::mrNo;
using plat::mrOk;
using plat::mrYes;

// Exact text of the question asked before leaving a matrix with edits; the tests compare box texts
// against it word for word, so it must match the model's wording.
const char* const kKeepChanges = "Keep changes to current matrix?";
// Exact text of the question asked before a file with unsaved changes is replaced or closed. It is
// the second box whenever it follows kKeepChanges.
const char* const kSaveChanges = "Save changes to file?";

// Drives TMveditModel directly, without a window. Answers to questions are queued on boxes and
// dialogs before the command that asks them. The saved files are then checked on disk through
// ReadBack or ReadBytes.
class Session : public EditorTest {
 protected:
  // Types a text into a grid cell as the user would.
  static void Type(TMveditModel& m, int col, int row, const std::string& text) {
    // A failed ASSERT here returns only from Type, not from the test. The col,row message shows
    // which cell the model would not let the user choose, such as one in a symmetric matrix's
    // upper triangle.
    ASSERT_TRUE(m.CanSelectCell(col, row)) << col << "," << row;
    // StartEdit comes before SetEditText, as when the in-place editor opens, so that the model
    // sees a normal edit of that cell.
    m.StartEdit(col, row);
    m.SetEditText(col, row, text);
  }
  // Row 0 and column 0 hold the labels, so both loops start at 1. Only empty cells the model lets
  // the user select are typed into, so existing values and unselectable cells stay as they are. A
  // blank 7 by 4 matrix gets 28 values.
  static void FillValues(TMveditModel& m, const std::string& text) {
    for (int r = 1; r < m.Grid.RowCount(); ++r)
      for (int c = 1; c < m.Grid.ColCount(); ++c)
        if (m.CanSelectCell(c, r) && m.Grid.Cell(c, r).empty()) Type(m, c, r, text);
  }
  // Column 0 is included, so each comparison also checks the row's label. Row 1 of the fixture's
  // first matrix gives three strings: the label and two values.
  std::vector<std::string> Row(const TMveditModel& m, int r) const {
    std::vector<std::string> cells;
    for (int c = 0; c < m.Grid.ColCount(); ++c) cells.emplace_back(m.Grid.Cell(c, r));
    return cells;
  }
  // Reads the file again from disk with the editor's own reader, giving one matrix for each entry
  // in file order.
  std::vector<std::unique_ptr<TMatrixStr>> ReadBack(const std::string& path) const {
    rtl::TextReader f(path);
    return ReadEditorMatrices(f);
  }
};

// No file, a missing file, and two files all start on the same blank matrix. None of these cases
// shows a box.
TEST_F(Session, StartsOnANewMatrixWithoutExactlyOneFileThatLoads) {
  const std::string good = folder.CopyFixture("all-types.qmx");
  // The three argument lists: empty, one absent file, and the same good file twice.
  const std::vector<std::vector<std::string>> cases = {{}, {folder.File("absent.qmx")}, {good, good}};
  for (const auto& args : cases) {
    TMveditModel m;
    m.Start(args);
    // With no file open, the caption carries no file name.
    EXPECT_EQ(m.View.caption, "Mvedit 1.07b");
    EXPECT_EQ(m.MatrixList.size(), 1u);
    EXPECT_EQ(m.MatType, 1);
    EXPECT_EQ(m.Rows, 7);
    EXPECT_EQ(m.Cols, 4);
    EXPECT_TRUE(m.BlankMatrix);
    // The blank matrix labels rows R1..R7 and columns C1..C4, with "Rows\\Cols" in the corner
    // cell.
    EXPECT_EQ(m.Grid.Cell(0, 7), "R7");
    EXPECT_EQ(m.Grid.Cell(4, 0), "C4");
    EXPECT_EQ(m.Grid.Cell(0, 0), "Rows\\Cols");
  }
  // Checked after the loop, so none of the three starts may have shown a box.
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();

  // A file that does not load says why before the new matrix shows; the file
  // stays as it was.
  const std::string damaged = folder.File("damaged.qmx");
  // The header promises two rows, but only one data line follows, so the reader reaches the end of
  // the file.
  WriteBytes(damaged, "1 2 2 0\r\n1 2\r\n");
  TMveditModel refused;
  refused.Start({damaged});
  // The reader's error is shown as the only box, and the model falls back to the blank matrix.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"EOF trying to read line"});
  EXPECT_EQ(refused.View.caption, "Mvedit 1.07b");
  EXPECT_TRUE(refused.BlankMatrix);
  EXPECT_TRUE(refused.FileName.empty());
  // A refused file is not rewritten.
  EXPECT_EQ(ReadBytes(damaged), "1 2 2 0\r\n1 2\r\n");

  TMveditModel opened;
  opened.Start({good});
  EXPECT_EQ(opened.View.caption, "Mvedit 1.07b : " + good);
  EXPECT_EQ(opened.FileName, good);
  // The spin's maximum equals the number of matrices in the fixture, eight.
  EXPECT_EQ(opened.View.spinMax, 8);
  EXPECT_TRUE(opened.View.spinEnabled);
}

// Each kind of edit is made on matrix 1, then saved and read back.
TEST_F(Session, EditsValueLabelCommentsTypeAndSizeThenSavesAndReopens) {
  const std::string path = folder.CopyFixture("all-types.qmx");
  TMveditModel m;
  m.Start({path});
  Type(m, 1, 1, "7.5");
  Type(m, 0, 2, "Second");
  m.ShowComments();
  m.CommentsEdited({"Edited comment"});
  m.CloseComments();
  m.RowsEditExit("4");  // grows: a new row "R4" with empty cells
  EXPECT_EQ(m.Grid.Cell(0, 4), "R4");
  Type(m, 1, 4, "8");
  Type(m, 2, 4, "9");
  m.SpinChanged(2);  // stores matrix 1
  m.TypeChanged(2);  // dissimilarity to similarity: same family, no question
  EXPECT_TRUE(boxes.Boxes().empty());
  // SaveFileCommand returns true on success and clears FileChanged.
  EXPECT_TRUE(m.SaveFileCommand());
  EXPECT_FALSE(m.FileChanged);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();

  auto back = ReadBack(path);
  // Growing matrix 1 and retyping matrix 2 still leaves eight matrices in the file.
  ASSERT_EQ(back.size(), 8u);
  const TMatrixStr& first = *back[0];
  EXPECT_EQ(first.Rows, 4);
  EXPECT_EQ(first.GetCell(1, 1), "7.5");
  EXPECT_EQ(first.GetCell(2, 0), "Second");
  EXPECT_EQ(first.GetCell(4, 0), "R4");
  // TMatrixStr::GetCell takes the row first and Grid.Cell takes the column first. The value typed
  // at grid column 2 of row 4 is read back as GetCell(4, 2).
  EXPECT_EQ(first.GetCell(4, 2), "9");
  // The fixture's missing-value code survives the save.
  EXPECT_EQ(first.MissingText, "-9");
  ASSERT_TRUE(first.Comments);
  // Each comment line is written with a CRLF ending.
  EXPECT_EQ(first.Comments->Text(), "Edited comment\r\n");
  // The type list's index is one less than MatType, so TypeChanged(2) gave type 3.
  EXPECT_EQ(back[1]->MatType, 3);
  EXPECT_EQ(back[7]->GetCell(2, 3), "0.6");
}

// A file that fails to load leaves the current file in place and is handed to the alternative
// editor.
TEST_F(Session, FailedOpenKeepsTheOpenFileAndStartsTheAlternativeEditor) {
  const std::string path = folder.CopyFixture("all-types.qmx");
  const std::string bad = folder.File("my data.qmx");
  WriteBytes(bad, "9 1 1 0\r\n5\r\n");
  TMveditModel m;
  m.Start({path});
  // With AltEditor set, a file the reader refuses goes to the launcher, whose only argument is the
  // file path.
  m.AltEditor = "sh";
  Type(m, 1, 1, "42");
  boxes.Answer(mrNo);  // keep changes to the matrix?
  boxes.Answer(mrNo);  // save the file first?
  dialogs.AnswerFile(bad);
  m.OpenFile();

  // Boxes come in this order: keep the matrix's changes, save the file, then the reader's error.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kKeepChanges, kSaveChanges, "Bad value for matrix type code: 9"}));
  EXPECT_EQ(m.MatrixList.size(), 8u);
  EXPECT_EQ(m.FileName, path);
  EXPECT_EQ(m.View.caption, "Mvedit 1.07b : " + path);
  // The user answered No to saving, so the typed "42" is still an unsaved change.
  EXPECT_TRUE(m.FileChanged);
  EXPECT_EQ(m.Grid.Cell(1, 1), "42");
  ASSERT_EQ(launcher.Launches().size(), 1u);
  EXPECT_EQ(launcher.Launches()[0].args, std::vector<std::string>{bad});
  // The file on disk still matches the fixture byte for byte.
  EXPECT_EQ(ReadBytes(path), ReadBytes(FixturePath("all-types.qmx")));
}

// The open and save dialogs start in the remembered Directory if it still exists. Otherwise they
// start in the open file's folder, or else in the current folder.
TEST_F(Session, FileDialogsStartInTheDataFolderOrTheCurrentOne) {
  // The current folder belongs to the whole process, so it is restored at the end of the test.
  const fs::path before = fs::current_path();
  fs::create_directories(folder.File("data"));
  fs::current_path(folder.File(""));
  // Expected folders end with "/", as the dialog request is compared as a plain string.
  const std::string current = fs::current_path().string() + "/";
  const std::string data = folder.File("data") + "/";
  fs::copy_file(FixturePath("all-types.qmx"), data + "all-types.qmx");
  const struct {
    const char* name;
    std::string directory;  // remembered from the last open or save
    bool fileOpen;          // a file of the data folder opened at start
    std::string expected;
  } cases[] = {
      {"nothing remembered", "", false, current},
      {"a folder that is gone", folder.File("gone") + "/", false, current},
      {"the remembered folder", data, false, data},
      {"the open file's folder", current, true, data},
  };
  // Each case uses a fresh model, so only its own Directory and start arguments decide the folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMveditModel m;
    // Directory is set before Start, as if read from the settings.
    m.Directory = c.directory;
    m.Start(c.fileOpen ? std::vector<std::string>{data + "all-types.qmx"} : std::vector<std::string>{});
    // No file answer is queued here, so only the dialog's request is checked.
    m.OpenFile();
    ASSERT_FALSE(dialogs.FileRequests().empty());
    EXPECT_EQ(dialogs.FileRequests().back().request.initialDir, c.expected);
    if (!c.fileOpen) {
      // A blank, untouched matrix is refused with "No matrices to save.", so values are typed
      // first to reach the save dialog.
      FillValues(m, "2");
      m.SaveFileAsCommand();
      EXPECT_EQ(dialogs.FileRequests().back().kind, "save");
      EXPECT_EQ(dialogs.FileRequests().back().request.initialDir, c.expected);
    }
  }
  fs::current_path(before);
}

TEST_F(Session, AnAlternativeEditorThatCannotStartIsReported) {
  const std::string bad = folder.File("bad.qmx");
  WriteBytes(bad, "1 2 2 0\r\n1\r\n");
  TMveditModel m;
  m.Start({});
  m.AltEditor = "sh";
  // The launcher is made to report failure, so the model must show its own message.
  launcher.SetSucceed(false);
  dialogs.AnswerFile(bad);
  m.OpenFile();
  // The reader's error comes first, then a message that names the editor command that could not
  // start.
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"EOF trying to read line", "Unable to open alternative editor\n(sh)"}));
  // Neither failure loads anything, so the blank matrix stays.
  EXPECT_TRUE(m.BlankMatrix);
  EXPECT_EQ(m.FileName, "");
}

TEST_F(Session, OpenAsksToSaveUnsavedChangesFirst) {
  const std::string path = folder.CopyFixture("all-types.qmx");
  const std::string other = folder.File("other.qmx");
  WriteBytes(other, "1 1 1 0\r\n5\r\n");
  {
    // The model lives only inside this block, so the checks after it see the file and settings as
    // the session left them.
    TMveditModel m;
    m.Start({path});
    Type(m, 1, 1, "42");
    boxes.Answer(mrYes);     // keep changes to the matrix
    // Cancel on the save question stops the open before any file dialog appears.
    boxes.Answer(mrCancel);  // save the file first? Cancel: nothing is opened
    m.OpenFile();
    EXPECT_TRUE(dialogs.FileRequests().empty());
    EXPECT_EQ(m.FileName, path);

    // Only one answer is queued for this second open; Yes saves path and then loads other.
    boxes.Answer(mrYes);  // save the file first
    dialogs.AnswerFile(other);
    m.OpenFile();
    EXPECT_EQ(m.FileName, other);
    EXPECT_EQ(m.MatrixList.size(), 1u);
    EXPECT_FALSE(m.FileChanged);
    // The open cancelled earlier made no file request, so only this one is recorded.
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    EXPECT_EQ(dialogs.FileRequests()[0].request.title, "Load data file...");
    EXPECT_EQ(dialogs.FileRequests()[0].request.filter, "Morva files|*.QMX|All files|*.*");
  }
  EXPECT_EQ(ReadBack(path)[0]->GetCell(1, 1), "42");
  // The settings file now records the folder of the last open or save.
  EXPECT_NE(folder.SettingsText().find("Directory="), std::string::npos);
}

TEST_F(Session, DeletingAMatrixIsAnUnsavedChange) {
  const std::string path = folder.CopyFixture("all-types.qmx");
  TMveditModel m;
  m.Start({path});
  // Selects matrix 8, the last one.
  m.SpinChanged(8);
  m.DeleteMatrix();
  EXPECT_EQ(m.MatrixList.size(), 7u);
  // Deleting the last matrix moves to the one before it, matrix 7, whose type is 7.
  EXPECT_EQ(m.CurrentMatrix, 7);
  EXPECT_EQ(m.MatType, 7);
  EXPECT_TRUE(m.FileChanged);
  EXPECT_TRUE(m.View.savedShown);
  boxes.Answer(mrYes);
  // Yes saves, so CloseQuery allows the close, and the file now holds seven matrices.
  EXPECT_TRUE(m.CloseQuery());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kSaveChanges});
  EXPECT_EQ(ReadBack(path).size(), 7u);
}

TEST_F(Session, DeletingTheLastMatrixStartsANewOneAndForgetsItsEdits) {
  const std::string path = folder.File("one.qmx");
  // Type 4 has three labels and a single value on each row.
  WriteBytes(path, "4 3L 3L 0 \r\n X Y Z\r\n 1\r\n 2\r\n 3\r\n");
  TMveditModel m;
  m.Start({path});
  Type(m, 1, 2, "20");
  // The only matrix is deleted while it still holds an edit.
  m.DeleteMatrix();
  // No question about the deleted matrix's edits, and they do not come back.
  EXPECT_TRUE(boxes.Boxes().empty());
  ASSERT_EQ(m.MatrixList.size(), 1u);
  EXPECT_TRUE(m.MatrixList[0]->Untouched);
  // The new matrix keeps the deleted one's type and size; a diagonal shows one value column headed
  // "Diag".
  EXPECT_EQ(m.MatType, 4);
  EXPECT_EQ(m.Rows, 3);
  EXPECT_EQ(m.Grid.Cell(1, 0), "Diag");
}

TEST_F(Session, AFailedSaveKeepsTheWindowTheDataAndTheOldFile) {
  const std::string path = folder.CopyFixture("all-types.qmx");
  const std::string before = ReadBytes(path);
  TMveditModel m;
  m.Start({path});
  // Column 0 becomes selectable, so a label can be typed.
  m.SetRowLabelsEditable(true);
  // A label containing a blank cannot be written to the file.
  Type(m, 0, 1, "Big cat");
  EXPECT_FALSE(m.SaveFileCommand());
  // The message names matrix, row, column and the refused text.
  EXPECT_EQ(boxes.LastText(), "Cell in matrix 1 at (row 1, col 0) holds a blank or a comma: Big cat");
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_TRUE(m.FileChanged);

  // Closing with "Yes" while the save fails keeps the window open with the edit.
  boxes.Answer(mrYes);
  // The failed save keeps the window open, and the edit is not lost.
  EXPECT_FALSE(m.CloseQuery());
  EXPECT_EQ(m.Grid.Cell(0, 1), "Big cat");
  EXPECT_EQ(ReadBytes(path), before);
  // No other file is left behind in the folder after the failed save.
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"all-types.qmx"});
}

TEST_F(Session, AFileThatCannotBeWrittenIsReportedAndNothingIsLost) {
  fs::create_directories(folder.File("sub"));
  const std::string path = folder.File("sub/data.qmx");
  WriteBytes(path, "1 1 1 0\r\n5\r\n");
  TMveditModel m;
  m.Start({path});
  Type(m, 1, 1, "6");
  // The folder is removed after loading, so creating the file during the save fails.
  fs::remove_all(folder.File("sub"));
  boxes.Answer(mrYes);
  EXPECT_FALSE(m.CloseQuery());
  // Two boxes: the save question and the error.
  EXPECT_EQ(BoxTexts().size(), 2u);
  EXPECT_NE(boxes.LastText().find("Cannot create file"), std::string::npos) << boxes.LastText();
  EXPECT_TRUE(m.FileChanged);
  EXPECT_EQ(m.Grid.Cell(1, 1), "6");
}

TEST_F(Session, DiagonalMatricesStaySquareAsRowsChange) {
  const std::string path = folder.File("diag.qmx");
  WriteBytes(path, "4 3L 3L 0 \r\n X Y Z\r\n 1\r\n 2\r\n 3\r\n");
  TMveditModel m;
  m.Start({path});
  // A diagonal stays square: 5 rows make 5 columns, and the Cols field shows it.
  m.RowsEditExit("5");
  EXPECT_EQ(m.Cols, 5);
  EXPECT_EQ(m.View.colsText, "5");
  FillValues(m, "4");
  // Rows 1..5 hold 1, 2, 3, 4, 4 before this insert at row 2. After it, rows 1..6 are 1, new, 2,
  // 3, 4, 4.
  m.InsertRow(2);
  EXPECT_EQ(m.Rows, 6);
  EXPECT_EQ(m.Cols, 6);
  Type(m, 0, 2, "New");
  Type(m, 1, 2, "1.5");
  // Removing row 1 moves "New" to row 1 and "2" to row 2, which is what the reader finds.
  m.DeleteRow(1);
  EXPECT_EQ(m.Rows, 5);
  EXPECT_EQ(m.Cols, 5);
  ASSERT_TRUE(m.SaveFileCommand());
  auto back = ReadBack(path);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->Rows, 5);
  EXPECT_EQ(back[0]->Cols, 5);
  EXPECT_EQ(back[0]->GetCell(1, 0), "New");
  EXPECT_EQ(back[0]->GetCell(2, 1), "2");
}

TEST_F(Session, InsertingAndDeletingRowsOfAGraphKeepsItsEdges) {
  const std::string path = folder.CopyFixture("all-types.qmx");
  const std::string before = ReadBytes(path);
  TMveditModel m;
  m.Start({path});
  // Grid rows are shared by nodes and edges: 5 edges plus the heading give 6 rows.
  m.SpinChanged(7);  // 4 nodes, 5 edges
  ASSERT_EQ(m.Grid.RowCount(), 6);
  const auto lastEdge = Row(m, 5);

  // Row 5 lies past the 4 nodes, so only the edge count grows, and the last edge shifts to row 6.
  m.InsertRow(5);  // below the nodes, among the edges: a new edge row
  EXPECT_EQ(m.Rows, 4);
  EXPECT_EQ(m.Cols, 6);
  EXPECT_EQ(Row(m, 6), lastEdge);
  m.DeleteRow(5);
  EXPECT_EQ(m.Cols, 5);

  // Row 2 lies within both the nodes and the edges, so Rows and Cols each gain one.
  m.InsertRow(2);  // among nodes and edges: both grow
  EXPECT_EQ(m.Rows, 5);
  EXPECT_EQ(m.Cols, 6);
  EXPECT_EQ(Row(m, 6), lastEdge);
  EXPECT_EQ(m.Grid.Cell(0, 3), "N2");
  m.DeleteRow(2);
  EXPECT_EQ(m.Rows, 4);
  EXPECT_EQ(m.Cols, 5);
  ASSERT_TRUE(m.SaveFileCommand());
  // Deleting what was inserted gives back the original file byte for byte.
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(Session, InsertingARowInASymmetricMatrixKeepsItsTriangle) {
  const std::string path = folder.File("sym.qmx");
  // A symmetric matrix stores its lower triangle with a zero diagonal.
  WriteBytes(path, "2 3L 3L 0 \r\n A B C\r\n 0\r\n 1.5 0\r\n 2.5 3.5 0\r\n");
  TMveditModel m;
  m.Start({path});
  // Inserting row 2 also inserts column 2. Row 3 ("B") gets an empty cell there before its
  // diagonal 0.
  m.InsertRow(2);
  EXPECT_EQ(m.Rows, 4);
  EXPECT_EQ(m.Cols, 4);
  EXPECT_EQ(Row(m, 3), (std::vector<std::string>{"B", "1.5", "", "0", ""}));
  EXPECT_EQ(Row(m, 4), (std::vector<std::string>{"C", "2.5", "", "3.5", "0"}));
  m.DeleteRow(2);
  EXPECT_EQ(Row(m, 3), (std::vector<std::string>{"C", "2.5", "3.5", "0"}));
  ASSERT_TRUE(m.SaveFileCommand());
  // The round trip gives back the same bytes.
  EXPECT_EQ(ReadBytes(path), "2 3L 3L 0 \r\n A B C\r\n 0\r\n 1.5 0\r\n 2.5 3.5 0\r\n");
}

TEST_F(Session, TheMissingValueTypedByTheUserReachesTheHeader) {
  TMveditModel m;
  m.Start({});
  FillValues(m, "1");
  // Empties the last cell, row 7 column 4.
  Type(m, 4, 7, "");
  // A missing-value code that is not a number is refused, and the field is cleared.
  EXPECT_THROW(m.MissingEditExit("x"), E_Morvapc);
  EXPECT_EQ(m.View.missingText, "");
  m.View.missingText = "-99";  // typed, not yet left: Save takes it
  boxes.Answer(mrYes);         // fill empty cells with the missing value
  const std::string path = folder.File("new.qmx");
  dialogs.AnswerFile(path);
  ASSERT_TRUE(m.SaveFileCommand());
  // The question names the first empty cell it finds.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Empty cell found at (row 7, col 4),\nfill all empty cells with\nmissing value code?"});
  const std::string text = ReadBytes(path);
  // The header carries the code typed, "-99", after the type, rows and columns.
  EXPECT_EQ(text.substr(0, 14), "1 7L 4L 1 -99\r");
  // The empty cell of the last row was written as the missing value.
  EXPECT_NE(text.find(" 1 1 1 -99\r\n"), std::string::npos);
  EXPECT_EQ(m.FileName, path);
  EXPECT_EQ(m.View.caption, "Mvedit 1.07b : " + path);
}

TEST_F(Session, CheckRefusesTextAndEmptyCellsWithoutAMissingValue) {
  TMveditModel m;
  m.Start({});
  FillValues(m, "1");
  Type(m, 1, 2, "abc");
  try {
    // A cell holding text makes CheckMatrix throw, naming the row and column.
    m.CheckMatrix();
    ADD_FAILURE() << "passed";
  } catch (const E_Morvapc& e) {
    EXPECT_STREQ(e.what(), "Invalid numeric value in cell (row 2, col 1)");
  }
  Type(m, 1, 2, "");
  // Cancel on the empty-cell question returns false.
  boxes.Answer(mrCancel);
  EXPECT_FALSE(m.CheckMatrix());
  // Yes cannot fill the cell while no missing code is set, so the cell stays empty.
  boxes.Answer(mrYes);
  EXPECT_FALSE(m.CheckMatrix());
  EXPECT_EQ(boxes.LastText(), "Missing value code must be set.");
  EXPECT_EQ(m.Grid.Cell(1, 2), "");
}

TEST_F(Session, AnUntouchedNewMatrixIsNeverWrittenNorDeleted) {
  TMveditModel blank;
  blank.Start({});
  try {
    // A session holding only an untouched new matrix has nothing to save and throws.
    blank.SaveFileCommand();
    ADD_FAILURE() << "saved";
  } catch (const E_Morvapc& e) {
    EXPECT_STREQ(e.what(), "No matrices to save.");
  }

  const std::string path = folder.File("two.qmx");
  // Two matrices: a rectangular 1 by 1 and a diagonal of one row.
  WriteBytes(path, "1 1L 1L 0 \r\n A\r\n X\r\n 5\r\n4 1L 1L 0 \r\n B\r\n 6\r\n");
  TMveditModel m;
  m.Start({path});
  // NewMatrix appends a third, untouched matrix.
  m.NewMatrix();
  ASSERT_EQ(m.MatrixList.size(), 3u);
  m.SpinChanged(1);
  Type(m, 1, 1, "7");
  m.FileName = path;  // New matrix forgot it
  ASSERT_TRUE(m.SaveFileCommand());
  // The untouched third matrix is kept in the list but not written: the file still holds two.
  EXPECT_EQ(m.MatrixList.size(), 3u);
  EXPECT_EQ(ReadBytes(path), "1 1L 1L 0 \r\n A\r\n X\r\n 7\r\n4 1L 1L 0 \r\n B\r\n 6\r\n");
}

TEST_F(Session, RowsAndColumnsEditsParseTheirNumbers) {
  TMveditModel m;
  m.Start({});
  // Zero rows becomes one.
  m.RowsEditExit("0");
  EXPECT_EQ(m.Rows, 1);
  EXPECT_EQ(m.View.rowsText, "1");
  // A non-number throws a conversion error and leaves the columns and their field at 4.
  EXPECT_THROW(m.ColsEditExit("abc"), rtl::EConvertError);
  EXPECT_EQ(m.Cols, 4);
  EXPECT_EQ(m.View.colsText, "4");
  // A number that large is refused by the model, so Rows stays 1.
  EXPECT_THROW(m.RowsEditExit("99999999"), E_Morvapc);
  EXPECT_EQ(m.Rows, 1);
  Type(m, 1, 1, "1");
  // With data typed, shrinking the columns asks first; Cancel keeps 4.
  boxes.Answer(mrCancel);
  m.ColsEditExit("2");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Deleting columns can lose data,\nare you sure?"});
  EXPECT_EQ(m.Cols, 4);
  EXPECT_EQ(m.View.colsText, "4");
  m.ColsEditExit("6");
  // Added columns get "V" labels.
  EXPECT_EQ(m.Grid.Cell(6, 0), "V6");
}

TEST_F(Session, AGraphAsksBeforeDroppingNodesEvenWhenNew) {
  TMveditModel m;
  m.Start({});
  boxes.Answer(mrOk);
  // Index 6 is type 7, a graph. Changing the shape asks even though the matrix is new.
  m.TypeChanged(6);
  EXPECT_EQ(boxes.LastText(), "Changing the matrix shape can lose data,\nare you sure?");
  EXPECT_EQ(m.Cols, 7);
  EXPECT_EQ(m.Grid.Cell(3, 0), "Dist");
  boxes.Clear();
  boxes.Answer(mrCancel);
  // Cancel keeps the 7 nodes and resets the Rows field.
  m.RowsEditExit("3");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Deleting rows can lose data,\nare you sure?"});
  EXPECT_EQ(m.Rows, 7);
  EXPECT_EQ(m.View.rowsText, "7");
  m.ColsEditExit("2");  // no question while the matrix is new
  EXPECT_EQ(m.Cols, 2);
  // A graph's grid has one row more than the larger of nodes and edges: 7 and 2 give 8, and 9
  // nodes give 10.
  EXPECT_EQ(m.Grid.RowCount(), 8);
  m.RowsEditExit("9");
  EXPECT_EQ(m.Grid.RowCount(), 10);
  // Only the row question was shown after the Clear.
  EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(Session, TypeChangesWithinAFamilyAskNothingOthersReshape) {
  TMveditModel m;
  m.Start({});
  m.RowsEditExit("5");
  m.ColsEditExit("3");
  FillValues(m, "1");
  boxes.Answer(mrOk);
  // Index 1 is the symmetric type, so 5 rows by 3 columns becomes 5 by 5. The upper triangle is
  // emptied, the lower keeps its values, and the new columns are labelled up to V5.
  m.TypeChanged(1);
  EXPECT_EQ(m.Rows, 5);
  EXPECT_EQ(m.Cols, 5);
  EXPECT_EQ(m.Grid.ColCount(), 6);
  EXPECT_EQ(m.Grid.Cell(3, 2), "");
  EXPECT_EQ(m.Grid.Cell(2, 3), "1");
  EXPECT_EQ(m.Grid.Cell(5, 0), "V5");

  boxes.Answer(mrOk);
  m.TypeChanged(4);
  EXPECT_EQ(m.Cols, 2);
  boxes.Clear();
  // Types 5 and 6 share a family, so no question is asked.
  m.TypeChanged(5);
  EXPECT_EQ(m.MatType, 6);
  EXPECT_TRUE(boxes.Boxes().empty());

  boxes.Answer(mrCancel);
  // Cancel leaves type 6, and the type list is put back to index 5.
  m.TypeChanged(0);
  EXPECT_EQ(m.MatType, 6);
  EXPECT_EQ(m.View.typeIndex, 5);
}

TEST_F(Session, ClosingUnsavedNewWorkAsksForANameAndStaysOpenOnCancel) {
  TMveditModel m;
  m.Start({});
  FillValues(m, "2");
  boxes.Answer(mrYes);
  // Yes opens a save dialog; no file name is answered, so the window stays open.
  EXPECT_FALSE(m.CloseQuery());
  ASSERT_EQ(dialogs.FileRequests().size(), 1u);
  EXPECT_EQ(dialogs.FileRequests()[0].kind, "save");
  // A new file is offered as "*.QMX".
  EXPECT_EQ(dialogs.FileRequests()[0].request.fileName, "*.QMX");
  EXPECT_TRUE(m.FileChanged);
  // Closing writes the settings section, including the font face.
  const std::string settings = folder.SettingsText();
  EXPECT_NE(settings.find("[Mvedit]"), std::string::npos);
  EXPECT_NE(settings.find("FontFace=Courier New"), std::string::npos);
}

TEST_F(Session, CommentsOpenWhileSwitchingMatricesAreKept) {
  const std::string path = folder.CopyFixture("all-types.qmx");
  TMveditModel m;
  m.Start({path});
  m.ShowComments();
  EXPECT_EQ(m.View.commentsLines, (std::vector<std::string>{"Eight matrices, one of each type, each with labels",
                                                            "Rectangular, with a missing value"}));
  m.CommentsEdited({"Only this"});
  // Editing the comments counts as a change to the matrix.
  EXPECT_TRUE(m.MatrixChanged);
  m.SpinChanged(2);
  // Changing matrices hides the comments window and keeps the text in matrix 1.
  EXPECT_FALSE(m.View.commentsVisible);
  ASSERT_TRUE(m.MatrixList[0]->Comments);
  EXPECT_EQ(m.MatrixList[0]->Comments->Text(), "Only this\r\n");
}

TEST_F(Session, MovedRowsAndColumnsTakeTheirLabelsAndValuesIntoTheFile) {
  const std::string path = folder.CopyFixture("all-types.qmx");
  TMveditModel m;
  m.Start({path});
  // Row 3 goes to position 1, and the others shift down one.
  m.RowMoved(3, 1);
  EXPECT_EQ(Row(m, 1), (std::vector<std::string>{"OTU3", "4E-3", "5"}));
  EXPECT_EQ(Row(m, 2), (std::vector<std::string>{"OTU1", "1.5", "2.25"}));
  EXPECT_EQ(Row(m, 3), (std::vector<std::string>{"OTU2", "-9", "3"}));
  EXPECT_TRUE(m.MatrixChanged);
  EXPECT_TRUE(m.FileChanged);
  EXPECT_TRUE(m.View.savedShown);
  // Swaps the two value columns, which take their headings with them.
  m.ColumnMoved(1, 2);
  EXPECT_EQ(Row(m, 0), (std::vector<std::string>{"Rows\\Cols", "Width", "Length"}));
  m.SpinChanged(2);  // stores the moved matrix
  m.SpinChanged(1);
  EXPECT_EQ(Row(m, 1), (std::vector<std::string>{"OTU3", "5", "4E-3"}));
  ASSERT_TRUE(m.SaveFileCommand()) << boxes.LastText();
  const std::string text = ReadBytes(path);
  // The saved file lists the labels and values in the moved order.
  EXPECT_NE(text.find("1 3L 2L 1 -9\r\n OTU3 OTU1 OTU2\r\n Width Length\r\n 5 4E-3\r\n 2.25 1.5\r\n 3 -9\r\n"),
            std::string::npos)
      << text;
}

TEST_F(Session, OnlyTheLinesOfARectangularMatrixMove) {
  const std::string path = folder.CopyFixture("all-types.qmx");
  const struct {
    const char* what;
    int matrix;
    bool rows;
    int from, to;
  } refused[] = {
      {"the heading row", 1, true, 0, 2},
      {"onto the heading row", 1, true, 2, 0},
      {"beyond the last row", 1, true, 1, 4},
      {"the labels column", 1, false, 0, 1},
      {"beyond the last column", 1, false, 3, 1},
      {"a row of a symmetric matrix", 2, true, 1, 3},
      {"a column of a symmetric matrix", 2, false, 3, 1},
      {"a row of a tree", 5, true, 1, 2},
      {"a column of a graph", 7, false, 1, 3},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    TMveditModel m;
    m.Start({path});
    m.SpinChanged(c.matrix);
    std::vector<std::vector<std::string>> before;
    for (int r = 0; r < m.Grid.RowCount(); ++r) before.push_back(Row(m, r));
    if (c.rows) {
      m.RowMoved(c.from, c.to);
    } else {
      m.ColumnMoved(c.from, c.to);
    }
    // Every grid row is compared with its copy from before the move.
    for (int r = 0; r < m.Grid.RowCount(); ++r) EXPECT_EQ(Row(m, r), before[static_cast<std::size_t>(r)]);
    // A refused move leaves both change flags clear.
    EXPECT_FALSE(m.MatrixChanged);
    EXPECT_FALSE(m.FileChanged);
  }
}

TEST_F(Session, AMoveInANewMatrixIsAnEditThatIsSaved) {
  TMveditModel m;
  m.Start({});  // untouched, so not written unless the user changes it
  m.RowMoved(7, 1);
  // The move alone makes the new matrix count as edited.
  EXPECT_FALSE(m.BlankMatrix);
  EXPECT_EQ(m.Grid.Cell(0, 1), "R7");
  // The empty cells are then filled with "-1", so the save can go ahead.
  m.MissingEditExit("-1");
  boxes.Answer(mrYes);  // fill the empty cells with it
  const std::string path = folder.File("moved.qmx");
  dialogs.AnswerFile(path);
  ASSERT_TRUE(m.SaveFileAsCommand()) << boxes.LastText();
  auto back = ReadBack(path);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->GetCell(1, 0), "R7");
  // The former first row now follows the moved "R7".
  EXPECT_EQ(back[0]->GetCell(2, 0), "R1");
}

TEST_F(Session, SettingsThatCannotBeWrittenStopNeitherSavingNorOpeningNorClosing) {
  const std::string path = folder.CopyFixture("all-types.qmx");
  // The settings folder lies under a plain file, so no settings file can be written.
  const std::string blocker = folder.File("blocker");
  WriteBytes(blocker, "x");
  // The settings path is built under XDG_CONFIG_HOME, and a plain file stands in its way.
  setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
  TMveditModel m;
  m.Start({});
  FillValues(m, "2");
  const std::string copy = folder.File("new.qmx");
  dialogs.AnswerFile(copy);
  // Saving the data succeeds even though no settings file can be written.
  EXPECT_TRUE(m.SaveFileAsCommand()) << boxes.LastText();
  EXPECT_EQ(ReadBack(copy).size(), 1u);
  EXPECT_FALSE(m.FileChanged);

  dialogs.AnswerFile(path);
  m.OpenFile();
  EXPECT_EQ(m.FileName, path);
  EXPECT_EQ(m.MatrixList.size(), 8u);

  EXPECT_TRUE(m.CloseQuery());
  EXPECT_FALSE(boxes.Boxes().empty());
  // On closing, the settings failure is reported with a message that names the path.
  EXPECT_NE(boxes.LastText().find("blocker"), std::string::npos) << boxes.LastText();
}

}  // namespace
