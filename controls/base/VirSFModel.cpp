/*
 * The simple field's model: setting a data type from String to Comp installs its width,
 * one-character mask and options; the text is read into a typed value and written back from one;
 * transfer moves values between the text and a byte buffer; CheckText validates and, while
 * focused, rewrites the text; stepping changes Char, Boolean, YesNo and number values. Two flags
 * are shared: valueLost_ marks a value too wide for the field and shown as stars, which validation
 * then reports out of range, and keepValue_ lets a re-created window restore the value, except
 * after a change of type.
 */
#include "controls/base/VirSFModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "controls/base/StrRes.h"
#include "controls/base/VirEFIntl.h"
#include "controls/base/VirEFStep.h"
#include "controls/base/VirExcept.h"
#include "controls/base/VirStr.h"
#include "controls/base/VirUserData.h"
#include "rtl/Convert.h"
#include "rtl/Cp1252.h"
#include "rtl/Format.h"
#include "rtl/TextChars.h"

namespace {

constexpr std::uint16_t kParameterInvalid = 34188;

// The width and single picture character that SetDataType stores for a type.
struct TTypeShape {
  int maxLength;
  char mask;
};

// What setting a data type installs.
TTypeShape ShapeOf(TSimpleDataType type) {
  switch (type) {
    case sftString: return {15, 'X'};
    case sftChar: return {1, 'X'};
    case sftBoolean: return {1, 'B'};
    case sftYesNo: return {1, 'Y'};
    case sftLongInt: return {8, 'i'};
    case sftWord: return {5, '9'};
    case sftInteger: return {5, 'i'};
    case sftByte: return {3, '9'};
    case sftShortInt: return {4, 'i'};
    case sftComp: return {14, 'i'};
    default: return {14, '#'};  // the reals
  }
}

// A number in scientific notation `width` characters wide with a sign
// position: one digit, the point, the decimals that fit, "E", the exponent's
// sign and at least three digits; then trimmed, with the zeros (and a point
// left alone) before the "E" removed.
std::string ScientificText(long double value, int width) {
  // Eight columns go to the sign, the leading digit, the point, "E", the exponent's sign and three
  // exponent digits. Width 14 gives 6 decimals: 1234.5 prints as "1.234500e+03", is trimmed to
  // "1.2345" and becomes "1.2345E+003".
  const int decimals = std::max(width - 8, 0);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*Le", decimals, value);
  std::string text(buffer);
  const auto e = text.find('e');
  std::string mantissa = text.substr(0, e);
  const int exponent = std::stoi(text.substr(e + 1));
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  std::snprintf(buffer, sizeof buffer, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return mantissa + buffer;
}

}  // namespace

SimpleFieldModel::SimpleFieldModel(const EntryFieldIntl& intl) : EntryFieldModel(intl, TFieldKind::Simple) {}

TMaskContext SimpleFieldModel::MaskContext() const { return {Intl(), VirUserData()}; }

bool SimpleFieldModel::IntegerType() const { return IsIntegerDataType(DataType()) || DataType() == pftComp; }
bool SimpleFieldModel::RealType() const { return DataType() >= pftReal && DataType() <= pftSingle; }

// ---- Properties ------------------------------------------------------------------------

void SimpleFieldModel::SetDataType(int type) {
  // A type outside String..Comp throws before anything changes.
  if (type < sftString || type > sftComp) throw EVirException(GetLibraryString(kParameterInvalid));
  if (type == DataType()) return;
  const auto t = static_cast<TSimpleDataType>(type);
  // The order matters: after the type come the options, then the shape, zero decimals and an empty
  // text. keepValue_ is cleared so that the re-creation below does not restore a value of the old
  // type.
  AssignDataType(static_cast<TPictureDataType>(t));
  SetOptionRaw(TEntryOption::CaretToEnd, true);
  SetOptionRaw(TEntryOption::InsertPushes, true);
  const TTypeShape shape = ShapeOf(t);
  StoreMaxLength(shape.maxLength);
  StoreMask(std::string(1, shape.mask));
  StoreDecimalPlaces(0);
  // The text of another type is no value of this one.
  SetTextRaw({});
  valueLost_ = keepValue_ = false;
  if (!IsLoading()) AdjustOptions();
  RecreateWindow();
}

// The same mask returns at once. A character that is no picture character throws before the mask
// changes.
void SimpleFieldModel::SetPictureMask(char mask) {
  if (mask == PictureMask()) return;
  if (!IsPictureChar(mask)) throw EInvalidPictureMask(std::string(1, mask));
  SetMaskText(std::string(1, mask));
  RecreateWindow();
}

void SimpleFieldModel::Assign(const SimpleFieldModel& source) {
  using O = TEntryOption;
  // The type comes first because SetDataType resets the width, mask, decimals and text. The
  // settings copied after it then overwrite those defaults.
  SetDataType(source.DataType());
  for (O o : {O::AutoAdvanceChar, O::AutoAdvanceLeftRight, O::AutoAdvanceUpDown, O::AutoSelect, O::AutoSize,
              O::BeepOnError, O::CaretToEnd, O::ForceInsert, O::ForceOvertype, O::InputRequired, O::InsertPushes,
              O::PasswordMode, O::ReadOnly, O::SoftValidation, O::TrimBlanks, O::Uninitialized})
    SetOption(o, source.Option(o));
  SetDecimalPlaces(source.DecimalPlaces());
  SetMaxLength(source.MaxLength());
  SetPadChar(source.PadChar());
  SetPasswordChar(source.PasswordChar());
  SetPictureMask(source.PictureMask());
  SetTextMargin(source.TextMargin());
  SetZeroDisplay(source.ZeroDisplay());
  SetZeroDisplayValue(source.ZeroDisplayValue());
  if (DataType() == pftChar || NumberType()) {  // the types that have a range
    SetRangeHi(source.GetRangeHi());
    SetRangeLo(source.GetRangeLo());
  }
}

void SimpleFieldModel::WindowCreated() {
  // A window made again keeps the value (a value shown as lost stays so).
  const bool keep = keepValue_ && !valueLost_;
  // The value is copied before the base re-creates the window and goes back through
  // TransferValueIn, which re-cases and rewrites the text. Setting keepValue_ afterwards makes
  // every later re-creation keep it too.
  const std::vector<std::uint8_t> kept = keep ? ValueCopy() : std::vector<std::uint8_t>();
  EntryFieldModel::WindowCreated();
  ResetEqualRange();
  if (keep) TransferValueIn(kept);
  keepValue_ = true;
}

// ---- Text and value -----------------------------------------------------------------------

std::optional<TFieldValue> SimpleFieldModel::ReadNumber() const {
  return ReadNumberText(GetText(), DataType(), DigitBaseOfMask(Mask()), Intl().DecimalChar());
}

TFieldValue SimpleFieldModel::ReadValue() const {
  // An empty text reads as a blank. Char takes the byte's code; Boolean and YesNo are true when
  // the upper-cased first byte is the true or yes character; an unreadable number leaves the value
  // default-constructed.
  const char first = GetText().empty() ? ' ' : GetText()[0];
  TFieldValue value;
  switch (DataType()) {
    case pftChar: value.integer = static_cast<unsigned char>(first); break;
    case pftBoolean: value.integer = UpCaseChar(first) == Intl().TrueChar(); break;
    case pftYesNo: value.integer = UpCaseChar(first) == Intl().YesChar(); break;
    default:
      if (auto number = ReadNumber()) value = *number;
      break;
  }
  return value;
}

std::string SimpleFieldModel::RealText(long double value) const {
  // Unless the mask is 'E', the fixed text with trailing zeros trimmed is used when it fits.
  // Otherwise scientific notation is used, width places + 9 when that is below MaxLength. With
  // MaxLength 14 and 2 places, 1e20 is 21 characters fixed, so width 11 gives "1E+020".
  if (PictureMask() != 'E') {
    std::string fixed = TrimBlanks(rtl::FloatToStrFixed(value, DecimalPlaces()));
    if (fixed.find('.') != std::string::npos) {
      while (fixed.back() == '0') fixed.pop_back();
      if (fixed.back() == '.') fixed.pop_back();
    }
    if (static_cast<int>(fixed.size()) <= MaxLength()) return fixed;
  }
  const int places = DecimalPlaces();
  return ScientificText(value, places != 0 && places + 9 < MaxLength() ? places + 9 : MaxLength());
}

void SimpleFieldModel::ShowText(std::string text) {
  // The length is counted in bytes. With MaxLength 3, "1000" is shown as "***" and marks the value
  // lost.
  valueLost_ = static_cast<int>(text.size()) > MaxLength();
  if (valueLost_) text.assign(static_cast<std::size_t>(MaxLength()), '*');
  SetTextRaw(std::move(text));
}

void SimpleFieldModel::WriteValue(const TFieldValue& value) {
  const int t = DataType();
  switch (t) {
    case pftChar: ShowText(std::string(1, static_cast<char>(value.integer))); return;
    case pftBoolean: ShowText(std::string(1, value.integer ? Intl().TrueChar() : Intl().FalseChar())); return;
    case pftYesNo: ShowText(std::string(1, value.integer ? Intl().YesChar() : Intl().NoChar())); return;
    default: break;
  }
  if (IntegerType()) {
    // Comp is held in the real member and is converted to a 64-bit integer for display.
    const std::int64_t v = t == pftComp ? static_cast<std::int64_t>(value.real) : value.integer;
    ShowText(IntegerValueText(v, t, DigitBaseOfMask(Mask())));
    return;
  }
  std::string text = RealText(value.real);
  // The number is formatted with '.' and takes the international decimal character only after
  // formatting.
  std::replace(text.begin(), text.end(), '.', Intl().DecimalChar());
  ShowText(std::move(text));
}

void SimpleFieldModel::TransferValueOut(std::span<std::uint8_t> data) {
  // Strings are copied into a zeroed buffer, with a length LettersLength computes under the limit
  // data.size() - 1.
  if (DataType() == pftString) {
    const std::string& text = GetText();
    std::fill(data.begin(), data.end(), 0);
    std::copy_n(text.begin(), rtl::LettersLength(text, SIZE_MAX, data.size() - 1), data.begin());
    return;
  }
  StoreFieldValue(DataType(), ReadValue(), data);
}

void SimpleFieldModel::TransferValueIn(std::span<const std::uint8_t> data) {
  if (DataType() == pftString) {
    // The string ends at the first zero byte or at the buffer's end, and is cased as the mask
    // requires.
    const auto end = std::find(data.begin(), data.end(), 0);
    SetTextRaw(CasedText(std::string(data.begin(), end)));
    valueLost_ = false;
  } else {
    WriteValue(LoadFieldValue(DataType(), data));
  }
  // Any loaded value, even a lost one, counts as worth keeping across a re-created window.
  keepValue_ = true;
  ValueLoaded(false);
}

// Each character of the text as the picture character cases it: a letter of
// UTF-8 through its Windows-1252 byte, which the masks work in (one the code
// page lacks stays as it is).
std::string SimpleFieldModel::CasedText(std::string text) const {
  const TMaskContext context = MaskContext();
  // Text that is not UTF-8 is cased byte by byte, each with the byte before it as context.
  if (!rtl::IsUtf8(text)) {
    for (std::size_t i = 0; i < text.size(); ++i)
      text[i] = ForceCase(PictureMask(), text[i], i == 0 ? ' ' : text[i - 1], context);
    return text;
  }
  std::string cased;
  char previous = ' ';
  for (const char32_t u : rtl::CodePoints(text)) {
    const std::optional<char> byte = rtl::Cp1252ByteOf(u);
    if (!byte) {
      cased += rtl::CodePointToUtf8(u);
      previous = '?';  // no blank: what follows is within a word
      continue;
    }
    // The cased byte becomes the context of the next character.
    previous = ForceCase(PictureMask(), *byte, previous, context);
    cased += rtl::CodePointToUtf8(rtl::Cp1252ToCodePoint(static_cast<unsigned char>(previous)));
  }
  return cased;
}

// ---- Display ----------------------------------------------------------------------------------

std::string SimpleFieldModel::GetDisplayString() const {
  std::string display = EntryFieldModel::GetDisplayString();
  if (display.empty()) return display;
  // An uninitialized field out of focus shows one blank per byte of its text.
  if (Option(TEntryOption::Uninitialized) && !IsFocused()) return std::string(display.size(), ' ');
  if (Option(TEntryOption::PasswordMode)) display.assign(display.size(), PasswordChar());
  // Padded up to MaxLength characters, a letter of UTF-8 (with its marks) being one.
  const auto length = static_cast<std::size_t>(MaxLength());
  // Padding applies only with a non-blank pad character and counts letters, not bytes.
  if (PadChar() != ' ' && rtl::LetterCount(display) < length)
    display.append(length - rtl::LetterCount(display), PadChar());
  return display;
}

// ---- Check --------------------------------------------------------------------------------------

std::uint16_t SimpleFieldModel::CheckText() {
  const int t = DataType();
  // The text is rewritten only while focused and outside InValidateAndGetValue. Otherwise the
  // check only reports.
  const bool writeBack = IsFocused() && !InValidateAndGetValue();
  const char first = GetText().empty() ? ' ' : GetText()[0];
  switch (t) {
    case pftString:
      if (writeBack && Option(TEntryOption::TrimBlanks)) {
        std::string trimmed = TrimBlanks(GetText());
        if (trimmed.size() != GetText().size()) {
          SetTextRaw(std::move(trimmed));
          RepaintField();
        }
      }
      return 0;
    case pftChar: {
      const auto c = static_cast<std::uint8_t>(first);
      // Equal first bytes of the low and high limits mean no range, so any character passes.
      if (RangeLow()[0] != RangeHigh()[0] && (c < RangeLow()[0] || c > RangeHigh()[0])) return efeOutOfRange;
      return 0;
    }
    case pftBoolean: {
      const char u = UpCaseChar(first);
      return u == Intl().TrueChar() || u == Intl().FalseChar() ? 0 : efeInvalidForType;
    }
    case pftYesNo: {
      const char u = UpCaseChar(first);
      return u == Intl().YesChar() || u == Intl().NoChar() ? 0 : efeInvalidForType;
    }
    default: break;
  }
  // Unreadable text is invalid for the type, and a value beyond the limits is out of range. An
  // accepted value is written back in the field's own format, for example without trailing zeros.
  std::optional<TFieldValue> value = ReadNumber();
  if (!value) return efeInvalidForType;
  const bool inRange = NumberWithinLimits(DataType(), *value, RangeLow(), RangeHigh());
  if (!inRange) return efeOutOfRange;
  if (writeBack) {
    WriteValue(*value);
    RepaintField();
  }
  return 0;
}

std::uint16_t SimpleFieldModel::ValidateValue() {
  // A lost value is out of range without reading its text. The user's handler sees the code before
  // it is returned.
  std::uint16_t code = valueLost_ ? std::uint16_t{efeOutOfRange} : CheckText();
  DoOnUserValidation(code);
  return code;
}

// ---- Stepping ----------------------------------------------------------------------------------

void SimpleFieldModel::IncreaseValueBy(bool wrap, double delta) {
  // Stepping works only in a focused field.
  if (!IsFocused()) return;
  const int t = DataType();
  const std::string before = GetText();
  if (t == pftChar) {
    const char mask = PictureMask();
    const TMaskContext context = MaskContext();
    const char first = before.empty() ? ' ' : before[0];
    // A candidate character must come back unchanged from ForceCase and pass the mask, so stepping
    // skips characters the mask would recase or refuse.
    auto code = StepCharCode(
        static_cast<unsigned char>(first), RangeLow()[0], RangeHigh()[0], wrap, delta,
        [&](char c) { return ForceCase(mask, c, ' ', context) == c && CharIsOK(mask, c, false, ' ', context); });
    if (code) WriteValue({*code, 0});
  } else if (t == pftBoolean || t == pftYesNo) {
    TFieldValue value = ReadValue();
    // Boolean and YesNo toggle, whatever wrap and delta are.
    value.integer = !value.integer;
    WriteValue(value);
  } else if (NumberType()) {
    auto value = ReadNumber();
    // An unreadable number leaves the text as it is.
    if (!value) return;
    if (auto stepped = StepNumber(DataType(), *value, RangeLow(), RangeHigh(), wrap, delta)) WriteValue(*stepped);
  }
  // Only a changed text counts as an edit and needs a repaint.
  if (GetText() != before) {
    TextEdited();
    RepaintField();
  }
  PlaceCaretOnEnter();
  UpdateCaret();
}
