/*
 * Drives the picture field model without a window across its data types and their default masks
 * and ranges, byte and text value transfer, checks, stepping with and without wrap, the run,
 * one-character and numeric editors, paste, mouse and display. TestPictureField pins Clock.today
 * to 15 March 2024 and Clock.now to 09:05:30, so date completion and time initialisation give
 * fixed text. It also fixes the average character width that mouse x positions are mapped through.
 * Load and Read go through the field_driving value helpers, while SetValue and ValidateAndGetValue
 * use the little-endian bytes built by BytesOf. Most cases set the type before the mask, because a
 * type change installs its own mask and range.
 */
#include "controls/base/VirPFModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FieldDriving.h"
#include "TestEntryField.h"
#include "controls/base/VirEFIntl.h"
#include "controls/base/VirExcept.h"
#include "controls/base/VirIntl.h"

namespace {

using O = TEntryOption;

// A picture field without a window: its hooks recorded, a re-created window
// running the creation steps, today and now fixed.
class TestPictureField : public RecordingField, public PictureFieldModel {
 public:
  // EntryFieldModel and PictureBaseModel are virtual bases, so this most derived class must
  // construct them itself, each with the Picture kind.
  explicit TestPictureField(const EntryFieldIntl& intl)
      : EntryFieldModel(intl, TFieldKind::Picture),
        PictureBaseModel(intl, TFieldKind::Picture),
        RecordingField(intl, TFieldKind::Picture),
        PictureFieldModel(intl) {
    controller = &ownController;
    recreateMakesWindow = true;
    // A fixed day and time make ccCompleteDate give '03/15/2024' and SetInitDateTime give '
    // 9:05:30' on every run.
    Clock.today = [] { return DateFromDMY(15, 3, 2024, 0); };
    Clock.now = [] { return TimeFromHMS(9, 5, 30); };
  }
  using EntryFieldModel::SetCaretRaw;
  using EntryFieldModel::SetFirstVisible;
  using EntryFieldModel::SetSelectionRaw;
  using EntryFieldModel::SetTextRaw;

  // These forwarders let cases write f.Command(...) and f.Type(...) instead of passing the field
  // to the field_driving functions.
  void Command(std::uint16_t command) { field_driving::Command(*this, command); }
  void Type(std::string_view text) { field_driving::Type(*this, text); }
  void PasteText(std::string_view text) { field_driving::PasteText(*this, text); }
  // Focused with the caret at a position (kept off literals) and nothing selected.
  void FocusAt(int caret) {
    if (!IsFocused()) FocusEntered();
    // SetCaretPos keeps the caret off literals: under '(999) 999-9999', FocusAt(0) ends with the
    // caret at 1. The selection is then collapsed onto that position.
    SetCaretPos(caret);
    SetSelectionRaw(CaretPos(), CaretPos());
    Command(ccBadSequence);  // a command that does nothing settles the moving end
  }
  template <class T>
  void Load(T value) {
    field_driving::Load(*this, value);
  }
  template <class T>
  T Read() {
    return field_driving::Read<T>(*this);
  }
  // Passes false to ValidateContents and returns 0 or an efe error code.
  std::uint16_t Check() { return ValidateContents(false); }
  // Range limits of a 32-bit type given as their values.
  void Limits(std::int32_t low, std::int32_t high) {
    // Each 32-bit value is copied in host byte order into the first four bytes of a zeroed
    // TRangeLimit, the form SetRangeLow and SetRangeHigh take. SteppingWithinLimits uses it for
    // date limits.
    TRangeLimit lo{}, hi{};
    std::memcpy(lo.data(), &low, 4);
    std::memcpy(hi.data(), &high, 4);
    SetRangeLow(lo);
    SetRangeHigh(hi);
  }
  // A type and a mask of its own length.
  void Shape(TPictureDataType type, std::string_view mask) {
    SetDataType(type);
    SetPictureMask(mask);
    // Sets MaxLength to the mask's own length, so that text and mask positions line up for masks
    // other than the type's default.
    SetMaxLength(MaskLength());
  }

  // Pixels per character used when mapping mouse x positions. One case sets it to 0 to check a
  // press with no width.
  int averageWidth = 8;  // of the font

