// The editor apart from its window: properties, the listing operations,
// commands, selection, the clipboard, undo and the mouse rules.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EditorDouble.h"
#include "EditorTestSupport.h"
#include "controls/base/VirExcept.h"
#include "platform/Service.h"
#include "platform/record/ScriptedUi.h"

namespace {

// Setters clamp a value, refuse it, or switch off a property that cannot hold together with the
// new one.
TEST(EditorPropertiesTest, SetterRules) {
  TestEditor editor;
  // A paragraph length above 32767 is held at 32767, while a smaller value such as 100 is kept as
  // given.
  editor.SetParaLengthLimit(40000);
  EXPECT_EQ(editor.ParaLengthLimit(), 32767);
  editor.SetParaLengthLimit(100);
  EXPECT_EQ(editor.ParaLengthLimit(), 100);

  // ScrollBarsAlways can hold only while there are scroll bars. Choosing ssNone clears it, and
  // turning it on again is refused while ssNone stays.
  editor.SetScrollBarsAlways(true);
  EXPECT_TRUE(editor.ScrollBarsAlways());
  editor.SetScrollBars(TScrollStyle::ssNone);
  EXPECT_FALSE(editor.ScrollBarsAlways());
  editor.SetScrollBarsAlways(true);
  EXPECT_FALSE(editor.ScrollBarsAlways());
  // recreated counts how often the window was rebuilt. The scroll-bar changes above must have done
  // so at least three times in all.
  EXPECT_GE(editor.recreated, 3);

  // WrapAtLeft can be cleared while word wrap is off.
  editor.SetWrapAtLeft(false);
  EXPECT_FALSE(editor.WrapAtLeft());
  editor.SetScrollPastEnd(true);
  // Turning word wrap on forces WrapAtLeft on and ScrollPastEnd off, as the next two checks show.
  editor.SetWordWrap(true);
  EXPECT_TRUE(editor.WrapAtLeft());
  EXPECT_FALSE(editor.ScrollPastEnd());
  // While word wrap is on, clearing WrapAtLeft is refused. Turning ScrollPastEnd on ends word wrap
  // instead.
  editor.SetWrapAtLeft(false);
  EXPECT_TRUE(editor.WrapAtLeft());
  editor.SetScrollPastEnd(true);
  EXPECT_FALSE(editor.WordWrap());

  // Zero and negative wrap columns, tab sizes and paragraph limits are rejected, and so are
  // margins of -1 and -4. Both rounds therefore leave the defaults checked below in place.
  for (int bad : {0, -3}) {
    editor.SetWrapColumn(bad);
    editor.SetTabSize(bad);
    editor.SetParaLimit(bad);
    editor.SetLeftMargin(bad - 1);
  }
  EXPECT_EQ(editor.WrapColumn(), 80);
  EXPECT_EQ(editor.TabSize(), 8);
  EXPECT_EQ(editor.ParaLimit(), MaxLongInt);
  EXPECT_EQ(editor.LeftMargin(), 15);
  // SetMargin sets the left and right margins together.
  editor.SetMargin(4);
  EXPECT_EQ(editor.LeftMargin(), 4);
  EXPECT_EQ(editor.RightMargin(), 4);
}

// A window one column wide would give a wrap column below one, so it is held at 1. After a resize
// to 40 the wrap column follows to 38.
TEST(EditorPropertiesTest, WrapToWindowNeverSetsAColumnBelowOne) {
  TestEditor editor(1, 5);
  editor.SetText("a long paragraph that wraps");
  editor.SetWordWrap(true);
  editor.SetWrapToWindow(true);
  EXPECT_EQ(editor.WrapColumn(), 1);
  editor.Resize(40, 5);
  EXPECT_EQ(editor.WrapColumn(), 38);
}

// 99,999 paragraphs of 'x' each ended by CR, plus a last one without a CR, make 100,000
// paragraphs. That is too many for the vertical bar to count one line per step.
TEST(EditorLayoutTest, HundredThousandLinesScrollScaled) {
  TestEditor editor(80, 20);
  std::string text;
  for (int i = 1; i < 100000; ++i) text += "x\r";
  text += "x";
  editor.InsertTextAtCaret(text);
  ASSERT_EQ(editor.CountParagraphs(), 100000);
  EXPECT_EQ(editor.VerticalScroll(), (TVertScale{6, 16663}));
  EXPECT_EQ(editor.bars[plat::ScrollBarKind::Vertical].max, 16663);
  editor.Scroll(plat::ScrollBarKind::Vertical, plat::ScrollCode::ThumbTrack, 16663);
  EXPECT_EQ(editor.TopLine(), 99981);
  editor.Scroll(plat::ScrollBarKind::Vertical, plat::ScrollCode::ThumbTrack, 100);
  EXPECT_EQ(editor.TopLine(), 600);
  // The bar keeps the thumb value as its position, not the line number.
  EXPECT_EQ(editor.bars[plat::ScrollBarKind::Vertical].pos, 100);
}

// Three lines fit in 20 rows, so the vertical bar's range starts as {1, 1, 1}. ScrollBarsAlways
// turns it into {1, 2, 1}, which keeps the bar.
TEST(EditorLayoutTest, ScrollBarsAlwaysKeepsTheVerticalBar) {
  TestEditor editor(80, 20);
  editor.SetText("a|b|c");
  EXPECT_EQ(editor.bars[plat::ScrollBarKind::Vertical], (TScrollRange{1, 1, 1}));
  EXPECT_EQ(editor.bars[plat::ScrollBarKind::Horizontal], (TScrollRange{0, 512, 0}));
  editor.SetScrollBarsAlways(true);
  EXPECT_EQ(editor.bars[plat::ScrollBarKind::Vertical], (TScrollRange{1, 2, 1}));
}

// Tabs expand to the next multiple of the tab size. In 'a\tb' the 'a' fills column 1 and the tab
// runs to column 9, which is seven blanks; with size 4 it stops at column 5, three blanks.
// Paragraphs count from 1, so paragraphs 0 and 4 of 3 throw.
TEST(EditorListingTest, ReadParagraphExpandsTabs) {
  TestEditor editor;
  editor.SetText("a\tb||\tx");
  EXPECT_EQ(editor.ReadParagraph(1), "a       b");
  EXPECT_EQ(editor.ReadParagraph(2), "");
  EXPECT_EQ(editor.ReadParagraph(3), "        x");
  editor.SetTabSize(4);
  EXPECT_EQ(editor.ReadParagraph(1), "a   b");
  EXPECT_THROW(editor.ReadParagraph(0), EInvalidLineOrPara);
  EXPECT_THROW(editor.ReadParagraph(4), EInvalidLineOrPara);
}

// Lines and columns count from 1. A zero, or a line past the last, throws, and SetMarkerAt throws
// EInvalidLineOrCol instead. A column past a line's end is clamped to just after its last
// character: column 4 of 'def'.
TEST(EditorListingTest, LineAndColumnErrors) {
  TestEditor editor;
  editor.SetText("abc|def");
  EXPECT_THROW(editor.MoveCaretToLineCol(0, 1), EInvalidLineOrPara);
  EXPECT_THROW(editor.MoveCaretToLineCol(1, 0), EInvalidLineOrPara);
  EXPECT_THROW(editor.MoveCaretToLineCol(3, 1), EInvalidLineOrPara);
  EXPECT_THROW(editor.SetTopLine(3), EInvalidLineOrPara);
  EXPECT_THROW(editor.SetMarkerAt(0, 3, 1), EInvalidLineOrCol);
  EXPECT_THROW(editor.SetMarkerAt(0, 1, 0), EInvalidLineOrCol);
  editor.MoveCaretToLineCol(2, 99);  // clamped as by the cursor keys
  EXPECT_EQ(editor.CaretPos(), 4);
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{2, 4}));
}

