/*
 * Drives the platform's forms and controls offscreen as a user would, through the input helpers
 * for keys, clicks, drags, hovers and pop-up menus, then checks what the controls hold and what
 * their toolkit widgets show. SampleForm adds each event its controls raise as a text to its log,
 * so a test compares the exact sequence. Changes a program makes through setters are expected to
 * raise no event and so leave no entry. Modal runs and menus are driven by steps posted with
 * Deferred before the call that blocks, so each step runs inside that call's event loop. Error and
 * message boxes go to the fixture's answered boxes instead of waiting on a user.
 */
#include "QtTestSupport.h"

#include "platform/CustomControl.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "platform/StdControls.h"
#include "platform/StringGrid.h"
#include "platform/TextMetrics.h"
#include "platform/qt/Peer.h"
#include "rtl/Exception.h"
#include "rtl/TextChars.h"
#include "tests/platform/AnsweredMessageBoxes.h"
#include "tests/support/GenerousWait.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace plat;
using platform_test::Deferred;
using platform_test::WindowTest;

// A form with one of each standard control; every event writes to the log.
class SampleForm : public Form {
 public:
  // "SampleF" is the name the form is looked up by; the close test finds it as "samplef" and
  // "SAMPLEF", so lookups ignore case.
  SampleForm() : Form("SampleF") {
    SetCaption("Sample");
    SetBounds(100, 100, 460, 420);
    top = &Add<Panel>();
    top->SetBounds(0, 0, 460, 40);
    top->SetAlign(Align::Top);
    // The aligned-children test expects the status bar on the form's lowest edge and the bottom
    // panel directly above it, with the page control filling what is left between the two panels.
    status = &Add<StatusBar>();
    bottom = &Add<Panel>();
    bottom->SetBounds(0, 0, 460, 44);
    bottom->SetAlign(Align::Bottom);

    edit = &top->Add<Edit>();
    edit->SetBounds(4, 8, 100, 24);
    // The whole text is logged at each change, so typing "Ab1" logs "edit A", "edit Ab", "edit
    // Ab1", and a Backspace logs one more entry.
    edit->OnChange = [this] { log.push_back("edit " + edit->Text()); };
    spin = &top->Add<SpinEdit>();
    spin->SetBounds(110, 8, 60, 24);
    // With values limited to 1..3, three Up presses from 1 log only two changes, because the third
    // press leaves the value at 3.
    spin->SetRange(1, 3);
    spin->OnChange = [this] { log.push_back("spin " + std::to_string(spin->Value())); };
    check = &top->Add<CheckBox>("Labels");
    check->SetBounds(180, 8, 80, 24);
    check->OnClick = [this] { log.push_back(std::string("check ") + (check->Checked() ? "on" : "off")); };
    combo = &top->Add<ComboBox>(ComboStyle::DropDownList);
    combo->SetBounds(270, 8, 180, 24);
    combo->SetItems({"Rectangular", "Symmetric (dissimilarity)", "Symmetric (similarity)"});
    // The index is set before OnChange is assigned, and a program's own change logs nothing
    // anyway, so the log starts empty.
    combo->SetItemIndex(0);
    combo->OnChange = [this] { log.push_back("combo " + std::to_string(combo->ItemIndex())); };

    pages = &Add<PageControl>();
    pages->SetBounds(0, 40, 460, 300);
    pages->SetAlign(Align::Client);
    auto& first = pages->AddPage("&Grid");
    auto& second = pages->AddPage("&Choices");
    grid = &first.Add<StringGrid>();
    grid->SetBounds(0, 0, 440, 200);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    // Row 0 and column 0 act as fixed cells: the grid test expects SetCurrent(0, 2) to be ignored
    // until SetFixedCols(0).
    grid->SetOptions(goEditing | goTabs);
    grid->SetCell(0, 0, "Rows\\Cols");
    // Called with the column, the row and the editor's whole text at each change, before Enter
    // commits the cell.
    grid->OnSetEditText = [this](int c, int r, const std::string& t) {
      log.push_back("cell " + std::to_string(c) + "," + std::to_string(r) + "=" + t);
    };
    radio = &second.Add<RadioGroup>("Mode");
    radio->SetBounds(8, 8, 150, 100);
    radio->SetItems({"ask", "overwrite", "append"});
    radio->SetItemIndex(0);
    radio->OnClick = [this] { log.push_back("radio " + std::to_string(radio->ItemIndex())); };
    list = &second.Add<ListBox>();
    list->SetBounds(170, 8, 150, 100);
    list->SetItems({"first", "second", "third"});
    list->OnClick = [this] { log.push_back("list " + std::to_string(list->ItemIndex())); };
    memo = &second.Add<Memo>();
    memo->SetBounds(8, 120, 300, 60);

    compute = &bottom->Add<Button>("Compute");
    compute->SetBounds(4, 8, 80, 28);
    // The text after '|' is the long hint, which the hover test expects to see in the application
    // hint.
    compute->SetHint("Run module|Execute this program module");
    compute->OnClick = [this] { log.push_back("compute"); };
    plot = &bottom->Add<SpeedButton>();
    plot->SetBounds(90, 8, 28, 28);
    plot->SetGroupIndex(1);
    // Both speed buttons share group 1 and allow all up, so at most one of them is down, and
    // clicking the one that is down raises it.
    plot->SetAllowAllUp(true);
    plot->OnClick = [this] { log.push_back(std::string("plot ") + (plot->Down() ? "down" : "up")); };
    labels = &bottom->Add<SpeedButton>();
    labels->SetBounds(120, 8, 28, 28);
    labels->SetGroupIndex(1);
    labels->SetAllowAllUp(true);
    gauge = &bottom->Add<ProgressGauge>();
    gauge->SetBounds(154, 8, 180, 28);
    label = &bottom->Add<Label>("Matrix: ");
    label->SetBounds(340, 8, 60, 28);

    auto& file = Menu().Add("&File");
    // Menu().Find("Print") later returns this item, so the search ignores the '&' that marks the
    // accelerator letter.
    print = &file.Add(
        "&Print", "Print the plot", [this] { log.push_back("print"); }, scCtrl | 'P');
    file.Add("-");
    file.Add(
        "C&lose", "Close this window", [this] { Close(); }, scCtrl | (vk::F1 + 3));
  }

  // Each control's event handler appends one entry here, and the tests compare the whole sequence.
  std::vector<std::string> log;
  Panel *top, *bottom;
  StatusBar* status;
  Edit* edit;
  SpinEdit* spin;
  CheckBox* check;
  ComboBox* combo;
  PageControl* pages;
  StringGrid* grid;
  RadioGroup* radio;
  ListBox* list;
  Memo* memo;
  Button* compute;
  SpeedButton* plot;
  SpeedButton* labels;
  ProgressGauge* gauge;
  Label* label;
  MenuItem* print;
};

