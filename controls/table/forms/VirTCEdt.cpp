#include "controls/table/forms/VirTCEdt.h"

#include <algorithm>

#include "platform/DisplayText.h"
#include "rtl/TextChars.h"

// ---- the edit ----

TVirTCStringEdit::TVirTCStringEdit(plat::Control& parent, TVirTCCustomString& cell)
    : plat::Edit(parent), CellOwner(&cell) {}

// Movement keys leave for the table: the vertical ones always, Left and Right at the ends of the text.
void TVirTCStringEdit::KeyDown(int& key, plat::ShiftState shift) {
  const int keyClass = CellOwner->FilterTableKey(key, shift);
  const bool leaves =
      VerticalKey(key) || (CellOwner->AutoAdvanceLeftRight &&
                           LeavesAtTextEnd(key, SelStart(), SelEnd(), static_cast<int>(rtl::CharacterCount(Text()))));
  PassKeyToTable(*CellOwner, keyClass == 2 || (keyClass == 1 && leaves), key, shift);
}

void TVirTCStringEdit::KeyPress(char32_t& ch) {
  if (TableCharacter(ch)) ch = 0;
}

void TVirTCStringEdit::KeyTyped(char32_t) {
  AdvanceWhenFull(*CellOwner, CellOwner->AutoAdvanceChar, CellOwner->MaxLength(), Text());
}

void TVirTCStringEdit::FocusArrived(plat::Control* losing) { PostEditorFocus(*CellOwner, true, losing); }

void TVirTCStringEdit::FocusDeparted(plat::Control* gaining) { PostEditorFocus(*CellOwner, false, gaining); }

// ---- the cell ----

void TVirTCCustomString::SetMaxLength(int length) { maxLength_ = std::clamp(length, 0, 0xFFFF); }

// The edit shows the stored text whole, however long, and a text is never
// changed by being looked at: the edit takes typing up to the cell's limit,
// or up to the stored text's own length where that is longer, and a text left
// as it was shown is not saved again (so its bytes stay as they were stored).
// An edited text is saved in the encoding it was stored in.
void TVirTCCustomString::BeginEdit(int, int, plat::Rect cellRect, const TVirCellAttributes& attr,
                                   TVirTblEditorStyle cellStyle, TVirCellData data) {
  TVirTCStringEdit* editor = StartEditor(cellRect, attr);
  if (editor == nullptr) return;
  storedText_ = CellDataText(data, UseASCIIZStrings());
  const std::string shown = plat::DisplayUtf8(storedText_);
  editLimit_ = std::max(TypingLimit(data), static_cast<int>(rtl::LetterCount(shown)));
  editor->SetMaxLength(editLimit_);
  editor->SetMaxBytes(std::max(TextByteRoom(UseASCIIZStrings(), data), static_cast<int>(shown.size())));
  editor->SetText(storedText_);
  shownText_ = editor->Text();
  editor->SetBorder(EditorBorder(cellStyle));
  editor->OnChange = OnChange;
  editor->OnDblClick = [this, editor] {
    if (OnBrowse) OnBrowse(*editor);
  };
  editor->OnFull = [this, editor] {
    if (OnFull) OnFull(*editor);
  };
  HandCellEvents(*this, *editor);
}

void TVirTCCustomString::SaveEditedValue(TVirCellData data) {
  TVirTCStringEdit* editor = EditorControl();
  if (editor == nullptr || data.empty() || editor->Text() == shownText_) return;
  StoreCellText(data, EditedText(storedText_, editor->Text()), editLimit_, UseASCIIZStrings());
}