 protected:
  int FieldAverageCharWidth() const override { return averageWidth; }
};

class PictureFieldTest : public ::testing::Test {
 protected:
  TVirIntlSup settings;
  IntlSupEntryFields intl{settings};
};

TEST_F(PictureFieldTest, DataTypeSetsTheDefaultMaskAndRange) {
  struct Case {
    TPictureDataType type;
    const char* mask;
    const char* low;
    const char* high;
  };
  const Case cases[] = {
      {pftString, "XXXXXXXXXXXXXXX", "", ""},
      {pftChar, "X", " ", " "},
      {pftBoolean, "B", "", ""},
      {pftYesNo, "Y", "", ""},
      {pftLongInt, "iiiiiiiiii", "-2147483648", "2147483647"},
      {pftWord, "99999", "0", "65535"},
      {pftInteger, "iiiiii", "-32768", "32767"},
      {pftByte, "999", "0", "255"},
      {pftShortInt, "iiii", "-128", "127"},
      {pftShortInt, "iiii", "-128", "127"},
      {pftDate, "MM/dd/yy", " 1/01/00", "12/31/99"},
      {pftTime, "Hh:mm:ss", " 0:00:00", "23:59:59"},
  };
  for (const Case& c : cases) {
    TestPictureField f(intl);
    // Leaving pftString first makes every later SetDataType, including back to pftString, a real
    // type change.
    f.SetDataType(pftLongInt);  // away from the string type first
    f.SetDataType(c.type);
    EXPECT_EQ(f.PictureMask(), c.mask) << int(c.type);
    EXPECT_EQ(f.Mask(), c.mask) << int(c.type);
    EXPECT_EQ(f.MaxLength(), static_cast<int>(std::string(c.mask).size())) << int(c.type);
    EXPECT_EQ(f.GetRangeLo(), c.low) << int(c.type);
    // An empty high text marks types whose high limit is not checked.
    if (*c.high != 0) {
      EXPECT_EQ(f.GetRangeHi(), c.high) << int(c.type);
    }
    EXPECT_EQ(f.TypeByte(), 64 + c.type);
  }
  TestPictureField f(intl);
  EXPECT_THROW(f.SetDataType(16), EVirException);
}

TEST_F(PictureFieldTest, WordFieldRefusesLettersAndLargeValues) {
  TestPictureField f(intl);
  f.SetDataType(pftWord);
  f.FocusAt(0);
  f.Type("7a");
  EXPECT_EQ(f.beeps, 1);
  EXPECT_EQ(f.GetText(), "7    ");
  f.Command(ccDelLine);
  f.Type("70000");
  EXPECT_EQ(f.Check(), efeOutOfRange);
}

TEST_F(PictureFieldTest, ValuesTravelThroughTheText) {
  TestPictureField f(intl);
  f.SetDataType(pftLongInt);
  // A mask of plain 'i' positions places '-42' at the left, padded to ten characters.
  f.Load<std::int32_t>(-42);
  EXPECT_EQ(f.GetText(), "-42       ") << "a plain mask fills from the left";
  EXPECT_EQ(f.Read<std::int32_t>(), -42);

  f.SetDataType(pftByte);
  f.Load<std::uint8_t>(255);
  EXPECT_EQ(f.GetText(), "255");
  EXPECT_EQ(f.Read<std::uint8_t>(), 255);

  f.SetDataType(pftBoolean);
  f.Load<std::uint8_t>(1);
  EXPECT_EQ(f.GetText(), "T");
  EXPECT_EQ(f.Read<std::uint8_t>(), 1);

  f.SetDataType(pftChar);
  f.Load<char>('q');
  EXPECT_EQ(f.Read<char>(), 'q');

  f.SetDataType(pftDouble);
  f.Load<double>(12.6);
  // With no decimal places 12.6 shows as 13.
  EXPECT_EQ(f.GetText(), "13        ") << "no decimals by default";
  f.SetDecimalPlaces(2);
  f.Load<double>(12.5);
  EXPECT_EQ(f.GetText(), "12.5      ");
  EXPECT_EQ(f.Read<double>(), 12.5);

  f.SetPictureMask("###.##");
  f.SetMaxLength(6);
  // -2.125 becomes -2.13, rounding away from zero; 0.25 with one decimal likewise becomes 0.3.
  f.Load<double>(-2.125);
  EXPECT_EQ(f.GetText(), " -2.13") << "halves away from zero";
  f.Shape(pftSingle, "####.#");
  f.Load<float>(0.25f);
  EXPECT_EQ(f.GetText(), "   0.3");

  // Shape sets the time mask's length as MaxLength, so '23:30:00' fills it exactly.
  f.Shape(pftTime, "hh:mm:ss");
  f.Load<std::int32_t>(TimeFromHMS(23, 30, 0));
  EXPECT_EQ(f.GetText(), "23:30:00");
  EXPECT_EQ(f.Read<std::int32_t>(), TimeFromHMS(23, 30, 0));
}

// The bytes of a value of a type, as the value protocol carries them.
std::vector<std::uint8_t> BytesOf(TPictureDataType type, long double v) {
  // Writes the value into the start of a zeroed 16-byte buffer in the width of its type: 2 bytes
  // for word and integer, 4 for longint, date, time and single, 6 for real, 8 for double and comp,
  // 10 for extended, and 1 byte otherwise.
  std::vector<std::uint8_t> b(16);
  std::span<std::uint8_t> all(b);
  switch (type) {
    case pftWord:
    // Going through int64 gives a negative value such as -32768 its 16-bit two's-complement
    // pattern; converting a negative floating value straight to an unsigned type would be
    // undefined.
    case pftInteger: StoreLE(static_cast<std::uint16_t>(static_cast<std::int64_t>(v)), all.first<2>()); break;
    case pftLongInt:
    case pftDate:
    case pftTime: StoreLE(static_cast<std::int32_t>(v), all.first<4>()); break;
    case pftReal: StoreReal48(v, all.first<6>()); break;
    case pftExtended: StoreExtended(v, all.first<10>()); break;
    case pftDouble: StoreDouble(static_cast<double>(v), all.first<8>()); break;
    case pftSingle: StoreSingle(static_cast<float>(v), all.first<4>()); break;
    case pftComp: StoreLE(static_cast<std::int64_t>(v), all.first<8>()); break;
    // Char, boolean, yes/no and byte take one byte: 'q' becomes its character code and 255 stays
    // 255.
    default: b[0] = static_cast<std::uint8_t>(static_cast<int>(v)); break;
  }
  return b;
}

TEST_F(PictureFieldTest, TransferOfEveryType) {
  struct Case {
    TPictureDataType type;
    const char* mask;
    long double value;
    const char* text;
  };
  // Each value goes in as bytes, is shown as text, and must come back as the same bytes up to
  // GetDataSize. Under the mask 'KK', 255 shows as 'FF'.
  const Case cases[] = {
      {pftChar, "X", 'q', "q"},
      {pftBoolean, "B", 0, "F"},
      {pftYesNo, "Y", 1, "Y"},
      {pftLongInt, "iiiiiiiiiii", -2147483648.0L, "-2147483648"},
      {pftWord, "99999", 65535, "65535"},
      {pftInteger, "iiiiii", -32768, "-32768"},
      {pftByte, "KK", 255, "FF"},
      {pftShortInt, "iiii", -128, "-128"},
      {pftReal, "#####.##", 1.5L, "    1.50"},
      {pftExtended, "#####.##", -0.25L, "   -0.25"},
      {pftDouble, "#####.##", 1234.5L, " 1234.50"},
      {pftSingle, "#####.##", 0.5L, "    0.50"},
      {pftComp, "iiiiiiiiiiiiiiiiiiii", -9000000000000000000.0L, "-9000000000000000000"},
      {pftDate, "mm/dd/yyyy", static_cast<long double>(DateFromDMY(29, 2, 2000, 0)), "02/29/2000"},
      {pftTime, "hh:mm", static_cast<long double>(TimeFromHMS(13, 45, 0)), "13:45"},
  };
  for (const Case& c : cases) {
    TestPictureField f(intl);
    f.Shape(c.type, c.mask);
    const std::vector<std::uint8_t> in = BytesOf(c.type, c.value);
    f.SetValue(in);
    EXPECT_EQ(f.GetText(), c.text) << int(c.type);
    std::vector<std::uint8_t> out(16);
    EXPECT_EQ(f.ValidateAndGetValue(out), 0) << int(c.type);
    // Only the first GetDataSize bytes are compared, because bytes past the type's width are not
    // part of the value.
    const std::size_t size = f.GetDataSize();
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + static_cast<long>(size), out.begin())) << int(c.type);
  }
}