// Each row goes in at the start of the last paragraph, which is the empty one the previous CR
// left. Rows therefore append in order, and the text keeps ending in an empty paragraph.
TEST(EditorListingTest, ListingLinesAppendAndLeaveAnEmptyLastParagraph) {
  TestEditor editor(80, 5);
  for (int i = 1; i <= 12; ++i) {
    editor.MoveCaretToLineCol(editor.CountParagraphs(), 1);
    editor.InsertStringAtCaret("row " + std::to_string(i) + "\r");
  }
  EXPECT_EQ(editor.CountParagraphs(), 13);
  EXPECT_EQ(editor.ReadParagraph(12), "row 12");
  EXPECT_EQ(editor.ReadParagraph(13), "");
  EXPECT_EQ(editor.TopLine(), 9);  // the caret on line 13 is kept in view
  // Selecting all ends at the start of the empty thirteenth paragraph, since it has no characters.
  editor.SelectAllText(true);
  EXPECT_EQ(editor.SelectionBegin(), (TTextPos{1, 1}));
  EXPECT_EQ(editor.SelectionEnd(), (TTextPos{13, 1}));
}

// ClearText empties the text, drops the undo history and all ten bookmarks 0 to 9, and puts the
// caret at 1,1. It keeps settings such as the tab size and the paragraph limit.
TEST(EditorListingTest, ClearTextDropsHistoryAndBookmarksButKeepsSettings) {
  TestEditor editor;
  editor.SetTabSize(4);
  editor.SetParaLimit(50);
  editor.SetText("abc|def");
  editor.Type("xy");
  editor.SetMarker(3);
  ASSERT_TRUE(editor.CanUndo());
  editor.ClearText();
  EXPECT_FALSE(editor.CanUndo());
  for (int n = 0; n < 10; ++n) EXPECT_FALSE(editor.Paragraphs().Marker(n).IsSet());
  EXPECT_EQ(editor.Text(), "");
  EXPECT_EQ(editor.TabSize(), 4);
  EXPECT_EQ(editor.ParaLimit(), 50);
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{1, 1}));
}

TEST(EditorListingTest, SelectionRangeClampsLinesAndColumns) {
  TestEditor editor;
  editor.SetText("abc|defgh|ij");
  editor.SetSelectionRange(0, 2, true, 99, 2);
  EXPECT_EQ(editor.SelectionBegin(), (TTextPos{1, 2}));
  EXPECT_EQ(editor.SelectionEnd(), (TTextPos{2, 6}));
  // With the flag true, the caret is put at the second end given.
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{2, 6}));
  editor.SetSelectionRange(3, 9, false, 1, 2);
  EXPECT_EQ(editor.SelectedText(), "defgh\r\nij");
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{3, 3}));
}

// With a limit of 5, 'abcd' can take one more character. The 'x' goes in, and the 'y' raises
// EEditorError with the 'x' left in place.
TEST(EditorListingTest, ErrorsGoToOnErrorOrRaise) {
  TestEditor editor;
  editor.SetParaLengthLimit(5);
  editor.SetText("abcd");
  editor.MoveCaretToLineCol(1, 5);
  EXPECT_THROW(editor.Type("xy"), EEditorError);
  EXPECT_EQ(editor.Text(), "abcdx");
  std::vector<std::uint16_t> codes;
  // Once OnError is set, the error code (268 here) goes to the handler instead of an exception,
  // and the refused 'z' is not inserted.
  editor.OnError = [&](TEditorCore&, std::uint16_t& code) { codes.push_back(code); };
  editor.InsertStringAtCaret("z");
  EXPECT_EQ(codes, std::vector<std::uint16_t>{268});
  EXPECT_EQ(editor.Text(), "abcdx");
}

// Replacing 'two' (positions 5 to 8) by a text holding a CR splits the paragraph and leaves the
// caret after the second '2', at 2,2. The deletion and the insertion form one undo step, so one
// Undo restores everything and leaves nothing more to undo.
TEST(EditorListingTest, InsertReplacesTheSelectionInOneUndoStep) {
  TestEditor editor;
  editor.SetText("one two three");
  editor.SetSelectionRange(1, 5, true, 8, 1);
  editor.InsertStringAtCaret("2\r2");
  EXPECT_EQ(editor.Text(), "one 2|2 three");
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{2, 2}));
  editor.Undo();
  EXPECT_EQ(editor.Text(), "one two three");
  EXPECT_FALSE(editor.CanUndo());
}

// Each row is 40 digits plus CRLF, 42 bytes, so 2381 rows reach 100002 bytes. The first row joins
// 'start' and each CRLF opens a paragraph, giving 2381 + 1 = 2382 paragraphs.
TEST(EditorListingTest, LongInsertInPiecesIsOneUndoStepWhenItFits) {
  TestEditor editor;
  std::string text;
  while (text.size() < 100000) text += "0123456789012345678901234567890123456789\r\n";
  // A history of 65535 can keep the whole insertion, made in pieces, as one step.
  editor.SetUndoBufferSize(65535);
  editor.SetText("start");
  editor.MoveCaretToLineCol(1, 6);
  editor.InsertTextAtCaret(text);
  EXPECT_EQ(editor.CountParagraphs(), static_cast<std::int32_t>(text.size() / 42) + 1);
  EXPECT_EQ(editor.ReadParagraph(2), "0123456789012345678901234567890123456789");
  editor.Undo();
  EXPECT_EQ(editor.Text(), "start");

  // A small history cannot hold the insertion: nothing of it is undone.
  editor.SetUndoBufferSize(8192);
  editor.InsertTextAtCaret(text);
  // The earlier Undo left nothing to undo, and an insertion too large for the history adds no
  // step, so CanUndo is false.
  EXPECT_FALSE(editor.CanUndo());
}

// AttachEditor makes the second editor share the first one's text. An insertion above the second's
// caret moves it from 2,3 to 3,3, and a change made in one editor invalidates the other's window.
TEST(EditorRingTest, AttachedEditorsShareTextAndFollowChanges) {
  TestEditor first, second;
  first.SetText("alpha|beta");
  second.AttachEditor(first);
  EXPECT_EQ(second.Text(), "alpha|beta");
  second.MoveCaretToLineCol(2, 3);
  first.MoveCaretToLineCol(1, 1);
  first.InsertStringAtCaret("new\r");
  EXPECT_EQ(second.Text(), "new|alpha|beta");
  EXPECT_EQ(second.CaretTextPos(), (TTextPos{3, 3}));
  EXPECT_EQ(second.CaretLine(), 3);
  second.invalidated.clear();
  first.Type("!");
  EXPECT_FALSE(second.invalidated.empty());

  // Clearing one editor leaves the other with the shared text.
  first.ClearText();
  EXPECT_EQ(first.Text(), "");
  EXPECT_EQ(second.Text(), "new|!alpha|beta");
  // After ClearText the first editor no longer shares the text, so typing in the second leaves the
  // first empty.
  second.Type("?");
  EXPECT_EQ(first.Text(), "");
}

