/*
 * Implements the numeric entry field on top of the picture field. Typing never edits the text at
 * the caret: keys and pastes build a digit buffer (buffer_ with the separate negative_ sign),
 * RebuildText merges that buffer into the mask's layout, and the caret always sits after the last
 * picture position. CountPositions derives the integer, decimal and total position counts from the
 * picture, and BufferTakes uses them to refuse what would not fit. Values move between the text
 * and the value protocol through ReadNumber and WriteNumber. FocusEntered reloads the buffer from
 * the shown number, and keepValue_ decides whether a recreated window gets its value back.
 */
#include "controls/base/VirNFModel.h"

#include <algorithm>
#include <vector>

#include "controls/base/StrRes.h"
#include "controls/base/VirEFIntl.h"
#include "controls/base/VirEFStep.h"
#include "controls/base/VirExcept.h"
#include "controls/base/VirStr.h"
#include "rtl/Format.h"

namespace {

// The library string SetDataType reports for a numeric type outside nftLongInt..nftComp.
constexpr std::uint16_t kParameterInvalid = 34188;

// On a numeric field, the extend commands and a double click select the whole text, never a part
// of it.
bool SelectsAll(std::uint16_t command) { return ExtendsSelection(command) || command == efc::DoubleClick; }

}  // namespace

// The field starts as a long integer with ten '#' positions. The mask goes through SetMaskText so
// that MaxLength, the picture and the position counts follow it.
NumericFieldModel::NumericFieldModel(const EntryFieldIntl& intl)
    : EntryFieldModel(intl, TFieldKind::Numeric), PictureBaseModel(intl, TFieldKind::Numeric) {
  AssignDataType(pftLongInt);
  pictureMask_ = std::string(10, '#');
  SetMaskText(pictureMask_);
}

// The mask SetDataType gives each type. Any type not listed gets ten '#'.
std::string NumericFieldModel::DefaultMask(TNumericDataType type) {
  switch (type) {
    case nftLongInt:
    case nftComp: return std::string(10, 'i');
    case nftWord: return "99999";
    case nftInteger: return std::string(6, 'i');
    case nftByte: return "999";
    case nftShortInt: return "iiii";
    default: return std::string(10, '#');
  }
}

// ---- Properties ----------------------------------------------------------------------------

void NumericFieldModel::SetDataType(int type) {
  // The range is checked before anything changes. The same type returns at once, keeping the mask,
  // the decimal places and the value.
  if (type < nftLongInt || type > nftComp) throw EVirException(GetLibraryString(kParameterInvalid));
  if (type == NumericDataType()) return;
  // Relies on the numeric types and the picture types from pftLongInt on being in the same order,
  // so nftLongInt+2 maps to pftLongInt+2.
  AssignDataType(static_cast<TPictureDataType>(pftLongInt + type));
  StoreDecimalPlaces(0);
  pictureMask_ = DefaultMask(static_cast<TNumericDataType>(type));
  SetMaskText(pictureMask_);
  // The recreated window does not take the old value back, since its bytes belong to the previous
  // type.
  keepValue_ = false;
  if (!IsLoading()) AdjustOptions();
  RecreateWindow();
}

void NumericFieldModel::SetPictureMask(std::string_view mask) {
  // An empty mask is ignored, and an unchanged one does not recreate the window.
  if (mask.empty() || mask == pictureMask_) return;
  pictureMask_ = std::string(mask);
  SetMaskText(mask);
  RecreateWindow();
}

void NumericFieldModel::SetMaskText(std::string_view mask) {
  PictureBaseModel::SetMaskText(mask);
  // 'p' and 'g' are shown around the text, not held in it.
  const int shown = (Mask().find('p') != std::string::npos ? 1 : 0) + (Mask().find('g') != std::string::npos ? 1 : 0);
  // Example: the mask "iiiip" has length 5 with one shown character, giving MaxLength 4. A mask of
  // "p" alone still gets 1 through the max. The buffer is then emptied because old digits may not
  // fit the new layout.
  StoreMaxLength(std::max(MaskLength() - shown, 1));
  RebuildPicture();
  BuildTextFromMask();
  buffer_.clear();
  negative_ = false;
  CountPositions();
}

