/*
 * Implements the core of a text editor control over a paragraph list (TParaList) that several
 * editors can share. Each editor keeps a caret (paragraph, offset of its line within that
 * paragraph, and position on the line), a selection anchor and a scrolled view, and it turns
 * commands, keys, mouse actions and clipboard requests into edits of the list. Editors sharing one
 * list are linked in a circular ring through next_ and prev_, and the list reports changes back
 * through TextChanged, PositionsMoved and LayoutChanged. Edits run inside a TEdit, so the list's
 * position reports are ignored and a grouped change undoes in one step. Most edits then call
 * SetCaretTextPos, CollapseSelection, UpdateScrollBars and CaretMoved, and finally EditError,
 * which passes the code to OnError or raises it.
 */
#include "controls/editor/EditCore.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "controls/base/VirExcept.h"
#include "controls/editor/EditError.h"
#include "controls/editor/EditGlyphs.h"
#include "controls/editor/EditWords.h"
#include "controls/editor/VirEditU.h"
#include "platform/Clipboard.h"
#include "platform/Desktop.h"
#include "platform/SystemColors.h"
#include "rtl/TextChars.h"

namespace {

// Inserted texts go to the paragraph list in pieces of this size, each
// extended over the line-break bytes after it up to kMaxPiece.
constexpr std::size_t kPiece = 61440;
// Upper bound for a piece once it has been stretched over the line-break bytes that follow it, so
// at most kMaxPiece - kPiece = 4080 break bytes are added to a piece.
constexpr std::size_t kMaxPiece = 65520;

// Beeps only when a Desktop service is installed, so an editor running without a screen stays
// silent.
void Beep() {
  if (plat::Service<plat::Desktop>::Installed()) plat::Beep();
}

// The hourglass while a long operation runs, where the program has a screen.
class BusyCursor {
 public:
  // shown_ records whether the cursor was changed, so the destructor restores only what the
  // constructor set.
  BusyCursor() : shown_(plat::Service<plat::Desktop>::Installed()) {
    if (shown_) plat::SetScreenCursor(plat::CursorShape::HourGlass);
  }
  ~BusyCursor() {
    if (shown_) plat::SetScreenCursor(plat::CursorShape::Default);
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool shown_;
};

}  // namespace

// A change of the text made by this editor: it places its own caret
// afterwards, so the position reports of the list leave it alone. With a
// group, every record of the change is undone in one step.
class TEditorCore::TEdit {
 public:
  // Saves the previous editing_ flag so that nested edits restore it in order, and keeps its own
  // reference to the list so the undo group is closed on the list it was opened on, even if the
  // editor's list_ is replaced in the meantime.
  TEdit(TEditorCore& editor, bool group) : editor_(editor), was_(editor.editing_), group_(group), list_(editor.list_) {
    editor_.editing_ = true;
    // The value BeginGroup returns is kept and handed back unchanged to EndGroup when the edit
    // ends.
    if (group_) wasOpen_ = list_->UndoBuffer().BeginGroup();
  }
  ~TEdit() {
    if (group_) list_->UndoBuffer().EndGroup(wasOpen_);
    // The flag is restored only after the group has been closed on the list.
    editor_.editing_ = was_;
  }
  TEdit(const TEdit&) = delete;
  TEdit& operator=(const TEdit&) = delete;

 private:
  TEditorCore& editor_;
  // The editing_ flag as it was before this edit; an inner TEdit must not clear the flag of the
  // edit around it.
  bool was_;
  bool group_;
  bool wasOpen_ = false;
  std::shared_ptr<TParaList> list_;
};

// A font change re-measures the layout, and a change of the highlight colours repaints only the
// selected lines. The editor starts with a list of its own with an undo size of 8192, and then
// loads the bookmark glyphs for the current showBookmarks_ setting.
TEditorCore::TEditorCore() : font_([this] { FontChanged(); }), highlight_(plat::clHighlight, plat::clHighlightText) {
  highlight_.OnChange = [this] { InvalidateSelection(); };
  list_ = std::make_shared<TParaList>(this, false, 8192);
  LoadGlyphs();
}

// Leaving the ring unlinks this editor from its neighbours and hands ownership of the shared list
// to the next editor before the object goes away.
TEditorCore::~TEditorCore() { LeaveRing(); }

// ---- The ring of editors sharing one text ------------------------------

void TEditorCore::JoinRingOf(TEditorCore& other) {
  // Splices this editor into the ring just after `other` and shares its list. The editor must
  // already be out of any ring, which is why AttachEditor calls LeaveRing first. For example, with
  // the ring A to B to A, joining C to A gives A to C to B to A.
  list_ = other.list_;
  next_ = other.next_;
  prev_ = &other;
  other.next_->prev_ = this;
  other.next_ = this;
}

// When other editors share the list, this editor is unlinked, and ownership moves to the next
// editor if this one owned the list. In every case its own reference to the list is then dropped.
void TEditorCore::LeaveRing() {
  if (next_ != this) {
    prev_->next_ = next_;
    next_->prev_ = prev_;
    if (list_->Owner() == this) list_->SetOwner(next_);
    next_ = prev_ = this;
  }
  list_.reset();
}

// Replaces the list with a fresh one owned by this editor, with no other editor sharing it, and
// copies the given limits and wrap settings onto it.
void TEditorCore::NewList(bool wordWrap, std::int32_t wrapColumn, int tabSize, std::int64_t byteLimit,
                          std::int32_t paraLimit, std::int32_t paraLengthLimit, std::uint16_t undoSize) {
  list_ = std::make_shared<TParaList>(this, false, undoSize);
  list_->SetByteLimit(byteLimit);
  list_->SetParaLimit(paraLimit);
  list_->SetParaLengthLimit(paraLengthLimit);
  list_->SetWrapColumn(wrapColumn);
  list_->SetTabSize(tabSize);
  list_->SetWordWrap(wordWrap);
}

// Does nothing when both editors already share one list. Otherwise this editor switches to the
// other's text, with the caret at the start, no selection and the view at the top left.
void TEditorCore::AttachEditor(TEditorCore& other) {
  if (other.list_ == list_) return;
  LeaveRing();
  JoinRingOf(other);
  caretLine_ = caretPos_ = caretPara_ = 1;
  caretLineOffset_ = 0;
  CollapseSelection();
  topLine_ = 1;
  leftColumn_ = 0;
  RecalcLayout(false);
}

// Every setting must be read before LeaveRing, because `old` refers to the list that LeaveRing
// releases. Other editors in the ring keep the old text, while this one starts an empty list with
// the same settings.
void TEditorCore::ClearText() {
  const TParaList& old = *list_;
  const bool wordWrap = old.WordWrap();
  const std::int32_t wrapColumn = old.WrapColumn();
  const int tabSize = old.TabSize();
  const std::int64_t byteLimit = old.ByteLimit();
  const std::int32_t paraLimit = old.ParaLimit();
  const std::int32_t paraLengthLimit = old.ParaLengthLimit();
  // The list's undo size is narrowed to the 16-bit size that NewList accepts.
  const auto undoSize = static_cast<std::uint16_t>(old.UndoBuffer().Size());
  LeaveRing();
  NewList(wordWrap, wrapColumn, tabSize, byteLimit, paraLimit, paraLengthLimit, undoSize);
  caretLine_ = caretPos_ = caretPara_ = 1;
  caretLineOffset_ = 0;
  CollapseSelection();
  topLine_ = 1;
  leftColumn_ = 0;
  RecalcLayout(false);
}

// ---- Notices of the paragraph list -------------------------------------

void TEditorCore::TextChanged(TParaListEditor* sender, std::int32_t firstLine, std::int32_t lastLine) {
  // Repaints the changed lines. A change made by another editor may have added or removed
  // paragraphs under this one, so the caret line is derived again and the anchor paragraph is
  // clamped to the new count.
  InvalidateLines(firstLine, lastLine);
  if (sender != this) {
    SyncCaretLine();
    anchor_.para = std::clamp(anchor_.para, 1, list_->ParagraphCount());
  }
  // A lastLine of MaxLongInt marks a change that runs to the end of the text, which can change the
  // line count and so the scroll bars.
  if (lastLine == MaxLongInt) UpdateScrollBars();
}

// Ignored while this editor's own TEdit is active, since the editor then places its caret itself.
void TEditorCore::PositionsMoved(const TTextAdjust& change) {
  if (editing_) return;
  TTextPos caret = CaretTextPos();
  // When AdjustPosition returns false for a position, that position is moved to the position
  // carried by the change.
  if (!AdjustPosition(change, caret.para, caret.pos)) caret = {change.para, change.pos};
  if (!AdjustPosition(change, anchor_.para, anchor_.pos)) anchor_ = {change.para, change.pos};
  // The caret is stored as a paragraph position with a line offset of 0; SyncCaretLine splits it
  // into a line and an offset later.
  caretPara_ = caret.para;
  caretLineOffset_ = 0;
  caretPos_ = caret.pos;
}

// After a rewrap the caret's line number is derived again and the top line is clamped into the new
// line count before the layout is redone.
void TEditorCore::LayoutChanged() {
  SyncCaretLine();
  topLine_ = std::clamp(topLine_, 1, list_->LineCount());
  RecalcLayout(false);
}

// ---- Properties ----------------------------------------------------------

void TEditorCore::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  RecreateWindow();
}

// Negative limits are ignored.
void TEditorCore::SetByteLimit(std::int64_t limit) {
  if (limit >= 0) list_->SetByteLimit(limit);
}

void TEditorCore::SetHideSelection(bool hide) {
  hideSelection_ = hide;
  InvalidateSelection();
}

void TEditorCore::SetInsertMode(bool insert) {
  insertMode_ = insert;
  PlaceCaretOnScreen();
}

void TEditorCore::SetLeftMargin(int margin) {
  if (margin < 0) return;
  leftMargin_ = margin;
  RecalcLayout(false);
}

void TEditorCore::SetRightMargin(int margin) {
  if (margin < 0) return;
  rightMargin_ = margin;
  RecalcLayout(false);
}

