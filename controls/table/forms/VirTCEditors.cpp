/*
 * Helpers shared by table-cell edit controls: finding the table as a parent control, styling an
 * editor like its cell, handing events, focus notices and keys on to the table, and placing the
 * editor.
 */
#include "controls/table/forms/VirTCEditors.h"

#include "controls/table/VirTblCore.h"
#include "platform/SystemColors.h"
#include "rtl/TextChars.h"

// The dynamic_cast gives null when the table is not a plat::Control.
plat::Control* TableControl(const TVirBaseTableCell& cell) { return dynamic_cast<plat::Control*>(cell.Table()); }

plat::EditBorder EditorBorder(TVirTblEditorStyle style) {
  switch (style) {
    case tesBorder: return plat::EditBorder::Single;
    case tes3D: return plat::EditBorder::Lowered3D;
    default: return plat::EditBorder::None;
  }
}

void DressEditor(plat::Control& editor, const TVirBaseTableCell& cell, plat::Rect bounds,
                 const TVirCellAttributes& attr) {
  // The editor is hidden first, so its restyling and resizing are never seen.
  editor.Hide();
  editor.SetColor(plat::ColorToRGB(attr.Color));
  plat::Font font = attr.Font;
  font.color = plat::ColorToRGB(attr.FontColor);
  editor.SetFont(font);
  editor.SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
  editor.SetHint(cell.Hint());
  editor.SetShowHint(cell.ShowHint);
  editor.SetTabStop(false);
}

void HandCellEvents(const TVirBaseTableCell& cell, plat::Control& editor) {
  editor.Events = cell.Events;
  editor.OnEnter = cell.OnEnter;
  editor.OnExit = cell.OnExit;
}

void PostEditorFocus(TVirBaseTableCell& cell, bool in, plat::Control* other, std::intptr_t lParam) {
  // The other control's pointer travels in the message's unsigned parameter.
  cell.PostMessageToTable(in ? kTblMsgEditorFocusIn : kTblMsgEditorFocusOut, reinterpret_cast<std::uintptr_t>(other),
                          lParam);
}

void PassKeyToTable(TVirBaseTableCell& cell, bool toTable, int& key, plat::ShiftState shift) {
  if (!toTable) return;
  cell.SendKeyToTable(key, shift);
  // Zeroing the key marks it handled, so the editor does not act on it too.
  key = 0;
}

void AdvanceWhenFull(TVirBaseTableCell& cell, bool autoAdvanceChar, int limit, std::string_view text) {
  // A limit of 0 turns auto-advance off; with limit 5, typing "abcde" sends Right.
  if (autoAdvanceChar && limit > 0 && rtl::LetterCount(text) >= static_cast<std::size_t>(limit))
    cell.SendKeyToTable(plat::vk::Right, 0);
}

bool VerticalKey(int key) {
  return key == plat::vk::Prior || key == plat::vk::Next || key == plat::vk::Up || key == plat::vk::Down;
}

void ShowEditorAt(plat::Control& editor, plat::Rect bounds) {
  editor.SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
  editor.Show();
  // The editor is repainted right after Show, so it draws at once.
  editor.Repaint();
}
