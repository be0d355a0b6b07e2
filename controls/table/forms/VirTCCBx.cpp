/*
 * Implements a combo-box table cell that paints its text beside either a raised button or a flat
 * triangle, and edits the active cell in a platform combo box (TVirTCComboBoxEdit) created in the
 * table. The button's arrow bitmap is shared by all cells through a use count: the cell
 * constructor takes it and the destructor releases it. BeginEdit fills the editor from the cell's
 * own items or from a list carried in the cell data. SaveEditedValue writes back the chosen index,
 * and also the text when the box has an edit part or SaveStringValue is set. The editor's key
 * handlers hand table keys to the table through the shared editor helpers.
 */
#include "controls/table/forms/VirTCCBx.h"

#include <algorithm>

#include "controls/table/VirTblCore.h"
#include "controls/table/forms/VirTCEditors.h"
#include "platform/BitmapFile.h"
#include "platform/SystemColors.h"
#include "rtl/TextChars.h"

void RegisterTableResources();  // generated from the bitmaps of resources/

namespace {

// The drop-down arrow that every combo-box cell shares, loaded with the first
// cell and freed with the last.
struct SharedArrow {
  plat::RasterImage image;
  int uses = 0;
};

SharedArrow& Arrow() {
  static SharedArrow arrow;
  return arrow;
}

void TakeArrow() {
  SharedArrow& arrow = Arrow();
  // Only the first taker loads the bitmap; later cells just raise the count.
  if (arrow.uses++ > 0) return;
  // The resources are registered before the bitmap is looked up by name.
  RegisterTableResources();
  // A failed load leaves a default image instead of an empty optional.
  arrow.image = plat::LoadBitmapResource("VIRTCCOMBOARROW").value_or(plat::RasterImage{});
}

void ReleaseArrow() {
  SharedArrow& arrow = Arrow();
  // The image is freed only when the last user releases it.
  if (--arrow.uses == 0) arrow.image = {};
}

plat::ComboStyle PlatformStyle(TComboBoxStyle style) {
  switch (style) {
    case csDropDown: return plat::ComboStyle::DropDown;
    case csSimple: return plat::ComboStyle::Simple;
    case csOwnerDrawFixed: return plat::ComboStyle::OwnerDrawFixed;
    case csOwnerDrawVariable: return plat::ComboStyle::OwnerDrawVariable;
    // csDropDownList and any unlisted style both map to DropDownList.
    default: return plat::ComboStyle::DropDownList;
  }
}

// A static empty list lets ItemsOf return a reference even when the data carries no list.
const TVirComboItems& NoItems() {
  static const TVirComboItems none;
  return none;
}

constexpr int kEditorHeight = 24;

}  // namespace

// ---- the combo box ----

TVirTCComboBoxEdit::TVirTCComboBoxEdit(plat::Control& parent, TVirTCCustomComboBox& cell)
    : plat::ComboBox(parent, PlatformStyle(cell.Style())), CellOwner(&cell) {}

// Up, Down, PgUp and PgDn change the item; Left and Right leave a list at once, an edit part at its ends.
void TVirTCComboBoxEdit::KeyDown(int& key, plat::ShiftState shift) {
  // A key class of 2 always sends the key to the table, 1 sends it only when the key leaves the
  // box, and any other value keeps it in the box. Up and Down are not in `leaves`, so under class
  // 1 they stay in the box.
  const int keyClass = CellOwner->FilterTableKey(key, shift);
  const bool side = key == plat::vk::Left || key == plat::vk::Right;
  const bool leaves =
      side &&
      (!HasEditPart() || (CellOwner->AutoAdvanceLeftRight &&
                          LeavesAtTextEnd(key, SelStart(), SelEnd(), static_cast<int>(rtl::CharacterCount(Text())))));
  PassKeyToTable(*CellOwner, keyClass == 2 || (keyClass == 1 && leaves), key, shift);
}

void TVirTCComboBoxEdit::KeyPress(char32_t& ch) {
  // Only a box with an edit part swallows characters that the table claims.
  if (HasEditPart() && TableCharacter(ch)) ch = 0;
}