class FormTest : public WindowTest {
 protected:
  SampleForm& ShowSample() {
    auto& form = CreateForm<SampleForm>();
    form.ShowForm();
    // Flushing lets the toolkit show the form and lay it out before any synthetic input is sent to
    // it.
    input::Flush();
    return form;
  }
};

TEST_F(FormTest, TextControlsTakeTypedKeys) {
  auto& form = ShowSample();
  form.edit->SetFocus();
  input::TypeText(*form.edit, "Ab1");
  input::PressKey(*form.edit, vk::Back);
  EXPECT_EQ(form.edit->Text(), "Ab");
  EXPECT_EQ(form.log, (std::vector<std::string>{"edit A", "edit Ab", "edit Ab1", "edit Ab"}));

  form.memo->SetText("line 1\r\nline 2");
  EXPECT_EQ(form.memo->Lines(), (std::vector<std::string>{"line 1", "line 2"}));
  // Text() ends each line with CR LF, the last line too, so the text read back has one more CR LF
  // than the text that was set.
  EXPECT_EQ(form.memo->Text(), "line 1\r\nline 2\r\n");
  // Windows-1252 text shows as such and comes back, as what the user sees, in UTF-8.
  form.memo->SetLines({"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"});
  // The first line is given as single-byte Windows-1252 and the second as UTF-8, and both read
  // back as the same UTF-8 bytes.
  EXPECT_EQ(form.memo->Lines(), (std::vector<std::string>{"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}));
}

// An edit's limits count characters, typed or pasted, and a cut never splits
// one, however many bytes or toolkit units it takes; positions count
// characters too.
TEST_F(FormTest, AnEditsLimitsAndPositionsCountCharacters) {
  // lodz is four characters in seven bytes (2 + 2 + 1 + 2), and leaf is one character in four
  // bytes, which is two UTF-16 units in the toolkit.
  const std::string lodz =
                        "\xC5\x82\xC3\xB3"
                        "d\xC5\xBA",
                    leaf = "\xF0\x9F\x8C\xBF";
  auto& form = ShowSample();
  Edit& edit = *form.edit;
  edit.SetText("");
  edit.SetFocus();
  edit.SetMaxLength(5);
  input::TypeText(edit, lodz + "xyz");
  input::Flush();
  // A limit of five characters keeps the four letters of lodz and the "x", and drops "yz".
  EXPECT_EQ(edit.Text(), lodz + "x");
  edit.SelectAll();
  QApplication::clipboard()->setText(QString::fromStdString(leaf + leaf + leaf + leaf + leaf + leaf + leaf));
  input::PressKey(edit, 'V', ssCtrl);
  input::Flush();
  // Seven leaves are pasted over the selected text and five are kept: the cut counts characters,
  // not bytes (20) or UTF-16 units (10).
  EXPECT_EQ(edit.Text(), leaf + leaf + leaf + leaf + leaf) << "a paste is cut between characters";
  edit.SetMaxBytes(5);
  edit.SetText("");
  input::TypeText(edit, lodz);
  input::Flush();
  // A limit of five bytes keeps 2 + 2 + 1 bytes, because the last letter would bring the text to
  // seven bytes.
  EXPECT_EQ(edit.Text(),
            "\xC5\x82\xC3\xB3"
            "d")
      << "five bytes: two letters of two and one of one";

  edit.SetMaxBytes(100);
  edit.SetText("a" + leaf + "b");
  // Positions count characters, so 1..2 spans the leaf alone, although in the widget it covers
  // UTF-16 positions 1..3.
  edit.SetSelection(1, 2);
  EXPECT_EQ(edit.SelStart(), 1);
  EXPECT_EQ(edit.SelEnd(), 2);
  EXPECT_EQ(qobject_cast<QLineEdit*>(edit.Peer().widget.data())->selectedText().toStdString(), leaf);
}

// An edit's limits count letters: a character with the combining marks after
// it is one. What goes beyond them is dropped in whole letters of what was
// put in: a pasted letter with its mark, a mark typed onto a letter alone.
TEST_F(FormTest, AnEditsLimitsCountALetterWithItsMarksAsOne) {
  const std::string mark = "\xCC\x88", u = "u" + mark;  // "ü" as u and a combining diaeresis
  // In bytes, "abu" plus a typed mark is 3 + 2 = 5, which is over 4, so the mark is dropped. "ab"
  // plus a pasted u with its mark is 2 + 1 + 2 = 5, so the whole letter is dropped, even though
  // the "u" alone would fit.
  const struct {
    const char* name;
    std::string text;  // in the edit, the caret at its end
    int letters, bytes;
    std::string typed, pasted;
    std::string result;
  } cases[] = {
      {"typed letters with marks count one each", "", 3, 100, u + u + u + "x", "", u + u + u},
      {"a mark typed onto the last letter", "abu", 3, 100, mark, "", "abu" + mark},
      {"a paste cut between whole letters", "", 2, 100, "", u + u + u, u + u},
      {"a mark beyond the room in bytes goes alone", "abu", 10, 4, mark, "", "abu"},
      {"a letter beyond the room in bytes goes with its mark", "ab", 10, 4, "", u, "ab"},
  };
  auto& form = ShowSample();
  Edit& edit = *form.edit;
  edit.SetFocus();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The limits are widened first so that the previous case's narrow limits cannot cut this
    // case's starting text.
    edit.SetMaxLength(100);
    edit.SetMaxBytes(100);
    edit.SetText(c.text);
    // Putting the caret at the character count of the text makes typing and pasting append.
    edit.SetSelection(static_cast<int>(rtl::CharacterCount(c.text)), static_cast<int>(rtl::CharacterCount(c.text)));
    edit.SetMaxLength(c.letters);
    edit.SetMaxBytes(c.bytes);
    input::TypeText(edit, c.typed);
    if (!c.pasted.empty()) {
      QApplication::clipboard()->setText(QString::fromStdString(c.pasted));
      input::PressKey(edit, 'V', ssCtrl);
    }
    input::Flush();
    EXPECT_EQ(edit.Text(), c.result);
  }
}

TEST_F(FormTest, ChoiceControlsFollowKeysAndClicks) {
  auto& form = ShowSample();
  form.spin->SetFocus();
  input::PressKey(*form.spin, vk::Up);
  input::PressKey(*form.spin, vk::Up);
  // The value goes 1 to 2 to 3 and then stays, so the log gets "spin 2" and "spin 3" and no third
  // entry.
  input::PressKey(*form.spin, vk::Up);  // stops at the maximum
  EXPECT_EQ(form.spin->Value(), 3);

  input::Click(*form.check);
  EXPECT_TRUE(form.check->Checked());

  form.combo->SetFocus();
  input::PressKey(*form.combo, vk::Down);
  EXPECT_EQ(form.combo->ItemIndex(), 1);
  form.combo->SetItemIndex(2);  // a program's change is no user's choice: no event

  form.pages->SetActivePageIndex(1);
  // The radio group and list are on the second page, which must be shown before they can take
  // focus and clicks.
  input::Flush();
  form.radio->SetFocus();
  input::PressKey(*form.radio, vk::Down);
  EXPECT_EQ(form.radio->ItemIndex(), 1);
  // A click near the list's top-left selects the first item, logging "list 0", and Down then moves
  // to index 1.
  input::Click(*form.list, 20, 5);
  input::PressKey(*form.list, vk::Down);
  EXPECT_EQ(form.list->ItemIndex(), 1);

  EXPECT_EQ(form.log,
            (std::vector<std::string>{"spin 2", "spin 3", "check on", "combo 1", "radio 1", "list 0", "list 1"}));
}

TEST_F(FormTest, GridEditsInPlaceAndKeepsFixedCellsOutOfReach) {
  auto& form = ShowSample();
  StringGrid& grid = *form.grid;
  EXPECT_EQ(grid.Cell(0, 0), "Rows\\Cols");
  grid.SetFocus();
  grid.SetCurrent(1, 1);
  input::TypeText(grid, "42");
  // Enter commits the cell and moves down, so the current row becomes 2.
  input::PressKey(grid, vk::Return);
  input::Flush();
  EXPECT_EQ(grid.Cell(1, 1), "42");
  // The cell takes the editor's text at each change, as it is typed.
  EXPECT_EQ(form.log, (std::vector<std::string>{"cell 1,1=4", "cell 1,1=42"}));
  EXPECT_EQ(grid.Row(), 2) << "Enter goes on to the cell below";

  // Column 0 is still fixed, so the current cell stays at (1, 2).
  grid.SetCurrent(0, 2);  // a fixed cell never becomes current
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(grid.Row(), 2);

  grid.SetFixedCols(0);  // the row labels become editable
  grid.SetCurrent(0, 2);
  EXPECT_EQ(grid.Col(), 0);
  // Shrinking to two rows keeps row 1 and its "42".
  grid.SetRowCount(2);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cell(1, 1), "42");
}

// Drags with the left button from the centre of one cell to the centre of another.
void DragCell(StringGrid& grid, int fromCol, int fromRow, int toCol, int toRow) {
  const Rect from = grid.CellRect(fromCol, fromRow), to = grid.CellRect(toCol, toRow);
  ASSERT_GT(from.Width(), 0);
  ASSERT_GT(to.Width(), 0);
  // The drag runs from the midpoint of one cell's rectangle to the midpoint of the other's.
  input::Drag(grid, (from.left + from.right) / 2, (from.top + from.bottom) / 2, (to.left + to.right) / 2,
              (to.top + to.bottom) / 2);
  input::Flush();
}

TEST_F(FormTest, GridRowsAndColumnsAreDraggedByTheirFixedCells) {
  auto& form = ShowSample();
  StringGrid& grid = *form.grid;
  const GridOptions both = goEditing | goRowMoving | goColMoving;
  // Worked example: dragging row 1's label to row 3 orders the rows R2, R3, R1, and the current
  // cell (1, 1) moves with its row to (1, 3). A column that is dragged takes its width with it, so
  // "90 60" becomes "60 90". A drop onto the heading row or the labels column moves nothing.
  const struct {
    const char* what;
    GridOptions options;
    int fromCol, fromRow, toCol, toRow;
    const char* moved;
    const char* cells;
    int currentCol, currentRow;  // where the current cell (1, 1) went; -1: not looked at
    const char* widths;          // of columns 1 and 2, set to 90 and 60
  } cases[] = {
      {"a row down by its label", both, 0, 1, 0, 3, "row 1 to 3", "Rows\\Cols C1 C2|R2 a2 b2|R3 a3 b3|R1 a1 b1", 1, 3,
       "90 60"},
      {"a row up past the current one", both, 0, 3, 0, 1, "row 3 to 1", "Rows\\Cols C1 C2|R3 a3 b3|R1 a1 b1|R2 a2 b2",
       1, 2, "90 60"},
      {"a column by its heading, with its width", both, 1, 0, 2, 0, "column 1 to 2",
       "Rows\\Cols C2 C1|R1 b1 a1|R2 b2 a2|R3 b3 a3", 2, 1, "60 90"},
      {"not onto the heading row", both, 0, 2, 0, 0, "", "Rows\\Cols C1 C2|R1 a1 b1|R2 a2 b2|R3 a3 b3", 1, 1, "90 60"},
      {"not onto the labels column", both, 2, 0, 0, 0, "", "Rows\\Cols C1 C2|R1 a1 b1|R2 a2 b2|R3 a3 b3", 1, 1,
       "90 60"},
      {"rows stay without row moving", goEditing | goColMoving, 0, 1, 0, 3, "",
       "Rows\\Cols C1 C2|R1 a1 b1|R2 a2 b2|R3 a3 b3", 1, 1, "90 60"},
      {"columns stay without column moving", goEditing | goRowMoving, 1, 0, 2, 0, "",
       "Rows\\Cols C1 C2|R1 a1 b1|R2 a2 b2|R3 a3 b3", 1, 1, "90 60"},
      {"a drag over values selects", both, 1, 1, 1, 3, "", "Rows\\Cols C1 C2|R1 a1 b1|R2 a2 b2|R3 a3 b3", -1, -1,
       "90 60"},
      {"the corner is no handle", both, 0, 0, 0, 2, "", "Rows\\Cols C1 C2|R1 a1 b1|R2 a2 b2|R3 a3 b3", 1, 1, "90 60"},
  };
  std::string moved;
  // The callbacks append to moved, which stays empty when a drag moves nothing and so matches the
  // expected "".
  grid.OnRowMoved = [&](int from, int to) { moved += "row " + std::to_string(from) + " to " + std::to_string(to); };
  grid.OnColumnMoved = [&](int from, int to) {
    moved += "column " + std::to_string(from) + " to " + std::to_string(to);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    grid.SetOptions(c.options);
    // Texts and widths are set again for every case, because an earlier case may have moved rows
    // or columns.
    for (int r = 1; r <= 3; ++r) {
      grid.SetCell(0, r, "R" + std::to_string(r));
      grid.SetCell(1, r, "a" + std::to_string(r));
      grid.SetCell(2, r, "b" + std::to_string(r));
    }
    grid.SetCell(1, 0, "C1");
    grid.SetCell(2, 0, "C2");
    grid.SetColWidth(1, 90);
    grid.SetColWidth(2, 60);
    grid.SetFocus();
    grid.SetCurrent(1, 1);
    input::Flush();
    // Cleared after the setup so that only the drag's own moves are compared.
    moved.clear();
    DragCell(grid, c.fromCol, c.fromRow, c.toCol, c.toRow);
    EXPECT_EQ(moved, c.moved);
    std::string cells;
    for (int r = 0; r < grid.RowCount(); ++r)
      for (int col = 0; col < grid.ColCount(); ++col)
        cells += std::string(col == 0 ? (r == 0 ? "" : "|") : " ") + grid.Cell(col, r);
    EXPECT_EQ(cells, c.cells);
    if (c.currentCol >= 0) {
      EXPECT_EQ(grid.Col(), c.currentCol);
      EXPECT_EQ(grid.Row(), c.currentRow);
    }
    EXPECT_EQ(std::to_string(grid.ColWidth(1)) + " " + std::to_string(grid.ColWidth(2)), c.widths);
  }
}

TEST_F(FormTest, GridShowsItsOwnersTextsAndTheirWholeTextAsTooltip) {
  auto& form = ShowSample();
  StringGrid& grid = *form.grid;
  // The owner keeps a million rows; the grid asks only for the cells it shows.
  std::vector<std::string> asked;
  grid.SetCellSource([&](int col, int row) {
    // The record stops at 1000 entries, which is also the bound the test checks, so asking for
    // every one of the million rows cannot grow it without end.
    if (asked.size() < 1000) asked.push_back(std::to_string(col) + "," + std::to_string(row));
    return col == 1 && row == 1 ? std::string("3.53836475741151E+000") : "r" + std::to_string(row);
  });
  grid.SetRowCount(1000000);
  // After the source and the row count change, the grid is told to read its cells again before it
  // repaints.
  grid.CellsChanged();
  input::Flush();
  form.Repaint();
  // Fewer than 1000 requests for a million rows shows that only the shown cells were asked for.
  EXPECT_LT(asked.size(), 1000u);
  EXPECT_EQ(grid.Cell(0, 999999), "r999999");
  EXPECT_EQ(grid.CellHint(1, 1), "3.53836475741151E+000");
  // A text set on a grid with a source goes nowhere: the owner's edits reach it by OnSetEditText.
  grid.SetCell(2, 2, "lost");
  // With a source set, Cell reads from the source, so "lost" is never seen and the cell still
  // reads "r2".
  EXPECT_EQ(grid.Cell(2, 2), "r2");
  grid.SetCurrent(1, 2);
  grid.SetFocus();
  input::TypeText(grid, "9");
  input::PressKey(grid, vk::Return);
  input::Flush();
  EXPECT_EQ(form.log.back(), "cell 1,2=9");
  EXPECT_EQ(grid.Cell(1, 2), "r2") << "the owner did not store it";

  grid.FitColWidthTo(1, "3.53836475741151E+000");
  // The fitted width is expected to be larger than the bare text width, so some margin is added to
  // the text.
  EXPECT_GT(grid.ColWidth(1), TextWidthIn(grid, "3.53836475741151E+000"));
  grid.FitColWidthTo(2, "x");
  // Column 0's width serves as the default width, and fitting never goes below it.
  EXPECT_EQ(grid.ColWidth(2), grid.ColWidth(0)) << "never narrower than the default";
}

TEST_F(FormTest, TextShowsAsUtf8WhenValidElseAsWindows1252AndComesBackInUtf8) {
  auto& form = ShowSample();
  auto& utf8 = form.Add<Label>("Z\xC3\xBCrich");
  auto& cp1252 = form.Add<Label>("Z\xFCrich");
  EXPECT_EQ(qobject_cast<QLabel*>(utf8.Peer().widget.data())->text(), QString::fromUtf8("Z\xC3\xBCrich"));
  // Both labels hold the same word, one in UTF-8 bytes and one in Windows-1252 bytes, and both
  // show the same toolkit text.
  EXPECT_EQ(qobject_cast<QLabel*>(cp1252.Peer().widget.data())->text(), QString::fromUtf8("Z\xC3\xBCrich"));
  form.SetCaption("Mvedit 1.07b : /data/Z\xC3\xBCrich.qmx");
  EXPECT_EQ(form.Caption(), "Mvedit 1.07b : /data/Z\xC3\xBCrich.qmx");
  form.edit->SetText("");
  form.edit->SetFocus();
  input::TypeText(*form.edit, "K\xC3\xB6ln");
  input::Flush();
  EXPECT_EQ(form.edit->Text(), "K\xC3\xB6ln") << "what the user types comes back as Linux has it";
}

// A label shows its caption as it is written, whatever it holds: file names
// may hold what the toolkit would otherwise read as markup.
TEST_F(FormTest, ALabelShowsEveryCharacterOfItsCaption) {
  auto& form = ShowSample();
  // Each caption holds tags or an entity, which the toolkit would drop or replace if it read the
  // caption as rich text.
  for (const char* caption : {"/data/<b>1</b>.qmx", "<i>site</i> B.qmx", "a &lt; b.qmx"}) {
    auto& label = form.Add<Label>(caption);
    // If the label showed the caption as rich text, the tags would vanish and its size hint would
    // fall below the width of the whole caption.
    EXPECT_GE(label.Peer().widget->sizeHint().width(), TextWidthIn(label, caption)) << caption;
    label.SetCaption(std::string(caption) + "2");
    EXPECT_GE(label.Peer().widget->sizeHint().width(), TextWidthIn(label, std::string(caption) + "2")) << caption;
  }
}

// Every text the platform shows in a label is text as it is, never markup:
// the status bar's, a tool tip's (a hint, a grid cell's whole text) and a
// message box's; file names and labels may hold what the toolkit would read
// as markup.
TEST_F(FormTest, StatusBarsHintsAndMessagesShowEveryCharacter) {
  auto& form = ShowSample();
  const std::string name = "/data/<b>1</b>.qmx";
  form.status->SetSimpleText(name);
  form.status->SetPanels({60, 60});
  form.status->SetPanelText(0, name);
  EXPECT_EQ(form.status->SimpleText(), name);
  EXPECT_EQ(form.status->PanelText(0), name);
  // Every label inside the form, the status bar's included, must use the plain-text format.
  for (QLabel* label : form.Peer().widget->findChildren<QLabel*>()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
  }

  form.compute->ShowHintBelow(name, {0, 0, 10, 10});
  EXPECT_EQ(ShownHint(), name);
  form.grid->SetCellSource([&](int, int) { return name; });
  form.grid->CellsChanged();
  EXPECT_EQ(form.grid->CellHint(1, 1), name);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* tip = qobject_cast<QLabel*>(widget);
    if (tip == nullptr || !tip->isVisible()) continue;
    QTextDocument shown;
    // The tip is read the way the toolkit would read it, as plain text or as HTML, so a tip shown
    // as HTML would lose its tags and fail the comparison.
    if (tip->textFormat() == Qt::PlainText || !Qt::mightBeRichText(tip->text()))
      shown.setPlainText(tip->text());
    else
      shown.setHtml(tip->text());
    EXPECT_EQ(shown.toPlainText().toStdString(), name) << "the tool tip shows the hint whole";
  }

  platform_test::AnsweredMessageBoxes shown(*boxesInstalled.Replaced());
  Qt::TextFormat format = Qt::RichText;
  // The format is read from the active modal widget while the box is shown, since it is only there
  // during that time.
  shown.WhileShown = [&] { format = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->textFormat(); };
  ShowInformationMessage(name);
  ASSERT_EQ(shown.Texts(), std::vector<std::string>{name});
  EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(FormTest, ButtonsAndMenus) {
  auto& form = ShowSample();
  input::Click(*form.compute);
  form.print->Click();
  form.print->SetEnabled(false);
  // A disabled item ignores Click, so the log holds one "print" entry.
  form.print->Click();
  EXPECT_EQ(form.log, (std::vector<std::string>{"compute", "print"}));
  EXPECT_EQ(form.Menu().Find("Print"), form.print);
  EXPECT_EQ(form.print->GetShortCut(), scCtrl | 'P');
}

TEST_F(FormTest, PopupMenuShowsItsItemsAndActsOnTheChoice) {
  auto& form = ShowSample();
  // A parentless MenuItem serves as a stand-alone pop-up menu.
  MenuItem menu(nullptr);
  std::vector<std::string> chosen;
  menu.Add("&Copy", {}, [&] { chosen.push_back("copy"); });
  menu.Add("-");
  menu.Add("&Paste", {}, [&] { chosen.push_back("paste"); }).SetEnabled(false);
  form.edit->SetFocus();
  int exits = 0;
  form.edit->OnExit = [&] { ++exits; };
  std::vector<input::PopupItem> seen;
  bool pasteTaken = true;
  Deferred later;
  bool separatorHasText = true;
  // This step is posted before PopupMenuAt, which blocks until its menu closes, so it runs while
  // the menu is up.
  later.Post([&] {
    seen = input::PopupMenuItems();
    // A separator with a text would show as a section titled "-".
    auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    separatorHasText =
        shown == nullptr || !shown->actions().at(1)->isSeparator() || !shown->actions().at(1)->text().isEmpty();
    // Choosing a disabled item returns false, and the menu closes without running any action.
    pasteTaken = input::ChoosePopupItem("Paste");  // disabled: the menu closes without a choice
  });
  PopupMenuAt(menu, form.ClientToScreen({10, 10}));
  EXPECT_EQ(seen, (std::vector<input::PopupItem>{{"&Copy", true}, {"-", true}, {"&Paste", false}}));
  EXPECT_FALSE(separatorHasText);
  EXPECT_FALSE(pasteTaken);
  EXPECT_TRUE(chosen.empty());
  EXPECT_TRUE(input::PopupMenuItems().empty()) << "closed";

  later.Post([&] { input::ChoosePopupItem("Copy"); });
  PopupMenuAt(menu, form.ClientToScreen({10, 10}));
  // The item's action ran inside PopupMenuAt, before the call returned.
  EXPECT_EQ(chosen, std::vector<std::string>{"copy"}) << "the item acted before the menu returned";
  input::Flush();
  EXPECT_TRUE(form.edit->Focused()) << "a pop-up menu leaves the focus where it was";
  // OnExit never fired, so the edit kept its focus the whole time the menu was up.
  EXPECT_EQ(exits, 0);
}

TEST_F(FormTest, FocusMovesAlongTheTabOrder) {
  auto& form = ShowSample();
  form.edit->SetFocus();
  ASSERT_TRUE(form.edit->Focused());
  // The tab order follows the order of creation: spin was added right after edit in the top panel.
  form.SelectNextControl(true);
  EXPECT_FALSE(form.edit->Focused());
  EXPECT_TRUE(form.spin->Focused()) << "the control made after it";
  form.SelectNextControl(false);
  EXPECT_TRUE(form.edit->Focused());
}

TEST_F(FormTest, SpinButtonArrowsAndRadioButtonsReportTheUsersClicks) {
  auto& form = CreateForm<Form>("SpinRadioF");
  form.SetClientSize(200, 120);
  auto& spin = form.Add<SpinButton>();
  spin.SetBounds(10, 10, 18, 40);
  auto& box = form.Add<GroupBox>("Points");
  box.SetBounds(40, 10, 150, 100);
  RadioButton* radios[3];
  std::vector<std::string> log;
  for (int i = 0; i < 3; ++i) {
    radios[i] = &box.Add<RadioButton>("R" + std::to_string(i));
    radios[i]->SetBounds(8, 20 + 24 * i, 100, 20);
    radios[i]->OnClick = [&log, i] { log.push_back("radio " + std::to_string(i)); };
  }
  spin.OnUpClick = [&log] { log.push_back("up"); };
  spin.OnDownClick = [&log] { log.push_back("down"); };
  form.ShowForm();
  input::Flush();

  // The spin button is 40 high, so y = 5 falls in the upper arrow and y = 35 in the lower arrow.
  input::Click(spin, 9, 5);
  input::Click(spin, 9, 35);
  // ClickUp raises the event just as a user's click does, unlike SetChecked on the radio button
  // below.
  spin.ClickUp();
  radios[2]->SetChecked(true);  // a program's check is not the user's click
  input::Click(*radios[0], 8, 10);
  input::Click(*radios[0], 8, 10);  // already checked: nothing happens
  // A program's Click on a radio button logs its click and checks it, which unchecks its siblings
  // in the group box.
  radios[1]->Click();
  EXPECT_EQ(log, (std::vector<std::string>{"up", "down", "up", "radio 0", "radio 1"}));
  EXPECT_FALSE(radios[0]->Checked()) << "one radio button of a parent is checked at a time";
  EXPECT_TRUE(radios[1]->Checked());
  EXPECT_FALSE(radios[2]->Checked());

  log.clear();
  spin.SetEnabled(false);
  // Disabling the group box also stops its radio buttons from taking clicks.
  box.SetEnabled(false);
  spin.ClickDown();
  input::Click(spin, 9, 5);
  radios[2]->Click();
  EXPECT_TRUE(log.empty()) << "disabled controls take no clicks";
}

TEST_F(FormTest, SpeedButtonsOfAGroupAreDownOneAtATime) {
  auto& form = ShowSample();
  SpeedButton& plot = *form.plot;
  SpeedButton& labels = *form.labels;
  struct Step {
    SpeedButton* clicked;
    bool byMouse;
    bool plotDown;
    bool labelsDown;
  };
  // Steps: a mouse click on plot puts it down; labels then goes down and plot up; labels clicked
  // again goes up, since all-up is allowed. The same sequence is then repeated with Click() from
  // code.
  const Step steps[] = {
      {&plot, true, true, false},  {&labels, true, false, true}, {&labels, true, false, false},
      {&plot, false, true, false}, {&plot, false, false, false}, {&labels, false, false, true},
  };
  for (const auto& step : steps) {
    if (step.byMouse) {
      input::Click(*step.clicked);
    } else {
      step.clicked->Click();
    }
    EXPECT_EQ(plot.Down(), step.plotDown);
    EXPECT_EQ(labels.Down(), step.labelsDown);
  }
  labels.SetAllowAllUp(false);
  input::Click(labels);  // without all-up, the down button stays down
  EXPECT_TRUE(labels.Down());
  // Only plot has an OnClick handler, so the first entry in the log is its first click.
  EXPECT_EQ(form.log.front(), "plot down");
}

// A 16 x 16 bitmap file of one colour (24 bits, rows bottom up, blue first);
// with `whiteCorner` its bottom-left pixel is white.
std::vector<std::uint8_t> SolidBitmap(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                      bool whiteCorner = false) {
  // 16 × 16 pixels of 3 bytes each is 768 bytes, which with the 54 bytes before the pixels makes
  // 822. A row is 48 bytes, a multiple of four, so no padding is needed.
  const std::uint32_t side = 16, pixelBytes = side * side * 3, fileSize = 54 + pixelBytes;
  std::vector<std::uint8_t> bmp = {'B', 'M'};
  // Fields are written little-endian, lowest byte first.
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    bmp.push_back(static_cast<std::uint8_t>(v));
    bmp.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  put32(fileSize);
  put32(0);
  put32(54);
  put32(40);
  put32(side);
  put32(side);
  put16(1);
  put16(24);
  put32(0);
  put32(pixelBytes);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  // Each pixel is stored blue, green, red, as the format requires.
  for (std::uint32_t i = 0; i < side * side; ++i) bmp.insert(bmp.end(), {blue, green, red});
  // Rows are stored bottom up, so the first pixel at offset 54 is the bottom-left one.
  if (whiteCorner) std::fill_n(bmp.begin() + 54, 3, std::uint8_t{255});
  return bmp;
}

// The face's bottom-left colour is transparent: a face of one colour shows nothing.
TEST_F(FormTest, SpeedButtonFaceComesFromANamedBitmapResource) {
  static const std::vector<std::uint8_t> red = SolidBitmap(255, 0, 0, true);
  static const std::vector<std::uint8_t> allRed = SolidBitmap(255, 0, 0);
  // The names are registered in upper case, while the glyph below is asked for in mixed case.
  static const std::array<EmbeddedResource, 2> table = {{{"TESTREDGLYPH", red}, {"TESTALLREDGLYPH", allRed}}};
  RegisterResources(table);
  auto& form = ShowSample();
  form.plot->SetGlyphResource("TestRedGlyph");  // names are found without regard to case
  form.plot->Repaint();
  RasterImage face = GrabImage(*form.plot);
  ASSERT_GT(face.width, 0);
  std::uint32_t centre = face.pixels[static_cast<std::size_t>((face.height / 2) * face.width + face.width / 2)];
  // The mask drops the top byte, leaving the red, green and blue bytes to compare with pure red.
  EXPECT_EQ(centre & 0x00FFFFFFu, 0x00FF0000u);
  const auto centreOf = [&] {
    form.plot->Repaint();
    // The pixel is sampled at the same centre as the first grab, based on face's size.
    return GrabImage(*form.plot).pixels[static_cast<std::size_t>((face.height / 2) * face.width + face.width / 2)];
  };
  form.plot->SetGlyphResource("");  // an empty name leaves the face blank
  EXPECT_NE(centreOf() & 0x00FFFFFFu, 0x00FF0000u);
  form.plot->SetGlyphResource("TestAllRedGlyph");
  // The bottom-left corner of the all-red bitmap is red, so red becomes transparent and the centre
  // no longer shows red.
  EXPECT_NE(centreOf() & 0x00FFFFFFu, 0x00FF0000u);
}

TEST_F(FormTest, ExceptionFromAnEventShowsTheErrorBoxAndTheFormGoesOn) {
  auto& form = ShowSample();
  form.compute->OnClick = [] { throw rtl::Exception("Input file name is blank for input"); };
  input::Click(*form.compute);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  // The box shows the exception's message with a full stop added.
  EXPECT_EQ(boxes.LastText(), "Input file name is blank for input.");
  form.compute->OnClick = [&] { form.log.push_back("again"); };
  input::Click(*form.compute);
  // Only "again" is logged: the event loop went on after the exception, and the throwing handler
  // had been replaced.
  EXPECT_EQ(form.log, (std::vector<std::string>{"again"}));
}

TEST_F(FormTest, CloseQueryDecidesAndFreedFormsAreGone) {
  auto& form = ShowSample();
  bool busy = true;
  form.OnCloseQuery = [&](bool& canClose) { canClose = !busy; };
  form.OnClose = [&](CloseAction& action) {
    form.log.push_back("closed");
    action = CloseAction::Free;
  };
  EXPECT_TRUE(FormExists("samplef"));
  EXPECT_EQ(FindForm("SAMPLEF"), &form);
  form.Close();
  // OnCloseQuery refused while busy was true, so the form stays shown.
  EXPECT_TRUE(form.Visible());
  busy = false;
  form.Menu().Find("Close")->Click();
  EXPECT_EQ(form.log, (std::vector<std::string>{"closed"}));
  input::Flush();
  // OnClose asked for Free, and after the queued events ran, the form can no longer be found by
  // name.
  EXPECT_FALSE(FormExists("SampleF"));
}

TEST_F(FormTest, ClosingTheMainFormEndsTheEventLoopThoughAnotherFormStaysOpen) {
  auto& main = ShowSample();
  auto& other = CreateForm<Form>("OtherF");
  // The other form refuses every close, so only closing the main form can end the loop.
  other.OnCloseQuery = [](bool& canClose) { canClose = false; };
  other.ShowForm();
  QTimer::singleShot(0, [&main] { main.Close(); });
  // Should the loop go on, this ends it with another result.
  QTimer stuck;
  stuck.setSingleShot(true);
  QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  // If the loop went on, the timer would end it with exit code 1, failing the expectation instead
  // of hanging the test.
  stuck.start(testsupport::kGenerousWaitMs);
  EXPECT_EQ(RunApplication(), 0);
}

TEST_F(FormTest, HoverPutsTheLongHintInTheApplicationHint) {
  auto& form = ShowSample();
  std::vector<std::string> hints;
  SetOnHint([&] { hints.push_back(ApplicationHint()); });
  input::Hover(*form.compute);
  // The handler is removed before hints goes out of scope, so no later hint can reach a vector
  // that no longer exists.
  SetOnHint({});
  form.status->SetSimpleText(" " + ApplicationHint());
  EXPECT_EQ(hints, (std::vector<std::string>{"Execute this program module"}));
  EXPECT_EQ(form.status->SimpleText(), " Execute this program module");
}

TEST_F(FormTest, AlignedChildrenFollowTheClientArea) {
  auto& form = ShowSample();
  form.SetClientSize(500, 400);
  input::Flush();
  EXPECT_EQ(form.top->Bounds(), (Rect{0, 0, 500, 40}));
  EXPECT_EQ(form.status->Bounds().bottom, 400);
  EXPECT_EQ(form.bottom->Bounds().bottom, form.status->Top());
  // The pages fill the height between the top panel's 40 and the bottom panel's top, across the
  // full width of 500.
  EXPECT_EQ(form.pages->Bounds(), (Rect{0, 40, 500, form.bottom->Top()}));
}

TEST_F(FormTest, PlacementRoundTrip) {
  auto& form = ShowSample();
  WindowPlacement placement;
  placement.normal = {120, 80, 620, 480};
  form.SetPlacement(placement);
  input::Flush();
  EXPECT_EQ(form.GetPlacement().normal, placement.normal);
  EXPECT_EQ(form.GetPlacement().showCmd, 1);
}

// A small modal question with the three answers of the overwrite prompt.
class QuestionForm : public Form {
 public:
  QuestionForm() : Form("Task_oafF") {
    SetCaption("File exists!");
    SetBounds(200, 200, 300, 120);
    append = &Add<Button>("&Append");
    append->SetBounds(10, 60, 80, 28);
    // Append ends the modal show with mrYes and Overwrite ends it with mrOk; the Cancel kind gives
    // mrCancel, which Escape triggers.
    append->SetModalResult(mrYes);
    overwrite = &Add<Button>("&Overwrite");
    overwrite->SetBounds(100, 60, 80, 28);
    overwrite->SetModalResult(mrOk);
    cancel = &Add<Button>();
    cancel->SetBounds(190, 60, 80, 28);
    cancel->SetKind(ButtonKind::Cancel);
  }
  Button *append, *overwrite, *cancel;
};

TEST_F(FormTest, ModalFormsEndWithTheirButtonsResult) {
  Deferred later;
  {
    QuestionForm question;
    // The posted click runs from the event loop that ShowModal enters, so the form is already
    // shown when it arrives.
    later.Post([&] { input::Click(*question.append); });
    EXPECT_EQ(question.ShowModal(), mrYes);
    EXPECT_FALSE(question.Visible());
  }
  {
    QuestionForm question;
    later.Post([&] { input::PressKey(question, vk::Escape); });
    EXPECT_EQ(question.ShowModal(), mrCancel);
  }
  {
    QuestionForm question;
    int asked = 0;
    // The first close is refused, since ++asked gives 1, which is not greater than 1; the second
    // close is accepted.
    question.OnCloseQuery = [&](bool& canClose) { canClose = ++asked > 1; };
    later.Post([&] {
      input::Click(*question.overwrite);
      // The second click is posted from inside the first, so it arrives after the refused close
      // has been handled.
      later.Post([&] { input::Click(*question.overwrite); });
    });
    EXPECT_EQ(question.ShowModal(), mrOk);
    EXPECT_EQ(asked, 2);
  }
}

// An options window hides while a dialog it opened runs, and shows again
// after it: its own modal show goes on and ends with its own result.
TEST_F(FormTest, AModalFormHiddenWhileAnotherRunsKeepsItsModalShow) {
  Deferred later;
  QuestionForm outer;
  ModalResult inner = mrNone;
  bool hiddenMeanwhile = false;
  later.Post([&] {
    outer.Hide();
    QuestionForm dialog;
    later.Post([&] {
      // The outer form is hidden while the inner dialog runs, yet it still counts as modal.
      hiddenMeanwhile = !outer.Visible() && outer.IsModal();
      input::Click(*dialog.append);
    });
    inner = dialog.ShowModal();
    // Once the inner dialog returns, the outer form is shown again, and the step posted next ends
    // its own modal show with Overwrite.
    outer.Show();
    later.Post([&] {
      EXPECT_TRUE(outer.IsModal());
      EXPECT_TRUE(outer.Visible());
      input::Click(*outer.overwrite);
    });
  });
  EXPECT_EQ(outer.ShowModal(), mrOk);
  EXPECT_EQ(inner, mrYes);
  EXPECT_TRUE(hiddenMeanwhile);
}

}  // namespace