TEST_F(PictureFieldTest, StringsWithAndWithoutTheirLiterals) {
  TestPictureField f(intl);
  f.Shape(pftString, "(999) 999-9999");
  f.SetValueText("5551234567");
  EXPECT_EQ(f.GetText(), "(555) 123-4567");
  std::vector<std::uint8_t> out(32);
  ASSERT_EQ(f.ValidateAndGetValue(out), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data())), "(555) 123-4567");
  // With StripLiterals the value loses the parentheses, blank and dash, and GetDataSize becomes 11
  // for the ten digits.
  f.SetOption(O::StripLiterals, true);
  EXPECT_EQ(f.GetDataSize(), 11);
  ASSERT_EQ(f.ValidateAndGetValue(out), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data())), "5551234567");
}

TEST_F(PictureFieldTest, ValuesTheMaskCannotShowAreNeverAnotherNumber) {
  struct Case {
    const char* name;
    TPictureDataType type;
    const char* mask;
    double value;
    const char* shown;
  };
  const Case cases[] = {
      {"a hundred in two digits", pftByte, "##", 100, "**"},
      {"a ten-digit negative in ten positions", pftLongInt, "iiiiiiiiii", -1234567890, "**********"},
      {"1e12 in the default real mask", pftDouble, "##########", 1e12, "**********"},
  };
  for (const Case& c : cases) {
    TestPictureField f(intl);
    f.Shape(c.type, c.mask);
    // Each type is loaded through its own value width.
    if (c.type == pftByte)
      f.Load<std::uint8_t>(static_cast<std::uint8_t>(c.value));
    else if (c.type == pftLongInt)
      f.Load<std::int32_t>(static_cast<std::int32_t>(c.value));
    else
      f.Load<double>(c.value);
    EXPECT_EQ(f.GetText(), c.shown) << c.name;
    EXPECT_EQ(f.Check(), efeOutOfRange) << c.name;
    std::vector<std::uint8_t> bytes(16);
    // The starred text also fails ValidateAndGetValue with the same code, so no value is written
    // out.
    EXPECT_EQ(f.ValidateAndGetValue(bytes), efeOutOfRange) << c.name;
    f.FocusAt(0);
    // Clearing the line and typing 7 replaces the stars with text that validates again.
    f.Command(ccDelLine);
    f.Type("7");
    EXPECT_EQ(f.Check(), 0) << c.name << ": a typed value counts again";
  }
}