// The shared text stays alive through the attached editor after the editor that set it is
// destroyed, and it can still be edited.
TEST(EditorRingTest, TextOutlivesTheEditorThatMadeIt) {
  auto owner = std::make_unique<TestEditor>();
  TestEditor other;
  owner->SetText("kept");
  other.AttachEditor(*owner);
  owner.reset();
  other.MoveCaretToLineCol(1, 5);
  other.Type("!");
  EXPECT_EQ(other.Text(), "kept!");
}

// ---- Commands ------------------------------------------------------------

struct EditCase {
  std::string name;
  std::string text;        // paragraphs separated by '|'
  std::int32_t line, col;  // caret before, as MoveCaretToLineCol takes it
  // Runs after SetText and before the caret is placed, so it can switch modes such as insert mode
  // or the tab type.
  std::function<void(TestEditor&)> setup;
  std::vector<int> commands;  // ccChar commands type 'X'
  // The expected text, in the same '|' form that Text() gives.
  std::string expected;
  // The caret expected after the last command.
  TTextPos caret;
};

class EditCommandTest : public ::testing::TestWithParam<EditCase> {};

// Each case loads its text, runs its setup, places the caret, then runs each command with 'X' as
// its character.
TEST_P(EditCommandTest, TextAndCaretAfterwards) {
  const EditCase& c = GetParam();
  TestEditor editor;
  editor.SetText(c.text);
  if (c.setup) c.setup(editor);
  editor.MoveCaretToLineCol(c.line, c.col);
  for (int command : c.commands) editor.DoCommand(command, 'X');
  EXPECT_EQ(editor.Text(), c.expected);
  EXPECT_EQ(editor.CaretTextPos(), c.caret);
}

// In overwrite mode a typed character replaces the one at the caret. At a paragraph's end it is
// appended.
auto Overwrite = [](TestEditor& e) { e.SetInsertMode(false); };
// Lets the caret go past a paragraph's end. Typing there pads with blanks, so 'ab' typed into at
// column 5 becomes 'ab  X'.
auto PastEnd = [](TestEditor& e) { e.SetScrollPastEnd(true); };
// Left at a paragraph's start no longer wraps, yet Backspace there still joins the paragraphs.
auto NoWrapAtLeft = [](TestEditor& e) { e.SetWrapAtLeft(false); };
// A fixed tab inserts blanks to the next multiple of 8. From column 3 that is six blanks to column
// 9; from column 9, already a stop, it is eight blanks to column 17.
auto Fixed = [](TestEditor& e) { e.TabType = TTabType::ttFixed; };
// A smart tab moves under the next word of the line above, or of the line below when the line
// above is empty. With no word to reach, it acts as a fixed tab.
auto Smart = [](TestEditor& e) { e.TabType = TTabType::ttSmart; };
// Enter copies the line's leading tabs and blanks, but no further than the caret.
auto Indent = [](TestEditor& e) { e.AutoIndent = true; };
// Read-only: text commands change nothing, though the caret can still move.
auto ReadOnlyEditor = [](TestEditor& e) { e.SetReadOnly(true); };