void TEditorCore::SetMargin(int margin) {
  SetLeftMargin(margin);
  SetRightMargin(margin);
}

void TEditorCore::SetParaLengthLimit(std::int32_t limit) {
  list_->SetParaLengthLimit(limit);
  UpdateScrollBars();
}

void TEditorCore::SetParaLimit(std::int32_t limit) {
  // Zero or negative limits are ignored.
  if (limit > 0) list_->SetParaLimit(limit);
}

void TEditorCore::SetScrollBars(TScrollStyle style) {
  scrollBars_ = style;
  // Without scroll bars, the "always show" flag is cleared too.
  if (style == TScrollStyle::ssNone) scrollBarsAlways_ = false;
  RecreateWindow();
}

void TEditorCore::SetScrollBarsAlways(bool always) {
  scrollBarsAlways_ = always && scrollBars_ != TScrollStyle::ssNone;
  RecreateWindow();
}

void TEditorCore::SetScrollPastEnd(bool on) {
  scrollPastEnd_ = on;
  // Scroll-past-end and word wrap exclude each other: switching one of them on switches the other
  // off (see SetWordWrap).
  if (on) SetWordWrap(false);
}

void TEditorCore::SetShowBookmarks(bool show) {
  showBookmarks_ = show;
  LoadGlyphs();
  if (HasWindow()) InvalidateArea({0, 0, ClientWidthOf(), ClientHeightOf()});
}

void TEditorCore::SetTabSize(int size) {
  if (size <= 0) return;
  list_->SetTabSize(size);
  if (HasWindow()) InvalidateArea({0, 0, ClientWidthOf(), ClientHeightOf()});
}

void TEditorCore::SetUndoBufferSize(std::uint16_t size) { list_->SetUndoBufferSize(size); }

void TEditorCore::SetWordWrap(bool on) {
  if (on) {
    // Word wrap forces wrapping at the left edge and turns off scrolling past the end of a line.
    wrapAtLeft_ = true;
    scrollPastEnd_ = false;
  }
  list_->SetWordWrap(on);
}

// Wrapping at the left edge cannot be switched off while word wrap is on.
void TEditorCore::SetWrapAtLeft(bool on) { wrapAtLeft_ = on || list_->WordWrap(); }

void TEditorCore::SetWrapColumn(std::int32_t column) {
  if (column > 0) list_->SetWrapColumn(column);
}

void TEditorCore::SetWrapToWindow(bool on) {
  wrapToWindow_ = on;
  // The wrap column follows the window width only when word wrap is on and a window exists;
  // Measure repeats this step after each resize.
  if (on && HasWindow() && WordWrap()) SetWrapColumn(WindowWrapColumn(visibleColumns_));
}

void TEditorCore::FontChanged() { RecalcLayout(false); }

// When bookmarks are hidden, the glyph strip is left empty.
void TEditorCore::LoadGlyphs() { glyphs_ = showBookmarks_ ? LoadBookmarkGlyphs() : TGlyphStrip{}; }

// ---- Events and errors ---------------------------------------------------

bool TEditorCore::DoDrawLine(const TDrawLineArgs& args) { return OnDrawLine && OnDrawLine(*this, args); }

void TEditorCore::DoOnChange() {
  if (OnChange) OnChange(*this);
}

void TEditorCore::DoOnUserCommand(int command) {
  if (OnUserCommand) OnUserCommand(*this, command);
}

// eeNone is not an error. When an OnError handler exists it receives the code instead of the error
// being raised.
void TEditorCore::EditError(std::uint16_t code) {
  if (code == eeNone) return;
  if (OnError) {
    OnError(*this, code);
    return;
  }
  RaiseEditError(code);
}

// ---- Reading ---------------------------------------------------------------

std::string_view TEditorCore::LineText(std::int32_t line) const {
  std::int32_t length = 0;
  // GetLine returns the line's bytes and passes their count back through `length`.
  const char* text = list_->GetLine(line, length);
  return {text, static_cast<std::size_t>(length)};
}

std::string TEditorCore::ReadParagraph(std::int32_t n) const {
  // n is checked against the line count and read as a line number, and that line's text comes back
  // with tabs expanded to the list's tab size.
  if (n < 1 || n > list_->LineCount()) throw EInvalidLineOrPara();
  return ExpandTabs(LineText(n), list_->TabSize());
}