// Example: "###.##" gives integers_ 3, decimals_ 2 and total_ 6, the point counting as one
// position. A mask without a point takes decimals_ from DecimalPlaces.
void NumericFieldModel::CountPositions() {
  const TPictureMask& p = Picture();
  const int dot = p.DecimalPos();
  const int end = dot >= 0 ? dot : p.Length();
  integers_ = 0;
  for (int i = 0; i < end; ++i) integers_ += p.Flag(i) == mpPicture ? 1 : 0;
  decimals_ = 0;
  if (dot >= 0) {
    for (int i = dot + 1; i < p.Length(); ++i) decimals_ += p.Flag(i) == mpPicture ? 1 : 0;
  } else {
    decimals_ = DecimalPlaces();
  }
  total_ = decimals_ > 0 ? integers_ + decimals_ + 1 : integers_;
}

void NumericFieldModel::Assign(const NumericFieldModel& source) {
  using O = TEntryOption;
  // The type comes first because SetDataType resets the mask and decimal places. The range texts
  // follow it, so they convert under the copied type.
  SetDataType(source.NumericDataType());
  SetPictureMask(source.PictureMask());
  for (O o : {O::AutoAdvanceChar, O::AutoAdvanceLeftRight, O::AutoAdvanceUpDown, O::AutoSelect, O::AutoSize,
              O::BeepOnError, O::CaretToEnd, O::InputRequired, O::ReadOnly, O::SoftValidation, O::Uninitialized})
    SetOption(o, source.Option(o));
  SetPadChar(source.PadChar());
  SetRangeHi(source.GetRangeHi());
  SetRangeLo(source.GetRangeLo());
  SetTextMargin(source.TextMargin());
  SetZeroDisplay(source.ZeroDisplay());
  SetZeroDisplayValue(source.ZeroDisplayValue());
}

// ---- Window, focus and caret ---------------------------------------------------------------------

void NumericFieldModel::WindowCreated() {
  // A window made again keeps the value (a value shown as lost stays so).
  const bool keep = keepValue_ && !ValueLost();
  // The value is copied out before the base rebuilds the text. It goes back in only after the
  // buffer and the equal range are reset.
  const std::vector<std::uint8_t> kept = keep ? ValueCopy() : std::vector<std::uint8_t>();
  PictureBaseModel::WindowCreated();
  buffer_.clear();
  negative_ = false;
  CountPositions();
  ResetEqualRange();
  if (keep) TransferValueIn(kept);
  // Later recreations keep the value until SetDataType clears this flag again.
  keepValue_ = true;
}

void NumericFieldModel::MoveCaretToEnd() {
  // All typing happens at the end, so the caret goes just past the last picture position and the
  // scroll returns to the start.
  SetCaretRaw(Picture().LastPicturePosition() + 1);
  SetFirstVisible(0);
}

void NumericFieldModel::FocusEntered() {
  PictureBaseModel::FocusEntered();
  // The buffer is refilled from the shown number so that typing continues it.
  ReloadBuffer();
  MoveCaretToEnd();
  UpdateCaret();
}

void NumericFieldModel::FocusLeft(bool toSameForm, bool toSpecialControl) {
  PictureBaseModel::FocusLeft(toSameForm, toSpecialControl);
  // The typing goes on when the user comes back from another program.
  if (toSameForm) {
    buffer_.clear();
    negative_ = false;
  }
}

// ---- Digit buffer and text ----------------------------------------------------------------------