namespace {

TEST_F(FormTest, ControlsTellTheirBackgroundColour) {
  auto& form = ShowSample();
  auto& panel = form.Add<Panel>();
  panel.SetColor(RGB(10, 20, 30));
  EXPECT_EQ(panel.GetColor(), RGB(10, 20, 30));
  auto& plain = form.Add<Panel>();
  // A panel with no colour of its own reports its parent form's colour.
  EXPECT_EQ(plain.GetColor(), form.GetColor());  // the desktop's, as its parent's
}

// The luminance (0 black .. 255 white) of the darkest pixel of a picture.
int DarkestLuminance(const RasterImage& image) {
  int darkest = 255;
  for (const std::uint32_t pixel : image.pixels) {
    const int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
              b = static_cast<int>(pixel & 0xFF);
    // Integer Rec. 601 luma: 0.299 R + 0.587 G + 0.114 B, scaled by 1000. Starting at 255 means a
    // picture with no pixels reads as white.
    darkest = std::min(darkest, (299 * r + 587 * g + 114 * b) / 1000);
  }
  return darkest;
}

// A disabled control is drawn disabled: its caption lighter than the same
// control's enabled one, in the form's black font, and black again once it
// is enabled again. The font keeps the colour given it.
TEST_F(FormTest, DisabledControlsShowLighterCaptions) {
  Form& form = CreateForm<Form>("DisabledF");
  form.SetFont(Font{"Liberation Sans", 9, clBlack, 0});
  form.SetClientSize(320, 200);
  struct Pair {
    const char* name;
    Control* enabled;
    Control* disabled;
  };
  // Each call adds an enabled and a disabled control of the same kind side by side, 140 × 40 each,
  // at the given top.
  auto add = [&form](auto made, int top) {
    Control& on = made(form, "Shown");
    Control& off = made(form, "Shown");
    on.SetBounds(8, top, 140, 40);
    off.SetBounds(160, top, 140, 40);
    off.SetEnabled(false);
    return std::pair<Control*, Control*>{&on, &off};
  };
  const auto labels = add([](Form& f, const char* c) -> Control& { return f.Add<Label>(c); }, 8);
  const auto checks = add([](Form& f, const char* c) -> Control& { return f.Add<CheckBox>(c); }, 56);
  const auto groups = add([](Form& f, const char* c) -> Control& { return f.Add<GroupBox>(c); }, 104);
  const auto buttons = add([](Form& f, const char* c) -> Control& { return f.Add<Button>(c); }, 152);
  const Pair pairs[] = {{"label", labels.first, labels.second},
                        {"check box", checks.first, checks.second},
                        {"group box", groups.first, groups.second},
                        {"button", buttons.first, buttons.second}};
  form.Show();
  input::Flush();
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    const int enabled = DarkestLuminance(GrabImage(*pair.enabled));
    EXPECT_LT(enabled, 40) << "the enabled caption is black";
    // The disabled caption's darkest pixel must be more than 60 above the enabled one, while the
    // font still reports black.
    EXPECT_GT(DarkestLuminance(GrabImage(*pair.disabled)), enabled + 60) << "the disabled caption is lighter";
    EXPECT_EQ(pair.disabled->GetFont().color, clBlack);
    pair.disabled->SetEnabled(true);
    input::Flush();
    // Once enabled again, the control is drawn exactly as dark as its twin.
    EXPECT_EQ(DarkestLuminance(GrabImage(*pair.disabled)), enabled) << "enabled again, black again";
  }
}