// Selection positions are 1-based and are turned into 0-based offsets. They are capped at the
// paragraph length because the caret may stand past the end of the text, and paragraphs are joined
// with CR LF, with none after the last. Example: a selection from (2,3) to (3,2) over "abcdef" and
// "xyz" gives "cdef\r\nx".
std::string TEditorCore::SelectedText() const {
  const TTextPos b = SelectionBegin();
  const TTextPos e = SelectionEnd();
  std::string text;
  for (std::int32_t para = b.para; para <= e.para; ++para) {
    const std::string_view paragraph = list_->GetParagraph(para)->Text();
    const auto length = static_cast<std::int32_t>(paragraph.size());
    const std::int32_t from = para == b.para ? std::min(b.pos - 1, length) : 0;
    const std::int32_t to = para == e.para ? std::min(e.pos - 1, length) : length;
    if (to > from) text.append(paragraph.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    if (para != e.para) text.append("\r\n");
  }
  return text;
}

std::int32_t TEditorCore::CaretColumn() const {
  std::string_view text = LineText(caretLine_);
  // Turns the caret's byte position on its line into a display column, taking tab expansion into
  // account.
  return list_->PositionToColumn(text.data(), static_cast<std::int32_t>(text.size()), caretPos_);
}

void TEditorCore::LineColOf(TTextPos at, std::int32_t& line, std::int32_t& col) const {
  std::int32_t pos = 0;
  // ParaToLine turns the paragraph position into a line and a position on that line;
  // PositionToColumn then turns that position into a display column.
  line = list_->ParaToLine(at.para, at.pos, pos);
  std::string_view text = LineText(line);
  col = list_->PositionToColumn(text.data(), static_cast<std::int32_t>(text.size()), pos);
}

// ---- Caret ---------------------------------------------------------------

void TEditorCore::SetCaret(std::int32_t line, std::int32_t pos) {
  std::int32_t offset = 0;
  // Sets the caret from a line; LineToPara reports the paragraph and the offset at which this line
  // starts within it.
  caretPara_ = list_->LineToPara(line, offset);
  caretLineOffset_ = offset;
  caretLine_ = line;
  caretPos_ = pos;
}

void TEditorCore::SetCaretTextPos(TTextPos at) {
  // The paragraph is clamped to the existing ones and the position to at least 1; SyncCaretLine
  // then splits the position into a line and a position on it.
  caretPara_ = std::clamp(at.para, 1, list_->ParagraphCount());
  caretPos_ = std::max(at.pos, 1);
  caretLineOffset_ = 0;
  SyncCaretLine();
}

// The caret's line and position in it, from its paragraph and position there.
void TEditorCore::SyncCaretLine() {
  caretPara_ = std::clamp(caretPara_, 1, list_->ParagraphCount());
  // The position in the paragraph is the line offset plus the position on the line. Example:
  // offset 40 and position 5 give paragraph position 45; after a rewrap at 30 columns, ParaToLine
  // returns the second line, position 15, and the offset becomes 30.
  const std::int32_t paraPos = caretLineOffset_ + caretPos_;
  std::int32_t pos = 0;
  caretLine_ = list_->ParaToLine(caretPara_, paraPos, pos);
  caretPos_ = pos;
  caretLineOffset_ = paraPos - pos;
}

std::int32_t TEditorCore::ClampPos(std::int32_t line, std::int32_t pos) const {
  std::string_view text = LineText(line);
  const auto length = static_cast<std::int32_t>(text.size());
  // Normally the caret may stand one byte past the line end. With scroll-past-end it may go as far
  // as the position of column ParaLengthLimit + 1, and the max with 1 keeps the clamp range valid
  // for an empty line.
  const std::int32_t last =
      scrollPastEnd_ ? list_->ColumnToPosition(text.data(), length, list_->ParaLengthLimit() + 1) : length + 1;
  return std::clamp(pos, 1, std::max(last, 1));
}

void TEditorCore::MoveTo(std::int32_t line, std::int32_t pos, bool extend) {
  line = std::clamp(line, 1, list_->LineCount());
  const bool hadSelection = HasSelection();
  // The old selection is repainted before the move and the new one after it, so both the lines
  // left and the lines gained are redrawn.
  if (extend || hadSelection) InvalidateSelection();
  SetCaret(line, ClampPos(line, pos));
  if (!extend) CollapseSelection();
  if (extend) InvalidateSelection();
  CaretMoved();
}

void TEditorCore::MoveToTextPos(TTextPos at, bool extend) {
  std::int32_t pos = 0;
  // A position below 1 is raised to 1 before the paragraph position is converted to a line.
  const std::int32_t line = list_->ParaToLine(at.para, std::max(at.pos, 1), pos);
  MoveTo(line, pos, extend);
}

void TEditorCore::MoveVertically(std::int32_t line, bool extend) {
  // A target past the last line keeps the caret on its own line, so Down on the last line stays
  // there. The display column is kept, and it is turned into a byte position on the target line,
  // which can differ when tabs come before it.
  if (line > list_->LineCount()) line = caretLine_;
  line = std::max(line, 1);
  std::string_view text = LineText(line);
  MoveTo(line, list_->ColumnToPosition(text.data(), static_cast<std::int32_t>(text.size()), CaretColumn()), extend);
}

void TEditorCore::CaretMoved() {
  // The view is scrolled even without a window, so topLine_ and leftColumn_ stay correct for a
  // window created later.
  ScrollCaretIntoView();
  if (!HasWindow()) return;
  PlaceCaretOnScreen();
  if (OnShowStatus) OnShowStatus(*this, caretLine_, CaretColumn());
}

// The window's caret over the text caret, hidden while it is out of view.
void TEditorCore::PlaceCaretOnScreen() {
  if (!HasWindow()) return;
  const std::int32_t column = CaretColumn();
  // The caret is shown only when the editor has focus and the caret falls on a visible row,
  // between leftColumn_ + 1 and one column past the last full column, which is the partly shown
  // column.
  const bool visible = HasFocus() && caretLine_ >= topLine_ && caretLine_ < topLine_ + visibleRows_ &&
                       column > leftColumn_ && column <= leftColumn_ + visibleColumns_ + 1;
  // Example: column 5, leftColumn_ 2, charWidth_ 8 and leftMargin_ 10 give x = 10 + 2 * 8 = 26.
  PlaceCaret(leftMargin_ + (column - 1 - leftColumn_) * charWidth_, (caretLine_ - topLine_) * lineHeight_, visible);
}

// Scrolls as little as needed. If the caret is to the right of the view, it becomes the last
// visible column: column 90 with 80 visible columns gives left 10. If it is to the left, it
// becomes the first column, or the view returns to 0 when the caret column is 2 or less.
void TEditorCore::ScrollCaretIntoView() {
  std::int32_t top = topLine_;
  if (caretLine_ < top) {
    top = caretLine_;
  } else if (caretLine_ > top + visibleRows_ - 1) {
    top = caretLine_ - (visibleRows_ - 1);
  }
  std::int32_t left = leftColumn_;
  const std::int32_t column = CaretColumn();
  if (column > left + visibleColumns_) {
    left = column - visibleColumns_;
  } else if (column <= left) {
    left = column <= 2 ? 0 : column - 1;
  }
  ScrollTo(top, left);
}

// Both values are clamped. With nothing changed there is no repaint and no event, and
// OnTopLineChanged fires only for a vertical change, even when there is no window.
void TEditorCore::ScrollTo(std::int32_t topLine, std::int32_t leftColumn) {
  topLine = std::clamp(topLine, 1, list_->LineCount());
  leftColumn = std::max(leftColumn, 0);
  if (topLine == topLine_ && leftColumn == leftColumn_) return;
  const bool topChanged = topLine != topLine_;
  topLine_ = topLine;
  leftColumn_ = leftColumn;
  if (HasWindow()) {
    InvalidateArea({0, 0, ClientWidthOf(), ClientHeightOf()});
    UpdateScrollBars();
  }
  if (topChanged && OnTopLineChanged) OnTopLineChanged(*this, topLine_);
}

// ---- Operations of the listing window ------------------------------------

void TEditorCore::InsertTextAtCaret(std::string_view text) { EditError(InsertAtCaret(text)); }

std::uint16_t TEditorCore::InsertAtCaret(std::string_view text) {
  // A read-only editor ignores the insert and reports no error. The grouped TEdit lets the
  // deletion of the selection and every inserted piece undo in one step.
  if (ReadOnly()) return eeNone;
  TEdit edit(*this, true);
  if (HasSelection()) {
    DeleteSelection();
  }
  TTextPos at = CaretTextPos();
  std::uint16_t code = eeNone;
  for (std::size_t from = 0; from < text.size() && code == eeNone;) {
    // Cuts the text into pieces of kPiece bytes, each stretched over the line breaks that follow
    // it, so a piece never ends between CR and LF. Example: 130000 bytes without breaks go in as
    // 61440, 61440 and 7120 bytes. The loop stops at the first error, and pieces already inserted
    // stay.
    std::size_t end = std::min(from + kPiece, text.size());
    while (end < text.size() && end - from < kMaxPiece && (text[end] == '\r' || text[end] == '\n')) ++end;
    code = list_->InsertBlock(this, at.para, text.substr(from, end - from), at.pos);
    from = end;
  }
  // `at` is passed to each InsertBlock call and then becomes the caret position.
  SetCaretTextPos(at);
  CollapseSelection();
  UpdateScrollBars();
  CaretMoved();
  return code;
}

// An empty text, meaning a single paragraph of length 0, is left without a selection. caretAtEnd
// puts the anchor at the start and the caret after the last byte; otherwise the two are swapped.
void TEditorCore::SelectAllText(bool caretAtEnd) {
  const std::int32_t last = list_->ParagraphCount();
  if (last == 1 && list_->GetParagraphLength(1) == 0) return;
  const TTextPos first{1, 1};
  const TTextPos end{last, list_->GetParagraphLength(last) + 1};
  InvalidateSelection();
  anchor_ = caretAtEnd ? first : end;
  SetCaretTextPos(caretAtEnd ? end : first);
  InvalidateSelection();
  CaretMoved();
}

void TEditorCore::SetSelectionRange(std::int32_t line1, std::int32_t col1, bool caretAtEnd, std::int32_t col2,
                                    std::int32_t line2) {
  // Note the argument order: line1, col1, caretAtEnd, col2, line2. The col values are used as byte
  // positions on their lines, clamped to one past the line's last byte, and added to the line's
  // offset in its paragraph.
  if (list_->ParagraphCount() == 1 && list_->GetParagraphLength(1) == 0) return;
  auto textPos = [this](std::int32_t line, std::int32_t col) {
    line = std::clamp(line, 1, list_->LineCount());
    col = std::clamp(col, 1, static_cast<std::int32_t>(LineText(line).size()) + 1);
    std::int32_t offset = 0;
    const std::int32_t para = list_->LineToPara(line, offset);
    return TTextPos{para, offset + col};
  };
  const TTextPos p1 = textPos(line1, col1);
  const TTextPos p2 = textPos(line2, col2);
  InvalidateSelection();
  anchor_ = caretAtEnd ? p1 : p2;
  SetCaretTextPos(caretAtEnd ? p2 : p1);
  InvalidateSelection();
  CaretMoved();
}

// Does nothing without a window. Measuring comes first because the scroll bars and the caret
// depend on the visible rows and columns it computes.
void TEditorCore::RecalcLayout(bool repaint) {
  if (!HasWindow()) return;
  Measure();
  UpdateScrollBars();
  InvalidateArea({0, 0, ClientWidthOf(), ClientHeightOf()});
  // A new size or font moves neither the caret nor the view: the first shown
  // line stays, and the caret shows only where it lies within the window.
  PlaceCaretOnScreen();
  if (repaint) UpdateWindow();
}

void TEditorCore::MoveCaretToLineCol(std::int32_t line, std::int32_t col) {
  // col is only checked to be at least 1; MoveTo clamps it to the line.
  if (line < 1 || line > list_->LineCount() || col < 1) throw EInvalidLineOrPara();
  MoveTo(line, col, false);
}

void TEditorCore::SetTopLine(std::int32_t line) {
  // ScrollTo clamps only to the line count, so the top line may be set below the last full page;
  // Scroll keeps such a view in place.
  if (line < 1 || line > list_->LineCount()) throw EInvalidLineOrPara();
  ScrollTo(line, leftColumn_);
  PlaceCaretOnScreen();
}

void TEditorCore::SetMarker(int index) {
  // The marker stores the caret's paragraph position, line offset plus position, and only the
  // margin is repainted.
  list_->SetMarker(index, caretPara_, caretLineOffset_ + caretPos_);
  if (HasWindow()) InvalidateArea({0, 0, leftMargin_, ClientHeightOf()});
}

void TEditorCore::SetMarkerAt(int index, std::int32_t line, std::int32_t col) {
  if (line < 1 || line > list_->LineCount() || col < 1) throw EInvalidLineOrCol();
  list_->SetMarkerAtLine(index, line, col);
  if (HasWindow()) InvalidateArea({0, 0, leftMargin_, ClientHeightOf()});
}

void TEditorCore::GotoMarker(int index) {
  const TMarker marker = list_->Marker(index);
  // An unset marker is ignored.
  if (marker.IsSet()) MoveToTextPos({marker.para, marker.pos}, false);
}

// A negative PeekUndoGroup means there is nothing to undo, and a read-only editor never undoes.
bool TEditorCore::CanUndo() const { return !ReadOnly() && list_->UndoBuffer().PeekUndoGroup() >= 0; }

bool TEditorCore::CanRedo() const { return !ReadOnly() && list_->UndoBuffer().PeekRedoGroup() >= 0; }

void TEditorCore::Undo() { Replay(false); }

void TEditorCore::Redo() { Replay(true); }

// Undoes or redoes one group; the caret goes where the history puts it.
void TEditorCore::Replay(bool redo) {
  if (!(redo ? CanRedo() : CanUndo())) {
    Beep();
    return;
  }
  // No group is opened here, since Undo and Redo of the list replay a whole group. `at` is passed
  // to them and then becomes the caret.
  TEdit edit(*this, false);
  TTextPos at = CaretTextPos();
  if (redo) {
    list_->Redo(this, at.para, at.pos);
  } else {
    list_->Undo(this, at.para, at.pos);
  }
  SetCaretTextPos(at);
  CollapseSelection();
  UpdateScrollBars();
  CaretMoved();
}

void TEditorCore::CopyToClipboard() {
  if (!HasSelection()) return;
  plat::ClipboardContent content;
  // A bad_alloc while building the text is reported as eeOutOfMemory, and the clipboard is left
  // unchanged.
  try {
    content.text = SelectedText();
  } catch (const std::bad_alloc&) {
    EditError(eeOutOfMemory);
    return;
  }
  plat::TheClipboard().Set(content);
}

void TEditorCore::CutToClipboard() {
  if (!HasSelection() || ReadOnly()) return;
  // The selection is copied first and deleted afterwards.
  CopyToClipboard();
  DeleteSelection();
  UpdateScrollBars();
  CaretMoved();
}

// The clipboard's letters go in as typed ones would: in UTF-8, or as
// Windows-1252 where the caret's paragraph is; a paste holding a letter that
// such a paragraph cannot hold is refused whole with a beep.
void TEditorCore::PasteFromClipboard() {
  if (ReadOnly()) return;
  plat::Clipboard& clipboard = plat::TheClipboard();
  if (clipboard.HasText()) {
    const std::optional<std::string> text =
        rtl::PastedText(list_->GetParagraph(CaretTextPos().para)->Text(), clipboard.GetText());
    // An empty optional from PastedText means the paste was refused.
    if (!text) return Beep();
    InsertTextAtCaret(*text);
  }
  // The scroll bars are updated even when the clipboard held no text.
  UpdateScrollBars();
}

// ---- Commands ------------------------------------------------------------

bool TEditorCore::DoCommand(int command, char32_t ch) {
  // Commands are tried in this order: user commands from ccUserFirst on, moves, goto markers 0 to
  // 9, set markers 0 to 9, and then edits.
  if (command >= ccUserFirst) {
    DoOnUserCommand(command);
    return true;
  }
  if (MoveCommand(command)) return true;
  if (command >= ccGotoMarker0 && command <= ccGotoMarker0 + 9) {
    GotoMarker(command - ccGotoMarker0);
    return true;
  }
  if (command >= ccSetMarker0 && command <= ccSetMarker0 + 9) {
    SetMarker(command - ccSetMarker0);
    return true;
  }
  // Captured before the switch: edit commands that reach the end fire OnChange whenever the editor
  // is not read-only, even if the command changed nothing. Cases that return directly, such as
  // copy, insert-mode toggling, new line and scrolling, do not fire it here.
  const bool changes = !ReadOnly();
  switch (command) {
    case ccBack:
      // In a read-only editor Backspace only moves the caret left.
      if (ReadOnly()) {
        MoveLeft(false);
        return true;
      }
      Backspace();
      break;
    case ccCopy: CopyToClipboard(); return true;
    // Control characters are consumed and do nothing.
    case ccCtrlChar: return true;
    case ccCut: CutToClipboard(); break;
    case ccDel: DeleteAtCaret(); break;
    case ccDelBol: DeleteBol(); break;
    case ccDelEol: DeleteEol(); break;
    case ccDelLine: DeleteLine(); break;
    case ccDelWord: DeleteWord(); break;
    case ccIns: SetInsertMode(!insertMode_); return true;
    // A new line splits the paragraph only in insert mode of a writable editor; otherwise the
    // caret just goes to the next paragraph, and NewLine fires OnChange itself.
    case ccNewLine: NewLine(insertMode_ && !ReadOnly(), true); return true;
    case ccPaste: PasteFromClipboard(); break;
    case ccRedo: Redo(); break;
    case ccUndo: Undo(); break;
    case ccScrollDown: Scroll(plat::ScrollBarKind::Vertical, plat::ScrollCode::LineDown, 0); return true;
    case ccScrollUp: Scroll(plat::ScrollBarKind::Vertical, plat::ScrollCode::LineUp, 0); return true;
    case ccTab: InsertTab(); break;
    case ccChar:
      if (ReadOnly()) return true;
      TypeChar(ch);
      break;
    default: return false;
  }
  if (changes) DoOnChange();
  return true;
}

void TEditorCore::NewLineKey() { NewLine(insertMode_ && !ReadOnly(), true); }

void TEditorCore::TabKey() {
  InsertTab();
  // OnChange fires for any Tab in a writable editor.
  if (!ReadOnly()) DoOnChange();
}

// Handles moves that take an `extend` flag: the table maps each plain command and its extending
// command to one member function, and the switch handles moves that need arguments.
bool TEditorCore::MoveCommand(int command) {
  struct TMove {
    int plain, extended;
    void (TEditorCore::*move)(bool);
  };
  static constexpr std::array<TMove, 7> kMoves = {{
      {ccLeft, ccExtendLeft, &TEditorCore::MoveLeft},
      {ccRight, ccExtendRight, &TEditorCore::MoveRight},
      {ccWordLeft, ccExtWordLeft, &TEditorCore::MoveWordLeft},
      {ccWordRight, ccExtWordRight, &TEditorCore::MoveWordRight},
      {ccEnd, ccExtendEnd, &TEditorCore::MoveEnd},
      {ccTopOfPage, ccExtTopOfPage, &TEditorCore::TopOfPage},
      {ccBotOfPage, ccExtBotOfPage, &TEditorCore::BottomOfPage},
  }};
  for (const TMove& move : kMoves) {
    if (command == move.plain || command == move.extended) {
      (this->*move.move)(command == move.extended);
      return true;
    }
  }
  switch (command) {
    case ccUp:
    // caretLine_ - 1 may be 0; MoveVertically raises it to 1.
    case ccExtendUp: MoveVertically(caretLine_ - 1, command == ccExtendUp); return true;
    case ccDown:
    case ccExtendDown: MoveVertically(caretLine_ + 1, command == ccExtendDown); return true;
    case ccHome:
    case ccExtendHome: MoveTo(caretLine_, 1, command == ccExtendHome); return true;
    case ccPrevPage:
    case ccExtendPgUp: PageMove(-1, command == ccExtendPgUp); return true;
    case ccNextPage:
    case ccExtendPgDn: PageMove(1, command == ccExtendPgDn); return true;
    case ccFirstPage:
    case ccExtFirstPage: MoveTo(1, 1, command == ccExtFirstPage); return true;
    case ccLastPage:
    case ccExtLastPage: {
      const std::int32_t last = list_->LineCount();
      MoveTo(last, static_cast<std::int32_t>(LineText(last).size()) + 1, command == ccExtLastPage);
      return true;
    }
    default: return false;
  }
}

// The position of the character before (or after) position `pos` of a
// paragraph: a UTF-8 character's bytes are passed over together.
std::int32_t TEditorCore::CharacterBefore(std::int32_t para, std::int32_t pos) const {
  const std::string_view text = list_->GetParagraph(para)->Text();
  // The 1-based position becomes a 0-based offset for the rtl call and comes back 1-based.
  // Example: in "a" followed by a two-byte letter, position 4 (after the letter) gives offset 3,
  // and the character before it starts at offset 1, so the result is position 2.
  return static_cast<std::int32_t>(rtl::PreviousCharacter(text, static_cast<std::size_t>(pos - 1))) + 1;
}

std::int32_t TEditorCore::CharacterAfter(std::int32_t para, std::int32_t pos) const {
  const std::string_view text = list_->GetParagraph(para)->Text();
  return static_cast<std::int32_t>(rtl::NextCharacter(text, static_cast<std::size_t>(pos - 1))) + 1;
}

void TEditorCore::MoveLeft(bool extend) {
  // Only the start of a paragraph crosses to the previous line, and only with wrapAtLeft_. The
  // start of a wrapped continuation line has a paragraph position above 1, so it moves within the
  // paragraph.
  const std::int32_t paraPos = caretLineOffset_ + caretPos_;
  if (paraPos > 1) {
    MoveToTextPos({caretPara_, CharacterBefore(caretPara_, paraPos)}, extend);
  } else if (caretLine_ >= 2 && wrapAtLeft_) {
    MoveTo(caretLine_ - 1, static_cast<std::int32_t>(LineText(caretLine_ - 1).size()) + 1, extend);
  }
}

void TEditorCore::MoveRight(bool extend) {
  const std::int32_t paraPos = caretLineOffset_ + caretPos_;
  // Past the paragraph end, and without scroll-past-end, the caret goes to the start of the next
  // line. With scroll-past-end it keeps moving right, past the text.
  if (paraPos > list_->GetParagraphLength(caretPara_) && !scrollPastEnd_) {
    if (caretLine_ < list_->LineCount()) MoveTo(caretLine_ + 1, 1, extend);
    return;
  }
  MoveToTextPos({caretPara_, CharacterAfter(caretPara_, paraPos)}, extend);
}

void TEditorCore::MoveWordLeft(bool extend) {
  const std::int32_t paraPos = caretLineOffset_ + caretPos_;
  // At the paragraph start the caret goes to the end of the previous line, or stays put in the
  // first paragraph.
  if (paraPos == 1) {
    if (caretPara_ > 1) MoveTo(caretLine_ - 1, static_cast<std::int32_t>(LineText(caretLine_ - 1).size()) + 1, extend);
    return;
  }
  const std::string_view text = list_->GetParagraph(caretPara_)->Text();
  // A caret past the text end is pulled back to the text end before the word start is looked for.
  const std::int32_t at = std::min(paraPos, static_cast<std::int32_t>(text.size()) + 1) - 1;
  MoveToTextPos({caretPara_, WordStartBefore(text, at) + 1}, extend);
}

void TEditorCore::MoveWordRight(bool extend) {
  const std::int32_t paraPos = caretLineOffset_ + caretPos_;
  const std::string_view text = list_->GetParagraph(caretPara_)->Text();
  // At or past the paragraph end, the caret goes to the start of the next line, if there is one.
  if (paraPos > static_cast<std::int32_t>(text.size())) {
    if (caretLine_ < list_->LineCount()) MoveTo(caretLine_ + 1, 1, extend);
    return;
  }
  MoveToTextPos({caretPara_, WordEndAfter(text, paraPos - 1) + 1}, extend);
}

void TEditorCore::MoveEnd(bool extend) {
  const auto length = static_cast<std::int32_t>(LineText(caretLine_).size());
  // On the last line of a paragraph the caret goes one past the end. On a wrapped line that
  // continues, it stops at the last byte position instead, which keeps it on this line: a 6-byte
  // line gives position 6, not 7.
  const bool lastOfParagraph = caretLineOffset_ + length >= list_->GetParagraphLength(caretPara_);
  MoveTo(caretLine_, lastOfParagraph ? length + 1 : std::max(length, 1), extend);
}

void TEditorCore::PageMove(int direction, bool extend) {
  // One line of overlap is kept: 20 visible rows step by 19. The top is clamped to the last full
  // page, and the caret moves by the same number of lines, keeping its column.
  const std::int32_t step = std::max(1, visibleRows_ - 1);
  const std::int32_t lastTop = std::max(1, list_->LineCount() - visibleRows_ + 1);
  ScrollTo(std::clamp(topLine_ + direction * step, 1, lastTop), leftColumn_);
  MoveVertically(std::clamp(caretLine_ + direction * step, 1, list_->LineCount()), extend);
}

void TEditorCore::TopOfPage(bool extend) {
  // If the caret is out of view, the first press only scrolls to the caret line and a second press
  // moves the caret. BottomOfPage does the same but scrolls so the caret line is the last row.
  if (caretLine_ < topLine_ || caretLine_ >= topLine_ + visibleRows_) {
    ScrollTo(caretLine_, leftColumn_);
    PlaceCaretOnScreen();
    return;
  }
  MoveVertically(topLine_, extend);
}

void TEditorCore::BottomOfPage(bool extend) {
  if (caretLine_ < topLine_ || caretLine_ >= topLine_ + visibleRows_) {
    ScrollTo(std::max(1, caretLine_ - (visibleRows_ - 1)), leftColumn_);
    PlaceCaretOnScreen();
    return;
  }
  MoveVertically(std::min(topLine_ + visibleRows_ - 1, list_->LineCount()), extend);
}

// ---- Editing ---------------------------------------------------------------

bool TEditorCore::DeleteSelection() {
  // Returns true whenever there was a selection, even if the deletion failed; on failure the caret
  // stays where it was. A selection within one paragraph is deleted by length, one across
  // paragraphs as a range.
  if (!HasSelection()) return false;
  TEdit edit(*this, false);
  const TTextPos b = SelectionBegin();
  const TTextPos e = SelectionEnd();
  InvalidateSelection();
  const std::uint16_t code = b.para == e.para ? list_->DeleteText(this, b.para, b.pos, e.pos - b.pos)
                                              : list_->DeleteRange(this, b.para, b.pos, e.para, e.pos);
  SetCaretTextPos(code == eeNone ? b : CaretTextPos());
  CollapseSelection();
  CaretMoved();
  EditError(code);
  return true;
}

// Backspace joins a paragraph to the one before it whatever WrapAtLeft is,
// and beyond the end of a paragraph only moves the caret.
void TEditorCore::Backspace() {
  if (DeleteSelection()) return;
  const std::int32_t paraPos = caretLineOffset_ + caretPos_;
  const std::int32_t length = list_->GetParagraphLength(caretPara_);
  // At the paragraph start the paragraph is joined to the previous one, and the caret lands where
  // the previous paragraph used to end. Nothing happens at the start of the text.
  if (paraPos == 1) {
    if (caretPara_ == 1) return;
    TEdit edit(*this, false);
    const std::int32_t previous = caretPara_ - 1;
    const TTextPos join{previous, list_->GetParagraphLength(previous) + 1};
    const std::uint16_t code = list_->JoinParagraphs(this, join.para, join.pos);
    if (code == eeNone) SetCaretTextPos(join);
    CollapseSelection();
    UpdateScrollBars();
    CaretMoved();
    EditError(code);
    return;
  }
  // A caret more than one past the text end (scroll-past-end) only steps one position left.
  if (paraPos > length + 1) {
    MoveToTextPos({caretPara_, paraPos - 1}, false);
    return;
  }
  TEdit edit(*this, false);
  // The whole character before the caret is deleted, all of its bytes.
  const std::int32_t before = CharacterBefore(caretPara_, paraPos);
  const std::uint16_t code = list_->DeleteText(this, caretPara_, before, paraPos - before);
  if (code == eeNone) SetCaretTextPos({caretPara_, before});
  CollapseSelection();
  CaretMoved();
  EditError(code);
}

// Delete at or beyond the end of the last paragraph has nothing to join.
void TEditorCore::DeleteAtCaret() {
  // Inside the paragraph, one whole character is deleted. At or past its end, the next paragraph
  // is joined on and the caret stays where it was.
  if (ReadOnly() || DeleteSelection()) return;
  const TTextPos at = CaretTextPos();
  const std::int32_t length = list_->GetParagraphLength(at.para);
  std::uint16_t code = eeNone;
  {
    TEdit edit(*this, false);
    if (at.pos <= length) {
      code = list_->DeleteText(this, at.para, at.pos, CharacterAfter(at.para, at.pos) - at.pos);
    } else if (at.para < list_->ParagraphCount()) {
      code = list_->JoinParagraphs(this, at.para, at.pos);
      UpdateScrollBars();
    }
    SetCaretTextPos(at);
  }
  // This runs after the TEdit scope closes, so editing_ has been restored by then.
  CaretMoved();
  // The window is repainted at once only when no undo group is open on the list.
  if (!list_->UndoBuffer().GroupOpen() && HasWindow()) UpdateWindow();
  EditError(code);
}

void TEditorCore::DeleteBol() {
  if (ReadOnly() || DeleteSelection()) return;
  TEdit edit(*this, false);
  // Deletes from the start of the caret line up to the caret. The count is capped at the line
  // length because the caret may stand past the end of the line.
  const std::int32_t count =
      std::min<std::int32_t>(caretPos_ - 1, static_cast<std::int32_t>(LineText(caretLine_).size()));
  const TTextPos start{caretPara_, caretLineOffset_ + 1};
  const std::uint16_t code = list_->DeleteText(this, start.para, start.pos, count);
  SetCaretTextPos(start);
  CollapseSelection();
  CaretMoved();
  EditError(code);
}

void TEditorCore::DeleteEol() {
  if (ReadOnly() || DeleteSelection()) return;
  TEdit edit(*this, false);
  const TTextPos at = CaretTextPos();
  const auto length = static_cast<std::int32_t>(LineText(caretLine_).size());
  // Deletes from the caret to the end of its line: a 10-byte line with the caret at position 4
  // loses 7 bytes, positions 4 through 10.
  const std::uint16_t code = list_->DeleteText(this, at.para, at.pos, length - caretPos_ + 1);
  SetCaretTextPos(at);
  CaretMoved();
  EditError(code);
}

void TEditorCore::DeleteLine() {
  if (ReadOnly()) return;
  TEdit edit(*this, true);
  CollapseSelection();
  const std::int32_t para = caretPara_;
  const std::int32_t offset = caretLineOffset_;
  const auto length = static_cast<std::int32_t>(LineText(caretLine_).size());
  // A whole paragraph that is not the last is removed together with its break. Otherwise the
  // line's bytes are deleted, and if that left the offset at the paragraph end, the next paragraph
  // is joined so the line break goes too.
  const bool wholeParagraph = offset == 0 && length == list_->GetParagraphLength(para);
  const bool lastParagraph = para == list_->ParagraphCount();
  std::uint16_t code;
  if (wholeParagraph && !lastParagraph) {
    code = list_->DeleteParagraph(this, para);
  } else {
    code = list_->DeleteText(this, para, offset + 1, length);
    if (code == eeNone && !lastParagraph && offset + 1 > list_->GetParagraphLength(para)) {
      code = list_->JoinParagraphs(this, para, offset + 1);
    }
  }
  SetCaretTextPos({para, offset + 1});
  UpdateScrollBars();
  // The caret ends at the start of the line where the deleted one was.
  MoveTo(caretLine_, 1, false);
  EditError(code);
}

void TEditorCore::DeleteWord() {
  // A caret past the text end joins the next paragraph through DeleteAtCaret.
  if (ReadOnly() || DeleteSelection()) return;
  const TTextPos at = CaretTextPos();
  const std::string_view text = list_->GetParagraph(at.para)->Text();
  const auto length = static_cast<std::int32_t>(text.size());
  if (at.pos > length) {
    DeleteAtCaret();
    return;
  }
  // Deletes the rest of the word from the caret plus the blanks after it, and always at least one
  // byte, extended by CaretStopFrom so that the deletion ends where a caret may stand. Example,
  // with letters as word characters and spaces as blanks: in "foo  bar" with the caret at position
  // 1, end goes 0, then 3, then 5, and 5 bytes are deleted.
  std::int32_t end = at.pos - 1;
  while (end < length && !IsWordDelimiter(text[static_cast<std::size_t>(end)])) ++end;
  while (end < length && IsBlankChar(text[static_cast<std::size_t>(end)])) ++end;
  if (end == at.pos - 1) ++end;
  end = CaretStopFrom(text, end);
  TEdit edit(*this, false);
  const std::uint16_t code = list_->DeleteText(this, at.para, at.pos, end - (at.pos - 1));
  SetCaretTextPos(at);
  CaretMoved();
  EditError(code);
}

// A character the caret's paragraph cannot hold (a Greek letter in
// Windows-1252 text) is refused with a beep, the text left as it was.
void TEditorCore::TypeChar(char32_t ch) {
  // TypedCharacter gives the bytes to insert for ch in the paragraph's encoding; an empty result
  // means the character is refused.
  const std::string text = rtl::TypedCharacter(list_->GetParagraph(CaretTextPos().para)->Text(), ch);
  if (text.empty()) return Beep();
  // A group is opened only when a selection is being replaced, so the deletion and the insertion
  // undo together.
  TEdit edit(*this, HasSelection());
  const bool replaced = DeleteSelection();
  const TTextPos at = CaretTextPos();
  const std::int32_t lineBefore = caretLine_;
  const std::int32_t linesBefore = list_->LineCount();
  std::uint16_t code;
  if (!insertMode_ && !replaced && at.pos <= list_->GetParagraphLength(at.para)) {
    // Overtyping replaces the whole character at the caret.
    code = list_->ReplaceText(this, at.para, at.pos, CharacterAfter(at.para, at.pos) - at.pos, text);
  } else {
    code = list_->InsertText(this, at.para, at.pos, text);
  }
  if (code == eeNone) {
    // After the character, and after any mark that it now bears.
    const std::string_view paragraph = list_->GetParagraph(at.para)->Text();
    // The caret goes past the inserted bytes and then to the next caret stop.
    SetCaretTextPos({at.para, CaretStopFrom(paragraph, at.pos - 1 + static_cast<std::int32_t>(text.size())) + 1});
    CollapseSelection();
    // If typing wrapped the caret onto a later line, the view scrolls back to column 0. The scroll
    // bars are touched only when the line count changed.
    if (caretLine_ > lineBefore) ScrollTo(topLine_, 0);
    if (list_->LineCount() != linesBefore) UpdateScrollBars();
  }
  CaretMoved();
  EditError(code);
}

// The display width of the blanks that start a line, no further than a column.
std::int32_t TEditorCore::IndentationOf(std::int32_t line, std::int32_t upToColumn) const {
  // Sums the display widths of the leading blanks, with tabs at the list's tab size, capped at
  // upToColumn - 1 so the indent never reaches past the caret. Example: a line starting with a tab
  // and a space, with tab size 8 and the caret at column 4, gives width 9, capped to 3.
  std::int32_t width = 0;
  for (char ch : LineText(line)) {
    if (!IsBlankChar(ch)) break;
    width = AdvanceWidth(width, ch, list_->TabSize());
  }
  return std::min(width, upToColumn - 1);
}

// With split, the paragraph is divided at the caret, indented when AutoIndent is set, with a tab
// size passed only for real tabs. With moveCaret, the caret goes to the start of the text in the
// next paragraph. Without split, at the last paragraph, it goes to the end of the last line
// instead. OnChange fires only after the TEdit has closed.
void TEditorCore::NewLine(bool split, bool moveCaret) {
  bool changed = false;
  {
    TEdit edit(*this, false);
    changed = DeleteSelection();
    std::int32_t indent = 0;
    const TTextPos at = CaretTextPos();
    if (split) {
      if (AutoIndent) indent = IndentationOf(caretLine_, CaretColumn());
      const int tabSize = TabType == TTabType::ttReal ? list_->TabSize() : 0;
      const std::int32_t length = list_->GetParagraphLength(at.para);
      const std::uint16_t code = list_->SplitParagraph(this, at.para, true, indent, tabSize, at.pos);
      // A failed split still moves the caret and reports the error; OnChange fires only if a
      // selection had been deleted.
      if (code != eeNone) {
        CaretMoved();
        EditError(code);
        if (changed) DoOnChange();
        return;
      }
      // A split at the paragraph start puts an empty paragraph before it.
      if (std::min(at.pos, length + 1) == 1) indent = 0;
      changed = true;
      UpdateScrollBars();
    }
    if (moveCaret) {
      if (!split && at.para == list_->ParagraphCount()) {
        const std::int32_t last = list_->LineCount();
        SetCaret(last, static_cast<std::int32_t>(LineText(last).size()) + 1);
      } else {
        SetCaretTextPos({std::min(at.para + 1, list_->ParagraphCount()), indent + 1});
      }
      CollapseSelection();
      CaretMoved();
    }
  }
  if (changed) DoOnChange();
}

// Real tabs type a tab character. Otherwise blanks fill up to the smart target, when it lies right
// of the caret, or to the next tab stop. Example: column 6 with tab size 4 gives stop ((6 - 1) / 4
// + 1) * 4 + 1 = 9, so 3 blanks.
void TEditorCore::InsertTab() {
  if (ReadOnly()) return;
  TEdit edit(*this, true);
  DeleteSelection();
  if (TabType == TTabType::ttReal) {
    TypeChar('\t');
    return;
  }
  const std::int32_t column = CaretColumn();
  const std::int32_t tabSize = list_->TabSize();
  const std::int32_t target = TabType == TTabType::ttSmart ? SmartTabTarget() : 0;
  const std::int32_t stop = target > column ? target : ((column - 1) / tabSize + 1) * tabSize + 1;
  InsertBlanks(stop - column);
}

// The column of the next word start in the line above the caret (or below,
// when the line above is empty), seen with tabs expanded; 0 when none.
std::int32_t TEditorCore::SmartTabTarget() const {
  // Returns 0 for every line of the first paragraph. From the caret's column on the neighbouring
  // line, the rest of a word is skipped, then the spaces, and the next column is returned 1-based.
  // Example: above "int  value;" with the caret at column 2, the scan goes 1, then 3, then 5, and
  // the result is 6.
  if (caretPara_ == 1) return 0;
  std::int32_t neighbour = caretLine_ - 1;
  if (LineText(neighbour).empty() && caretLine_ < list_->LineCount()) neighbour = caretLine_ + 1;
  const std::string line = ExpandTabs(LineText(neighbour), list_->TabSize());
  const auto length = static_cast<std::int32_t>(line.size());
  std::int32_t at = CaretColumn() - 1;
  if (at >= length) return 0;
  while (at < length && line[static_cast<std::size_t>(at)] != ' ') ++at;
  while (at < length && line[static_cast<std::size_t>(at)] == ' ') ++at;
  return at < length ? at + 1 : 0;
}

void TEditorCore::InsertBlanks(std::int32_t count) {
  TEdit edit(*this, true);
  DeleteSelection();
  const TTextPos at = CaretTextPos();
  std::uint16_t code = eeNone;
  // In overwrite mode as many bytes as blanks are deleted first, so the blanks replace text
  // instead of pushing it right.
  if (!insertMode_) code = list_->DeleteText(this, at.para, at.pos, count);
  if (code == eeNone)
    code = list_->InsertText(this, at.para, at.pos, std::string(static_cast<std::size_t>(count), ' '));
  if (code == eeNone) SetCaretTextPos({at.para, at.pos + count});
  CollapseSelection();
  CaretMoved();
  EditError(code);
}

// ---- Layout and painting ---------------------------------------------------

TVertScale TEditorCore::VerticalScroll() const {
  return VerticalScale(list_->LineCount(), visibleRows_, scrollBarsAlways_);
}

// A bar is reported only for the styles that include it. The horizontal extent is the wrap column
// when wrapping and the paragraph length limit otherwise.
TScrollRange TEditorCore::VerticalBar() const {
  const bool bar = scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth;
  return VerticalRange(list_->LineCount(), visibleRows_, topLine_, bar, scrollBarsAlways_);
}

TScrollRange TEditorCore::HorizontalBar() const {
  const bool bar = scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth;
  const std::int32_t width = list_->WordWrap() ? list_->WrapColumn() : list_->ParaLengthLimit();
  return HorizontalRange(width, visibleColumns_, leftColumn_, bar, scrollBarsAlways_);
}

void TEditorCore::UpdateScrollBars() {
  if (!HasWindow()) return;
  ApplyScrollBar(plat::ScrollBarKind::Vertical, VerticalBar());
  ApplyScrollBar(plat::ScrollBarKind::Horizontal, HorizontalBar());
}

void TEditorCore::MeasureFont() {
  const plat::TextMetrics metrics = MeasureFont(font_.Font());
  // Both values are kept at least 1, because they serve as divisors in PointToLinePos and
  // PaintEditor. The line height adds the external leading and one more pixel.
  charWidth_ = std::max(1, metrics.aveCharWidth);
  lineHeight_ = std::max(1, metrics.height + metrics.externalLeading + 1);
}

void TEditorCore::Measure() {
  if (!HasWindow()) return;
  MeasureFont();
  // A scroll bar that comes or goes changes the client area; measure again.
  for (int round = 0; round < 4; ++round) {
    const std::int32_t columns = VisibleColumns(ClientWidthOf(), leftMargin_, rightMargin_, charWidth_);
    const std::int32_t rows = VisibleRows(ClientHeightOf(), lineHeight_);
    if (columns == visibleColumns_ && rows == visibleRows_) break;
    visibleColumns_ = columns;
    visibleRows_ = rows;
    // When the horizontal range equals the default, empty one, the view returns to column 0.
    if (HorizontalBar() == TScrollRange{}) leftColumn_ = 0;
    UpdateScrollBars();
  }
  if (wrapToWindow_ && list_->WordWrap()) SetWrapColumn(WindowWrapColumn(visibleColumns_));
}

// The rectangle spans the full client width, margin included; lines above the top get a negative
// y.
plat::Rect TEditorCore::LineRect(std::int32_t line) const {
  const int top = (line - topLine_) * lineHeight_;
  return {0, top, ClientWidthOf(), top + lineHeight_};
}

void TEditorCore::InvalidateLines(std::int32_t first, std::int32_t last) {
  if (!HasWindow()) return;
  // lastVisible is the row just after the last full row, which may be partly shown. A range
  // reaching it, MaxLongInt included, is repainted to the bottom of the client area.
  const std::int32_t lastVisible = topLine_ + visibleRows_;
  if (last < topLine_ || first > lastVisible) return;
  first = std::max(first, topLine_);
  plat::Rect rect = LineRect(first);
  rect.bottom = last >= lastVisible ? ClientHeightOf() : LineRect(last).bottom;
  InvalidateArea(rect);
}

void TEditorCore::InvalidateSelection() {
  // Whole lines from the selection's first line to its last are repainted, not just the selected
  // columns.
  if (!HasSelection()) return;
  std::int32_t first = 0, last = 0, column = 0;
  LineColOf(SelectionBegin(), first, column);
  LineColOf(SelectionEnd(), last, column);
  InvalidateLines(first, last);
}

void TEditorCore::PaintEditor(plat::Canvas& canvas) {
  plat::CanvasStateSaver saved(canvas);
  plat::Font font = font_.Font();
  // A disabled editor draws its text in the gray-text colour; the state saver restores the canvas
  // afterwards.
  if (!IsEnabled()) font.color = plat::ColorToRGB(plat::clGrayText);
  canvas.SetFont(font);
  const int width = ClientWidthOf();
  const int height = ClientHeightOf();
  // The selection is drawn when the editor has focus, or when hideSelection_ is off.
  const bool showSelection = HasSelection() && (!hideSelection_ || HasFocus());

  // The bookmarks by the line they stand on.
  std::array<std::int32_t, TParaList::kMarkerCount> markerLines{};
  // Each marker's line is found once per paint instead of once per row; 0 marks an unset marker.
  for (int n = 0; n < TParaList::kMarkerCount; ++n) {
    const TMarker marker = list_->Marker(n);
    std::int32_t column = 0;
    markerLines[static_cast<std::size_t>(n)] = marker.IsSet() ? list_->ParaToLine(marker.para, marker.pos, column) : 0;
  }

  // Only the rows in the area being painted.
  const plat::Rect area = canvas.ClipBox();
  // Only rows touching the clip box are painted: a clip top of 45 with a line height of 16 starts
  // at row 2, at y = 32.
  const int firstRow = std::max(0, area.top / lineHeight_);
  const int bottom = std::min(height, area.bottom);
  const std::int32_t lineCount = list_->LineCount();
  int y = firstRow * lineHeight_;
  for (std::int32_t line = topLine_ + firstRow; line <= lineCount && y < bottom; ++line, y += lineHeight_) {
    canvas.SetBrush({ControlColor(), plat::BrushStyle::Solid});
    canvas.FillRect({0, y, leftMargin_, y + lineHeight_});
    for (int n = 0; n < TParaList::kMarkerCount; ++n) {
      if (markerLines[static_cast<std::size_t>(n)] == line)
        DrawBookmarkGlyph(canvas, glyphs_, n, y, lineHeight_, leftMargin_);
    }
    PaintLine(canvas, line, {leftMargin_, y, width, y + lineHeight_}, showSelection);
  }
  // The area below the last line of text is filled with the control colour.
  if (y < bottom) {
    canvas.SetBrush({ControlColor(), plat::BrushStyle::Solid});
    canvas.FillRect({0, y, width, height});
  }
}

void TEditorCore::PaintLine(plat::Canvas& canvas, std::int32_t line, const plat::Rect& rect, bool showSelection) {
  const std::string_view text = LineText(line);
  const auto length = static_cast<std::int32_t>(text.size());

  // The selection on this line, in display columns [selFirst, selLast).
  std::int32_t beginLine = 0, beginCol = 0, endLine = 0, endCol = 0;
  if (HasSelection()) {
    LineColOf(SelectionBegin(), beginLine, beginCol);
    LineColOf(SelectionEnd(), endLine, endCol);
  }
  // The handler gets the first visible byte position and the count of bytes from there to the line
  // end, never below 0.
  const std::int32_t firstPos = list_->ColumnToPosition(text.data(), length, leftColumn_ + 1);
  if (DoDrawLine({canvas, rect, text, line, firstPos, std::max(0, length - firstPos + 1), beginLine, beginCol, endLine,
                  endCol})) {
    return;
  }

  const std::string expanded = ExpandTabs(text, list_->TabSize());
  const std::int32_t shown = ExpandedWidth(expanded, list_->TabSize());
  std::int32_t selFirst = 0, selLast = 0;
  // selFirst and selLast are display columns, with selLast exclusive. Middle lines run from column
  // 1.
  if (showSelection && line >= beginLine && line <= endLine) {
    selFirst = line == beginLine ? beginCol : 1;
    // A selection that goes on past the line shows its line break as one cell.
    selLast = line == endLine ? endCol : std::max(shown + 2, selFirst);
  }
  const std::int32_t from = leftColumn_ + 1;
  // from and to are display columns; `to` is exclusive, so visibleColumns_ + 1 columns are drawn.
  const std::int32_t to = leftColumn_ + visibleColumns_ + 2;  // one more column, partly shown
  const plat::Color back = ControlColor();
  const plat::Color ink = plat::ColorToRGB(IsEnabled() ? font_.Font().color : plat::clGrayText);
  const plat::Color selectedBack = plat::ColorToRGB(highlight_.BackColor());
  const plat::Color selectedInk = plat::ColorToRGB(highlight_.TextColor());

  // Runs of columns in one colour pair: before, in and after the selection.
  auto paintRun = [&](std::int32_t first, std::int32_t last, bool selected) {
    first = std::max(first, from);
    last = std::min(last, to);
    if (first >= last) return;
    const int x = rect.left + (first - from) * charWidth_;
    const int right = std::min(rect.left + (last - from) * charWidth_, rect.right);
    canvas.SetBrush({selected ? selectedBack : back, plat::BrushStyle::Solid});
    canvas.FillRect({x, rect.top, right, rect.bottom});
    const std::int32_t textLast = std::min(last, shown + 1);
    if (first < textLast) {
      plat::Font font = canvas.GetFont();
      font.color = selected ? selectedInk : ink;
      canvas.SetFont(font);
      canvas.SetBrush({back, plat::BrushStyle::Clear});
      canvas.TextOutCells(x, rect.top, TextOfColumns(expanded, first, textLast), charWidth_);
    }
  };
  if (selFirst < selLast) {
    paintRun(from, selFirst, false);
    paintRun(selFirst, selLast, true);
    paintRun(selLast, to, false);
  } else {
    paintRun(from, to, false);
  }
  // Any pixels right of the last drawn column get the background colour.
  const int usedRight = rect.left + (to - from) * charWidth_;
  if (usedRight < rect.right) {
    canvas.SetBrush({back, plat::BrushStyle::Solid});
    canvas.FillRect({usedRight, rect.top, rect.right, rect.bottom});
  }
}

void TEditorCore::Scroll(plat::ScrollBarKind bar, plat::ScrollCode code, std::int32_t pos) {
  using plat::ScrollCode;
  if (bar == plat::ScrollBarKind::Vertical) {
    const std::int32_t lineCount = list_->LineCount();
    // Example: 100 lines with 20 rows give lastTop 81.
    const std::int32_t lastTop = std::max(1, lineCount - visibleRows_ + 1);
    std::int32_t top = topLine_;
    switch (code) {
      case ScrollCode::LineUp: top -= 1; break;
      case ScrollCode::LineDown: top += 1; break;
      case ScrollCode::PageUp: top -= visibleRows_; break;
      case ScrollCode::PageDown: top += visibleRows_; break;
      case ScrollCode::ThumbPosition:
      // LineOfThumb turns the thumb position into a top line.
      case ScrollCode::ThumbTrack: top = LineOfThumb(pos, lineCount, visibleRows_, scrollBarsAlways_); break;
      case ScrollCode::Top: top = 1; break;
      case ScrollCode::Bottom: top = lastTop; break;
      case ScrollCode::EndScroll: return;
    }
    // A window scrolled past the last page by SetTopLine stays there until moved up.
    ScrollTo(std::clamp(top, 1, std::max(lastTop, topLine_)), leftColumn_);
  } else {
    // The horizontal bar's max bounds the left column, never below 0. A page moves one column less
    // than the visible width.
    const std::int32_t widest = std::max(0, HorizontalBar().max);
    std::int32_t left = leftColumn_;
    switch (code) {
      case ScrollCode::LineUp: left -= 1; break;
      case ScrollCode::LineDown: left += 1; break;
      case ScrollCode::PageUp: left -= visibleColumns_ - 1; break;
      case ScrollCode::PageDown: left += visibleColumns_ - 1; break;
      case ScrollCode::ThumbPosition:
      case ScrollCode::ThumbTrack: left = pos; break;
      case ScrollCode::Top: left = 0; break;
      case ScrollCode::Bottom: left = widest; break;
      case ScrollCode::EndScroll: return;
    }
    ScrollTo(topLine_, std::clamp(left, 0, widest));
  }
  // The caret keeps its place in the text.
  PlaceCaretOnScreen();
}

void TEditorCore::FocusChanged(bool /*focused*/) {
  // With hideSelection_, a change of focus shows or hides the selection, so its lines are
  // repainted.
  if (hideSelection_) InvalidateSelection();
  // The view stays where the user scrolled it; the caret shows where it lies in it.
  PlaceCaretOnScreen();
}

// ---- Mouse ---------------------------------------------------------------

void TEditorCore::PointToLinePos(int x, int y, std::int32_t& line, std::int32_t& pos) const {
  // A point above the text gives the line before the top, and one below the last row gives the
  // line after it, so dragging out of the window scrolls one line per mouse event.
  if (y < 0) {
    line = topLine_ - 1;
  } else if (y >= visibleRows_ * lineHeight_) {
    line = topLine_ + visibleRows_;
  } else {
    line = y / lineHeight_ + topLine_;
  }
  line = std::clamp(line, 1, list_->LineCount());
  // Rounds to the nearest cell boundary. Example: margin 10, charWidth_ 8 and x = 23 give (13 + 4)
  // / 8 + 1 = 3, plus leftColumn_. The column is capped at the last visible column.
  std::int32_t column = (x - leftMargin_ + charWidth_ / 2) / charWidth_ + 1 + leftColumn_;
  column = std::min(column, leftColumn_ + visibleColumns_);
  const std::string_view text = LineText(line);
  const auto length = static_cast<std::int32_t>(text.size());
  pos = std::max(1, list_->ColumnToPosition(text.data(), length, column));
  // Without scroll-past-end, a click past the text lands one past its last byte.
  if (!scrollPastEnd_) pos = std::min(pos, length + 1);
}

void TEditorCore::MouseDownAt(int x, int y, plat::ShiftState shift) {
  // Mouse presses on an empty text are ignored.
  if (list_->ParagraphCount() == 1 && list_->GetParagraphLength(1) == 0) return;
  tracking_ = true;
  trackRound_ = 0;
  trackShift_ = (shift & plat::ssShift) != 0;
  // A press in the margin drags whole lines. With Shift, the line drag starts from the anchor's
  // line instead of the clicked one.
  trackingLines_ = InMargin(x);
  if (trackingLines_) {
    std::int32_t line = 0, pos = 0;
    PointToLinePos(x, y, line, pos);
    std::int32_t column = 0;
    if (trackShift_) {
      LineColOf(anchor_, trackFirstLine_, column);
    } else {
      trackFirstLine_ = line;
    }
  }
  // In this first round a plain click only moves the caret and clears the selection; Shift extends
  // it.
  TrackMouse(x, y);
}

void TEditorCore::TrackMouse(int x, int y) {
  if (!tracking_) return;
  std::int32_t line = 0, pos = 0;
  PointToLinePos(x, y, line, pos);
  if (trackingLines_) {
    const std::int32_t top = topLine_;
    SelectLinesTo(line);
    // During a line drag the window is repainted at once when the view scrolled.
    if (topLine_ != top && HasWindow()) UpdateWindow();
  } else {
    // Every later round extends the selection from where the press left the anchor.
    MoveTo(line, pos, trackRound_ > 0 || trackShift_);
  }
  ++trackRound_;
}

void TEditorCore::MouseUpAt() { tracking_ = false; }

// Whole lines between the line where the drag started and `line`.
void TEditorCore::SelectLinesTo(std::int32_t line) {
  const std::int32_t lineCount = list_->LineCount();
  auto lineStart = [this, lineCount](std::int32_t n) {
    if (n > lineCount) {
      const std::int32_t last = list_->ParagraphCount();
      return TTextPos{last, list_->GetParagraphLength(last) + 1};
    }
    std::int32_t offset = 0;
    const std::int32_t para = list_->LineToPara(n, offset);
    return TTextPos{para, offset + 1};
  };
  InvalidateSelection();
  if (line >= trackFirstLine_) {
    anchor_ = lineStart(trackFirstLine_);
    SetCaretTextPos(lineStart(line + 1));
  } else {
    anchor_ = lineStart(trackFirstLine_ + 1);
    SetCaretTextPos(lineStart(line));
  }
  InvalidateSelection();
  CaretMoved();
}

void TEditorCore::DoubleClickAt(int x, int y, plat::ShiftState shift) {
  std::int32_t line = 0, pos = 0;
  PointToLinePos(x, y, line, pos);
  std::int32_t offset = 0;
  const std::int32_t para = list_->LineToPara(line, offset);
  const std::string_view text = list_->GetParagraph(para)->Text();
  TTextPos first{para, 1};
  TTextPos last{para, static_cast<std::int32_t>(text.size()) + 1};
  // In the margin the whole paragraph is selected; in the text, the word at the clicked byte is
  // selected.
  if (!InMargin(x)) {
    const TWordSpan word = WordAt(text, offset + pos - 1);
    first.pos = word.first + 1;
    last.pos = word.last + 1;
  }
  InvalidateSelection();
  if ((shift & plat::ssShift) != 0) {
    // The selection grows from its far end to cover the word.
    SetCaretTextPos(first < anchor_ ? first : last);
  } else {
    anchor_ = first;
    SetCaretTextPos(last);
  }
  InvalidateSelection();
  CaretMoved();
  // Ends any drag, so the mouse-up and mouse moves after a double click do not change the
  // selection.
  tracking_ = false;
}

// ---- Search and replace ----------------------------------------------------

bool TEditorCore::AcceptMatch(std::string_view text, std::int32_t at, std::int32_t length, std::int32_t para,
                              const TScope& scope, bool wholeWords) const {
  // at is 0-based and scope positions are 1-based. A match must start at or after scope.first.pos
  // and end, exclusively, at or before scope.last.pos. Example: last pos 10 accepts a 4-byte match
  // at offset 5, since 5 + 1 + 4 = 10.
  const auto textLength = static_cast<std::int32_t>(text.size());
  if (wholeWords) {
    if (at > 0 && !IsWordDelimiter(text[static_cast<std::size_t>(at - 1)])) return false;
    if (at + length < textLength && !IsWordDelimiter(text[static_cast<std::size_t>(at + length)])) return false;
  }
  if (para < scope.first.para || para > scope.last.para) return false;
  if (para == scope.first.para && at + 1 < scope.first.pos) return false;
  if (para == scope.last.para && at + 1 + length > scope.last.pos) return false;
  return true;
}

// Returns the number of replacements, 0 when a match was only selected, -1 when nothing was found
// or the request was refused, and an edit's error code, after reporting it, when a replacement
// fails.
std::int32_t TEditorCore::FindReplace(std::string_view findText, std::string_view replaceText, std::uint8_t options) {
  using namespace findopt;
  if (findText.empty()) return -1;
  // A replacement never puts a line break inside a paragraph.
  if (replaceText.find_first_of("\r\n") != std::string_view::npos && (options & (ReplaceOne | ReplaceAll)) != 0) {
    return -1;
  }
  const bool backward = (options & Backward) != 0;
  const bool matchCase = (options & MatchCase) != 0;
  const bool replaceAll = (options & ReplaceAll) != 0;
  const bool selectedOnly = (options & SelectedOnly) != 0;
  if (selectedOnly && !HasSelection()) return -1;

  BusyCursor busy;
  TEdit edit(*this, true);
  std::int32_t replaced = 0;
  TTextPos afterReplace = CaretTextPos();
  // When the current selection already is the text sought, as after an earlier find, it is
  // replaced first. The case-insensitive test requires a match at offset 0 of the same length.
  if ((options & (ReplaceOne | ReplaceAll)) != 0 && HasSelection() && SelectionBegin().para == SelectionEnd().para) {
    const std::string selected = SelectedText();
    const bool same = matchCase ? selected == findText
                                : FindText(selected, findText, 0, false) == 0 && selected.size() == findText.size();
    if (same) {
      const TTextPos begin = SelectionBegin();
      if (std::uint16_t code = InsertAtCaret(replaceText)) {
        EditError(code);
        return code;
      }
      replaced = 1;
      // The search then goes on after the replacement, or from its start when searching backward.
      afterReplace = backward ? begin : CaretTextPos();
    }
  }

  const std::int32_t lastPara = list_->ParagraphCount();
  // The scope end lies one paragraph past the last one, so it never cuts off the last paragraph.
  const TTextPos textEnd{lastPara + 1, 1};
  TScope scope;
  TTextPos start;
  if (selectedOnly) {
    scope = {SelectionBegin(), SelectionEnd()};
    start = backward ? scope.last : scope.first;
  } else if ((options & EntireScope) != 0) {
    scope = {{1, 1}, textEnd};
    start = backward ? TTextPos{lastPara, list_->GetParagraphLength(lastPara) + 1} : TTextPos{1, 1};
  } else {
    // By default the scope runs from the caret, or from the replacement, to the end of the text
    // going forward, or from the start of the text to the caret going backward.
    start = replaced > 0 ? afterReplace : CaretTextPos();
    scope = backward ? TScope{{1, 1}, start} : TScope{start, textEnd};
  }

  const auto patternLength = static_cast<std::int32_t>(findText.size());
  const auto replaceLength = static_cast<std::int32_t>(replaceText.size());
  TTextPos caret = CaretTextPos();
  // Each replacement changes lengths, so the scope end and the saved caret are shifted to follow
  // the same text. Example: replacing "a" with "bbb" before the scope end in the same paragraph
  // moves that end 2 bytes right.
  auto replaceAt = [&](std::int32_t para, std::int32_t at) -> std::uint16_t {
    const std::uint16_t code = list_->ReplaceText(this, para, at + 1, patternLength, replaceText);
    if (code != eeNone) return code;
    ++replaced;
    const TTextAdjust change{TTextAdjust::Kind::BytesReplaced, para, at + 1, patternLength, replaceLength};
    AdjustPosition(change, scope.last.para, scope.last.pos);
    AdjustPosition(change, caret.para, caret.pos);
    return eeNone;
  };
  auto selectMatch = [&](std::int32_t para, std::int32_t at) {
    InvalidateSelection();
    const TTextPos first{para, at + 1};
    const TTextPos last{para, at + 1 + patternLength};
    // Searching backward puts the caret at the match start, so the next backward search starts
    // before it.
    anchor_ = backward ? last : first;
    SetCaretTextPos(backward ? first : last);
    InvalidateSelection();
    CaretMoved();
  };

  bool found = false;
  // Forwards, matches start at `limit` or after it; backwards, before it.
  const bool wholeWords = (options & WholeWordsOnly) != 0;
  std::int32_t para = start.para;
  // limit is a 0-based offset in the paragraph.
  std::int32_t limit = start.pos - 1;
  auto inScope = [&] {
    // The bounds are clamped to existing paragraphs, because the scope end may name the paragraph
    // after the last.
    return backward ? para >= std::max(scope.first.para, 1)
                    : para <= std::min(scope.last.para, list_->ParagraphCount());
  };
  while (inScope()) {
    const std::string_view text = list_->GetParagraph(para)->Text();
    const std::int32_t at =
        backward ? FindTextBefore(text, findText, limit, matchCase) : FindText(text, findText, limit, matchCase);
    if (at < 0) {
      para += backward ? -1 : 1;
      // The next paragraph is searched from its end when going backward and from offset 0 when
      // going forward. A backward search ends once para reaches 0.
      limit = backward && para >= 1 ? list_->GetParagraphLength(para) + 1 : 0;
      continue;
    }
    if (!AcceptMatch(text, at, patternLength, para, scope, wholeWords)) {
      // A rejected match is skipped: the search goes on one byte later, or before it when going
      // backward.
      limit = backward ? at : at + 1;
      continue;
    }
    if (!replaceAll) {
      selectMatch(para, at);
      found = true;
      break;
    }
    if (std::uint16_t code = replaceAt(para, at)) {
      EditError(code);
      return code;
    }
    // Searching resumes after the inserted text, so a replacement that contains the text sought is
    // not matched again: "a" replaced with "aa" ends after one pass.
    limit = backward ? at : at + replaceLength;
  }

  if (replaceAll && replaced > 0) {
    if (selectedOnly) {
      // After replacing within a selection, the whole adjusted scope is selected again, with the
      // caret keeping its side.
      const bool caretAtEnd = CaretTextPos() >= anchor_;
      anchor_ = caretAtEnd ? scope.first : scope.last;
      SetCaretTextPos(caretAtEnd ? scope.last : scope.first);
    } else {
      // Otherwise the caret returns to its position as shifted by the replacements.
      SetCaretTextPos(caret);
      CollapseSelection();
    }
    UpdateScrollBars();
    if (HasWindow()) InvalidateArea({0, 0, ClientWidthOf(), ClientHeightOf()});
    CaretMoved();
  }
  if (replaced > 0) return replaced;
  return found ? 0 : -1;
}