void NumericFieldModel::ReloadBuffer() {
  // Example: the number "-12.5" gives negative_ true and buffer "12.5". A plain "0" gives an empty
  // buffer, so the first digit typed replaces it.
  buffer_.clear();
  negative_ = false;
  if (ValueLost()) return;  // '*' holds no digits
  std::string number = NumberText();
  if (!number.empty() && number.front() == '-') {
    negative_ = true;
    number.erase(0, 1);
  }
  if (number == "0") number.clear();
  buffer_ = number;
}

void NumericFieldModel::RebuildText() {
  // An empty buffer shows 0, and a leading point gets a zero, so ".5" merges as "0.5".
  std::string number = buffer_.empty() ? "0" : buffer_;
  if (number.front() == '.') number.insert(0, 1, '0');
  if (negative_) number.insert(0, 1, '-');
  MergeNumber(number);
  if (Picture().DecimalPos() < 0 || ValueLost()) return;
  // Decimals not typed yet stay hidden: the text moves right by as many positions.
  const auto dot = buffer_.find('.');
  const int typed = dot == std::string::npos ? 0 : static_cast<int>(buffer_.size() - dot - 1);
  // Example with two decimals: buffer "12" hides 3 positions (the point and both decimals); buffer
  // "12.5" hides 1. The digits are shifted right by that many positions, keeping them against the
  // end.
  const int hidden = std::clamp(dot == std::string::npos ? decimals_ + 1 : decimals_ - typed, 0, MaxLength());
  std::string text = GetText();
  text.erase(text.size() - static_cast<std::size_t>(hidden));
  text.insert(0, static_cast<std::size_t>(hidden), ' ');
  SetTextRaw(std::move(text));
}

// Only the buffer and the selection change here. ExecuteEditCommand rebuilds the text afterwards.
void NumericFieldModel::ClearValue() {
  buffer_.clear();
  negative_ = false;
  SetSelectionRaw(CaretPos(), CaretPos());
}

// Counts the integer digits plus one for the sign, which takes an integer position. Example:
// negative "123.4" gives 4.
int NumericFieldModel::DigitsInUse() const {
  const auto dot = buffer_.find('.');
  return (negative_ ? 1 : 0) + static_cast<int>(dot == std::string::npos ? buffer_.size() : dot);
}

bool NumericFieldModel::BufferTakes(char c) {
  if (c == ' ') return false;
  if (c == '.') {
    // The point is taken only when the mask has a decimal position.
    if (Picture().DecimalPos() < 0 || DotTyped()) return false;
    buffer_ += c;
    return true;
  }
  if (c == '-') {
    // A second minus removes the sign again.
    if (negative_) {
      negative_ = false;
      return true;
    }
    // The sign takes an integer position.
    if (DigitsInUse() >= integers_ || static_cast<int>(buffer_.size()) >= total_) return false;
    negative_ = true;
    return true;
  }
  if (SignAndLength() >= total_) {
    if (total_ != 1) return false;
    // Example: on a one-position field holding 5, typing 7 leaves 7.
    buffer_ = std::string(1, c);  // a one-position field takes the new digit
    return true;
  }
  if (c == '0' && buffer_.empty()) return true;  // shown, not kept: the next digit replaces it
  const auto dot = buffer_.find('.');
  // Example with "###.##" and "123" typed: a fourth digit is refused until the point is typed.
  if (decimals_ > 0 && dot == std::string::npos && DigitsInUse() >= integers_) return false;
  // No more decimals than the mask shows: an extra one would not show.
  if (dot != std::string::npos && static_cast<int>(buffer_.size() - dot - 1) >= decimals_) return false;
  buffer_ += c;
  return true;
}

bool NumericFieldModel::TakeChar(char c) {
  // The locale's decimal character becomes '.' in the buffer. A '.' is refused when the locale
  // uses another character.
  const char decimal = Intl().DecimalChar();
  if (c == '.' && decimal != '.') return false;
  if (c == decimal) c = '.';
  const TPictureMask& p = Picture();
  // The character is checked against the mask character ruling the last picture position, where
  // all typing lands.
  if (!CharIsOK(p.RulingChar(p.LastPicturePosition()), c, true, ' ', MaskContext())) return false;
  return BufferTakes(c);
}

