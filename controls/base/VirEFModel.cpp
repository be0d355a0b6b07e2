/*
 * Holds the whole state of one entry field (text, caret, selection, scroll, options, range limits,
 * error flags) and turns keys, mouse events and clipboard actions into editor commands that all
 * pass through ExecuteCommand before ExecuteEditCommand acts on them. Values cross the field as
 * byte views: SetValue and ValidateAndGetValue check the view's size with CheckValueView, then
 * call TransferValueIn or TransferValueOut. Focus entry keeps a copy of the text for Restore, and
 * focus leaving inside the form runs Validate. Validate posts a refocus and a report through the
 * field's controller. Flags held by FlagScope (validating_, inSetValue_, inUserValidation_) mute
 * change events and value writes while a check or transfer runs.
 */
#include "controls/base/VirEFModel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "controls/base/StrRes.h"
#include "controls/base/VirEFIntl.h"
#include "controls/base/VirExcept.h"
#include "rtl/Convert.h"
#include "rtl/ScopeGuard.h"
#include "rtl/TextChars.h"

namespace {

constexpr std::uint16_t kFirstEntryErrorText = 34179;  // texts of the codes 256..262
// The one text for every code below kApplicationErrorCodes that lies outside the
// efeOutOfRange..efeEmptyOrFull run.
constexpr std::uint16_t kEntryErrorText = 34278;
constexpr std::uint16_t kParameterInvalid = 34188;
constexpr std::uint16_t kNotValidForType = 34180;
// EmSetSel reads a start at or above this as "collapse the selection to the caret", and a start of
// 0 with an end at or above it as "select everything".
constexpr std::uint32_t kSelectAllEnd = 65535;

// Each option's enum value is its bit index in options_, so every TEntryOption must be below 32.
constexpr std::uint32_t Bit(TEntryOption o) { return std::uint32_t{1} << static_cast<int>(o); }

// The options a new field starts with; AdjustOptions later strips those its type or kind cannot
// use.
constexpr std::uint32_t kDefaultOptions = Bit(TEntryOption::AutoSelect) | Bit(TEntryOption::AutoSize) |
                                          Bit(TEntryOption::BeepOnError) | Bit(TEntryOption::CaretToEnd) |
                                          Bit(TEntryOption::InsertPushes) | Bit(TEntryOption::TrimBlanks);

// Sets a flag for the length of a scope, whatever leaves it.
auto FlagScope(bool& flag) {
  flag = true;
  // The guard clears the flag when it is destroyed, so a throw from inside the scope still leaves
  // the flag false; the flag is captured by reference and must outlive the guard.
  return rtl::ScopeExit([&flag] { flag = false; });
}

// Trims only spaces; text that is all spaces gives an empty view. "  12 ": first is 2, the last
// non-space is 3, giving substr(2, 2), which is "12".
std::string_view TrimBlanks(std::string_view t) {
  auto first = t.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

// Bits 6 and 7 of the type byte for the field's family; the data type bits start at 0, which is
// pftString.
std::uint8_t KindFlags(TFieldKind kind) {
  switch (kind) {
    case TFieldKind::Picture: return kPictureFieldFlag;
    case TFieldKind::Numeric: return kNumericFieldFlag;
    default: return 0;
  }
}

}  // namespace

// Application codes show the controller's stored text unchanged. The seven entry codes map to
// consecutive library strings: efeOutOfRange gives 34179, efeOutOfRange + 2 gives 34181.
std::string EntryErrorText(std::uint16_t code, std::string_view storedText) {
  if (code >= kApplicationErrorCodes) return std::string(storedText);
  if (code >= efeOutOfRange && code <= efeEmptyOrFull)
    return GetLibraryString(static_cast<std::uint16_t>(kFirstEntryErrorText + code - efeOutOfRange));
  return GetLibraryString(kEntryErrorText);
}

// The commands that would change the text, ccRestore among them; ExecuteCommand drops them on a
// read-only field, beeping if BeepOnError is set.
bool RefusedWhenReadOnly(std::uint16_t command) {
  switch (command) {
    case ccBack:
    case ccCtrlChar:
    case ccCut:
    case ccDec:
    case ccDel:
    case ccDelBol:
    case ccDelEol:
    case ccDelLine:
    case ccDelWord:
    case ccInc:
    case ccPaste:
    case ccRestore:
    case ccChar: return true;
    default: return false;
  }
}

// The shifted movement commands, which grow or shrink the selection instead of replacing it.
bool ExtendsSelection(std::uint16_t command) {
  switch (command) {
    case ccExtendLeft:
    case ccExtendRight:
    case ccExtendHome:
    case ccExtendEnd:
    case ccExtWordLeft:
    case ccExtWordRight: return true;
    default: return false;
  }
}

// True for commands that leave the current selection in place; a mouse press keeps it only with
// Shift held.
bool KeepsSelection(std::uint16_t command, bool shift) {
  if (ExtendsSelection(command)) return true;
  switch (command) {
    case ccCopy:  // a copy changes nothing in the field
    case ccRestore:
    case efc::MouseMove:
    case efc::DoubleClick: return true;
    case efc::MouseDown: return shift;
    default: return false;
  }
}

// The field keeps a pointer to intl, so the intl object must outlive the model. The type byte
// starts as the kind's flag with data type pftString.
EntryFieldModel::EntryFieldModel(const EntryFieldIntl& intl, TFieldKind kind)
    : intl_(&intl), kind_(kind), typeByte_(KindFlags(kind)), options_(kDefaultOptions) {}

EntryFieldModel::~EntryFieldModel() = default;

// ---- Options and properties ------------------------------------------------

bool EntryFieldModel::Option(TEntryOption option) const { return (options_ & Bit(option)) != 0; }

// Nothing happens when the bit already has the asked state. While loading, only the bit changes,
// so options read from a stream are neither excluded nor adjusted. AutoSelect, BeepOnError and
// AutoSize return without a repaint, and RightAlign skips AdjustOptions.
void EntryFieldModel::SetOption(TEntryOption option, bool on) {
  using O = TEntryOption;
  if (Option(option) == on) return;
  options_ = on ? options_ | Bit(option) : options_ & ~Bit(option);
  if (IsLoading()) return;
  // The pairs that exclude each other, and the string field's blanks rule.
  auto clear = [this](O o) { options_ &= ~Bit(o); };
  auto set = [this](O o) { options_ |= Bit(o); };
  switch (option) {
    case O::ArrowIncDec:
      if (on) clear(O::AutoAdvanceUpDown);
      return;
    case O::AutoAdvanceUpDown:
      if (on) clear(O::ArrowIncDec);
      return;
    case O::AutoSelect:
    case O::BeepOnError: return;
    case O::AutoSize:
      if (on) AdjustHeight();
      return;
    case O::ForceInsert:
      if (on) clear(O::ForceOvertype);
      break;
    case O::ForceOvertype:
      if (on) clear(O::ForceInsert);
      break;
    case O::RightAlign: UpdateCaret(); break;
    case O::RightJustify:
      // A right-justified string field always trims blanks too.
      if (on && DataType() == pftString) set(O::TrimBlanks);
      break;
    case O::TrimBlanks:
      // The reverse rule for a picture string: with blank trimming off, right justifying is
      // dropped as well.
      if (!on && kind_ == TFieldKind::Picture && DataType() == pftString) clear(O::RightJustify);
      break;
    default: break;
  }
  if (option != O::RightAlign) RefreshOptions();
  RepaintField();
}

// Changes one bit with no exclusions, adjustment or repaint.
void EntryFieldModel::SetOptionRaw(TEntryOption option, bool on) {
  options_ = on ? options_ | Bit(option) : options_ & ~Bit(option);
}

void EntryFieldModel::RefreshOptions() {
  if (!IsLoading()) AdjustOptions();
}

// Only ever clears bits, never sets them. Char, Boolean and YesNo hold a single position, so the
// caret, insert and layout options go. A numeric field loses RightAlign as well, because
// TextOrigin always places its text against the right margin.
void EntryFieldModel::AdjustOptions() {
  using O = TEntryOption;
  auto clear = [this](std::initializer_list<O> list) {
    for (O o : list) options_ &= ~Bit(o);
  };
  const int t = DataType();
  if (kind_ == TFieldKind::Simple) {
    if (t == pftString) clear({O::RightJustify, O::StripLiterals});
    if (IsNumericDataType(t)) clear({O::TrimBlanks, O::RightJustify, O::StripLiterals});
  }
  if (kind_ == TFieldKind::Picture) {
    if (IsNumericDataType(t)) clear({O::TrimBlanks, O::StripLiterals});
    if (t == pftDate || t == pftTime) clear({O::TrimBlanks, O::RightJustify, O::StripLiterals});
  }
  if (t == pftChar || t == pftBoolean || t == pftYesNo)
    clear({O::CaretToEnd, O::InsertPushes, O::ForceInsert, O::ForceOvertype, O::TrimBlanks, O::RightJustify,
           O::StripLiterals});
  if (kind_ == TFieldKind::Numeric)
    clear({O::CaretToEnd, O::ForceInsert, O::ForceOvertype, O::InsertPushes, O::TrimBlanks, O::RightJustify,
           O::StripLiterals, O::RightAlign});
}

// Lengths outside 1..kBufferSize-1 are ignored even while loading. When not loading, a length
// below the mask's length is ignored too; otherwise the text is cut to fit, caret and selection
// are clamped, and the window is recreated.
void EntryFieldModel::SetMaxLength(int length) {
  if (length < 1 || length >= kBufferSize) return;  // the edit buffer's bounds hold while loading too
  if (IsLoading()) {
    maxLength_ = length;
    MaxLengthChanged();
    return;
  }
  if (length == maxLength_ || length < MaskLength()) return;
  maxLength_ = length;
  text_.resize(FittingLength(text_));
  ClampCaretAndSelection();
  MaxLengthChanged();
  RecreateWindow();
}

void EntryFieldModel::SetTextMargin(int margin) {
  // Margins below 2 are ignored silently.
  if (margin < 2) return;
  textMargin_ = margin;
  RepaintField();
}

void EntryFieldModel::SetEpoch(int year) {
  // 0 means the controller's epoch applies; other years outside 1600..3999 are ignored silently.
  if (year == 0 || (year >= 1600 && year <= 3999)) epoch_ = year;
}

// The field's own epoch first, then the controller's, else 0.
int EntryFieldModel::EffectiveEpoch() const {
  if (epoch_ != 0) return epoch_;
  if (const EntryFieldController* c = FieldController()) return c->Epoch();
  return 0;
}

void EntryFieldModel::SetZeroDisplay(TZeroDisplay mode) {
  zeroDisplay_ = mode;
  RepaintField();
}

void EntryFieldModel::SetZeroDisplayValue(double value) {
  // An equal value skips the repaint.
  if (value == zeroDisplayValue_) return;
  zeroDisplayValue_ = value;
  RepaintField();
}

void EntryFieldModel::SetPadChar(char c) {
  padChar_ = c;
  RepaintField();
}

void EntryFieldModel::SetPasswordChar(char c) {
  passwordChar_ = c;
  // A zero password character cannot keep password mode on.
  if (c == 0) options_ &= ~Bit(TEntryOption::PasswordMode);
  RepaintField();
}

void EntryFieldModel::SetDecimalPlaces(int places) {
  // Places outside 0..255 are ignored; a valid count recreates the window.
  if (places < 0 || places > 255) return;
  decimalPlaces_ = places;
  RecreateWindow();
}

// The value is read out with the old mask, the mask is replaced, and the value is written back, so
// the value survives a mask change that alters the layout or the data size (for example a picture
// string with StripLiterals).
void EntryFieldModel::SetMaskText(std::string_view mask) {
  mask = mask.substr(0, kBufferSize - 1);
  // At least one byte, so TransferValueOut always gets a buffer even when GetDataSize is 0.
  std::vector<std::uint8_t> value(std::max<std::size_t>(GetDataSize(), 1));
  TransferValueOut(value);
  mask_ = std::string(mask);
  // Grown when the new mask needs more bytes than the old one, so TransferValueIn never sees a
  // view shorter than the new data size.
  value.resize(std::max<std::size_t>(value.size(), GetDataSize()));
  TransferValueIn(value);
}

void EntryFieldModel::AssignDataType(TPictureDataType type) {
  // Keeps the family flags in bits 6 and 7 and replaces the low six bits. A picture field (64)
  // given pftDate (14) becomes 78. The range limits return to the type's defaults.
  typeByte_ = static_cast<std::uint8_t>((typeByte_ & ~kDataTypeBits) | type);
  rangeLow_ = DefaultRangeLow(type);
  rangeHigh_ = DefaultRangeHigh(type);
  RefreshOptions();
}

// Char, Boolean and YesNo compare one byte, and reals compare as RealOfLimit reads them for the
// type. Every other type compares the first four bytes of the limits.
bool EntryFieldModel::RangeLimitsEqual() const {
  const int t = DataType();
  if (t == pftChar || t == pftBoolean || t == pftYesNo) return rangeLow_[0] == rangeHigh_[0];
  if (IsRealDataType(t)) return RealOfLimit(rangeLow_, t) == RealOfLimit(rangeHigh_, t);
  return std::equal(rangeLow_.begin(), rangeLow_.begin() + 4, rangeHigh_.begin());
}

// ---- Value protocol ----------------------------------------------------------

std::uint16_t EntryFieldModel::GetDataSize() const {
  // Computed on every call, so that no change of length, mask, type or
  // StripLiterals leaves a stale size behind.
  return DataSizeOf(typeByte_, maxLength_, Option(TEntryOption::StripLiterals), mask_);
}

void EntryFieldModel::CheckValueView(std::size_t size) const {
  // Throws for a type byte whose low bits name no known type, or for a view shorter than the
  // value's size.
  if (DataType() >= kDataTypeCount || size < GetDataSize()) throw EVirException(GetLibraryString(kParameterInvalid));
}

// The bytes are written only when ValidateValue returns 0; on failure data is left as it was and
// the code is returned.
std::uint16_t EntryFieldModel::ValidateAndGetValue(std::span<std::uint8_t> data) {
  CheckValueView(data.size());
  const auto scope = FlagScope(inValidateAndGetValue_);
  std::uint16_t code = ValidateValue();
  if (code == 0) TransferValueOut(data);
  return code;
}

void EntryFieldModel::SetValue(std::span<const std::uint8_t> data) {
  // A value set from inside OnUserValidation is dropped. inSetValue_ keeps the transfer from
  // firing OnChange.
  if (inUserValidation_) return;
  CheckValueView(data.size());
  const auto scope = FlagScope(inSetValue_);
  TransferValueIn(data);
}

void EntryFieldModel::SetValueText(std::string_view text) {
  if (inUserValidation_) return;
  const TPictureDataType t = DataType();
  if (t == pftString) {
    // The buffer is at least kBufferSize bytes and zero-filled. At most size - 1 bytes are copied,
    // as rtl::LettersLength measures them, so a zero terminator always follows.
    std::vector<std::uint8_t> value(std::max<std::size_t>(GetDataSize(), kBufferSize));
    std::copy_n(text.begin(), rtl::LettersLength(text, SIZE_MAX, value.size() - 1), value.begin());
    SetValue(value);
    return;
  }
  if (t == pftBoolean || t == pftYesNo) {
    // Only the first character counts, uppercased; empty text gives false, and so does any
    // character other than the intl's true or yes character.
    char first = text.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    std::uint8_t value = first != 0 && (first == intl_->TrueChar() || first == intl_->YesChar());
    SetValue(std::span<const std::uint8_t>(&value, 1));
    return;
  }
  // Every other type is read as range text in the field's own format, then converted to value
  // bytes; text that cannot be read throws EEntryFieldError.
  auto limit = ReadRangeText(text, RangeFormat());
  if (!limit) throw EEntryFieldError(GetLibraryString(kNotValidForType));
  TRangeLimit value = RangeLimitToValue(*limit, t);
  SetValue(value);
}

// Reports the failure unless SoftValidation is on; true when the check passes.
bool EntryFieldModel::ValidateEntry() { return ValidateContents(!Option(TEntryOption::SoftValidation)) == 0; }

std::string EntryFieldModel::GetDisplayText() const { return GetDisplayString().substr(0, kBufferSize - 1); }

// The data type, digit base of the mask, decimals, epoch and intl that both reading and writing
// range texts need.
TRangeFormat EntryFieldModel::RangeFormat() const {
  TRangeFormat f;
  f.dataType = DataType();
  f.digits = DigitBaseOfMask(mask_);
  f.decimals = decimalPlaces_;
  f.epoch = EffectiveEpoch();
  f.intl = intl_;
  return f;
}

std::string EntryFieldModel::GetRangeHi() const { return RangeText(rangeHigh_, RangeFormat()); }
std::string EntryFieldModel::GetRangeLo() const { return RangeText(rangeLow_, RangeFormat()); }
void EntryFieldModel::SetRangeHi(std::string_view text) { SetRangeText(rangeHigh_, text); }
void EntryFieldModel::SetRangeLo(std::string_view text) { SetRangeText(rangeLow_, text); }

// While loading, unreadable text keeps the old limit. Otherwise the exception carries the intl's
// range mask for a date or time field, and an empty mask for any other type.
void EntryFieldModel::SetRangeText(TRangeLimit& limit, std::string_view text) {
  auto read = ReadRangeText(text, RangeFormat());
  if (read) {
    limit = *read;
    return;
  }
  if (IsLoading()) return;
  const int t = DataType();
  std::string mask = t == pftDate ? intl_->RangeDateMask() : t == pftTime ? intl_->RangeTimeMask() : std::string();
  throw EInvalidRangeValue(t, mask);
}

// After stepping, the selection collapses to the caret.
void EntryFieldModel::IncreaseValue(bool wrap, double delta) {
  IncreaseValueBy(wrap, delta);
  selStart_ = selEnd_ = caretPos_;
  RepaintField();
}

void EntryFieldModel::DecreaseValue(bool wrap, double delta) { IncreaseValue(wrap, -delta); }

// Only a focused field moves; each unit sends one ccRight or ccLeft, so the editor's own rules
// (skipping literals, say) apply, and a delta of 0 does nothing.
void EntryFieldModel::MoveCaret(int delta) {
  if (!focused_) return;
  TEditMsg msg;
  for (int i = 0; i < std::abs(delta); ++i) ExecuteCommand(msg, delta > 0 ? ccRight : ccLeft);
}

// Ignored while validating. An unfocused field drops its error state, both modified flags are
// cleared, and a focused field places the caret again, selecting everything unless the value came
// from the keyboard.
void EntryFieldModel::ValueLoaded(bool fromKeyboard) {
  if (validating_) return;
  if (!focused_) inError_ = false;
  modified_ = modifiedOnce_ = false;
  RepaintField();
  if (focused_) {
    PlaceCaretOnEnter();
    UpdateCaret();
    if (!fromKeyboard) SelectAll();
  }
}

// ---- Text, caret and selection -----------------------------------------------

void EntryFieldModel::SetText(std::string_view text) { SetTextRaw(std::string(text)); }

std::size_t EntryFieldModel::FittingLength(std::string_view text) const {
  // A negative maximum counts as 0. A simple field limits by letters of UTF-8, the other kinds by
  // maxLength as the second limit of rtl::LettersLength.
  const auto room = static_cast<std::size_t>(std::max(maxLength_, 0));
  return kind_ == TFieldKind::Simple ? rtl::LettersLength(text, room) : rtl::LettersLength(text, SIZE_MAX, room);
}

void EntryFieldModel::SetTextRaw(std::string text) {
  text.resize(FittingLength(text));
  text_ = std::move(text);
  ClampCaretAndSelection();
}

// Restores 0 <= caret <= size, selStart <= selEnd <= size and firstVisible <= caret. Text cut to 5
// with caret 8 and selection 3..9 leaves caret 5 and selection 3..5.
void EntryFieldModel::ClampCaretAndSelection() {
  const int n = static_cast<int>(text_.size());
  caretPos_ = std::clamp(caretPos_, 0, n);
  selStart_ = std::clamp(selStart_, 0, n);
  selEnd_ = std::clamp(selEnd_, selStart_, n);
  firstVisible_ = std::clamp(firstVisible_, 0, caretPos_);
}

void EntryFieldModel::SetCaretRaw(int pos) { caretPos_ = std::clamp(pos, 0, static_cast<int>(text_.size())); }

void EntryFieldModel::SetSelectionRaw(int start, int end) {
  const int n = static_cast<int>(text_.size());
  selStart_ = std::clamp(start, 0, n);
  selEnd_ = std::clamp(end, selStart_, n);
}

void EntryFieldModel::SetSelection(int start, int end) {
  // A reversed range is ignored. A numeric field widens any non-empty selection to the whole text,
  // so selecting 2..4 of "123.45" selects 0..6.
  if (end < start) return;
  SetSelectionRaw(start, end);
  if (kind_ == TFieldKind::Numeric && selEnd_ > selStart_) SetSelectionRaw(0, static_cast<int>(text_.size()));
}

void EntryFieldModel::SetCaretPos(int pos) {
  if (!focused_) return;
  SetCaretRaw(pos);  // a caret past the end would let an edit index beyond the text
  UpdateCaret();
}

// Packs start into the low 16 bits and end into the high 16 bits of the result.
std::uint32_t EntryFieldModel::EmGetSel(std::uint32_t* start, std::uint32_t* end) const {
  if (start) *start = static_cast<std::uint32_t>(selStart_);
  if (end) *end = static_cast<std::uint32_t>(selEnd_);
  return static_cast<std::uint32_t>(selStart_) | (static_cast<std::uint32_t>(selEnd_) << 16);
}

void EntryFieldModel::EmSetSel(std::uint32_t start, std::uint32_t end) {
  // A start below kSelectAllEnd that is greater than end changes nothing, but the field still
  // repaints.
  if (start >= kSelectAllEnd)
    selStart_ = selEnd_ = caretPos_;
  else if (start == 0 && end >= kSelectAllEnd)
    SetSelectionRaw(0, static_cast<int>(text_.size()));
  else if (start <= end)
    SetSelection(static_cast<int>(start), static_cast<int>(end));  // clamped to the text
  RepaintField();
}

void EntryFieldModel::EmSetModify(bool modified) {
  // modifiedOnce_ is only ever set here, never cleared; ValueLoaded clears it.
  if (modified)
    modified_ = modifiedOnce_ = true;
  else
    modified_ = false;
}

void EntryFieldModel::TextEdited() {
  modified_ = modifiedOnce_ = true;
  DoOnChange();
}

// ---- Commands and keys -----------------------------------------------------------

void EntryFieldModel::ExecuteCommand(TEditMsg& msg, std::uint16_t command) {
  // A character command without a character is dropped before any other check.
  if (command == ccChar && msg.ch == 0) return;
  if (IsReadOnly() && RefusedWhenReadOnly(command)) {
    if (Option(TEntryOption::BeepOnError)) Beep();
    return;
  }
  // User commands go to OnUserCommand, and the editor then receives efc::Handled in their place.
  if (command >= ccUserFirst) {
    DoOnUserCommand(command);
    command = efc::Handled;
  }
  ExecuteEditCommand(msg, command);
}

bool EntryFieldModel::KeyCommand(std::uint16_t command) {
  // Undo runs as Restore. ccNone returns false so the key goes on to its default handling.
  if (command == ccUndo) command = ccRestore;
  if (command == ccNone) return false;
  // With insert or overtype forced, the Ins key is swallowed so the mode cannot toggle.
  if (command == ccIns && (Option(TEntryOption::ForceInsert) || Option(TEntryOption::ForceOvertype))) return true;
  if (command == ccCopy) {
    CopyToClipboard();
  } else if (command == ccCut) {
    CutToClipboard();
  } else if (command == ccPaste) {
    PasteFromClipboard();
  } else {
    TEditMsg msg;
    msg.fromKeyboard = true;
    ExecuteCommand(msg, command);
  }
  // A key bound to a command is taken by it, whatever the editor made of the
  // command: the character the key types besides (Ctrl+C's control character)
  // never reaches the text, where refused it would still drop the selection.
  if (command != ccNotCommand) SetCharacterFlags(false, CharacterAllowed());
  return true;
}

bool EntryFieldModel::SysKeyCommand(std::uint16_t command, bool keypadDigit) {
  // For a keypad digit ArmCharacter runs before the command.
  if (keypadDigit) ArmCharacter();
  return KeyCommand(command);
}

void EntryFieldModel::CharTyped(char32_t c) {
  // Only a character announced by a key is typed, and the flag is cleared first, so each
  // announcement lets exactly one character through.
  if (!charFollows_) return;
  charFollows_ = false;
  TEditMsg msg;
  msg.ch = c;
  msg.fromKeyboard = true;
  ExecuteCommand(msg, ccChar);
}

// Control characters (1..31) are copied as they are in the text; all others come from the display,
// so a hidden zero copies as blanks. Text "A\x01B" with display "AAB" copies as "A\x01B".
std::string EntryFieldModel::SelectionForClipboard() const {
  const std::string display = GetDisplayString();
  // Never past the text or its display, whatever the selection says.
  const int end = std::min({selEnd_, static_cast<int>(text_.size()), static_cast<int>(display.size())});
  std::string copy;
  for (int i = std::max(selStart_, 0); i < end; ++i) {
    auto c = static_cast<unsigned char>(text_[i]);
    copy += c >= 1 && c < 32 ? text_[i] : display[i];
  }
  return copy;
}

void EntryFieldModel::CopySelectionToClipboard() {
  std::string copy = SelectionForClipboard();
  // An empty selection leaves the clipboard untouched.
  if (!copy.empty()) PutClipboardText(copy);
}

// The text is copied before ccCut runs, since the cut removes the selection.
void EntryFieldModel::CutToClipboard() {
  CopySelectionToClipboard();
  TEditMsg msg;
  ExecuteCommand(msg, ccCut);
}

// ccCopy runs after the copy so the editor sees the command too; KeepsSelection keeps the
// selection for it.
void EntryFieldModel::CopyToClipboard() {
  CopySelectionToClipboard();
  TEditMsg msg;
  ExecuteCommand(msg, ccCopy);
}

void EntryFieldModel::PasteFromClipboard() {
  // Without clipboard text nothing is pasted or executed.
  std::optional<std::string> text = GetClipboardText();
  if (!text) return;
  TEditMsg msg;
  msg.text = *text;
  ExecuteCommand(msg, ccPaste);
}

// Removes the selection through ccCut, without touching the clipboard.
void EntryFieldModel::ClearSelection() {
  TEditMsg msg;
  ExecuteCommand(msg, ccCut);
}

// The new text replaces everything through a paste, so the editor's own rules for typed input
// apply to it.
void EntryFieldModel::SetWindowText(std::string_view text) {
  SelectAll();
  TEditMsg msg;
  msg.text = text;
  ExecuteCommand(msg, ccPaste);
}

// Restore is offered only after a change; Select All only while part of the text is unselected.
TContextMenuState EntryFieldModel::ContextMenuState(bool clipboardHasText) const {
  const bool selection = selEnd_ > selStart_;
  const bool writable = !IsReadOnly();
  TContextMenuState s;
  s.restore = modified_;
  s.copy = selection;
  s.cut = s.del = selection && writable;
  s.paste = writable && clipboardHasText;
  s.selectAll = static_cast<int>(text_.size()) > SelectionLength();
  return s;
}

// Without a copy taken on focus entry nothing happens. Otherwise the text returns, all of it is
// selected, modified_ is cleared (modifiedOnce_ stays) and OnChange fires.
void EntryFieldModel::Restore() {
  if (!restoreCopy_) return;
  SetTextRaw(*restoreCopy_);
  PlaceCaretOnEnter();
  SetSelectionRaw(0, static_cast<int>(text_.size()));
  modified_ = false;
  RepaintField();
  DoOnChange();
}

bool EntryFieldModel::AdvanceUpDown(std::uint16_t command) {
  if (!Option(TEntryOption::AutoAdvanceUpDown)) return false;
  // ccUp moves to the previous control, any other command to the next.
  command == ccUp ? MoveToPrevControl() : MoveToNextControl();
  return true;
}

// The targets -1 and MaxLength lie outside the text, so AutoAdvance leaves the field if its
// options allow. The listed commands return true whether or not the focus moved.
bool EntryFieldModel::OneCharacterMove(std::uint16_t command, int last) {
  switch (command) {
    case ccUp:
    case ccDown:
      if (!AdvanceUpDown(command)) AutoAdvance(command == ccUp ? -1 : MaxLength(), command, last);
      return true;
    case ccLeft:
    case ccWordLeft: AutoAdvance(-1, command, last); return true;
    case ccRight:
    case ccWordRight: AutoAdvance(MaxLength(), command, last); return true;
    default: return false;
  }
}

// Reports what happened: an advance, a wrapping step of 1 up or down, or nothing when ArrowIncDec
// is off or the field is read-only.
EntryFieldModel::TArrowAction EntryFieldModel::ArrowUpDown(std::uint16_t command) {
  if (AdvanceUpDown(command)) return TArrowAction::Advanced;
  if (!Option(TEntryOption::ArrowIncDec) || Option(TEntryOption::ReadOnly)) return TArrowAction::None;
  command == ccUp ? IncreaseValue(true, 1) : DecreaseValue(true, 1);
  return TArrowAction::Stepped;
}

// At least one byte, whatever the type's size.
std::vector<std::uint8_t> EntryFieldModel::ValueCopy() {
  std::vector<std::uint8_t> value(std::max<std::size_t>(GetDataSize(), 1));
  TransferValueOut(value);
  return value;
}

// Equal limits would allow a single value, so they fall back to the type's defaults.
void EntryFieldModel::ResetEqualRange() {
  if (!RangeLimitsEqual()) return;
  rangeLow_ = DefaultRangeLow(DataType());
  rangeHigh_ = DefaultRangeHigh(DataType());
}

// Before the first edit position the focus goes back under AutoAdvanceLeftRight. Past last it goes
// forward, under AutoAdvanceChar for typed characters and AutoAdvanceLeftRight for moves. Returns
// whether the focus moved.
bool EntryFieldModel::AutoAdvance(int target, std::uint16_t command, int last) {
  if (target < FirstEditPosition()) {
    if (!Option(TEntryOption::AutoAdvanceLeftRight)) return false;
    MoveToPrevControl();
    return true;
  }
  if (target > last) {
    const bool advance =
        command == ccChar ? Option(TEntryOption::AutoAdvanceChar) : Option(TEntryOption::AutoAdvanceLeftRight);
    if (!advance) return false;
    MoveToNextControl();
    return true;
  }
  return false;
}

// Backs over blanks, and over the end, then to the start of the word. In "ab  cd", position 3
// gives 0 and position 6 gives 4.
int EntryFieldModel::WordStartAt(int pos) const {
  const int n = static_cast<int>(text_.size());
  pos = std::clamp(pos, 0, n);
  while (pos > 0 && (pos >= n || text_[static_cast<std::size_t>(pos)] == ' ')) --pos;
  while (pos > 0 && text_[static_cast<std::size_t>(pos - 1)] != ' ') --pos;
  return pos;
}

// Skips the rest of the word and the blanks after it, landing on the next word's start: in "ab
// cd", 0 gives 4.
int EntryFieldModel::WordEndAt(int pos) const {
  const int n = static_cast<int>(text_.size());
  while (pos < n && text_[static_cast<std::size_t>(pos)] != ' ') ++pos;
  while (pos < n && text_[static_cast<std::size_t>(pos)] == ' ') ++pos;
  return pos;
}

// ---- Mouse ---------------------------------------------------------------------

int EntryFieldModel::CharacterUnderMouse(int x) {
  // The scroll back is (-x + average) / average characters: with an average of 8, x = -1 gives 1
  // step and x = -10 gives 2.
  const std::string display = GetDisplayString();
  const int average = std::max(FieldAverageCharWidth(), 1);  // a font without a width still scrolls
  // Left of the field it scrolls back by whole characters, more the further out.
  for (int steps = x < 0 ? (-x + average) / average : 0; steps > 0 && firstVisible_ > 0; --steps)
    firstVisible_ = static_cast<int>(rtl::PreviousCharacter(display, static_cast<std::size_t>(firstVisible_)));
  const int first = std::min(firstVisible_, static_cast<int>(display.size()));
  auto width = [this](std::string_view t) { return FieldTextWidth(t); };
  const int origin = TextOrigin(width, FieldClientWidth());
  const std::string_view visible = std::string_view(display).substr(static_cast<std::size_t>(first));
  // A click falls between two characters, never inside a UTF-8 one.
  for (std::size_t i = 0, next; i < visible.size(); i = next) {
    next = rtl::NextCharacter(visible, i);
    const int left = width(visible.substr(0, i));
    const int right = width(visible.substr(0, next));
    // The click lands before the first character whose middle lies right of x, so a click on a
    // character's right half moves past it.
    if (origin + (left + right) / 2 > x) return first + static_cast<int>(i);
  }
  // Right of every character the caret goes to the end of the display.
  return first + static_cast<int>(visible.size());
}

void EntryFieldModel::LeftButtonDown(int x, int y, bool shift) {
  // A click on an unfocused field only takes the focus. mouseDownBeforeFocus_ keeps FocusEntered
  // from placing the caret or selecting all, leaving the click's position to the editor.
  if (!focused_) {
    mouseDownBeforeFocus_ = true;
    selStart_ = selEnd_ = caretPos_;
    TakeFocus();
    return;
  }
  TEditMsg msg;
  msg.x = x;
  msg.y = y;
  msg.shift = shift;
  ExecuteCommand(msg, efc::MouseDown);
}

void EntryFieldModel::MouseDragged(int x, int y, bool captured, bool buttonDown) {
  // Only a drag with the mouse captured and the button held moves the selection.
  if (!captured || !buttonDown) return;
  TEditMsg msg;
  msg.x = x;
  msg.y = y;
  ExecuteCommand(msg, efc::MouseMove);
}

void EntryFieldModel::LeftButtonDoubleClick(int x, int y) {
  // An unfocused field ignores double clicks.
  if (!focused_) return;
  TEditMsg msg;
  msg.x = x;
  msg.y = y;
  ExecuteCommand(msg, efc::DoubleClick);
}

// ---- Focus ---------------------------------------------------------------------

void EntryFieldModel::SetInsertMode(bool insert) {
  insertMode_ = insert;
  UpdateCaret();
}

// Insert mode comes from the controller unless forced. Forced modes win last, whatever the
// controller said.
void EntryFieldModel::FocusEntered() {
  focused_ = true;
  const bool forced = Option(TEntryOption::ForceInsert) || Option(TEntryOption::ForceOvertype);
  EntryFieldController* controller = FieldController();
  if (controller && !forced) insertMode_ = controller->InsertMode();
  const bool reportPending = controller && controller->ErrorPending();
  // Another field's report is on its way: this field is only passed through.
  const bool passingThrough = reportPending && lastError_ == 0;
  enteredWhileReportPending_ = passingThrough;
  // quietFocusChange_ is set when the focus left to another window, or by a failed Validate while
  // focused; the return then keeps caret, selection and text state.
  if (!quietFocusChange_) {
    if (!passingThrough) {
      if (!returnAfterError_) modified_ = false;
      PostPreEdit();
      restoreCopy_ = text_;
    }
    if (!mouseDownBeforeFocus_) {
      PlaceCaretOnEnter();
      if (Option(TEntryOption::AutoSelect) && !reportPending) SelectAll();
    }
  }
  // These one-entry flags apply to a single focus entry and are reset on every entry.
  returnAfterError_ = mouseDownBeforeFocus_ = quietFocusChange_ = false;
  // No report on its way: a failure of this field has been reported.
  if (!reportPending) lastValidationFailed_ = false;
  if (controller && !passingThrough) controller->SetErrorPending(false);
  if (Option(TEntryOption::ForceInsert)) insertMode_ = true;
  if (Option(TEntryOption::ForceOvertype)) insertMode_ = false;
  UpdateCaret();
  RepaintField();
}

// Leaving for another window marks the next entry quiet. The insert mode goes back to the
// controller unless it is forced.
void EntryFieldModel::FocusLeft(bool toSameForm, bool toSpecialControl) {
  quietFocusChange_ = !toSameForm;
  EntryFieldController* controller = FieldController();
  const bool forced = Option(TEntryOption::ForceInsert) || Option(TEntryOption::ForceOvertype);
  if (controller && !forced) controller->SetInsertMode(insertMode_);
  // The field is checked when the focus moves on inside its form; the focus
  // going to another window (a message box, another program) leaves it the
  // form's field, unchecked, so that a box's taking the focus brings no second.
  if (toSameForm && !lastValidationFailed_ && !enteredWhileReportPending_) {
    // A change made by the user ends the Uninitialized state, so RequiredButMissing stops counting
    // the field as untouched.
    if (modified_) options_ &= ~Bit(TEntryOption::Uninitialized);
    if (!toSpecialControl)
      Validate(true);
    else
      ValidateValue();
  }
  focused_ = false;
  if (toSameForm && !quietFocusChange_) PostPostEdit();
  // A quiet leave keeps the caret and scroll for the return.
  if (!quietFocusChange_) MoveCaretToStart();
  RepaintField();
}

// ---- Validation and reports ----------------------------------------------------------

bool EntryFieldModel::RequiredButMissing() const {
  return Option(TEntryOption::InputRequired) && !IsReadOnly() &&
         (IsEmpty() || (Option(TEntryOption::Uninitialized) && !modified_));
}

// Invisible and disabled fields always pass. A soft failure with report set only marks the error
// and lets the focus go. Any other failure posts a refocus, posts a report unless one is pending,
// and marks one pending; without a controller it throws. The result is true on success or on a
// soft reported failure.
bool EntryFieldModel::Validate(bool report) {
  if (!IsFieldVisible() || !IsFieldEnabled()) return true;
  lastError_ = 0;
  if (RequiredButMissing()) {
    lastError_ = efeRequired;
  } else {
    const auto scope = FlagScope(validating_);
    lastError_ = ValidateValue();
  }
  // The caret is held within the text once the check has run.
  caretPos_ = std::min(caretPos_, static_cast<int>(text_.size()));
  const bool wasInError = inError_;
  const bool soft = Option(TEntryOption::SoftValidation);
  if (lastError_ == 0) {
    inError_ = false;
  } else if (report && soft) {
    inError_ = true;  // the focus may leave; the field shows its error colours
  } else {
    if (soft) inError_ = true;
    lastValidationFailed_ = returnAfterError_ = true;
    if (focused_) quietFocusChange_ = true;
    EntryFieldController* controller = FieldController();
    if (!controller) throw ENoControllerAssigned();
    PostRefocus();
    if (!controller->ErrorPending()) PostReport(lastError_);
    controller->SetErrorPending(true);
  }
  if (inError_ != wasInError) RepaintField();
  return lastError_ == 0 || (report && soft);
}

// Unlike Validate, this never refocuses or marks a report pending. On failure only SoftValidation
// sets inError_; a hard failure leaves it as it was. The code is returned either way.
std::uint16_t EntryFieldModel::ValidateContents(bool report) {
  if (!IsFieldEnabled()) return 0;
  lastError_ = 0;
  const bool wasInError = inError_;
  if (RequiredButMissing()) {
    lastError_ = efeRequired;
  } else {
    const auto scope = FlagScope(validating_);
    lastError_ = ValidateValue();
  }
  if (report && lastError_ != 0) PostReport(lastError_);
  if (lastError_ == 0)
    inError_ = false;
  else if (Option(TEntryOption::SoftValidation))
    inError_ = true;
  if (inError_ != wasInError) RepaintField();
  return lastError_;
}

void EntryFieldModel::ReportError(std::uint16_t code) {
  if (code == 0) return;
  EntryFieldController* controller = FieldController();
  // Without a controller the stored text is empty and is never updated.
  std::string stored = controller ? controller->ErrorText() : std::string();
  std::string text = EntryErrorText(code, stored);
  if (controller && text != stored) controller->SetErrorText(text);
  // The report's own window (an error box) may take the focus from the field:
  // the failure it reports is not checked again meanwhile.
  lastValidationFailed_ = true;
  // The watch shows whether the handler destroyed the field; when it did, no member is touched
  // afterwards.
  const std::weak_ptr<const void> alive = lifetime_.Watch();
  DoOnError(code, text);
  if (!alive.expired()) lastValidationFailed_ = false;
}

void EntryFieldModel::DoOnChange() {
  // Muted while SetValue transfers a value in, so OnChange fires only for edits and restores.
  if (OnChange && !inSetValue_) OnChange(*this);
}

// An OnError handler replaces the controller's handling entirely; with neither available the call
// throws.
void EntryFieldModel::DoOnError(std::uint16_t code, const std::string& message) {
  if (OnError) {
    OnError(*this, code, message);
    return;
  }
  EntryFieldController* controller = FieldController();
  if (!controller) throw ENoControllerAssigned();
  controller->HandleError(*this, code, message);
}

void EntryFieldModel::DoOnUserCommand(std::uint16_t command) {
  if (OnUserCommand) OnUserCommand(*this, command);
}

// The handler may change code. While it runs, SetValue and SetValueText are ignored.
void EntryFieldModel::DoOnUserValidation(std::uint16_t& code) {
  if (!OnUserValidation) return;
  const auto scope = FlagScope(inUserValidation_);
  OnUserValidation(*this, code);
}

// ---- The field classes' defaults ------------------------------------------------------

void EntryFieldModel::MoveCaretToEnd() { caretPos_ = static_cast<int>(text_.size()); }

// Resets the scroll as well, so the start of the text shows.
void EntryFieldModel::MoveCaretToStart() { caretPos_ = firstVisible_ = 0; }

void EntryFieldModel::PlaceCaretOnEnter() {
  if (Option(TEntryOption::CaretToEnd))
    MoveCaretToEnd();
  else
    MoveCaretToStart();
}

// True for text of blanks only, and for empty text.
bool EntryFieldModel::IsEmpty() const {
  return std::all_of(text_.begin(), text_.end(), [](char c) { return c == ' '; });
}

// Control characters show as the letter 64 above them: \x01 shows as 'A'. An unfocused numeric
// field whose value equals zeroDisplayValue_ shows as blanks of the same length, so the layout
// stays. With ',' as the decimal char, "0,00" is read as 0.00.
std::string EntryFieldModel::GetDisplayString() const {
  std::string display = text_;
  for (char& c : display) {
    if (static_cast<unsigned char>(c) < 32) c = static_cast<char>(c + 64);
  }
  // zdHide always hides the value; zdHideUntilModified hides it only until the first edit.
  const bool hideZero = zeroDisplay_ == zdHide || (zeroDisplay_ == zdHideUntilModified && !modifiedOnce_);
  if (IsNumericDataType(DataType()) && !focused_ && hideZero) {
    std::string number = text_;
    std::replace(number.begin(), number.end(), intl_->DecimalChar(), '.');
    auto value = rtl::TryStrToFloat(number);
    if (value && *value == zeroDisplayValue_) display.assign(display.size(), ' ');
  }
  return display;
}

// ---- Display and painting -------------------------------------------------------------

int EntryFieldModel::PlaceCaretAndScroll(const std::function<int(std::string_view)>& width, int clientWidth) {
  const std::string display = GetDisplayString();
  const int caret = std::min(caretPos_, static_cast<int>(display.size()));
  const int edit = FirstEditPosition();
  if (caret == edit || caret == edit + 1) firstVisible_ = 0;
  if (caret < firstVisible_) firstVisible_ = caret;
  const int room = clientWidth - textMargin_ - 1;
  rightAligned_ = Option(TEntryOption::RightAlign) && width(display) < room;
  if (rightAligned_) firstVisible_ = 0;
  auto visible = [&] { return std::string_view(display).substr(firstVisible_, caret - firstVisible_); };
  // Scroll by whole characters until the caret fits; a field too narrow for
  // any text stops at the caret.
  while (firstVisible_ < caret && width(visible()) >= room)
    firstVisible_ = static_cast<int>(rtl::NextCharacter(display, static_cast<std::size_t>(firstVisible_)));
  // A numeric field's caret always sits at the right edge.
  if (kind_ == TFieldKind::Numeric) return clientWidth - textMargin_ - 1;
  return TextOrigin(width, clientWidth) + width(visible()) - 2;
}

// A numeric field aligns its trimmed text to the right margin; right-aligned text ends at the
// margin; all other text starts at the margin.
int EntryFieldModel::TextOrigin(const std::function<int(std::string_view)>& width, int clientWidth) const {
  if (kind_ == TFieldKind::Numeric) {  // the trimmed text, against the right margin
    const std::string display = GetDisplayString();
    return clientWidth - width(TrimBlanks(display)) - textMargin_;
  }
  if (rightAligned_) return clientWidth - width(GetDisplayString()) - textMargin_;
  return textMargin_;
}

// Runs start at the first visible character, and selection shows only while focused. Adjacent
// characters of one kind merge: display "ABCD" with 1..3 selected gives runs at 0 (1 Text), 1 (2
// Selected) and 3 (1 Text).
std::vector<TPaintRun> EntryFieldModel::PaintRuns() const {
  const std::string display = GetDisplayString();
  std::vector<TPaintRun> runs;
  for (int i = firstVisible_; i < static_cast<int>(display.size()); ++i) {
    TPaintRun::Kind kind = TPaintRun::Text;
    if (focused_ && i >= selStart_ && i < selEnd_)
      kind = TPaintRun::Selected;
    else if (i < static_cast<int>(text_.size()) && static_cast<unsigned char>(text_[i]) < 32)
      kind = TPaintRun::ControlChar;
    if (!runs.empty() && runs.back().kind == kind)
      ++runs.back().count;
    else
      runs.push_back({i, 1, kind});
  }
  return runs;
}

TPaintState EntryFieldModel::PaintState() const {
  // A disabled field never paints its error state.
  if (!IsFieldEnabled()) return TPaintState::Disabled;
  if (inError_) return TPaintState::Error;
  return TPaintState::Normal;
}

// Caret, scroll and selection restart at 0. A required field of Char through Comp starts
// Uninitialized, while String, Date and Time do not. rightAligned_ follows the option until
// PlaceCaretAndScroll measures the text.
void EntryFieldModel::WindowCreated() {
  caretPos_ = firstVisible_ = 0;
  selStart_ = selEnd_ = 0;
  const int t = DataType();
  if (Option(TEntryOption::InputRequired) && t >= pftChar && t <= pftComp) options_ |= Bit(TEntryOption::Uninitialized);
  RefreshOptions();
  AdjustHeight();
  rightAligned_ = Option(TEntryOption::RightAlign);
}