TEST_F(PictureFieldTest, ChecksByType) {
  struct Case {
    const char* name;
    TPictureDataType type;
    const char* mask;
    const char* text;
    std::uint16_t code;
  };
  // '  -3-0' has a second sign and is no integer, while ' 40000' parses but is above 32767.
  // '02/29/00' is refused, so the year 00 is not read as the leap year 2000.
  const Case cases[] = {
      {"integer", pftInteger, "iiiiii", "  -300", 0},
      {"integer that is no number", pftInteger, "iiiiii", "  -3-0", efeInvalidForType},
      {"integer out of its type", pftInteger, "iiiiii", " 40000", efeOutOfRange},
      {"real", pftDouble, "###.##", " 12.50", 0},
      {"real that is no number", pftDouble, "###.##", "1-2.50", efeInvalidForType},
      {"boolean of another letter", pftBoolean, "B", "Q", efeOutOfRange},
      {"yes", pftYesNo, "Y", "Y", 0},
      {"blank date", pftDate, "mm/dd/yy", "  /  /  ", 0},
      {"leap day", pftDate, "mm/dd/yy", "02/29/96", 0},
      {"no leap day in 1900", pftDate, "mm/dd/yy", "02/29/00", efeInvalidDate},
      {"no such date", pftDate, "mm/dd/yy", "02/30/99", efeInvalidDate},
      {"no such time", pftTime, "hh:mm:ss", "25:00:00", efeInvalidTime},
  };
  for (const Case& c : cases) {
    TestPictureField f(intl);
    f.Shape(c.type, c.mask);
    // SetTextRaw places the text without going through the editors, so Check sees it exactly as
    // given.
    f.SetTextRaw(c.text);
    EXPECT_EQ(f.Check(), c.code) << c.name;
  }
  TestPictureField f(intl);
  f.Shape(pftDate, "mm/dd/yy");
  EXPECT_EQ(f.Read<std::int32_t>(), -1) << "a blank date reads as no date";
  // Range limits are given as text in the mask's layout, and 01/01/90 lies after the high limit
  // 12/31/89.
  f.SetRangeLo("01/01/80");
  f.SetRangeHi("12/31/89");
  f.SetTextRaw("01/01/90");
  EXPECT_EQ(f.Check(), efeOutOfRange);
}

TEST_F(PictureFieldTest, DatesOutsideTheEpochOfATwoDigitYear) {
  TestPictureField f(intl);
  f.Shape(pftDate, "MM/dd/yy");
  // With epoch 1950, 1999 shows as '99', but 2060 has no two-digit year this mask can show, so
  // Load throws.
  f.SetEpoch(1950);
  EXPECT_THROW(f.Load<std::int32_t>(DateFromDMY(1, 1, 2060, 0)), EInvalidDateForMask);
  f.Load<std::int32_t>(DateFromDMY(31, 12, 1999, 0));
  EXPECT_EQ(f.GetText(), "12/31/99");
  // Day 0 loads as a blank date.
  f.Load<std::int32_t>(0);
  EXPECT_EQ(f.GetText(), "  /  /  ") << "day 0 is no date";
}

TEST_F(PictureFieldTest, ValueKeptAcrossANewWindowButNotAcrossATypeChange) {
  TestPictureField f(intl);
  f.SetDataType(pftLongInt);
  f.WindowCreated();
  f.Load<std::int32_t>(42);
  f.SetDecimalPlaces(1);  // makes the window again
  EXPECT_EQ(f.Read<std::int32_t>(), 42);
  // A type change drops the value: the word mask's five positions come back blank.
  f.SetDataType(pftWord);
  EXPECT_EQ(f.GetText(), "     ");
  f.SetDataType(pftTime);
  // The time comes from the fixed Clock.now. The default mask 'Hh' shows the hour without a
  // leading zero.
  f.SetInitDateTime(true);
  EXPECT_EQ(f.GetText(), " 9:05:30") << "the time of day";
}

// ---- Stepping ---------------------------------------------------------------------------

struct StepCase {
  const char* name;
  TPictureDataType type;
  const char* mask;
  const char* text;
  // For dates and times, the mask unit under this caret position is the one stepped.
  int caret;
  // Whether passing a limit wraps to the other end or leaves the value as it was.
  bool wrap;
  // Signed amount to add. Integer results are cut toward zero (5 - 7.9 = -2.9 gives -2), comp
  // rounds (7 + 1.6 = 8.6 gives 9), and a char moves one code whatever the size.
  double delta;
  const char* stepped;
};

