#include "shell/forms/ParamCells.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "controls/table/VirTCRules.h"
#include "controls/table/forms/VirTCBEF.h"
#include "controls/table/forms/VirTCBox.h"
#include "controls/table/forms/VirTCCBx.h"
#include "controls/table/forms/VirTCEdt.h"
#include "controls/table/forms/VirTCNum.h"
#include "rtl/Format.h"
#include "rtl/TextChars.h"

namespace {

// The most bytes a character takes in UTF-8.
constexpr std::size_t kUtf8LetterBytes = 4;
// A length byte and 255 bytes, which hold the text cell's 40 characters of any size.
constexpr std::size_t kShortTextSize = 256;
const TVirComboLayout kChoiceLayout{.runTimeItems = true};

template <class T>
void PutLE(std::vector<std::uint8_t>& data, T value) {
  data.assign(sizeof(T), 0);
  std::memcpy(data.data(), &value, sizeof(T));
}

template <class T>
T GetLE(const std::vector<std::uint8_t>& data) {
  T value{};
  std::memcpy(&value, data.data(), std::min(sizeof(T), data.size()));
  return value;
}

std::string ZeroTerminatedText(const std::vector<std::uint8_t>& data) {
  const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
  return std::string(data.begin(), end);
}

// A zero-terminated text in data of `room` bytes and its terminator.
void SetZeroTerminatedText(std::vector<std::uint8_t>& data, const std::string& text, std::size_t room) {
  data.assign(room + 1, 0);
  StoreCellText(data, text, std::numeric_limits<int>::max(), true);
}

void SetFileNameText(std::vector<std::uint8_t>& data, const std::string& text) {
  SetZeroTerminatedText(data, text, static_cast<std::size_t>(kFileCellLength));
}

// A text parameter's value, whole however long it is, with room for all its
// edit may hold. The edit counts characters (as many as the cell's 40, or as
// the stored text has where that is more) and holds them in UTF-8, up to four
// bytes each, so the room is counted from the characters, never from the
// stored bytes: a text stored in Windows-1252 ("ü" one byte there, two in
// UTF-8) fits whole in either encoding, whatever letters replace its own.
void SetWholeText(std::vector<std::uint8_t>& data, const std::string& text) {
  SetZeroTerminatedText(data, text, std::max(kShortTextSize, kUtf8LetterBytes * rtl::CharacterCount(text)));
}

}  // namespace

std::string ShortText(const std::vector<std::uint8_t>& data) {
  if (data.empty()) return {};
  const std::size_t length = std::min<std::size_t>(data[0], data.size() - 1);
  return std::string(reinterpret_cast<const char*>(data.data()) + 1, length);
}

void SetShortText(std::vector<std::uint8_t>& data, const std::string& text) {
  data.assign(kShortTextSize, 0);
  StoreCellText(data, text, kShortStringMax, false);
}

std::string TextCellFull(int row, const std::string& text) {
  const auto letters = static_cast<int>(rtl::LetterCount(text));
  if (letters <= kTextCellLength) {
    return rtl::Format(" Field in row %d takes at most %d characters", row, kTextCellLength);
  }
  return rtl::Format(" Field in row %d takes %d characters: its %d stored can only be shortened", row, kTextCellLength,
                     letters);
}

TParamRowData::TParamRowData(const TParamRec& param) : type_(param.type) {
  SetShortText(prompt_, param.prompt);
  Load(param);
}

void TParamRowData::Load(const TParamRec& param) {
  switch (type_) {
    case ptText: SetWholeText(value_, param.text); break;
    case ptInFile:
    case ptOutFile: SetFileNameText(value_, param.fileName); break;
    case ptChoice:
      value_.assign(kChoiceLayout.Size(), 0);
      SetComboDataIndex(value_, param.index);
      SetComboDataItems(value_, kChoiceLayout, &param.items);
      break;
    case ptCheck: PutLE<std::uint8_t>(value_, param.check ? 1 : 0); break;
    case ptReal: PutLE<double>(value_, param.real); break;
    case ptInteger: PutLE<std::int32_t>(value_, param.integer); break;
  }
}

void TParamRowData::Store(TParamRec& param) const {
  switch (type_) {
    case ptText: param.text = ZeroTerminatedText(value_); break;
    case ptInFile:
    case ptOutFile: param.fileName = ZeroTerminatedText(value_); break;
    case ptChoice:
      param.index = ComboDataIndex(TVirCellData(const_cast<std::uint8_t*>(value_.data()), value_.size()));
      break;
    case ptCheck: param.check = GetLE<std::uint8_t>(value_) != 0; break;
    case ptReal: param.real = GetLE<double>(value_); break;
    case ptInteger: param.integer = GetLE<std::int32_t>(value_); break;
  }
}

namespace {

std::unique_ptr<TVirBaseTableCell> TextCell(int row, const TSayStatus& say) {
  auto cell = std::make_unique<TVirTCString>();
  cell->SetUseASCIIZStrings(true);
  cell->SetMaxLength(kTextCellLength);
  cell->OnFull = [row, say](TVirTCStringEdit& edit) { say(TextCellFull(row, edit.Text())); };
  return cell;
}

std::unique_ptr<TVirBaseTableCell> NumericCell(plat::Control& grid, TNumericDataType type, const TParamRec& table) {
  auto cell = std::make_unique<TVirTCNumericField>(grid);
  cell->SetDataType(type);
  if (!table.mask.empty()) cell->SetPictureMask(table.mask);
  if (!table.min.empty()) cell->SetRangeLo(table.min);
  if (!table.max.empty()) cell->SetRangeHi(table.max);
  return cell;
}

}  // namespace

std::unique_ptr<TVirBaseTableCell> MakeParamCell(plat::Control& grid, int row, const TParamRec& working,
                                                 const TParamRec& table, const TBrowseFile& browse,
                                                 const TSayStatus& say) {
  std::unique_ptr<TVirBaseTableCell> cell;
  switch (working.type) {
    case ptText: cell = TextCell(row, say); break;
    case ptInFile:
    case ptOutFile: {
      auto file = std::make_unique<TVirTCString>();
      file->SetUseASCIIZStrings(true);
      file->SetMaxLength(kFileCellLength);
      const bool save = working.type == ptOutFile;
      file->OnBrowse = [browse, row, save](TVirTCStringEdit& edit) { browse(row, save, edit); };
      cell = std::move(file);
      break;
    }
    case ptChoice: {
      auto choice = std::make_unique<TVirTCComboBox>();
      choice->SetStyle(csDropDownList);
      choice->SetShowButton(false);
      choice->SetUseRunTimeItems(true);
      choice->SetMaxLength(working.ItemWidth());
      cell = std::move(choice);
      break;
    }
    case ptCheck: cell = std::make_unique<TVirTCCheckBox>(); break;
    case ptReal: cell = NumericCell(grid, nftDouble, table); break;
    case ptInteger: cell = NumericCell(grid, nftLongInt, table); break;
  }
  cell->SetHint(working.hint);
  cell->SetTableColor(true);
  return cell;
}