// Worked cases: Delete at column 8 of 'ab' pads columns 3 to 7 with five blanks before joining
// 'cd'. Enter at column 5 of 'ab  cd' trims the two blanks before the caret. In overwrite mode
// Enter splits nothing: it moves to the next line, or in the last paragraph to its end, from 2,1
// to 2,3.
INSTANTIATE_TEST_SUITE_P(Cases, EditCommandTest,
                         ::
                             testing::
                                 Values(EditCase{"TypeInserts", "abc", 1, 2, {}, {ccChar}, "aXbc", {1, 3}},
                                        EditCase{
                                            "TypeOverwrites", "abc", 1, 2, Overwrite, {ccChar, ccChar}, "aXX", {1, 4}},
                                        EditCase{"OverwritePastTheEndInserts",
                                                 "ab",
                                                 1,
                                                 3,
                                                 Overwrite,
                                                 {ccChar, ccChar},
                                                 "abXX",
                                                 {1, 5}},
                                        EditCase{
                                            "TypeBeyondTheEndPads", "ab", 1, 5, PastEnd, {ccChar}, "ab  X", {1, 6}},
                                        EditCase{"ReadOnlyTypesNothing",
                                                 "ab",
                                                 1,
                                                 1,
                                                 ReadOnlyEditor,
                                                 {ccChar, ccDel, ccTab, ccNewLine},
                                                 "ab",
                                                 {1, 3}},
                                        EditCase{"BackspaceAtTheTextStartDoesNothing",
                                                 "ab|cd",
                                                 1,
                                                 1,
                                                 nullptr,
                                                 {ccBack},
                                                 "ab|cd",
                                                 {1, 1}},
                                        EditCase{"BackspaceJoinsParagraphs",
                                                 "ab|cd",
                                                 2,
                                                 1,
                                                 nullptr,
                                                 {ccBack},
                                                 "abcd",
                                                 {1, 3}},
                                        EditCase{"BackspaceJoinsWithoutWrapAtLeft",
                                                 "ab|cd",
                                                 2,
                                                 1,
                                                 NoWrapAtLeft,
                                                 {ccBack},
                                                 "abcd",
                                                 {1, 3}},
                                        EditCase{"BackspaceBeyondTheEndOnlyMoves",
                                                 "ab|cd",
                                                 1,
                                                 6,
                                                 PastEnd,
                                                 {ccBack, ccBack},
                                                 "ab|cd",
                                                 {1, 4}},
                                        EditCase{"BackspaceAtTheEndDeletes",
                                                 "ab|cd",
                                                 1,
                                                 3,
                                                 PastEnd,
                                                 {ccBack},
                                                 "a|cd",
                                                 {1, 2}},
                                        EditCase{"ReadOnlyBackspaceMovesLeft",
                                                 "ab",
                                                 1,
                                                 3,
                                                 ReadOnlyEditor,
                                                 {ccBack},
                                                 "ab",
                                                 {1, 2}},
                                        EditCase{"DeleteAChar", "abc", 1, 2, nullptr, {ccDel}, "ac", {1, 2}},
                                        EditCase{"DeleteJoinsTheNextParagraph",
                                                 "ab|cd",
                                                 1,
                                                 3,
                                                 nullptr,
                                                 {ccDel},
                                                 "abcd",
                                                 {1, 3}},
                                        EditCase{"DeleteBeyondTheEndPadsAndJoins",
                                                 "ab|cd",
                                                 1,
                                                 8,
                                                 PastEnd,
                                                 {ccDel},
                                                 "ab     cd",
                                                 {1, 8}},
                                        EditCase{"DeleteAtTheEndOfTheLastParagraph",
                                                 "ab|cd",
                                                 2,
                                                 3,
                                                 nullptr,
                                                 {ccDel},
                                                 "ab|cd",
                                                 {2, 3}},
                                        EditCase{"DeleteBeyondTheEndOfTheLastParagraph",
                                                 "ab|cd",
                                                 2,
                                                 7,
                                                 PastEnd,
                                                 {ccDel},
                                                 "ab|cd",
                                                 {2, 7}},
                                        EditCase{
                                            "DeleteToLineStart", "abcdef", 1, 4, nullptr, {ccDelBol}, "def", {1, 1}},
                                        EditCase{
                                            "DeleteToLineEnd", "abcdef|g", 1, 4, nullptr, {ccDelEol}, "abc|g", {1, 4}},
                                        EditCase{"DeleteLine", "ab|cd|ef", 2, 2, nullptr, {ccDelLine}, "ab|ef", {2, 1}},
                                        EditCase{"DeleteLastLineKeepsTheParagraph",
                                                 "ab|cd",
                                                 2,
                                                 2,
                                                 nullptr,
                                                 {ccDelLine},
                                                 "ab|",
                                                 {2, 1}},
                                        EditCase{"DeleteWordAndItsBlanks",
                                                 "one  two",
                                                 1,
                                                 1,
                                                 nullptr,
                                                 {ccDelWord},
                                                 "two",
                                                 {1, 1}},
                                        EditCase{
                                            "DeleteWordOnADelimiter", "a,b", 1, 2, nullptr, {ccDelWord}, "ab", {1, 2}},
                                        EditCase{"EnterSplits", "abcd", 1, 3, nullptr, {ccNewLine}, "ab|cd", {2, 1}},
                                        EditCase{"EnterTrimsBlanksBeforeTheCaret",
                                                 "ab  cd",
                                                 1,
                                                 5,
                                                 nullptr,
                                                 {ccNewLine},
                                                 "ab|cd",
                                                 {2, 1}},
                                        EditCase{"EnterAtTheStartOfAnIndentedLine",
                                                 "\tab",
                                                 1,
                                                 1,
                                                 Indent,
                                                 {ccNewLine},
                                                 "|\tab",
                                                 {2, 1}},
                                        EditCase{"EnterInOverwriteModeInTheLastParagraph",
                                                 "ab|cd",
                                                 2,
                                                 1,
                                                 Overwrite,
                                                 {ccNewLine},
                                                 "ab|cd",
                                                 {2, 3}},
                                        EditCase{"EnterInOverwriteModeMovesDown",
                                                 "ab|cd",
                                                 1,
                                                 2,
                                                 Overwrite,
                                                 {ccNewLine},
                                                 "ab|cd",
                                                 {2, 1}},
                                        EditCase{
                                            "AutoIndentWithATab", "\tab", 1, 4, Indent, {ccNewLine}, "\tab|\t", {2, 2}},
                                        EditCase{"AutoIndentWithBlanksOnlyForFixedTabs",
                                                 "\tab",
                                                 1,
                                                 4,
                                                 [](TestEditor& e) {
                                                   // With fixed tabs the copied indent is a tab's worth
                                                   // of blanks, eight of them, leaving the caret at
                                                   // 2,9.
                                                   e.AutoIndent = true;
                                                   e.TabType = TTabType::ttFixed;
                                                 },
                                                 {ccNewLine},
                                                 "\tab|        ",
                                                 {2, 9}},
                                        EditCase{"AutoIndentNoFurtherThanTheCaret",
                                                 "    ab",
                                                 1,
                                                 3,
                                                 Indent,
                                                 {ccNewLine},
                                                 "|    ab",
                                                 {2, 3}},
                                        EditCase{"RealTabIsACharacter", "ab", 1, 2, nullptr, {ccTab}, "a\tb", {1, 3}},
                                        EditCase{"FixedTabFromColumnThree",
                                                 "abc",
                                                 1,
                                                 3,
                                                 Fixed,
                                                 {ccTab},
                                                 "ab      c",
                                                 {1, 9}},
                                        EditCase{"FixedTabFromColumnNine",
                                                 "abcdefghi",
                                                 1,
                                                 9,
                                                 Fixed,
                                                 {ccTab},
                                                 "abcdefgh        i",
                                                 {1, 17}},
                                        EditCase{"SmartTabToTheWordAbove",
                                                 "ab   cd|x",
                                                 2,
                                                 2,
                                                 Smart,
                                                 {ccTab},
                                                 "ab   cd|x    ",
                                                 {2, 6}},
                                        EditCase{"SmartTabUsesTheLineBelowUnderAnEmptyLine",
                                                 "|x|    y",
                                                 2,
                                                 1,
                                                 Smart,
                                                 {ccTab},
                                                 "|    x|    y",
                                                 {2, 5}},
                                        EditCase{"SmartTabFallsBackToFixed",
                                                 "ab|xyz",
                                                 2,
                                                 3,
                                                 Smart,
                                                 {ccTab},
                                                 "ab|xy      z",
                                                 {2, 9}},
                                        EditCase{"OverwriteTabReplacesBlanksWorth",
                                                 "abcdefghij",
                                                 1,
                                                 1,
                                                 [](TestEditor& e) {
                                                   // In overwrite mode a fixed tab from column 1
                                                   // replaces eight characters, 'abcdefgh', with blanks
                                                   // and leaves the caret at 9.
                                                   e.TabType = TTabType::ttFixed;
                                                   e.SetInsertMode(false);
                                                 },
                                                 {ccTab},
                                                 "        ij",
                                                 {1, 9}}),
                         CaseName());

// One caret-movement case: the commands run from the given line and column, then the caret and
// whether a selection exists are checked.
struct MoveCase {
  std::string name;
  std::string text;
  std::int32_t line, col;
  std::function<void(TestEditor&)> setup;
  std::vector<int> commands;
  TTextPos caret;
  // In these cases it is true just for the extend commands.
  bool selection;
};

class CaretMoveTest : public ::testing::TestWithParam<MoveCase> {};