// A typed character; true when it was taken.
bool NumericFieldModel::TypeChar(char c) {
  // Only a character armed by the key before gets here. Clearing the flags lets one arm admit one
  // character.
  if (!CharacterAllowed()) return false;
  SetCharacterFlags(false, false);
  // A printable character typed over a selection replaces the whole value.
  if (SelectionLength() > 0 && static_cast<unsigned char>(c) >= 32) ClearValue();
  if (SignAndLength() > total_) {
    if (!Advance(1, ccChar)) ErrorReaction();
    return false;
  }
  if (!TakeChar(c)) {
    ErrorReaction();
    return false;
  }
  // Filling the last position auto-advances. A minus sign does not, since it leaves the digits to
  // come.
  if (c != '-' && SignAndLength() == total_) Advance(1, ccChar);
  return true;
}

// Pasted characters as typed ones, "(12)" read as -12 under a 'p' mask; a
// selection is replaced, as typing replaces it. Blanks and line ends around
// the number are left out. The paste is taken whole or not at all: a
// character the field refuses, or more than it holds, refuses it with the
// error reaction, and the value stays as it was; so does a character that
// Windows-1252 lacks.
std::optional<bool> NumericFieldModel::PasteText(std::string_view pasted) {
  const std::optional<std::string> bytes = SingleBytePaste(pasted);
  if (!bytes) return std::nullopt;
  std::string_view text = *bytes;
  // Blanks and line ends are trimmed from both ends.
  const auto first = text.find_first_not_of(" \t\r\n");
  text = first == std::string_view::npos ? std::string_view{} : text.substr(first);
  text = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
  // The state is saved so that a refused paste can leave the value and selection as they were.
  const std::string keptBuffer = buffer_;
  const bool keptNegative = negative_;
  const int keptStart = SelStart(), keptEnd = SelEnd();
  if (SelectionLength() > 0) ClearValue();
  // Parentheses count as a sign only under a 'p' mask and only when a ')' is present. A '(' then
  // acts as '-' and the ')' is skipped.
  const bool parentheses = Mask().find('p') != std::string::npos && text.find(')') != std::string_view::npos;
  bool taken = true;
  for (char c : text) {
    if (parentheses && (c == '(' || c == ')')) {
      if (c == ')') continue;
      c = '-';
    }
    // A second minus is skipped, because BufferTakes would toggle the sign back off.
    if (c == '-' && negative_) continue;
    if (SignAndLength() > total_ || !TakeChar(c)) {
      taken = false;
      break;
    }
  }
  // An empty paste returns false: nothing is taken, and nothing is refused either.
  if (taken) return !text.empty();
  buffer_ = keptBuffer;
  negative_ = keptNegative;
  SetSelectionRaw(keptStart, keptEnd);
  ErrorReaction();
  return std::nullopt;
}

// ---- Editing commands ----------------------------------------------------------------------------