void TVirTCComboBoxEdit::KeyTyped(char32_t) {
  // After each typed character, the table advances once the text reaches MaxLength.
  AdvanceWhenFull(*CellOwner, CellOwner->AutoAdvanceChar, CellOwner->MaxLength(), Text());
}

void TVirTCComboBoxEdit::FocusArrived(plat::Control* losing) { PostEditorFocus(*CellOwner, true, losing); }

// ---- the cell ----

TVirTCCustomComboBox::TVirTCCustomComboBox() {
  AcceptActivationClick = true;
  TakeArrow();
}

TVirTCCustomComboBox::~TVirTCCustomComboBox() { ReleaseArrow(); }

// Example: a 9-pixel arrow gives a 20-pixel button strip.
int TVirTCCustomComboBox::ButtonWidth() { return Arrow().image.width + 11; }

void TVirTCCustomComboBox::SetItems(const TVirComboItems& items) {
  items_ = items;
  // A sorted cell sorts each new list as it is set.
  if (sorted_) std::sort(items_.begin(), items_.end());
  Changed();
}

// The value is kept in the Word range: 70000 becomes 65535, and -1 becomes 0.
void TVirTCCustomComboBox::SetMaxLength(int length) { maxLength_ = std::clamp(length, 0, 0xFFFF); }

void TVirTCCustomComboBox::SetSorted(bool on) {
  if (on == sorted_) return;
  sorted_ = on;
  // Turning sorting off keeps the current sorted order.
  if (on) std::sort(items_.begin(), items_.end());
  Changed();
}

const TVirComboItems& TVirTCCustomComboBox::ItemsOf(const TVirCellData& data) const {
  // With runTimeItems the list comes from the cell data; data without a list gives the empty one.
  if (!layout_.runTimeItems) return items_;
  const TVirComboItems* items = ComboDataItems(data, layout_);
  return items != nullptr ? *items : NoItems();
}

// ---- painting ----

void TVirTCCustomComboBox::PaintCell(plat::Canvas& canvas, plat::Rect cellRect, int rowNum, int colNum,
                                     const TVirCellAttributes& attr, TVirCellData data) {
  if (attr.Access == otxInvisible) {
    // Invisible cells go to the base painter with empty data, so no text shows.
    TVirTCBaseString::PaintCell(canvas, cellRect, rowNum, colNum, attr, {});
    return;
  }
  std::string text;
  if (!data.empty())
    text = ComboPaintText(ComboDataIndex(data), ItemsOf(data), HasEditPart(), ComboDataText(data, layout_));
  const TVirTableAncestor* table = Table();
  const bool active = table != nullptr && table->ActiveRow() == rowNum && table->ActiveCol() == colNum;
  // With showButton_, only the active cell gives up width for a button; without it, every cell
  // shows the triangle strip.
  if (showButton_ && !active) {
    PaintText(canvas, cellRect, attr, text);
    return;
  }
  plat::Rect textRect = cellRect;
  textRect.right = cellRect.right - ButtonWidth();
  PaintText(canvas, textRect, attr, text);
  const plat::Rect strip{textRect.right, cellRect.top, cellRect.right, cellRect.bottom};
  if (showButton_) {
    // The button is inset by one pixel at the top, bottom and right of the strip.
    PaintButton(canvas, {strip.left, strip.top + 1, strip.right - 1, strip.bottom - 1});
    return;
  }
  // A flat triangle in the font's colour on the cell's colour.
  const plat::CanvasStateSaver saver(canvas);
  canvas.SetBrush({plat::ColorToRGB(attr.Color), plat::BrushStyle::Solid});
  canvas.FillRect(strip);
  // For example, a 20×18 strip gives side 6, drawn at offsets 7 and 6.
  const int side = std::min(strip.Width(), strip.Height()) / 3;
  const int x = strip.left + (strip.Width() - side) / 2, y = strip.top + (strip.Height() - side) / 2;
  const plat::Color ink = plat::ColorToRGB(attr.FontColor);
  canvas.SetPen({ink, plat::PenStyle::Solid, 1});
  canvas.SetBrush({ink, plat::BrushStyle::Solid});
  canvas.Polygon({{x, y}, {x + side, y}, {x + side / 2, y + side}});
}