// The window has four rows, so a page moves three lines. Each command must be reported as handled.
TEST_P(CaretMoveTest, CaretAfterwards) {
  const MoveCase& c = GetParam();
  TestEditor editor(80, 4);
  editor.SetText(c.text);
  if (c.setup) c.setup(editor);
  editor.MoveCaretToLineCol(c.line, c.col);
  for (int command : c.commands) EXPECT_TRUE(editor.DoCommand(command, 0));
  EXPECT_EQ(editor.CaretTextPos(), c.caret);
  EXPECT_EQ(editor.HasSelection(), c.selection);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaretMoveTest,
    ::testing::Values(
        MoveCase{"LeftWrapsToThePreviousLine", "ab|cd", 2, 1, nullptr, {ccLeft}, {1, 3}, false},
        MoveCase{"LeftStopsWithoutWrapAtLeft", "ab|cd", 2, 1, NoWrapAtLeft, {ccLeft}, {2, 1}, false},
        MoveCase{"RightWrapsToTheNextLine", "ab|cd", 1, 3, nullptr, {ccRight}, {2, 1}, false},
        MoveCase{"RightGoesOnPastTheEnd", "ab|cd", 1, 3, PastEnd, {ccRight, ccRight}, {1, 5}, false},
        MoveCase{"RightStopsAtTheTextEnd", "ab", 1, 3, nullptr, {ccRight}, {1, 3}, false},
        MoveCase{
            "DownKeepsTheColumnOfTheLineItLeaves", "abcdef|x|abcdef", 1, 5, nullptr, {ccDown, ccDown}, {3, 2}, false},
        MoveCase{"DownKeepsTheColumnOverTabs", "abcdefghij|\tx", 1, 5, nullptr, {ccDown}, {2, 1}, false},
        MoveCase{"DownPastATab", "abcdefghij|\tx", 1, 9, nullptr, {ccDown}, {2, 2}, false},
        MoveCase{"DownBeyondTheLastLineStays", "ab|cd", 2, 2, nullptr, {ccDown}, {2, 2}, false},
        MoveCase{"UpFromTheFirstLineStays", "ab|cd", 1, 2, nullptr, {ccUp}, {1, 2}, false},
        MoveCase{"HomeAndEnd", "abc", 1, 2, nullptr, {ccEnd}, {1, 4}, false},
        MoveCase{"ExtendHome", "abc", 1, 3, nullptr, {ccExtendHome}, {1, 1}, true},
        MoveCase{"WordRight", "one, two", 1, 1, nullptr, {ccWordRight}, {1, 6}, false},
        MoveCase{"WordRightToTheParagraphEnd", "one, two", 1, 6, nullptr, {ccWordRight}, {1, 9}, false},
        MoveCase{"WordRightAcrossParagraphs", "one|two", 1, 4, nullptr, {ccWordRight}, {2, 1}, false},
        MoveCase{"WordLeft", "one, two", 1, 9, nullptr, {ccWordLeft, ccWordLeft}, {1, 1}, false},
        MoveCase{"WordLeftFromBeyondTheEnd", "one two", 1, 12, PastEnd, {ccWordLeft}, {1, 5}, false},
        MoveCase{"WordLeftAcrossParagraphs", "one|two", 2, 1, nullptr, {ccWordLeft}, {1, 4}, false},
        MoveCase{"ExtendWordRight", "one two", 1, 1, nullptr, {ccExtWordRight}, {1, 5}, true},
        MoveCase{"FirstAndLastPage", "ab|cd|efg", 2, 2, nullptr, {ccLastPage}, {3, 4}, false},
        MoveCase{"ExtendFirstPage", "ab|cd|efg", 2, 2, nullptr, {ccExtFirstPage}, {1, 1}, true},
        MoveCase{"PageDownMovesVisibleRowsLessOne", "1|2|3|4|5|6|7|8|9", 1, 1, nullptr, {ccNextPage}, {4, 1}, false},
        MoveCase{"PageUpFromTheEnd", "1|2|3|4|5|6|7|8|9", 9, 1, nullptr, {ccPrevPage, ccPrevPage}, {3, 1}, false},
        MoveCase{"BottomOfPage", "1|2|3|4|5|6|7|8|9", 1, 1, nullptr, {ccBotOfPage}, {4, 1}, false},
        MoveCase{"TopOfPage", "1|2|3|4|5|6|7|8|9", 9, 1, nullptr, {ccTopOfPage}, {6, 1}, false},
        MoveCase{"MovingCollapsesTheSelection", "abc", 1, 1, nullptr, {ccExtendRight, ccRight}, {1, 3}, false}),
    CaseName());

// The anchor stays at column 3. Two extensions right select 'cd', and three left cross the anchor
// to select 'b' with the caret at 2. Typing replaces the selection, and one Undo takes back both
// the deletion and the insertion.
TEST(EditorSelectionTest, ExtendingCrossesTheAnchor) {
  TestEditor editor;
  editor.SetText("abcdef");
  editor.MoveCaretToLineCol(1, 3);
  editor.Run({ccExtendRight, ccExtendRight});
  EXPECT_EQ(editor.SelectedText(), "cd");
  editor.Run({ccExtendLeft, ccExtendLeft, ccExtendLeft});
  EXPECT_EQ(editor.SelectedText(), "b");
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{1, 2}));
  editor.Type("Z");
  EXPECT_EQ(editor.Text(), "aZcdef");
  editor.Undo();
  EXPECT_EQ(editor.Text(), "abcdef");
}

TEST(EditorSelectionTest, BackspaceAndDeleteTakeTheSelection) {
  TestEditor editor;
  editor.SetText("ab|cd|ef");
  editor.SetSelectionRange(1, 2, true, 2, 3);
  editor.DoCommand(ccBack, 0);
  EXPECT_EQ(editor.Text(), "af");
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{1, 2}));
  editor.Undo();
  EXPECT_EQ(editor.Text(), "ab|cd|ef");
}

// Bookmark 3 is set at 3,2, and inserting a line above it moves it to 4,2. Going to a bookmark
// that is not set keeps the caret where it is.
TEST(EditorBookmarkTest, SetAndGoToFollowTheText) {
  TestEditor editor;
  editor.SetText("ab|cd|ef");
  editor.MoveCaretToLineCol(3, 2);
  editor.DoCommand(ccSetMarker0 + 3, 0);
  editor.MoveCaretToLineCol(1, 1);
  editor.InsertStringAtCaret("new\r");
  editor.DoCommand(ccGotoMarker0 + 3, 0);
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{4, 2}));
  editor.DoCommand(ccGotoMarker0 + 5, 0);  // not set: stays
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{4, 2}));
  editor.SetMarker(12);  // ignored
  // SetMarkerAt takes the bookmark number, then the line, then the column.
  editor.SetMarkerAt(1, 2, 2);
  editor.GotoMarker(1);
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{2, 2}));
}

// Caret moves fire no OnChange, while typing, Backspace and Undo fire one each, three in all.
// Command 300 goes to OnUserCommand and counts as handled.
TEST(EditorCommandTest, ChangeEventsAndUserCommands) {
  TestEditor editor;
  editor.SetText("ab");
  int changes = 0;
  std::vector<int> users;
  editor.OnChange = [&](TEditorCore&) { ++changes; };
  editor.OnUserCommand = [&](TEditorCore&, int command) { users.push_back(command); };
  editor.Run({ccRight, ccEnd});
  EXPECT_EQ(changes, 0);
  editor.Type("x");
  editor.Run({ccBack, ccUndo});
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(editor.DoCommand(300, 0));
  EXPECT_EQ(users, std::vector<int>{300});
  EXPECT_FALSE(editor.DoCommand(54, 0));  // ccRestore is not the editor's
  EXPECT_FALSE(editor.DoCommand(69, 0));  // nor the table's commands
  // ccIns switches insert mode; from the starting insert mode it ends off.
  editor.Run({ccIns});
  EXPECT_FALSE(editor.InsertMode());
}