void NumericFieldModel::ExecuteEditCommand(TEditMsg& msg, std::uint16_t command) {
  // A key that is no command arms the character that follows it.
  if (command == ccNotCommand) {
    ArmCharacter();
    return;
  }
  // The state at the start, compared afterwards to tell whether the text or the selection changed.
  const std::string startBuffer = buffer_;
  const bool startNegative = negative_;
  const int startSelStart = SelStart(), startSelEnd = SelEnd();
  SetCharacterFlags(false, CharacterAllowed());
  const bool selection = SelectionLength() > 0;
  bool taken = false;
  bool refused = false;  // a refused paste keeps the selection
  bool edit = true;      // stepping and restoring write the text themselves
  switch (command) {
    case ccChar: taken = TypeChar(TypedByte(msg.ch)); break;
    case ccBack:
    case ccDel:
      if (selection) {
        ClearValue();
      } else if (!buffer_.empty()) {
        buffer_.pop_back();
        // Example: deleting backwards from "0.5" leaves "0", which is cleared so that the next
        // digit replaces it.
        if (buffer_ == "0") buffer_.clear();
      } else {
        // With no digits left, Back or Del drops the sign.
        negative_ = false;
      }
      break;
    case ccCut:
    case ccDelWord:
      if (selection) ClearValue();
      break;
    case ccDelLine: ClearValue(); break;
    case ccUp:
    case ccDown:
      switch (ArrowUpDown(command)) {
        // Without advance or stepping, Up and Down act as Left and Right, which here only
        // auto-advance.
        case TArrowAction::None: Advance(command == ccUp ? -1 : 1, command); break;
        case TArrowAction::Stepped: edit = false; break;
        default: break;
      }
      break;
    case ccLeft:
    case ccWordLeft: Advance(-1, command); break;
    case ccRight:
    case ccWordRight: Advance(1, command); break;
    case ccPaste: {
      const std::optional<bool> pasted = PasteText(msg.text);
      taken = pasted.value_or(false);
      refused = !pasted;
      break;
    }
    case ccIns: SetInsertMode(!InsertMode()); break;
    case ccRestore:
      Restore();
      // Restore puts the text back, and the buffer is read again from it.
      ReloadBuffer();
      edit = false;
      break;
    case ccInc:
    case ccDec:
      // The keyboard step wraps at the limits and moves by 1.
      command == ccInc ? IncreaseValue(true, 1) : DecreaseValue(true, 1);
      edit = false;
      break;
    // A click collapses the selection. The caret still returns to the end below.
    case efc::MouseDown: SetSelectionRaw(CaretPos(), CaretPos()); break;
    case ccHome:
    case ccEnd:
    case ccCopy:
    case ccCtrlChar:
    case ccBadSequence:
    case ccPartialSequence: break;
    default:
      if (!SelectsAll(command)) {
        SetCharacterFlags(true, CharacterAllowed());
        return;  // not processed: left to the base
      }
      break;
  }
  SetCharacterFlags(false, false);
  // Any other handled command collapses the selection, except a restore, a click, a copy or a
  // refused paste.
  if (SelectsAll(command))
    SetSelectionRaw(0, static_cast<int>(GetText().size()));
  else if (command != ccRestore && command != efc::MouseDown && command != ccCopy && !refused)
    SetSelectionRaw(CaretPos(), CaretPos());  // a copy changes nothing, its selection included
  // Stepping and restoring have written the text themselves, so only an edit rebuilds it and fires
  // TextEdited.
  const bool changed = edit && (taken || buffer_ != startBuffer || negative_ != startNegative);
  if (changed) {
    RebuildText();
    TextEdited();
  }
  MoveCaretToEnd();
  UpdateCaret();
  // A repaint happens only when the text or the selection moved.
  if (changed || SelStart() != startSelStart || SelEnd() != startSelEnd) RepaintField();
}

// ---- Display -----------------------------------------------------------------------------------------