// A custom control that notes the keys it gets; it takes Enter and Escape
// itself unless it leaves them to its form.
class KeyNotingControl : public CustomControl {
 public:
  explicit KeyNotingControl(Control& parent) : CustomControl(parent) {}
  std::vector<int> keys;

 protected:
  // Records every key it receives, so a key left to the form must never appear in the record.
  void KeyDown(int& key, ShiftState) override { keys.push_back(key); }
};

// A dialog of standard and custom controls with a default, a cancel and
// another button, which notes the buttons pressed.
class EnterDialog : public Form {
 public:
  EnterDialog() : Form("EnterF") {
    SetClientSize(300, 200);
    edit = &Add<Edit>();
    edit->SetBounds(8, 8, 120, 24);
    check = &Add<CheckBox>("Check");
    check->SetBounds(8, 40, 120, 24);
    leaving = &Add<KeyNotingControl>();
    leaving->SetBounds(8, 72, 120, 24);
    // leaving passes Enter and Escape on to the form, while keeping takes them itself.
    leaving->SetDialogKeysToForm(true);
    keeping = &Add<KeyNotingControl>();
    keeping->SetBounds(8, 104, 120, 24);
    other = &Add<Button>("Other");
    other->SetBounds(140, 8, 80, 28);
    ok = &Add<Button>();
    ok->SetKind(ButtonKind::OK);
    ok->SetBounds(140, 40, 80, 28);
    cancel = &Add<Button>();
    cancel->SetKind(ButtonKind::Cancel);
    cancel->SetBounds(140, 72, 80, 28);
    // Each button's click appends its name to pressed.
    for (auto [button, name] : {std::pair{other, "Other"}, std::pair{ok, "OK"}, std::pair{cancel, "Cancel"}})
      button->OnClick = [this, name = std::string(name)] { pressed.push_back(name); };
  }
  Edit* edit;
  CheckBox* check;
  KeyNotingControl* leaving;
  KeyNotingControl* keeping;
  Button *other, *ok, *cancel;
  std::vector<std::string> pressed;
};