// Typing 'cd', Enter and 'e' gives 'abcd|e'. Two Undos take back the 'e' and the break, leaving
// the typed 'cd' with the caret after it. Redo brings the break back.
TEST(EditorUndoTest, UndoRedoAndTheirRefusals) {
  TestEditor editor;
  editor.SetText("ab");
  editor.MoveCaretToLineCol(1, 3);
  editor.Type("cd");
  editor.DoCommand(ccNewLine, 0);
  editor.Type("e");
  EXPECT_EQ(editor.Text(), "abcd|e");
  editor.Undo();
  editor.Undo();
  EXPECT_EQ(editor.Text(), "abcd");
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{1, 5}));
  editor.Redo();
  EXPECT_EQ(editor.Text(), "abcd|");
  // A read-only editor reports no undo or redo and ignores Undo.
  editor.SetReadOnly(true);
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_FALSE(editor.CanRedo());
  editor.Undo();
  EXPECT_EQ(editor.Text(), "abcd|");
}

// Copy puts the paragraphs on the clipboard joined by CRLF. Cut then removes 'ne', 'two' and 'th'
// with their breaks, leaving 'o' and 'ree'. Pasting at the end turns each CRLF into a paragraph
// break, leaving the caret after 'th' at 3,3, and one Undo removes the whole paste.
TEST(EditorClipboardTest, CopyCutAndPasteWithLineBreaks) {
  FakeClipboard clipboard;
  plat::ScopedService<plat::Clipboard> installed(clipboard);
  TestEditor editor;
  editor.SetText("one|two|three");
  editor.SetSelectionRange(1, 2, true, 3, 3);
  editor.DoCommand(ccCopy, 0);
  EXPECT_EQ(clipboard.text, "ne\r\ntwo\r\nth");
  editor.DoCommand(ccCut, 0);
  EXPECT_EQ(editor.Text(), "oree");
  editor.MoveCaretToLineCol(1, 5);
  editor.DoCommand(ccPaste, 0);
  EXPECT_EQ(editor.Text(), "oreene|two|th");
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{3, 3}));
  editor.Undo();
  EXPECT_EQ(editor.Text(), "oree");

  // Read-only: Paste and Cut change neither the text nor the clipboard, even with everything
  // selected.
  clipboard.text = "x";
  editor.SetReadOnly(true);
  editor.DoCommand(ccPaste, 0);
  editor.SelectAllText(false);
  editor.DoCommand(ccCut, 0);
  EXPECT_EQ(editor.Text(), "oree");
  EXPECT_EQ(clipboard.text, "x");
}

// The clipboard gives UTF-8; its letters go in as typed ones: in UTF-8, or as
// Windows-1252 where the caret's paragraph is, and a paste such a paragraph
// cannot hold is refused whole with a beep.
TEST(EditorClipboardTest, PastedLettersKeepTheParagraphReadingAsItDid) {
  // Installs a clipboard, and a desktop that counts beeps, for the editors made in the loop.
  FakeClipboard clipboard;
  plat::ScopedService<plat::Clipboard> installed(clipboard);
  plat::RecordingDesktop desktop;
  plat::ScopedService<plat::Desktop> installedDesktop(desktop);
  const std::string lodz =
                        "\xC5\x82\xC3\xB3"
                        "d\xC5\xBA",
                    zurich = "Z\xC3\xBCrich", zurich1252 = "Z\xFCrich";
  struct Case {
    const char* name;
    std::string text;
    std::string pasted;
    std::string after;
    bool beeps;
  };
  // Each case pastes at the end of a one-paragraph text, then checks the text and whether a beep
  // was counted.
  const Case cases[] = {
      {"into plain ASCII", "ab", lodz, "ab" + lodz, false},
      {"lines into UTF-8", zurich, lodz + "\r\n" + lodz, zurich + lodz + "|" + lodz, false},
      {"refused by Windows-1252", zurich1252, "x" + lodz, zurich1252, true},
      {"a letter Windows-1252 has", zurich1252, "\xC3\xA9", zurich1252 + "\xE9", false},
  };
  for (const Case& c : cases) {
    TestEditor editor;
    editor.SetText(c.text);
    // size() + 1 is at or past the end, and a column past the end is clamped there, as the listing
    // test shows.
    editor.MoveCaretToLineCol(1, static_cast<std::int32_t>(c.text.size()) + 1);
    clipboard.text = c.pasted;
    const int beeps = desktop.Beeps();
    editor.DoCommand(ccPaste, 0);
    EXPECT_EQ(editor.Text(), c.after) << c.name;
    EXPECT_EQ(desktop.Beeps() > beeps, c.beeps) << c.name;
  }
}

// ---- Mouse and view ------------------------------------------------------

TEST(EditorMouseTest, PointsBecomeLinesAndPositions) {
  TestEditor editor(10, 3);
  editor.SetText("a\tbc|def|ghi|jkl|mno");
  struct Case {
    int x, y;
    std::int32_t line, pos;
  };
  const int m = editor.LeftMargin();
  for (const Case c : {Case{m, 0, 1, 1}, Case{m + 3, 0, 1, 1}, Case{m + 4, 0, 1, 2}, Case{m + 8 * 5, 0, 1, 2},
                       Case{m + 8 * 9 - 4, 0, 1, 4}, Case{m + 8 * 60, 8, 1, 4}, Case{0, 17, 2, 1},
                       Case{m + 8 * 60, 20, 2, 4}, Case{m, -5, 1, 1}, Case{m, 48, 4, 1}, Case{m, 500, 4, 1}}) {
    std::int32_t line = 0, pos = 0;
    editor.PointToLinePos(c.x, c.y, line, pos);
    EXPECT_EQ(line, c.line) << c.x << "," << c.y;
    EXPECT_EQ(pos, c.pos) << c.x << "," << c.y;
  }
}

// An emoji takes two columns: a click on a letter after it, and the caret
// before that letter, are in the letter's own column.
TEST(EditorMouseTest, ClicksAndTheCaretHitTheLettersAfterAWideCharacter) {
  // Positions count bytes: each emoji takes four, so 'a' is position 9. A click in either cell of
  // an emoji gives the position before it, so columns 1 and 2 give 1 and columns 3 and 4 give 5.
  // Each later letter keeps its own column.
  TestEditor editor(20, 3);
  const std::string emoji = "\xF0\x9F\x98\x80";
  editor.SetText(emoji + emoji + "abc");
  struct Case {
    std::int32_t column;  // clicked in its left half
    std::int32_t pos;
  };
  const int m = editor.LeftMargin();
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 5}, Case{4, 5}, Case{5, 9}, Case{6, 10}, Case{8, 12}}) {
    std::int32_t line = 0, pos = 0;
    editor.PointToLinePos(m + (c.column - 1) * 8 + 1, 0, line, pos);
    EXPECT_EQ(pos, c.pos) << "column " << c.column;
    editor.MouseDownAt(m + (c.column - 1) * 8 + 1, 0, 0);
    editor.MouseUpAt();
    // The caret column follows the click: position 1 is column 1, position 5 is column 3, and
    // later positions take the clicked column.
    EXPECT_EQ(editor.CaretColumn(), c.pos == 1 ? 1 : c.pos == 5 ? 3 : c.column) << "column " << c.column;
  }
  editor.MoveCaretToLineCol(1, 1);
  // Each Right passes a whole emoji at once, so three steps end in column 6.
  editor.Run({ccRight, ccRight, ccRight});
  EXPECT_EQ(editor.CaretColumn(), 6) << "after the two emoji and the a";
  editor.Run({ccExtendEnd});
  EXPECT_EQ(editor.SelectedText(), "bc");
}