std::string NumericFieldModel::GetDisplayString() const {
  std::string display = PictureBaseModel::GetDisplayString();
  // An Uninitialized field without the focus shows the base display untouched.
  if (Option(TEntryOption::Uninitialized) && !IsFocused()) return display;
  const std::string& text = GetText();
  // When the text has no '-', minus clamps to display.size(), so negative is false.
  const auto minus = std::min(text.find('-'), display.size());
  const bool negative = minus < display.size();
  auto put = [&display](std::size_t pos, char c) {
    if (display.size() <= pos) display.resize(pos + 1, ' ');
    display[pos] = c;
  };
  // 'p': a negative amount between parentheses.
  if (const auto p = Mask().find('p'); p != std::string::npos) {
    // Example: a negative display "-12" becomes "(12)", with the ')' put at the mask's 'p'
    // position. put grows the display when that position lies past its end.
    if (negative) display[minus] = '(';
    put(p, negative ? ')' : ' ');
  }
  // 'g': the sign at its own position, the digits keeping their columns.
  if (const auto g = Mask().find('g'); g != std::string::npos) {
    if (negative) {
      int first = 0;
      while (first < Picture().Length() && Picture().IsLiteral(first)) ++first;
      // The minus is removed and a blank inserted before the first non-literal position, so every
      // digit keeps its column.
      display.erase(minus, 1);
      display.insert(std::min(static_cast<std::size_t>(first), display.size()), 1, ' ');
    }
    put(g, negative ? '-' : ' ');
  }
  return TrimBlanks(display);
}

// ---- Values ----------------------------------------------------------------------------------------------

std::optional<TFieldValue> NumericFieldModel::ReadNumber() const {
  // The number is read with '.' as the point, the character the buffer and WriteNumber use.
  return ReadNumberText(NumberText(), DataType(), Picture().Digits(), '.');
}

void NumericFieldModel::WriteNumber(const TFieldValue& value) {
  const TPictureDataType t = DataType();
  std::string text;
  // Comp is formatted as an integer, although its value travels in the real member.
  if (IsIntegerDataType(t) || t == pftComp) {
    text =
        IntegerValueText(t == pftComp ? static_cast<std::int64_t>(value.real) : value.integer, t, Picture().Digits());
  } else {
    text = TrimBlanks(rtl::FloatToStrFixed(value.real, decimals_));
    // With DecimalPlaces set, trailing zeros are trimmed: 2.50 becomes "2.5" and 3.00 becomes "3".
    if (DecimalPlaces() != 0 && text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
  }
  MergeNumber(text);
  // While focused, the buffer follows the new number so typing continues from it.
  if (IsFocused()) ReloadBuffer();
}

void NumericFieldModel::TransferValueOut(std::span<std::uint8_t> data) {
  // A number that does not read stores a default TFieldValue.
  StoreFieldValue(DataType(), ReadNumber().value_or(TFieldValue{}), data);
}

void NumericFieldModel::TransferValueIn(std::span<const std::uint8_t> data) {
  WriteNumber(LoadFieldValue(DataType(), data));
  keepValue_ = true;
  ValueLoaded(false);
}

std::uint16_t NumericFieldModel::ValidateValue() {
  std::uint16_t code = 0;
  // The order of the checks: a lost value, then an unreadable one, then the limits. A valid value
  // is rewritten in the mask's layout only when focused and not inside ValidateAndGetValue.
  if (ValueLost()) {
    code = efeOutOfRange;
  } else if (auto value = ReadNumber(); !value) {
    code = efeInvalidForType;
  } else if (!NumberWithinLimits(DataType(), *value, RangeLow(), RangeHigh())) {
    code = efeOutOfRange;
  } else if (IsFocused() && !InValidateAndGetValue()) {
    WriteNumber(*value);  // written again in the mask's layout
    RepaintField();
  }
  // The user validation sees every result, including 0, and may change the code.
  DoOnUserValidation(code);
  return code;
}

void NumericFieldModel::IncreaseValueBy(bool wrap, double delta) {
  // Nothing happens when unfocused, when the number does not read, or when StepNumber gives no
  // value.
  if (!IsFocused()) return;
  auto value = ReadNumber();
  if (!value) return;
  auto stepped = StepNumber(DataType(), *value, RangeLow(), RangeHigh(), wrap, delta);
  if (!stepped) return;
  const std::string before = GetText();
  WriteNumber(*stepped);
  // Example: at a limit without wrapping, the text stays the same, so neither OnChange nor a
  // repaint follows.
  if (GetText() != before) {
    TextEdited();
    RepaintField();
  }
  UpdateCaret();
}
