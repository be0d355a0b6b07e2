/*
 * Cell data rules on raw byte views. Text cells store either a length byte followed by up to 255
 * characters or characters followed by a zero, and the typing limit and byte room are derived from
 * the data's size. A combo-box record holds its index, optionally an item-list address, and a
 * length-prefixed text at fixed offsets from TVirComboLayout. The glyph helpers keep an index
 * within the active glyphs.
 */
#include "controls/table/VirTCRules.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "controls/table/VirTCStr.h"
#include "platform/Types.h"
#include "rtl/TextChars.h"

// For zero-terminated data of 10 bytes the limit is at most 9 letters. Length-prefixed data is
// capped at 255 whatever its size.
int TextTypingLimit(int maxLength, bool zeroTerminated, const TVirCellData& data) {
  int limit = std::max(maxLength, 0);
  if (!zeroTerminated) return std::min(limit, kShortStringMax);
  if (!data.empty()) limit = std::min(limit, static_cast<int>(data.size()) - 1);
  return limit;
}

// For length-prefixed data of 300 bytes this gives min(299, 255) = 255.
int TextByteRoom(bool zeroTerminated, const TVirCellData& data) {
  if (data.empty()) return std::numeric_limits<int>::max();
  const int room = static_cast<int>(std::min<std::size_t>(data.size() - 1, std::numeric_limits<int>::max()));
  return zeroTerminated ? room : std::min(room, kShortStringMax);
}

std::string_view FittingText(std::string_view text, int limit, int room) {
  return text.substr(0, rtl::LettersLength(text, static_cast<std::size_t>(std::max(limit, 0)),
                                           static_cast<std::size_t>(std::max(room, 0))));
}

std::string EditedText(std::string_view given, std::string_view edited) {
  return rtl::PastedText(given, edited).value_or(std::string(edited));
}

// The view is taken by value, but the bytes written are the owner's. Room is at most size - 1, so
// the terminator or length byte always fits.
void StoreCellText(TVirCellData data, std::string_view text, int limit, bool zeroTerminated) {
  if (data.empty()) return;
  const std::string_view kept = FittingText(text, limit, TextByteRoom(zeroTerminated, data));
  if (zeroTerminated) {
    std::memcpy(data.data(), kept.data(), kept.size());
    data[kept.size()] = 0;
    return;
  }
  // kept.size() is at most 255 here, because the room was capped at kShortStringMax, so the length
  // byte cannot overflow.
  data[0] = static_cast<std::uint8_t>(kept.size());
  std::memcpy(data.data() + 1, kept.data(), kept.size());
}

// With selStart 2, selEnd 5 and textLength 5, Right stays in the edit, since the selection starts
// past 0.
bool LeavesAtTextEnd(int key, int selStart, int selEnd, int textLength) {
  if (key == plat::vk::Left) return selStart == 0 && selEnd == 0;
  if (key == plat::vk::Right) return (selStart == selEnd || selStart == 0) && selEnd == textLength;
  return false;
}

std::int32_t ComboDataIndex(const TVirCellData& data) {
  std::int32_t index = -1;
  // memcpy reads the index whatever the alignment of the bytes. Data shorter than four bytes
  // leaves -1.
  if (data.size() >= sizeof index) std::memcpy(&index, data.data() + TVirComboLayout::kIndexOffset, sizeof index);
  return index;
}

void SetComboDataIndex(TVirCellData data, std::int32_t index) {
  if (data.size() >= sizeof index) std::memcpy(data.data() + TVirComboLayout::kIndexOffset, &index, sizeof index);
}

const TVirComboItems* ComboDataItems(const TVirCellData& data, const TVirComboLayout& layout) {
  const TVirComboItems* items = nullptr;
  if (layout.runTimeItems && data.size() >= layout.TextOffset())
    std::memcpy(static_cast<void*>(&items), data.data() + TVirComboLayout::kItemsOffset, sizeof items);
  return items;
}

void SetComboDataItems(TVirCellData data, const TVirComboLayout& layout, const TVirComboItems* items) {
  if (layout.runTimeItems && data.size() >= layout.TextOffset())
    std::memcpy(data.data() + TVirComboLayout::kItemsOffset, static_cast<const void*>(&items), sizeof items);
}

std::string ComboDataText(const TVirCellData& data, const TVirComboLayout& layout) {
  // The `<=` test requires at least the length byte after the offset.
  if (data.size() <= layout.TextOffset()) return {};
  return CellDataText(data.subspan(layout.TextOffset()), false);
}

void SetComboDataText(TVirCellData data, const TVirComboLayout& layout, std::string_view text, int limit) {
  if (data.size() <= layout.TextOffset()) return;
  StoreCellText(data.subspan(layout.TextOffset()), text, limit, false);
}

std::string ComboPaintText(std::int32_t index, const TVirComboItems& items, bool hasEditPart,
                           const std::string& dataText) {
  if (index >= 0 && index < static_cast<std::int32_t>(items.size())) return items[static_cast<std::size_t>(index)];
  return hasEditPart ? dataText : std::string{};
}

int ClampGlyphIndex(int index, int activeCount) {
  if (index < 0) return 0;
  return index >= activeCount ? std::max(activeCount - 1, 0) : index;
}

// With activeCount 3, index 2 wraps to 0. With no active glyphs every index gives 0.
int NextGlyphIndex(int index, int activeCount) { return index >= activeCount - 1 ? 0 : index + 1; }

int PreviousGlyphIndex(int index, int activeCount) { return index <= 0 ? std::max(activeCount - 1, 0) : index - 1; }