TEST_F(PictureFieldTest, SteppingByType) {
  // Under 'mm/dd/yy' the month sits at 0-1, the day at 3-4 and the year at 6-7. Caret 2, on a
  // slash, steps the month before it, and caret 8 steps the year. Longint 2147483640 + 10 is
  // summed in 64 bits and stops at 2147483647.
  const StepCase cases[] = {
      {"char up", pftChar, "X", "B", 0, true, 1, "C"},
      {"char up by two is one code", pftChar, "X", "B", 0, true, 2, "C"},
      {"char down", pftChar, "X", "B", 0, true, -1, "A"},
      {"boolean toggles", pftBoolean, "B", "T", 0, true, 1, "F"},
      {"boolean toggles back", pftBoolean, "B", "F", 0, true, 1, "T"},
      {"byte wraps at the top", pftByte, "999", "255", 0, true, 1, "0  "},
      {"byte stays without wrap", pftByte, "999", "255", 0, false, 1, "255"},
      {"longint adds in 64 bits and stops at the limit", pftLongInt, "iiiiiiiiii", "2147483640", 0, false, 10,
       "2147483647"},
      {"integer down", pftInteger, "iiiiii", "     5", 0, true, -7.9, "-2    "},
      {"string does not step", pftString, "XXX", "abc", 0, true, 1, "abc"},
      {"real by a fraction", pftDouble, "###.##", "  1.50", 0, true, 0.25, "  1.75"},
      {"comp rounds to whole", pftComp, "iiiiiiiiii", "         7", 0, true, 1.6, "9         "},
      {"day step", pftDate, "mm/dd/yy", "01/31/99", 4, true, 1, "02/01/99"},
      {"month step keeps the month's last day", pftDate, "mm/dd/yy", "01/31/99", 1, true, 1, "02/28/99"},
      {"caret on a literal takes the unit before it", pftDate, "mm/dd/yy", "01/31/99", 2, true, 1, "02/28/99"},
      {"year step", pftDate, "mm/dd/yy", "02/28/98", 7, true, -1, "02/28/97"},
      {"hour step past midnight with wrap", pftTime, "hh:mm:ss", "23:30:00", 1, true, 1, "00:30:00"},
      {"hour step past midnight without wrap", pftTime, "hh:mm:ss", "23:30:00", 1, false, 1, "23:30:00"},
      {"minute step back", pftTime, "hh:mm:ss", "10:00:00", 4, true, -5, "09:55:00"},
      {"second step", pftTime, "hh:mm:ss", "10:00:59", 7, true, 1, "10:01:00"},
      {"am/pm letters step twelve hours", pftTime, "hh:mm tt", "09:15 AM", 7, true, 1, "09:15 PM"},
      {"char at the top without wrap", pftChar, "X", "\xff", 0, false, 1, "\xff"},
      {"yes toggles to no", pftYesNo, "Y", "Y", 0, true, -1, "N"},
      {"word wraps at the bottom", pftWord, "99999", "0    ", 0, true, -1, "65535"},
      {"shortint stays at the bottom without wrap", pftShortInt, "iiii", "-128", 0, false, -1, "-128"},
      {"single", pftSingle, "###.#", "  1.5", 0, true, 1, "  2.5"},
      {"extended wraps to the low limit", pftExtended, "###.#", "  9.5", 0, true, 1, "  0.0"},
      {"6-byte real", pftReal, "###.#", " -1.5", 0, true, -1, " -2.5"},
      {"caret after the text steps the last unit", pftDate, "mm/dd/yy", "12/31/98", 8, true, 1, "12/31/99"},
  };
  for (const StepCase& c : cases) {
    TestPictureField f(intl);
    f.Shape(c.type, c.mask);
    // Only the extended case gets the limits 0 to 9.5, so 9.5 + 1 wraps to 0.0.
    if (std::string(c.name).find("wraps to the low limit") != std::string::npos) {
      f.SetRangeLo("0");
      f.SetRangeHi("9.5");
    }
    // Pins the epoch used for two-digit years, so results do not depend on the controller's
    // default.
    f.ownController.epoch = 1900;
    f.FocusEntered();
    // Text and caret are placed after focus is entered, so they are exactly what the step sees.
    f.SetTextRaw(c.text);
    f.SetCaretRaw(c.caret);
    f.IncreaseValue(c.wrap, c.delta);
    EXPECT_EQ(f.GetText(), c.stepped) << c.name;
  }
}

TEST_F(PictureFieldTest, SteppingWithinLimits) {
  TestPictureField f(intl);
  // The '9' mask admits only digits, so no code after 'c' inside a..z fits and the search stops
  // with the text unchanged.
  f.Shape(pftChar, "9");
  f.SetRangeLo("a");
  f.SetRangeHi("z");
  f.FocusEntered();
  f.SetTextRaw("c");
  f.IncreaseValue(true, 1);
  EXPECT_EQ(f.GetText(), "c") << "no code fits: the search ends, unchanged";

  TestPictureField d(intl);
  d.Shape(pftDate, "mm/dd/yyyy");
  d.Limits(DateFromDMY(1, 1, 2000, 0), DateFromDMY(15, 6, 2000, 0));
  d.FocusEntered();
  d.SetTextRaw("06/10/2000");
  // Caret 3 steps the day: 06/10 plus ten days is 06/20, past the high limit 06/15. Without wrap
  // the text stays; with wrap it becomes the low limit.
  d.SetCaretRaw(3);
  d.IncreaseValue(false, 10);
  EXPECT_EQ(d.GetText(), "06/10/2000") << "beyond the high limit without wrap";
  d.IncreaseValue(true, 10);
  EXPECT_EQ(d.GetText(), "01/01/2000") << "a day step wraps to the low limit";
  d.SetTextRaw("05/31/2000");
  // Caret 0 steps the month: 05/31 plus a month is past June 15, so wrap takes the low limit's
  // month, January, and keeps day 31.
  d.SetCaretRaw(0);
  d.IncreaseValue(true, 1);
  EXPECT_EQ(d.GetText(), "01/31/2000") << "a month step wraps to the low limit's month";
  d.DecreaseValue(true, 1);
  EXPECT_EQ(d.GetText(), "05/30/2000") << "back from the high limit's month to under the limit";
}

TEST_F(PictureFieldTest, DateStepsMatchTheCalendar) {
  std::ifstream file(std::string(MORVA_FIXTURES) + "/controls/base/datesteps.txt");
  ASSERT_TRUE(file) << "datesteps.txt";
  std::string start, unit, result;
  int step = 0, lines = 0;
  // Each fixture line holds a start date, a unit letter, a step and the expected date.
  while (file >> start >> unit >> step >> result) {
    ++lines;
    TestPictureField f(intl);
    f.Shape(pftDate, "mm/dd/yyyy");
    f.FocusEntered();
    f.SetTextRaw(start);
    // 'm' puts the caret on the month at 0, 'd' on the day at 3, and any other letter on the year
    // at 6.
    f.SetCaretRaw(unit == "m" ? 0 : unit == "d" ? 3 : 6);
    f.IncreaseValue(false, step);
    EXPECT_EQ(f.GetText(), result) << start << " " << unit << " " << step;
  }
  // Stops an empty or unread file from passing with no checks made.
  EXPECT_GT(lines, 0);
}

}  // namespace