TEST(EditorMouseTest, ClickShiftClickAndDragBelowTheWindow) {
  TestEditor editor(20, 3);
  editor.SetText("one|two|three|four|five|six");
  const int m = editor.LeftMargin();
  editor.MouseDownAt(m + 8, 20, 0);
  editor.MouseUpAt();
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{2, 2}));
  EXPECT_FALSE(editor.HasSelection());
  editor.MouseDownAt(m + 16, 36, plat::ssShift);
  editor.MouseUpAt();
  EXPECT_EQ(editor.SelectedText(), "wo\r\nth");

  editor.MouseDownAt(m + 1, 4, 0);
  for (int round = 0; round < 2; ++round) editor.TrackMouse(m + 8, 60);  // below the window
  editor.MouseUpAt();
  EXPECT_EQ(editor.TopLine(), 3);
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{5, 2}));
  EXPECT_EQ(editor.SelectedText(), "one\r\ntwo\r\nthree\r\nfour\r\nf");
  editor.TrackMouse(m, 0);  // released: no more tracking
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{5, 2}));
}

// A press in the margin selects whole paragraphs with their breaks. Dragging extends by paragraphs
// from that anchor, upward or downward, and the last paragraph has no break to include.
TEST(EditorMouseTest, MarginSelectsWholeLines) {
  TestEditor editor(20, 10);
  editor.SetText("one|two|three|four");
  editor.MouseDownAt(2, 20, 0);
  EXPECT_EQ(editor.SelectedText(), "two\r\n");
  editor.TrackMouse(2, 40);
  EXPECT_EQ(editor.SelectedText(), "two\r\nthree\r\n");
  editor.TrackMouse(2, 100);  // at or below the last line: to its end
  EXPECT_EQ(editor.SelectedText(), "two\r\nthree\r\nfour");
  editor.TrackMouse(2, 4);
  EXPECT_EQ(editor.SelectedText(), "one\r\ntwo\r\n");
  editor.MouseUpAt();
  editor.MouseDownAt(2, 52, plat::ssShift);
  editor.MouseUpAt();
  EXPECT_EQ(editor.SelectedText(), "three\r\nfour");
}

// A double click selects the word under the point: 'foo' without its comma, and 'bar' with its
// trailing blanks. With Shift it extends the selection to 'baz', and in the margin it selects the
// whole paragraph.
TEST(EditorMouseTest, DoubleClickSelectsWordsAndParagraphs) {
  TestEditor editor;
  editor.SetText("foo, bar  baz|next");
  const int m = editor.LeftMargin();
  editor.DoubleClickAt(m + 2, 4, 0);
  EXPECT_EQ(editor.SelectedText(), "foo");
  editor.DoubleClickAt(m + 8 * 6, 4, 0);
  EXPECT_EQ(editor.SelectedText(), "bar  ");
  editor.DoubleClickAt(m + 8 * 11, 4, plat::ssShift);
  EXPECT_EQ(editor.SelectedText(), "bar  baz");
  editor.DoubleClickAt(2, 20, 0);
  EXPECT_EQ(editor.SelectedText(), "next");
}

// The window shows ten columns starting at LeftColumn + 1. Column 14 gives LeftColumn 4 (columns 5
// to 14), column 4 gives 3, and column 2 scrolls all the way back to 0.
TEST(EditorViewTest, CaretKeptInViewAndScrollBarsMoveTheWindowOnly) {
  TestEditor editor(10, 3);
  editor.SetText("0123456789012345|b|c|d|e|f");
  int topChanges = 0;
  editor.OnTopLineChanged = [&](TEditorCore&, std::int32_t) { ++topChanges; };
  editor.MoveCaretToLineCol(1, 14);
  EXPECT_EQ(editor.LeftColumn(), 4);
  editor.MoveCaretToLineCol(1, 4);
  EXPECT_EQ(editor.LeftColumn(), 3);
  editor.MoveCaretToLineCol(1, 2);
  EXPECT_EQ(editor.LeftColumn(), 0);
  editor.MoveCaretToLineCol(5, 1);
  EXPECT_EQ(editor.TopLine(), 3);
  EXPECT_EQ(topChanges, 1);
  // Scroll-bar actions move the window, not the caret, which stays at 5,1.
  editor.Scroll(plat::ScrollBarKind::Vertical, plat::ScrollCode::LineUp, 0);
  EXPECT_EQ(editor.TopLine(), 2);
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{5, 1}));
  editor.Scroll(plat::ScrollBarKind::Vertical, plat::ScrollCode::PageDown, 0);
  EXPECT_EQ(editor.TopLine(), 4);  // the last page
  // A horizontal PageDown moves the left column from 0 to 9, and the bar's position follows.
  editor.Scroll(plat::ScrollBarKind::Horizontal, plat::ScrollCode::PageDown, 0);
  EXPECT_EQ(editor.LeftColumn(), 9);
  EXPECT_EQ(editor.bars[plat::ScrollBarKind::Horizontal].pos, 9);
  editor.DoCommand(ccScrollUp, 0);
  EXPECT_EQ(editor.TopLine(), 3);
}

// A listing read from its top with the scroll bar while the caret stands at
// its end: a new size, margin or font keeps the first shown line.
TEST(EditorViewTest, ARelayoutKeepsTheFirstShownLine) {
  struct Relayout {
    const char* name;
    std::function<void(TestEditor&)> run;
  };
  const Relayout relayouts[] = {
      {"smaller", [](TestEditor& e) { e.Resize(40, 5); }},
      {"larger", [](TestEditor& e) { e.Resize(90, 25); }},
      {"margin", [](TestEditor& e) { e.SetLeftMargin(30); }},
      {"font", [](TestEditor& e) { e.FixedFont().SetSize(14); }},
  };
  for (const Relayout& relayout : relayouts) {
    SCOPED_TRACE(relayout.name);
    TestEditor editor(80, 10);
    std::string text = "line 1";
    for (int n = 2; n <= 60; ++n) text += "|line " + std::to_string(n);
    editor.SetText(text);
    editor.MoveCaretToLineCol(60, 1);
    ASSERT_EQ(editor.TopLine(), 51);
    editor.Scroll(plat::ScrollBarKind::Vertical, plat::ScrollCode::ThumbPosition, 1);
    ASSERT_EQ(editor.TopLine(), 1);
    relayout.run(editor);
    EXPECT_EQ(editor.TopLine(), 1);
    EXPECT_EQ(editor.bars[plat::ScrollBarKind::Vertical].pos, 1);
    EXPECT_EQ(editor.CaretTextPos(), (TTextPos{60, 1}));
    EXPECT_FALSE(editor.caretVisible) << "the caret lies below the window";
  }
}

// OnShowStatus reports the display column after each command: column 2 after 'a', then column 9
// after the tab.
TEST(EditorViewTest, StatusReportsLineAndDisplayColumn) {
  TestEditor editor;
  editor.SetText("a\tb");
  std::vector<std::pair<std::int32_t, std::int32_t>> status;
  editor.OnShowStatus = [&](TEditorCore&, std::int32_t line, std::int32_t column) {
    status.emplace_back(line, column);
  };
  editor.Run({ccRight, ccRight});
  EXPECT_EQ(status, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 2}, {1, 9}}));
}