void TVirTCCustomComboBox::PaintButton(plat::Canvas& canvas, plat::Rect b) const {
  const plat::CanvasStateSaver saver(canvas);
  canvas.SetPen({plat::clBlack, plat::PenStyle::Solid, 1});
  canvas.SetBrush({plat::ColorToRGB(plat::clBtnFace), plat::BrushStyle::Solid});
  canvas.Rectangle(b);
  // Raised twice: light along the inner top and left, shadow along the inner bottom and right.
  for (int in = 1; in <= 2; ++in) {
    // Passes 1 and 2 draw two nested bevels inside the black outline.
    const int left = b.left + in, top = b.top + in, right = b.right - 1 - in, bottom = b.bottom - 1 - in;
    canvas.SetPen({plat::ColorToRGB(plat::clBtnHighlight), plat::PenStyle::Solid, 1});
    canvas.Polyline({{left, bottom}, {left, top}, {right + 1, top}});
    canvas.SetPen({plat::ColorToRGB(plat::clBtnShadow), plat::PenStyle::Solid, 1});
    canvas.Polyline({{left, bottom}, {right, bottom}, {right, top - 1}});
  }
  const plat::RasterImage& arrow = Arrow().image;
  // The arrow sits 5 pixels from the left and is centred vertically; its silver pixels are left
  // transparent.
  canvas.CopyTransparent(b.left + 5, b.top + (b.Height() - arrow.height) / 2, arrow, {0, 0, arrow.width, arrow.height},
                         plat::clSilver);
}

// ---- editing ----

plat::Rect TVirTCCustomComboBox::EditorBounds(plat::Rect cellRect) const {
  plat::Rect r = cellRect;
  // A 3D editor is inset by one pixel; its height is always 24 from the top, whatever the cell's
  // height.
  if (threeD_) r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  return {r.left, r.top, r.right, r.top + kEditorHeight};
}

void TVirTCCustomComboBox::BeginEdit(int, int, plat::Rect cellRect, const TVirCellAttributes& attr,
                                     TVirTblEditorStyle cellStyle, TVirCellData data) {
  // This must be set before StartEditor, because StartEditor asks EditorBounds for the editor's
  // place, and EditorBounds reads threeD_.
  threeD_ = cellStyle == tes3D;
  TVirTCComboBoxEdit* box = StartEditor(cellRect, attr);
  if (box == nullptr) return;
  TVirTCComboBoxEdit& editor = *box;
  editor.SetBorder(threeD_ ? plat::EditBorder::Lowered3D : plat::EditBorder::None);
  editor.SetMaxLength(TextLimit());
  editor.SetMaxBytes(kShortStringMax);
  editor.SetDropDownCount(DropDownCount);
  // A list that comes with the data keeps its order, so the index means the same item.
  editor.SetItems(ItemsOf(data));
  // Empty data selects no item (-1).
  editor.SetItemIndex(data.empty() ? -1 : ComboDataIndex(data));
  // Text is set only when no item matched and the box can show free text, cut to TextLimit and
  // kShortStringMax bytes.
  if (!data.empty() && editor.ItemIndex() < 0 && HasEditPart())
    editor.SetText(std::string(FittingText(ComboDataText(data, layout_), TextLimit(), kShortStringMax)));
  editor.OnChange = OnChange;
  editor.OnDropDown = OnDropDown;
  editor.OnDrawItem = OnDrawItem;
  editor.OnMeasureItem = OnMeasureItem;
  HandCellEvents(*this, editor);
}

void TVirTCCustomComboBox::SaveEditedValue(TVirCellData data) {
  TVirTCComboBoxEdit* editor = EditorControl();
  if (editor == nullptr || data.empty()) return;
  const std::int32_t index = editor->ItemIndex();
  // The index is stored even when it is -1.
  SetComboDataIndex(data, index);
  // A pure list without SaveStringValue stores only the index.
  if (!HasEditPart() && !SaveStringValue) return;
  const TVirComboItems& items = ItemsOf(data);
  // An index outside the list, such as 3 with three items, saves the editor's text instead.
  const bool chosen = index >= 0 && index < static_cast<std::int32_t>(items.size());
  SetComboDataText(data, layout_, chosen ? items[static_cast<std::size_t>(index)] : editor->Text(), TextLimit());
}
