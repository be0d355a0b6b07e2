// The editing cells in a table on a form, driven offscreen through real key
// and mouse events: the string cell's typing limit, keys and browse event, the
// combo-box cell's keys, list and saved record, the check-box cell's states,
// and the entry-field cell's value buffer, checks and keys.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "CellGridSupport.h"
#include "controls/table/forms/VirTCBox.h"
#include "controls/table/forms/VirTCCBx.h"
#include "controls/table/forms/VirTCEdt.h"
#include "controls/table/forms/VirTCNum.h"
#include "controls/table/forms/VirTCPic.h"
#include "controls/table/forms/VirTCSim.h"
#include "platform/Clipboard.h"
#include "platform/record/RecordingCanvas.h"
#include "rtl/StringList.h"

namespace {

namespace vk = plat::vk;

// The fixture builds a 6x4 grid; UseInColumns gives columns 1 to 3 the same cell and leaves column
// 0 alone.
class CellEdit : public CellGrid {
 protected:
  void SetUp() override { MakeGrid(6, 4); }
  template <class T>
  void UseInColumns(T& cell) {
    for (int c = 1; c < 4; ++c) table->Columns().Column(c)->SetDefaultCell(&cell);
  }
  template <class Editor>
  Editor& EditorOf(TVirBaseTableCell& cell) {
    // The edit control is looked up through the cell and checked to be of the expected editor
    // class.
    auto* editor = dynamic_cast<Editor*>(cell.EditControl());
    EXPECT_NE(editor, nullptr);
    return *editor;
  }
};

// ---- string cell ----

// A stored text longer than the cell's limit shows whole and is saved whole
// when it is left as it was, in the bytes it was stored in; typing goes up to
// the cell's limit, or to the stored text's own length where that is longer.
TEST_F(CellEdit, AStringCellShowsAStoredTextWholeAndNeverCutsItByBeingLookedAt) {
  TVirTCString cell;
  UseInColumns(cell);
  SetText({1, 1}, "abcdefgh");
  SetText({2, 1}, "K\xF6ln");  // Windows-1252
  SetText({3, 1}, "ab");
  Show();
  // The limit is set after Show and before the edit starts, so the edit that opens uses 5.
  cell.SetMaxLength(5);
  EditCell(1, 1);
  auto& edit = EditorOf<TVirTCStringEdit>(cell);
  EXPECT_TRUE(edit.Focused());
  EXPECT_EQ(edit.Text(), "abcdefgh");
  // The stored text has 8 letters against a limit of 5; the edit's limit is the longer of the two,
  // 8, so the two typed letters find no room.
  Type("xy");
  EXPECT_EQ(edit.Text(), "abcdefgh") << "no room beyond its own length";
  // Down saves row 1 unchanged and moves to row 2, whose edit opens and is then left without any
  // change.
  Key(vk::Down);
  EXPECT_EQ(Text({1, 1}), "abcdefgh");
  EXPECT_EQ(Active(), Cell(2, 1));
  EXPECT_EQ(Text({2, 1}), "K\xF6ln") << "looked at, the text keeps its bytes";
  Key(vk::Up);
  EXPECT_EQ(cell.EditControl(), nullptr);  // the edit goes with the edit
  EditCell(1, 1);
  // End and three Backspaces leave "abcde"; "xyz" then fits within the 8-letter limit taken from
  // the stored length.
  Key(vk::End);
  Key(vk::Back);
  Key(vk::Back);
  Key(vk::Back);
  Type("xyz");
  Key(vk::Down);
  EXPECT_EQ(Text({1, 1}), "abcdexyz") << "an edited text takes up to the stored length";
  EditCell(3, 1);
  // "ab" is shorter than 5, so the limit is the cell's 5 and only "cde" of the typed text fits.
  Type("cdefg");
  Key(vk::Up);
  EXPECT_EQ(Text({3, 1}), "abcde") << "a short text takes up to the cell's limit";

  // A cell whose MaxLength was never set lets nothing be typed, and keeps what it holds.
  cell.SetMaxLength(0);
  EditCell(3, 1);
  Type("xyz");
  EXPECT_EQ(EditorOf<TVirTCStringEdit>(cell).Text(), "abcde");
  Key(vk::Up);
  EXPECT_EQ(Text({3, 1}), "abcde");
  SetText({4, 1}, "");
  // The empty text with limit 0 has no room at all, so the saved cell stays empty.
  EditCell(4, 1);
  Type("abc");
  Key(vk::Up);
  EXPECT_EQ(Text({4, 1}), "");
}

// Repeats the given text n times; n of 0 or less gives an empty string.
std::string Times(const std::string& letter, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += letter;
  return text;
}
const std::string kL = "\xC5\x82";  // a Polish letter, two bytes in UTF-8

// The limits count letters, typed or pasted, and what is saved ends between two.
TEST_F(CellEdit, AStringCellCountsLettersAndNeverSplitsOne) {
  TVirTCString cell;
  UseInColumns(cell);
  SetText({1, 1}, "");
  SetText({2, 1}, "");
  Show();
  // Limits count letters, not bytes: "a" plus 25 two-byte letters is 26 letters in 51 bytes.
  cell.SetMaxLength(40);
  EditCell(1, 1);
  Type("a" + Times(kL, 25));
  Key(vk::Down);
  EXPECT_EQ(Text({1, 1}), "a" + Times(kL, 25)) << "CONFIG's Editor: 26 of its 40 letters";
  EditCell(2, 1);
  // Of 45 typed letters, 40 fit, which is 80 bytes.
  Type(Times(kL, 45));
  EXPECT_EQ(EditorOf<TVirTCStringEdit>(cell).Text(), Times(kL, 40));
  Key(vk::Up);
  EXPECT_EQ(Text({2, 1}), Times(kL, 40));

  // A letter typed as its character and a combining mark is one letter.
  const std::string decomposedU = "u\xCC\x88";
  SetText({1, 1}, "");
  SetText({2, 1}, "");
  EditCell(1, 1);
  // Each base letter with its mark counts once: 1 + 20 = 21 letters.
  Type("x" + Times(decomposedU, 20));
  Key(vk::Down);
  EXPECT_EQ(Text({1, 1}), "x" + Times(decomposedU, 20)) << "CONFIG's Editor: 21 of its 40 letters";
  EditCell(2, 1);
  // 39 + 1 + 1 = 41 letters, so "b" is dropped while the 40th letter keeps its mark.
  Type(Times("a", 39) + decomposedU + "b");
  EXPECT_EQ(EditorOf<TVirTCStringEdit>(cell).Text(), Times("a", 39) + decomposedU) << "the 40th letter keeps its mark";
  Key(vk::Up);
  EXPECT_EQ(Text({2, 1}), Times("a", 39) + decomposedU);

  // A paste beyond the limit is cut between characters, whatever their size.
  const std::string leaf = "\xF0\x9F\x8C\xBF";
  // With a limit of 3, five pasted four-byte characters are cut to three, 12 bytes.
  cell.SetMaxLength(3);
  SetText({4, 1}, "");
  EditCell(4, 1);
  plat::ClipboardContent content;
  content.text = Times(leaf, 5);
  plat::TheClipboard().Set(content);
  Key('V', plat::ssCtrl);
  EXPECT_EQ(EditorOf<TVirTCStringEdit>(cell).Text(), Times(leaf, 3));
  Key(vk::Up);
  EXPECT_EQ(Text({4, 1}), Times(leaf, 3));

  // Data of 6 bytes holds 5 bytes of text: two letters of two bytes and one of one.
  cell.SetUseASCIIZStrings(true);
  cell.SetMaxLength(40);
  // The data is six zero bytes, so the buffer, and not MaxLength 40, limits the text. The typed
  // letters take 2 + 2 + 1 + 2 bytes; the first three make 5 bytes, and the fourth would make 7.
  data[{3, 1}].assign(6, 0);
  EditCell(3, 1);
  Type(
      "\xC5\x82\xC3\xB3"
      "d\xC5\xBA");
  EXPECT_EQ(EditorOf<TVirTCStringEdit>(cell).Text(),
            "\xC5\x82\xC3\xB3"
            "d");
  Key(vk::Up);
  // The second argument reads the data as a zero-terminated string.
  EXPECT_EQ(CellDataText(data[{3, 1}], true),
            "\xC5\x82\xC3\xB3"
            "d");
}

// An edited text is saved in the encoding it was stored in, so that it keeps
// reading as it did: Windows-1252 stays so while the code page holds every
// letter, UTF-8 stays UTF-8, and a letter that Windows-1252 lacks turns the
// whole text into UTF-8 rather than being lost.
TEST_F(CellEdit, AnEditedStringIsSavedInTheEncodingItWasStoredIn) {
  struct Case {
    const char* name;
    std::string stored, typed, saved;
  };
  const Case cases[] = {
      {"Windows-1252", "K\xF6ln", "e", "K\xF6le"},
      {"UTF-8", "K\xC3\xB6ln", "e", "K\xC3\xB6le"},
      {"plain ASCII given a letter", "Koln", "\xC3\xB6", "Kol\xC3\xB6"},
      {"Windows-1252 given a letter it lacks", "K\xF6ln", kL, "K\xC3\xB6l" + kL},
  };
  TVirTCString cell;
  UseInColumns(cell);
  cell.SetMaxLength(40);
  // Rows 2 onwards get one case each, so every case is edited in its own row.
  for (int row = 2; row < 2 + static_cast<int>(std::size(cases)); ++row) {
    SetText({row, 1}, cases[row - 2].stored);
  }
  Show();
  for (int row = 2; row < 2 + static_cast<int>(std::size(cases)); ++row) {
    const Case& c = cases[row - 2];
    EditCell(row, 1);
    // End and Backspace remove the final "n"; the typed letter then takes its place, so "Koln"
    // gives "Kol" plus the letter.
    Key(vk::End);
    Key(vk::Back);
    Type(c.typed);
    Key(vk::Up);
    EXPECT_EQ(Text({row, 1}), c.saved) << c.name;
  }
}

TEST_F(CellEdit, ALetterTypedOnABrowsedStringCellStartsAnEditAndArrivesInIt) {
  TVirTCString cell;
  cell.SetMaxLength(10);
  UseInColumns(cell);
  SetText({2, 2}, "ab");
  Show();
  // The cell is made active without an edit, and events are flushed so the table is browsing when
  // the key arrives.
  table->SetActiveCell(2, 2);
  plat::input::Flush();
  ASSERT_FALSE(table->Editing());
  // The letter both starts the edit and lands after "ab".
  Key('K', plat::ssShift, "K");
  ASSERT_TRUE(table->Editing());
  EXPECT_EQ(EditorOf<TVirTCStringEdit>(cell).Text(), "abK");
  // Up saves the edit and moves to row 1.
  Key(vk::Up);
  EXPECT_EQ(Text({2, 2}), "abK");
  EXPECT_EQ(Active(), Cell(1, 2));
}

TEST_F(CellEdit, LeftAndRightLeaveAStringCellOnlyAtTheEndsOfItsText) {
  TVirTCString cell;
  cell.SetMaxLength(10);
  cell.AutoAdvanceLeftRight = true;
  UseInColumns(cell);
  Show();
  // Every text has three characters, so position 3 is its end; Right leaves only from there or
  // with the whole text selected, and Left leaves only from an empty selection at 0.
  const struct {
    const char* name;
    const char* text;
    int selStart, selEnd, key;  // in characters
    Cell active;
  } cases[] = {
      {"Right inside the text only moves the caret", "abc", 1, 1, vk::Right, {2, 2}},
      {"Right at the end moves to the next cell", "abc", 3, 3, vk::Right, {2, 3}},
      {"Right with the whole text selected moves", "abc", 0, 3, vk::Right, {2, 3}},
      {"Right with a selection past 0 stays", "abc", 1, 3, vk::Right, {2, 2}},
      {"Left at 0 moves to the previous cell", "abc", 0, 0, vk::Left, {2, 1}},
      {"Left at 0 with a selection stays", "abc", 0, 2, vk::Left, {2, 2}},
      {"Right at the end of letters of two bytes moves",
       "\xC5\x82\xC3\xB3"
       "d",
       3,
       3,
       vk::Right,
       {2, 3}},
      {"Right before a character beyond the first plane stays",
       "a\xF0\x9F\x8C\xBF"
       "c",
       2,
       2,
       vk::Right,
       {2, 2}},
      {"Right after it at the end moves",
       "a\xF0\x9F\x8C\xBF"
       "c",
       3,
       3,
       vk::Right,
       {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same text goes into columns 1 to 3, so there is a cell on either side of column 2 to
    // move to.
    for (int col = 1; col < 4; ++col) SetText({2, col}, c.text);
    EditCell(2, 2);
    EditorOf<TVirTCStringEdit>(cell).SetSelection(c.selStart, c.selEnd);
    Key(c.key);
    EXPECT_EQ(Active(), c.active);
    // Each case ends without saving, so the next case starts from its own text.
    table->StopEditing(false);
  }
  // Enter typed in the edit inserts nothing.
  for (int col = 1; col < 4; ++col) SetText({2, col}, "abc");
  EditCell(2, 2);
  Key(vk::Return, 0, "\r");
  // Enter may end the edit; the text is only checked while the edit is still open.
  if (table->Editing()) {
    EXPECT_EQ(EditorOf<TVirTCStringEdit>(cell).Text(), "abc");
  }
}

TEST_F(CellEdit, TypingTheLastCharacterAdvancesWithAutoAdvanceChar) {
  TVirTCString cell;
  cell.SetMaxLength(3);
  cell.AutoAdvanceChar = true;
  UseInColumns(cell);
  SetText({1, 1}, "");
  SetText({1, 2}, "next");
  Show();
  EditCell(1, 1);
  // The limit of 3 is not reached after two letters, so the cell stays; the third letter saves
  // "abc" and moves one column right.
  Type("ab");
  EXPECT_EQ(Active(), Cell(1, 1));
  Type("c");
  EXPECT_EQ(Active(), Cell(1, 2));
  EXPECT_EQ(Text({1, 1}), "abc");
  // Letters of two bytes: the third letter is the last.
  SetText({2, 1}, "");
  EditCell(2, 1);
  // Two two-byte letters count as two, so only "d" reaches the limit of 3.
  Type("\xC5\x82\xC3\xB3");
  EXPECT_EQ(Active(), Cell(2, 1));
  Type("d");
  EXPECT_EQ(Active(), Cell(2, 2));
  EXPECT_EQ(Text({2, 1}),
            "\xC5\x82\xC3\xB3"
            "d");
}

TEST_F(CellEdit, ADoubleClickInTheEditBrowses) {
  TVirTCString cell;
  cell.SetMaxLength(128);
  std::string seen;
  // The handler records the text it was given and replaces it, and Down then saves the
  // replacement.
  cell.OnBrowse = [&seen](TVirTCStringEdit& sender) {
    seen = sender.Text();
    sender.SetText("/data/chosen.qmx");
  };
  UseInColumns(cell);
  SetText({1, 1}, "old.qmx");
  Show();
  EditCell(1, 1);
  plat::input::DoubleClick(EditorOf<TVirTCStringEdit>(cell));
  plat::input::Flush();
  EXPECT_EQ(seen, "old.qmx");
  Key(vk::Down);
  EXPECT_EQ(Text({1, 1}), "/data/chosen.qmx");
}

// ---- combo-box cell ----

class ComboEdit : public CellEdit {
 protected:
  // Each combo test starts from a drop-down list with no button, a run-time list and a limit of
  // 14, placed in columns 1 to 3.
  void SetUp() override {
    CellEdit::SetUp();
    combo.SetStyle(csDropDownList);
    combo.SetShowButton(false);
    combo.SetUseRunTimeItems(true);
    combo.SetMaxLength(14);
    UseInColumns(combo);
  }
  void SetChoice(Cell at, std::int32_t index, const TVirComboItems* list, const std::string& text = {}) {
    // The cell's data is zero-filled to the combo layout's size, then the index, the list pointer
    // and the text are written into it (with 255 as the text limit).
    auto& bytes = data[at];
    bytes.assign(combo.Layout().Size(), 0);
    SetComboDataIndex(bytes, index);
    SetComboDataItems(bytes, combo.Layout(), list);
    SetComboDataText(bytes, combo.Layout(), text, 255);
  }
  TVirTCComboBoxEdit& Box() { return EditorOf<TVirTCComboBoxEdit>(combo); }

  TVirTCComboBox combo;
  // The list is unsorted, so any sorting would be visible.
  const TVirComboItems items{"zeta", "alpha", "mid"};
};

TEST_F(ComboEdit, UpAndDownChangeTheItemAndLeftRightLeaveAList) {
  combo.SetSorted(true);  // a run-time list keeps its order all the same
  SetChoice({1, 1}, 0, &items, "untouched");
  Show();
  EditCell(1, 1);
  // The editor shows the run-time list in its given order, so item 0 is "zeta".
  EXPECT_EQ(Box().Items(), items);
  EXPECT_EQ(Box().Text(), "zeta");
  Key(vk::Down);
  EXPECT_EQ(Box().Text(), "alpha");
  Key(vk::Down);
  // Down to 2 and Up back to 1 change the item without leaving the cell.
  Key(vk::Up);
  EXPECT_EQ(Box().ItemIndex(), 1);
  EXPECT_EQ(Active(), Cell(1, 1));
  // In a list style, Right leaves the cell and saves.
  Key(vk::Right);
  EXPECT_EQ(Active(), Cell(1, 2));
  // A list style without SaveStringValue writes only the index.
  EXPECT_EQ(ComboDataIndex(data[{1, 1}]), 1);
  EXPECT_EQ(ComboDataText(data[{1, 1}], combo.Layout()), "untouched");
  EXPECT_EQ(ComboDataItems(data[{1, 1}], combo.Layout()), &items);
}

TEST_F(ComboEdit, SaveStringValueWritesTheChosenItemCut) {
  combo.SaveStringValue = true;
  combo.SetMaxLength(3);
  // The cell starts on item 2; Up chooses 1, "alpha", which is saved as "alp" under the limit of
  // 3.
  SetChoice({1, 1}, 2, &items);
  Show();
  EditCell(1, 1);
  Key(vk::Up);
  table->StopEditing(true);
  EXPECT_EQ(ComboDataIndex(data[{1, 1}]), 1);
  EXPECT_EQ(ComboDataText(data[{1, 1}], combo.Layout()), "alp");
}

TEST_F(ComboEdit, ANilRunTimeListCountsAsEmpty) {
  // Index 3 with a null list: the cell is painted first, then the edit opens with no items and
  // saves index -1.
  SetChoice({2, 1}, 3, nullptr);
  Show();
  table->InvalidateCell(2, 1);
  plat::input::Flush();
  EditCell(2, 1);
  EXPECT_TRUE(Box().Items().empty());
  table->StopEditing(true);
  EXPECT_EQ(ComboDataIndex(data[{2, 1}]), -1);
}

TEST_F(ComboEdit, TheListDropsDownByKeyboardAndByMouse) {
  SetChoice({1, 1}, 0, &items);
  Show();
  EditCell(1, 1);
  // F4 is reached as F1 + 3.
  Key(vk::F1 + 3);  // F4
  EXPECT_TRUE(Box().DroppedDown());
  Key(vk::Down);
  // Enter closes the list and keeps the edit open on the chosen item 1, which StopEditing(true)
  // then saves.
  Key(vk::Return, 0, "\r");
  EXPECT_FALSE(Box().DroppedDown());
  EXPECT_EQ(Box().ItemIndex(), 1);
  EXPECT_EQ(Active(), Cell(1, 1));
  table->StopEditing(true);
  EXPECT_EQ(ComboDataIndex(data[{1, 1}]), 1);
  // A click on the active cell opens the edit and drops the list down.
  plat::input::Flush();
  // Events are flushed first so that the click finds the table browsing.
  ClickCell(1, 1);
  ASSERT_TRUE(table->Editing());
  EXPECT_TRUE(Box().DroppedDown());
  // The list is closed so it is not left open after the test.
  Box().SetDroppedDown(false);
}

TEST_F(ComboEdit, AnEditStyleBoxTypesWhatItSavesAndLeavesAtItsEnds) {
  combo.SetStyle(csDropDown);
  combo.SetUseRunTimeItems(false);
  combo.SetItems({"one", "two"});
  combo.SetMaxLength(6);
  combo.AutoAdvanceLeftRight = true;
  SetChoice({1, 2}, -1, nullptr, "free text");
  Show();
  EditCell(1, 2);
  // "free text" is shown cut to the limit of 6, which leaves no room for typing.
  EXPECT_EQ(Box().Text(), "free t");  // what is shown is what will be saved
  Type("xyz");
  EXPECT_EQ(Box().Text(), "free t");
  table->StopEditing(true);
  EXPECT_EQ(ComboDataText(data[{1, 2}], combo.Layout()), "free t");
  // The index stays -1 after the free text is saved.
  EXPECT_EQ(ComboDataIndex(data[{1, 2}]), -1);
  const struct {
    const char* name;
    bool autoAdvance;
    std::vector<int> keys;
    Cell active;
  } cases[] = {
      {"Left at the end of the text stays", true, {vk::Left}, {1, 2}},
      {"Left at its start leaves", true, {vk::Home, vk::Left}, {1, 1}},
      {"Left at its start stays without AutoAdvanceLeftRight", false, {vk::Home, vk::Left}, {1, 2}},
      {"Up and Down never leave", true, {vk::Down, vk::Up}, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets AutoAdvanceLeftRight before its edit opens and ends the edit without saving.
    combo.AutoAdvanceLeftRight = c.autoAdvance;
    EditCell(1, 2);
    for (int key : c.keys) Key(key);
    EXPECT_EQ(Active(), c.active);
    table->StopEditing(false);
  }
}

TEST_F(ComboEdit, OnlyTheActiveCellShowsTheButton) {
  combo.SetShowButton(true);
  SetChoice({1, 1}, 1, &items);
  // Index 5 against a three-item list.
  SetChoice({2, 1}, 5, &items);
  Show();
  table->SetActiveCell(1, 1);
  const plat::Rect rect{0, 0, 100, 30};
  TVirCellAttributes attr;
  attr.Access = otxNormal;
  attr.Adjust = otaCenterLeft;
  const struct {
    const char* name;
    Cell at;
    bool button;
    std::string text;
  } cases[] = {{"the active cell", {1, 1}, true, "alpha"}, {"item 5 of 3, not active", {2, 1}, false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::RecordingCanvas canvas;
    combo.PaintCell(canvas, rect, c.at.first, c.at.second, attr, data[c.at]);
    // Only the active cell draws the button as a picture; the out-of-range index paints no text.
    EXPECT_EQ(canvas.OpsOf(plat::OpKind::Picture).size(), c.button ? 1u : 0u);
    const auto texts = canvas.OpsOf(plat::OpKind::TextRect);
    EXPECT_EQ(texts.empty() ? std::string{} : texts.front().text, c.text);
  }
  // Without the button every cell has the flat triangle.
  combo.SetShowButton(false);
  plat::RecordingCanvas canvas;
  combo.PaintCell(canvas, rect, 2, 1, attr, data[{2, 1}]);
  ASSERT_EQ(canvas.OpsOf(plat::OpKind::Polygon).size(), 1u);
  // The triangle's side is a third of the smaller of the button width and the 30-pixel height,
  // centred in the button strip at the right edge. With a width of 17, the side is 5, x = 83 + 6 =
  // 89 and y = 12.
  const int w = TVirTCCustomComboBox::ButtonWidth(), side = std::min(w, 30) / 3;
  const int x = 100 - w + (w - side) / 2, y = (30 - side) / 2;
  EXPECT_EQ(canvas.OpsOf(plat::OpKind::Polygon)[0].points,
            (std::vector<plat::Point>{{x, y}, {x + side, y}, {x + side / 2, y + side}}));
}

// ---- check-box cell ----

TEST_F(CellEdit, ACheckBoxStepsOnSpaceBackspaceAndClicks) {
  TVirTCCheckBox box;
  UseInColumns(box);
  // Rows 1 to 3 start at 0, and row 2 is then given state 2.
  for (int r = 1; r < 4; ++r) SetValue<std::uint8_t>({r, 1}, 0);
  SetValue<std::uint8_t>({2, 1}, 2);
  Show();
  auto glyph = [&] { return EditorOf<TVirTCGlyphEdit>(box).GlyphIndex(); };
  EditCell(1, 1);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    // Without AllowGrayed, Space toggles between 0 and 1, so three presses from 0 give 1, 0, 1.
    Key(vk::Space, 0, " ");
    seen.push_back(glyph());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
  Key(vk::Down);
  EXPECT_EQ(Value<std::uint8_t>({1, 1}), 1);
  // State 2 without AllowGrayed starts at 1.
  EditCell(2, 1);
  EXPECT_EQ(glyph(), 1);
  table->StopEditing(false);
  box.SetAllowGrayed(true);
  // AllowGrayed makes three glyphs active. Space steps forward 0, 1, 2, 0; Backspace steps back
  // from 0 to 2; a click steps forward from 2 to 0, which is saved.
  EXPECT_EQ(box.CellGlyphs().ActiveGlyphCount(), 3);
  EditCell(3, 1);
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    Key(vk::Space, 0, " ");
    seen.push_back(glyph());
  }
  Key(vk::Back, 0, "\b");
  seen.push_back(glyph());
  plat::input::Click(EditorOf<TVirTCGlyphEdit>(box));
  plat::input::Flush();
  seen.push_back(glyph());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 2, 0}));
  table->StopEditing(true);
  EXPECT_EQ(Value<std::uint8_t>({3, 1}), 0);
}

TEST_F(CellEdit, ACheckBoxPaintsItsStateClampedAndTakesOnlyThreeGlyphSets) {
  TVirTCCheckBox box;
  const plat::Rect rect{0, 0, 60, 30};
  TVirCellAttributes attr;
  attr.Access = otxNormal;
  const struct {
    const char* name;
    std::vector<std::uint8_t> state;
    TVirTblAdjust adjust;
    int glyphLeft;  // -1: no glyph
    int x;
  } cases[] = {
      {"state 1 centred", {1}, otaCenter, 14, 23},
      {"state 1 at the margin", {1}, otaCenterLeft, 14, 4},
      {"state 2 without AllowGrayed paints the checked glyph", {2}, otaCenter, 14, 23},
      {"nil data paints only the background", {}, otaCenter, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::RecordingCanvas canvas;
    attr.Adjust = c.adjust;
    // Each glyph is 14 pixels wide, so state 1's glyph starts at 14 in the strip; centred in 60
    // pixels it is drawn at (60 - 14) / 2 = 23, and at the margin at 4.
    std::vector<std::uint8_t> state = c.state;
    box.PaintCell(canvas, rect, 1, 1, attr, state);
    const auto pictures = canvas.OpsOf(plat::OpKind::Picture);
    ASSERT_EQ(pictures.size(), c.glyphLeft < 0 ? 0u : 1u);
    if (c.glyphLeft < 0) continue;
    EXPECT_EQ(pictures[0].points[0].x, c.glyphLeft);
    EXPECT_EQ(pictures[0].rect.left, c.x);
  }
  TVirCellGlyphs two;
  // A 28x14 strip holds only two 14-pixel glyphs; the cell keeps its default set of three.
  const plat::RasterImage strip{28, 14, std::vector<std::uint32_t>(28 * 14, 0xFF000000)};
  two.SetBitMap(&strip);
  box.SetCellGlyphs(two);
  EXPECT_TRUE(box.CellGlyphs().IsDefault());
  EXPECT_EQ(box.CellGlyphs().GlyphCount(), 3);
}

// ---- entry-field cell ----

TEST_F(CellEdit, AnEntryFieldCellExchangesExactlyItsValueSize) {
  auto cell = std::make_unique<TVirTCPictureField>(*table);
  cell->SetDataType(pftDouble);
  cell->SetPictureMask("#####.#####");
  EXPECT_EQ(cell->EditField()->GetDataSize(), 8);
  UseInColumns(*cell);
  SetValue<double>({1, 1}, 2.5);
  Show();
  EditCell(1, 1);
  ASSERT_TRUE(table->Editing());
  // The caption is set straight into the field, bypassing keys.
  cell->EditField()->SetCaption("7.25");
  table->StopEditing(true);
  EXPECT_DOUBLE_EQ(Value<double>({1, 1}), 7.25);
  // The buffer stays exactly 8 bytes after the save.
  EXPECT_EQ(data[Cell(1, 1)].size(), 8u);
}

TEST_F(CellEdit, ADataTypeChangeMidEditCannotOverrunTheOwnersData) {
  auto cell = std::make_unique<TVirTCPictureField>(*table);
  cell->SetDataType(pftLongInt);
  table->Cells().SetCell(1, 1, cell.get());
  // Exactly four bytes on the heap: a write past them is caught.
  auto owner = std::make_unique<std::uint8_t[]>(4);
  const std::int32_t seven = 7;
  std::memcpy(owner.get(), &seven, 4);
  // Only cell 1,1 gets data, the four bytes at owner; every other cell gets empty data.
  table->OnGetCellData = [&owner](int r, int c, TVirCellDataPurpose) {
    return r == 1 && c == 1 ? TVirCellData(owner.get(), 4) : TVirCellData{};
  };
  Show();
  EditCell(1, 1);
  ASSERT_TRUE(table->Editing());
  // Mid-edit, the type changes to an 8-byte double while the edit still holds the four bytes it
  // was given.
  cell->SetDataType(pftDouble);
  cell->EditField()->SetCaption("12345.5");
  // Only the four bytes the edit started with are written (a write past them fails the run).
  EXPECT_TRUE(table->StopEditing(true));
}

TEST_F(CellEdit, AnOutOfRangeValueKeepsTheCellAndEscPutsTheTextBack) {
  auto cell = std::make_unique<TVirTCPictureField>(*table);
  cell->SetDataType(pftLongInt);
  cell->SetRangeLo("0");
  cell->SetRangeHi("20");
  UseInColumns(*cell);
  SetValue<std::int32_t>({2, 1}, 5);
  Show();
  EditCell(2, 1);
  ASSERT_TRUE(table->Editing());
  const std::string shown = cell->EditField()->GetText();
  // 25 is above RangeHi 20, so Down is refused, the cell stays active and one report lands in
  // errors.
  cell->EditField()->SetCaption("25");
  Key(vk::Down);
  EXPECT_EQ(Active(), Cell(2, 1));
  EXPECT_TRUE(table->Editing());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, efeOutOfRange);
  // While the report is pending nothing saves; Esc puts the text back and ends the edit.
  Key(vk::Escape);
  EXPECT_FALSE(table->Editing());
  EXPECT_EQ(cell->EditField()->GetText(), shown);
  EXPECT_EQ(Value<std::int32_t>({2, 1}), 5);
  // Esc adds no second report.
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(CellEdit, APendingReportStopsASaveAndAFailedCheckSavesThePreviousValue) {
  auto cell = std::make_unique<TVirTCNumericField>(*table);
  cell->SetDataType(nftLongInt);
  cell->SetRangeLo("0");
  cell->SetRangeHi("20");
  UseInColumns(*cell);
  SetValue<std::int32_t>({1, 1}, 5);
  Show();
  EditCell(1, 1);
  ASSERT_TRUE(table->Editing());
  // While an error is pending, CanSaveEdit refuses at once, and no new report is recorded.
  controller->SetErrorPending(true);
  EXPECT_FALSE(cell->CanSaveEdit(true));  // without checking again
  EXPECT_TRUE(errors.empty());
  controller->SetErrorPending(false);
  cell->EditField()->SetCaption("25");
  // 25 fails the 0-20 check, so the previous value 5 is written back.
  cell->SaveEditedValue(data[Cell(1, 1)]);
  EXPECT_EQ(Value<std::int32_t>({1, 1}), 5);
  // Not saving puts the text back.
  EXPECT_TRUE(cell->CanSaveEdit(false));
  EXPECT_EQ(rtl::Trim(cell->EditField()->GetText()), "5");
  table->StopEditing(false);
}

TEST_F(CellEdit, AnEntryFieldCellPaintsItsValueAndNoTextWithoutData) {
  auto cell = std::make_unique<TVirTCPictureField>(*table);
  cell->SetDataType(pftLongInt);
  UseInColumns(*cell);
  Show();
  TVirCellAttributes attr;
  attr.Access = otxNormal;
  attr.Adjust = otaCenterLeft;
  std::int32_t value = 42;
  std::int16_t tooShort = 42;
  const struct {
    const char* name;
    TVirCellData data;
    std::string text;
  } cases[] = {
      {"a value", TVirCellData(reinterpret_cast<std::uint8_t*>(&value), sizeof value), "42"},
      {"nil data", {}, ""},
      {"data too short for the value", TVirCellData(reinterpret_cast<std::uint8_t*>(&tooShort), sizeof tooShort), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::RecordingCanvas canvas;
    cell->PaintCell(canvas, {0, 0, 120, 30}, 1, 1, attr, c.data);
    const auto texts = canvas.OpsOf(plat::OpKind::TextRect);
    std::string shown;
    // All text outputs are joined and trimmed, because the field pads its value.
    for (const auto& op : texts) shown += op.text;
    EXPECT_EQ(rtl::Trim(shown), c.text);
  }
}

TEST_F(CellEdit, ANumericCellOfTypeDoubleExchanges8Bytes) {
  auto cell = std::make_unique<TVirTCNumericField>(*table);
  cell->SetDataType(nftDouble);
  cell->SetPictureMask("#####.#####");
  EXPECT_EQ(cell->DataType(), nftDouble);
  EXPECT_EQ(cell->PictureMask(), "#####.#####");
  UseInColumns(*cell);
  SetValue<double>({1, 1}, 2.5);
  Show();
  EditCell(1, 1);
  ASSERT_TRUE(table->Editing());
  EXPECT_EQ(cell->EditField()->GetDataSize(), 8);
  Type("12");
  // The decimal point arrives as OemPeriod with "." as its text, so the typed value is 12.25.
  Key(vk::OemPeriod, 0, ".");
  Type("25");
  Key(vk::Down);
  EXPECT_EQ(Active(), Cell(2, 1));
  EXPECT_DOUBLE_EQ(Value<double>({1, 1}), 12.25);
  EXPECT_EQ(data[Cell(1, 1)].size(), 8u);
}

TEST_F(CellEdit, AutoAdvancePastTheEndOfASimpleCellMovesOneColumnRight) {
  auto cell = std::make_unique<TVirTCSimpleField>(*table);
  cell->SetDataType(sftLongInt);
  cell->SetMaxLength(2);
  cell->SetOption(TEntryOption::AutoAdvanceChar, true);
  UseInColumns(*cell);
  SetValue<std::int32_t>({1, 1}, 3);
  SetValue<std::int32_t>({1, 2}, 4);
  Show();
  EditCell(1, 1);
  // The limit is 2 digits, so the second digit fills the field, saves 17 and moves one column
  // right.
  Type("1");
  EXPECT_EQ(Active(), Cell(1, 1));
  Type("7");
  EXPECT_EQ(Active(), Cell(1, 2));
  EXPECT_EQ(Value<std::int32_t>({1, 1}), 17);
}

}  // namespace