// ---- A letter and its combining accent ----------------------------------

// "Zu" + U+0308 + "rich", as file names from some systems bring "Zürich": the
// letter and its accent are one caret stop and one column, so whatever the
// user does beside them, the accent stays on its letter.
const std::string kAccent = "\xCC\x88";  // U+0308, after the u
// By bytes, Z is position 1, u is 2, the accent is 3 and 4, and r is 5. The positions checked
// below count bytes.
const std::string kZurich = "Zu" + kAccent + "rich";

// One accent case: an action on a fresh editor, after which the text, the selection and the caret
// position are checked.
struct AccentCase {
  std::string name;
  std::string text;
  std::function<void(TestEditor&)> act;
  std::string expected;   // the text afterwards
  std::string selected;   // the selection afterwards
  std::int32_t caretPos;  // in paragraph 1
};

TEST(EditorAccentTest, TheAccentStaysOnItsLetter) {
  // Pixel width of one character cell, used to aim the clicks.
  const int m = TestEditor::kCharWidth;
  // The caret ends after the whole word and its blank, 8 + 1 = 9 bytes, at position 10 when the
  // word is double-clicked.
  const AccentCase cases[] = {
      {"typing after the letter", kZurich,
       [](TestEditor& e) {
         // Two steps right from Home pass Z and the accented letter, so Q goes in at 5 and the
         // caret ends at 6.
         e.Run({ccHome, ccRight, ccRight});
         e.Type("Q");
       },
       "Zu" + kAccent + "Qrich", "", 6},
      {"typing before the letter", kZurich,
       [](TestEditor& e) {
         e.Run({ccHome, ccRight});
         e.Type("Q");
       },
       "ZQu" + kAccent + "rich", "", 3},
      {"overtyping the letter", kZurich,
       [](TestEditor& e) {
         // In overwrite mode Q replaces the letter and its accent together, which leaves 'ZQrich'.
         e.SetInsertMode(false);
         e.Run({ccHome, ccRight});
         e.Type("Q");
       },
       "ZQrich", "", 3},
      {"Backspace after the letter", kZurich,
       [](TestEditor& e) {
         // Backspace after the letter removes it and its accent as one, taking the caret back to
         // 2.
         e.Run({ccHome, ccRight, ccRight, ccBack});
       },
       "Zrich", "", 2},
      {"Delete before the letter", kZurich,
       [](TestEditor& e) {
         e.Run({ccHome, ccRight, ccDel});
       },
       "Zrich", "", 2},
      {"Left from after the letter", kZurich,
       [](TestEditor& e) {
         e.Run({ccHome, ccRight, ccRight, ccLeft});
       },
       kZurich, "", 2},
      {"Shift+Right over the letter", kZurich,
       [](TestEditor& e) {
         e.Run({ccHome, ccRight, ccExtendRight});
       },
       kZurich, "u" + kAccent, 5},
      {"Shift+Left back to the letter", kZurich,
       [](TestEditor& e) {
         // From the end at 9, five steps left pass h, c, i, r and the accented letter, stopping at
         // 2.
         e.Run({ccEnd, ccExtendLeft, ccExtendLeft, ccExtendLeft, ccExtendLeft, ccExtendLeft});
       },
       kZurich, "u" + kAccent + "rich", 2},
      {"a selection typed over", kZurich,
       [](TestEditor& e) {
         e.Run({ccHome, ccExtendRight, ccExtendRight});
         e.Type("Q");
       },
       "Qrich", "", 2},
      {"a click on the letter after it", kZurich,
       [m](TestEditor& e) {
         // The margin plus two cells plus one pixel is in the left half of column 3, the 'r', so
         // the caret lands before it, at 5.
         e.MouseDownAt(e.LeftMargin() + 2 * m + 1, 4, 0);
         e.MouseUpAt();
       },
       kZurich, "", 5},
      {"a click on the right half of the letter", kZurich,
       [m](TestEditor& e) {
         // The right half of column 2 puts the caret after the accent, never between the letter
         // and its accent.
         e.MouseDownAt(e.LeftMargin() + m + m / 2 + 1, 4, 0);
         e.MouseUpAt();
       },
       kZurich, "", 5},
      {"a double click on the letter", kZurich + " x",
       [m](TestEditor& e) { e.DoubleClickAt(e.LeftMargin() + m + 2, 4, 0); }, kZurich + " x", kZurich + " ", 10},
      {"a word step over an accent on a full stop", "ab." + kAccent + "cd", [](TestEditor& e) { e.Run({ccWordRight}); },
       "ab." + kAccent + "cd", "", 6},
      {"a word step back to it", "ab." + kAccent + "cd",
       [](TestEditor& e) {
         // Here, as in the WordRight case, the accent goes with the full stop, so the word stop is
         // 6, the 'c', and never 4 between them.
         e.Run({ccEnd, ccWordLeft});
       },
       "ab." + kAccent + "cd", "", 6},
      {"a word deleted before it", "ab ." + kAccent + "cd",
       [](TestEditor& e) {
         // The first delete takes 'ab ', and the second takes the full stop with its accent,
         // leaving 'cd'.
         e.Run({ccDelWord, ccDelWord});
       },
       "cd", "", 1},
  };
  // Each case starts on a fresh editor 20 columns wide with 3 rows.
  for (const AccentCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestEditor editor(20, 3);
    editor.SetText(c.text);
    c.act(editor);
    EXPECT_EQ(editor.Text(), c.expected);
    EXPECT_EQ(editor.SelectedText(), c.selected);
    EXPECT_EQ(editor.CaretTextPos(), (TTextPos{1, c.caretPos}));
  }
}

// The letter with its accent takes one column: the status, the caret and
// the lines word wrap makes count it once, and never part it from its accent.
TEST(EditorAccentTest, TheLetterAndItsAccentTakeOneColumn) {
  // Two Rights pass Z and the accented letter, column 3. End, after six letters, is column 7.
  TestEditor editor(20, 3);
  editor.SetText(kZurich);
  editor.Run({ccRight, ccRight});
  EXPECT_EQ(editor.CaretColumn(), 3);
  editor.Run({ccEnd});
  EXPECT_EQ(editor.CaretColumn(), 7) << "after the six letters";
  editor.SetText(kZurich + "|abcdefgh");
  // Column 4 of 'abcdefgh' maps up to the fourth column of the line above, the 'i' at byte
  // position 6.
  editor.MoveCaretToLineCol(2, 4);
  editor.Run({ccUp});
  EXPECT_EQ(editor.CaretTextPos(), (TTextPos{1, 6})) << "column 4 of the line above is the i";

  // Wrapping at two columns splits the text after the letter and its accent, never between them.
  editor.SetWordWrap(true);
  editor.SetWrapColumn(2);
  editor.SetText(kZurich);
  ASSERT_EQ(editor.CountParagraphs(), 3);
  EXPECT_EQ(editor.ReadParagraph(1), "Zu" + kAccent);
  EXPECT_EQ(editor.ReadParagraph(2), "ri");
  EXPECT_EQ(editor.ReadParagraph(3), "ch");
}

}  // namespace