// ---- The editors --------------------------------------------------------------------------

namespace {

TEST_F(PictureFieldTest, WordsWithinARun) {
  TestPictureField f(intl);
  f.Shape(pftString, "XXXXXXXXXX");
  f.FocusAt(0);
  f.Type("ab cd");
  f.FocusAt(0);
  // From 0 in 'ab cd', WordRight lands on 'c' at 3. DelWord at 0 removes 'ab ' and closes up the
  // text.
  f.Command(ccWordRight);
  EXPECT_EQ(f.CaretPos(), 3) << "on 'c'";
  f.Command(ccWordLeft);
  EXPECT_EQ(f.CaretPos(), 0);
  f.Command(ccDelWord);
  EXPECT_EQ(f.GetText(), "cd        ");
}

TEST_F(PictureFieldTest, TypingInInsertAndOverwriteMode) {
  struct Case {
    const char* name;
    bool insert;
    bool pushes;
    const char* typed;
    const char* text;
    int beeps;
  };
  // With InsertPushes on, inserting into a full run pushes its last character off; with it off the
  // insert is refused with a beep.
  const Case cases[] = {
      {"insert pushes the last character off", true, true, "z", "zab", 0},
      {"insert refused on a full run", true, false, "z", "abc", 1},
      {"overwrite", false, false, "z", "zbc", 0},
  };
  for (const Case& c : cases) {
    TestPictureField f(intl);
    f.Shape(pftString, "XXX");
    f.SetTextRaw("abc");
    f.SetOption(O::InsertPushes, c.pushes);
    f.FocusAt(0);
    f.SetInsertMode(c.insert);
    f.Type(c.typed);
    EXPECT_EQ(f.GetText(), c.text) << c.name;
    EXPECT_EQ(f.beeps, c.beeps) << c.name;
  }
}

TEST_F(PictureFieldTest, TypingSkipsLiteralsAndAdvancesFromTheLastPosition) {
  TestPictureField f(intl);
  f.Shape(pftString, "(999) 999-9999");
  f.FocusAt(0);
  EXPECT_EQ(f.CaretPos(), 1) << "the caret keeps off the leading literal";
  f.Type("5551234567");
  EXPECT_EQ(f.GetText(), "(555) 123-4567");
  EXPECT_EQ(f.advancedNext, 0) << "AutoAdvanceChar is off";
  f.Type("8");
  EXPECT_EQ(f.beeps, 1) << "no room after the last position";
  // With AutoAdvanceChar on, filling the last position moves on once, which advancedNext counts.
  f.SetOption(O::AutoAdvanceChar, true);
  f.Command(ccDelLine);
  f.Type("5551234567");
  EXPECT_EQ(f.advancedNext, 1) << "filling the last position moves on";
}

TEST_F(PictureFieldTest, DeletingWithinRuns) {
  struct Case {
    const char* name;
    int caret;
    std::uint16_t command;
    const char* text;
    int caretAfter;
  };
  // Edits stay inside one run of positions between literals: in '(555) 123-4567' the runs are 1-3,
  // 6-8 and 10-13, and closing up leaves a blank at the run's end. Backspace at 10 crosses the
  // dash and removes the 3 at 8.
  const Case cases[] = {
      {"backspace closes up the run", 7, ccBack, "(555) 23 -4567", 6},
      {"backspace over a literal", 10, ccBack, "(555) 12 -4567", 8},
      {"delete closes up the run", 11, ccDel, "(555) 123-467 ", 11},
      {"delete to the start of the run", 12, ccDelBol, "(555) 123-67  ", 10},
      {"delete to the end of the run", 11, ccDelEol, "(555) 123-4   ", 11},
      {"delete to the end on the run's last position", 8, ccDelEol, "(555) 12 -4567", 8},
  };
  for (const Case& c : cases) {
    TestPictureField f(intl);
    f.Shape(pftString, "(999) 999-9999");
    f.SetTextRaw("(555) 123-4567");
    f.FocusAt(c.caret);
    f.Command(c.command);
    EXPECT_EQ(f.GetText(), c.text) << c.name;
    EXPECT_EQ(f.CaretPos(), c.caretAfter) << c.name;
  }
}

// The clipboard gives UTF-8: a letter Windows-1252 has lands as its byte; one
// it lacks refuses the paste whole with a beep, in either editor, leaving the
// text and the selection as they were.
TEST_F(PictureFieldTest, PasteLandsInTheMask) {
  struct Case {
    const char* name;
    TPictureDataType type;
    const char* mask;
    const char* pasted;
    const char* text;  // empty: as before the paste, which is refused
  };
  // 'AA-AA' upper-cases letters and takes the dash pasted or left out. '999' drops the letter and
  // keeps '12 '.
  const Case cases[] = {
      {"telephone number with its literals", pftString, "(999) 999-9999", "(555) 123-4567", "(555) 123-4567"},
      {"telephone digits alone", pftString, "(999) 999-9999", "5551234567", "(555) 123-4567"},
      {"letters with the dash", pftString, "AA-AA", "ab-cd", "AB-CD"},
      {"letters without the dash", pftString, "AA-AA", "abcd", "AB-CD"},
      {"digits refuse letters", pftString, "999", "1a2", "12 "},
      {"UTF-8 letters", pftString, "XXX", "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
      {"a Windows-1252 text", pftString, "XXX", "\xE9t\xE9", "\xE9t\xE9"},
      {"a letter the code page lacks", pftString, "XXX", "a\xC5\x82", ""},
      {"the one-character editor takes the letter", pftChar, "X", "\xC3\xA9", "\xE9"},
      {"or refuses it", pftChar, "X", "\xCE\xB1", ""},
  };
  for (const Case& c : cases) {
    TestPictureField f(intl);
    f.Shape(c.type, c.mask);
    f.FocusAt(0);
    // Everything is selected, so an accepted paste replaces the whole text.
    f.SelectAll();
    const std::string before = f.GetText();
    const int selStart = f.SelStart(), selEnd = f.SelEnd();
    f.PasteText(c.pasted);
    // An empty expected text marks a case whose paste is refused.
    const bool refused = *c.text == 0;
    EXPECT_EQ(f.GetText(), refused ? before : c.text) << c.name;
    EXPECT_EQ(f.beeps, refused ? 1 : 0) << c.name;
    if (refused) {
      EXPECT_EQ(f.SelStart(), selStart) << c.name;
      EXPECT_EQ(f.SelEnd(), selEnd) << c.name;
    }
  }
}

TEST_F(PictureFieldTest, SelectionEndsPastTheTextAreClamped) {
  TestPictureField f(intl);
  f.Shape(pftString, "XXXXX");
  f.SetTextRaw("abcde");
  f.FocusAt(2);
  // The moving end can lie one past the text (6 for five characters) while SelEnd is clamped to 5,
  // so both the clipboard and the delete use 'cde'.
  f.Command(ccExtendEnd);
  EXPECT_EQ(f.MovingEnd(), 6);
  EXPECT_EQ(f.SelEnd(), 5);
  EXPECT_EQ(f.SelectionForClipboard(), "cde");
  f.Command(ccDel);
  EXPECT_EQ(f.GetText(), "ab   ");

  TestPictureField c(intl);
  c.Shape(pftChar, "X");
  c.SetTextRaw("q");
  c.FocusAt(0);
  c.Command(ccExtWordRight);
  EXPECT_EQ(c.MovingEnd(), 2);
  EXPECT_EQ(c.SelectionForClipboard(), "q");
}

TEST_F(PictureFieldTest, ExtendingLeftFromTheStartRepaintsNothing) {
  TestPictureField f(intl);
  f.Shape(pftString, "XXXXX");
  f.SetTextRaw("abcde");
  f.FocusAt(0);
  const int repaints = f.repaints;
  // At position 0 there is nothing to extend left, so no repaint is counted. Two extensions right
  // then select 0 to 2 and repaint.
  f.Command(ccExtendLeft);
  EXPECT_EQ(f.repaints, repaints);
  f.Command(ccExtendRight);
  f.Command(ccExtendRight);
  EXPECT_EQ(f.SelEnd(), 2);
  EXPECT_GT(f.repaints, repaints);
}

TEST_F(PictureFieldTest, OneCharacterEditor) {
  TestPictureField f(intl);
  f.Shape(pftBoolean, "B");
  f.SetOption(O::AutoAdvanceChar, true);
  f.Load<std::uint8_t>(1);
  f.FocusAt(0);
  // In the boolean editor Backspace does nothing, 'f' sets F and advances, 'x' beeps, and ccInc
  // toggles back to T.
  f.Command(ccBack);
  EXPECT_EQ(f.GetText(), "T") << "Backspace changes nothing";
  f.Type("f");
  EXPECT_EQ(f.GetText(), "F");
  EXPECT_EQ(f.advancedNext, 1);
  f.Type("x");
  EXPECT_EQ(f.beeps, 1);
  f.Command(ccInc);
  EXPECT_EQ(f.GetText(), "T");
}

TEST_F(PictureFieldTest, CompleteDateFillsTheRunOrTheWholeText) {
  TestPictureField f(intl);
  f.Shape(pftDate, "mm/dd/yyyy");
  f.FocusAt(0);
  f.SelectAll();
  // With everything selected, ccCompleteDate fills the whole date from the fixed today. With only
  // the caret at 3, it fills the day run with 15 and moves on to the year run at 6.
  f.Command(ccCompleteDate);
  EXPECT_EQ(f.GetText(), "03/15/2024");
  f.Command(ccDelLine);
  f.FocusAt(3);
  f.Command(ccCompleteDate);
  EXPECT_EQ(f.GetText(), "  /15/    ") << "only the run of the caret";
  EXPECT_EQ(f.CaretPos(), 6) << "then on to the next run";
}

TEST_F(PictureFieldTest, MouseSelectsWordsAndWholeNumbers) {
  TestPictureField f(intl);
  f.Shape(pftString, "XXXXXXXXXX");
  f.SetTextRaw("ab cd ef  ");
  f.FocusAt(0);
  TEditMsg msg;
  // x is 2 pixels of margin plus 8 per character, so 2 + 8 * 4 = 34 falls on position 4.
  msg.x = 2 + 8 * 4;  // over 'd' (8 pixels a character after the margin)
  f.ExecuteCommand(msg, efc::DoubleClick);
  EXPECT_EQ(f.SelStart(), 3);
  EXPECT_EQ(f.SelEnd(), 6) << "the word and the blank after it";

  msg.x = 2 + 8 * 1;
  f.ExecuteCommand(msg, efc::MouseDown);
  EXPECT_EQ(f.CaretPos(), 1);
  msg.x = 2 + 8 * 7;
  msg.shift = true;
  // A shift press extends the selection from the caret at 1 to position 7.
  f.ExecuteCommand(msg, efc::MouseDown);
  EXPECT_EQ(f.SelStart(), 1);
  EXPECT_EQ(f.SelEnd(), 7);
  msg.shift = false;
  // Position 9 lies past the entered 'ab cd ef', whose end is 8, so the caret comes back to 8.
  msg.x = 2 + 8 * 9;
  f.ExecuteCommand(msg, efc::MouseDown);
  EXPECT_EQ(f.CaretPos(), 8) << "a click past the entered text comes back to its end";

  TestPictureField d(intl);
  d.Shape(pftDouble, "###.##");
  d.SetTextRaw(" 12.50");
  d.FocusAt(0);
  // x = 10 falls on position 1 of ' 12.50', and a double-click there selects all six characters.
  msg.x = 10;
  d.ExecuteCommand(msg, efc::DoubleClick);
  EXPECT_EQ(d.SelectionLength(), 6) << "a real number is selected whole";
}

TEST_F(PictureFieldTest, DecimalPointAlignsTheParts) {
  TestPictureField f(intl);
  f.Shape(pftDouble, "###.##");
  f.FocusAt(0);
  f.Command(ccDelLine);
  // Typing from 0 in '###.##', the point pushes '12' up against it, giving ' 12.5 '.
  f.Type("12.5");
  EXPECT_EQ(f.GetText(), " 12.5 ") << "the point closed up the integer part";
  f.FocusLeft(true, false);
  EXPECT_EQ(f.GetText(), " 12.50") << "leaving closes up the fraction";
  std::vector<std::uint8_t> bytes(8);
  EXPECT_EQ(f.ValidateAndGetValue(bytes), 0);

  f.FocusAt(0);
  // The text is marked modified before leaving, and leaving closes up the gap inside the integer
  // part and pads the fraction with 0.
  f.SetTextRaw("1 2.5 ");
  f.EmSetModify(true);
  f.FocusLeft(true, false);
  EXPECT_EQ(f.GetText(), " 12.50");
}

TEST_F(PictureFieldTest, DisplayOfPadPasswordAndUninitialisedFields) {
  TestPictureField f(intl);
  f.Shape(pftString, "XXXXX");
  f.SetValueText("ab");
  // The pad char fills unused positions; password mode stars only the entered characters, and
  // Uninitialized shows blanks until focus is entered.
  f.SetPadChar('_');
  EXPECT_EQ(f.GetDisplayText(), "ab___");
  f.SetOption(O::PasswordMode, true);
  EXPECT_EQ(f.GetDisplayText(), "**___");
  f.SetOption(O::Uninitialized, true);
  EXPECT_EQ(f.GetDisplayText(), "     ") << "blank until focused";
  f.FocusEntered();
  EXPECT_EQ(f.GetDisplayText(), "**___");

  TestPictureField t(intl);
  t.Shape(pftString, "(999) 999-9999");
  t.SetPadChar('_');
  t.SetValueText("555");
  EXPECT_EQ(t.GetDisplayText(), "(555) ___-____") << "literals stay";
}

TEST_F(PictureFieldTest, AmountsLoseCurrencyAndSeparatorsWhileEdited) {
  TestPictureField f(intl);
  f.Shape(pftDouble, "$$#,##9.99");
  f.Load<double>(-1234.5);
  EXPECT_EQ(f.GetText(), "-$1,234.50");
  // Moving the caret for editing removes '$' from '-$1,234.50'. Read still returns -1234.5 and
  // lays the text out again.
  f.FocusAt(9);
  f.Command(ccLeft);
  EXPECT_EQ(f.GetText().find('$'), std::string::npos) << "the currency leaves the text for editing";
  EXPECT_EQ(f.Read<double>(), -1234.5);
  EXPECT_EQ(f.GetText(), "-$1,234.50") << "laid out again after reading";
}

TEST_F(PictureFieldTest, AMouseLeftOfTheFieldScrollsEvenWithoutACharacterWidth) {
  TestPictureField f(intl);
  f.Shape(pftString, "XXXXXXXXXX");
  f.SetValueText("abcdefghij");
  f.FocusAt(5);
  f.SetFirstVisible(4);
  // With no character width, a press at x = -20, left of the field, still scrolls FirstVisible
  // from 4 to 0 and puts the caret at 0.
  f.averageWidth = 0;
  TEditMsg msg;
  msg.x = -20;
  f.ExecuteCommand(msg, efc::MouseDown);
  EXPECT_EQ(f.FirstVisible(), 0);
  EXPECT_EQ(f.CaretPos(), 0);
}

TEST_F(PictureFieldTest, AssignCopiesTypeMaskOptionsAndRange) {
  TestPictureField source(intl);
  source.Shape(pftWord, "9999");
  source.SetRangeHi("500");
  source.SetOption(O::AutoAdvanceChar, true);
  TestPictureField copy(intl);
  // The copy starts from its own defaults, so each value checked after this line can only have
  // come from source.
  copy.Assign(source);
  EXPECT_EQ(copy.DataType(), pftWord);
  EXPECT_EQ(copy.PictureMask(), "9999");
  EXPECT_EQ(copy.GetRangeHi(), "500");
  EXPECT_TRUE(copy.Option(O::AutoAdvanceChar));
}

}  // namespace