// The control of a dialog that a case gives the focus.
template <auto Member>
Control& FocusOn(EnterDialog& dialog) {
  // A pointer-to-member lets the cases name a control before any dialog exists; each case then
  // applies it to the dialog it creates.
  return *(dialog.*Member);
}

// A dialog with a default and a cancel button: Enter presses the default
// button from whatever control leaves Enter to its form, the button with the
// focus itself; Escape presses the cancel button. A chord with Ctrl, a
// disabled default button and a control that takes Enter itself press none.
TEST_F(FormTest, EnterAndEscapePressTheDialogsButtons) {
  using Press = void (*)(Control&);
  const Press enter = [](Control& c) { input::PressKeyOnKeyboard(c, vk::Return); };
  // Keypad Enter is a different key from Return, but it sends the same "\r" text.
  const Press keypadEnter = [](Control& c) { input::PressLayoutKey(c, Qt::Key_Enter, "\r"); };
  const Press ctrlEnter = [](Control& c) { input::PressKeyOnKeyboard(c, vk::Return, ssCtrl); };
  const Press escape = [](Control& c) { input::PressKeyOnKeyboard(c, vk::Escape); };
  struct Case {
    const char* name;
    Control& (*focus)(EnterDialog&);
    Press press;
    bool okDisabled;
    std::vector<std::string> pressed;
  };
  const Case cases[] = {
      {"Enter in an edit", FocusOn<&EnterDialog::edit>, enter, false, {"OK"}},
      {"keypad Enter in an edit", FocusOn<&EnterDialog::edit>, keypadEnter, false, {"OK"}},
      {"Enter on a check box", FocusOn<&EnterDialog::check>, enter, false, {"OK"}},
      {"Enter in a control that leaves it", FocusOn<&EnterDialog::leaving>, enter, false, {"OK"}},
      {"Enter on another button", FocusOn<&EnterDialog::other>, enter, false, {"Other"}},
      {"Ctrl+Enter in an edit", FocusOn<&EnterDialog::edit>, ctrlEnter, false, {}},
      {"Enter with the default button disabled", FocusOn<&EnterDialog::edit>, enter, true, {}},
      {"Enter in a control that takes it", FocusOn<&EnterDialog::keeping>, enter, false, {}},
      {"Escape in an edit", FocusOn<&EnterDialog::edit>, escape, false, {"Cancel"}},
      {"Escape in a control that leaves it", FocusOn<&EnterDialog::leaving>, escape, false, {"Cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dialog per case keeps each case's focus, enabled state and record of presses apart.
    auto& dialog = CreateForm<EnterDialog>();
    dialog.ok->SetEnabled(!c.okDisabled);
    dialog.Show();
    Control& focus = c.focus(dialog);
    focus.SetFocus();
    input::Flush();
    ASSERT_TRUE(focus.Focused());
    c.press(focus);
    input::Flush();
    EXPECT_EQ(dialog.pressed, c.pressed);
    // The control that leaves dialog keys to its form must never see them, whichever way they were
    // handled.
    EXPECT_TRUE(dialog.leaving->keys.empty()) << "a key left to the form reached the control";
    if (&focus == dialog.keeping) {
      EXPECT_EQ(dialog.keeping->keys, std::vector<int>{vk::Return});
    }
    // Forms are destroyed before the next case creates another dialog with the same form name.
    DestroyForms();
  }
}

}  // namespace
