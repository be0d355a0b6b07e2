/*
 * Exercises the window-less simple field model through a test subclass that records beeps,
 * repaints and focus advances, and drives it with the field_driving helpers Type, Command,
 * PasteText, Load and Read. Each test builds a fresh field on the fixture's shared international
 * settings. It sets the data type first, then decimal places, mask, MaxLength and range, because a
 * type change resets those. Text then goes in raw or through keys and pastes, and the tests
 * compare shown text, check codes, caret, selection and values read back.
 */
#include "controls/base/VirSFModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldDriving.h"
#include "TestEntryField.h"
#include "controls/base/VirEFIntl.h"
#include "controls/base/VirExcept.h"
#include "controls/base/VirIntl.h"

namespace {

using O = TEntryOption;
using namespace field_driving;

// A simple field without a window: its hooks recorded, a re-created window
// running the creation steps, focus moves counted.
class TestSimpleField : public RecordingField, public SimpleFieldModel {
 public:
  // EntryFieldModel is named in this initializer list although it is not a direct base, which the
  // language allows only for a virtual base; RecordingField and SimpleFieldModel therefore share
  // one EntryFieldModel, and all three get the same intl and the Simple kind.
  explicit TestSimpleField(const EntryFieldIntl& intl)
      : EntryFieldModel(intl, TFieldKind::Simple), RecordingField(intl, TFieldKind::Simple), SimpleFieldModel(intl) {
    // From construction on, the field uses ownController as its controller, so the driving helpers
    // need no other object.
    controller = &ownController;
    // With this set, anything that re-creates the window, such as a new mask or new decimal
    // places, runs the creation steps again; later tests rely on this to show that text and value
    // survive.
    recreateMakesWindow = true;
  }
  using EntryFieldModel::SetCaretRaw;
  using EntryFieldModel::SetSelectionRaw;
  using EntryFieldModel::SetTextRaw;

  // Focused with the caret at a position and nothing selected.
  void FocusAt(int caret) {
    // FocusEntered fires only on the first call, so calling FocusAt again just moves the caret;
    // the raw setters then place the caret and a collapsed selection directly.
    if (!IsFocused()) FocusEntered();
    SetCaretRaw(caret);
    SetSelectionRaw(caret, caret);
  }
  // Returns the validation code: 0 for acceptable text, otherwise efeInvalidForType or
  // efeOutOfRange, the codes the tests compare against.
  std::uint16_t Check() { return ValidateContents(false); }
  template <class T>
  void LoadValue(T value) {
    // The C++ type of value (int32_t, int64_t, double) picks the overload of the field_driving
    // Load helper, and so the way the value is written into the field.
    Load(*this, value);
  }
};

// Every field made in a test shares these settings through intl, so a change on settings, such as
// the decimal character, shows in fields built after it.
class SimpleFieldTest : public ::testing::Test {
 protected:
  TVirIntlSup settings;
  IntlSupEntryFields intl{settings};
};

// Each data type fixes MaxLength, the picture mask and, for the integer kinds, the range; decimal
// places of 3 set before the final SetDataType show that it resets them to 0.
TEST_F(SimpleFieldTest, DataTypeSetsLengthMaskAndRange) {
  struct Case {
    TSimpleDataType type;
    int maxLength;
    char mask;
    const char* low;
    const char* high;
  };
  const Case cases[] = {
      {sftString, 15, 'X', "", ""},
      {sftChar, 1, 'X', " ", " "},
      {sftBoolean, 1, 'B', "", ""},
      {sftYesNo, 1, 'Y', "", ""},
      {sftLongInt, 8, 'i', "-2147483648", "2147483647"},
      {sftWord, 5, '9', "0", "65535"},
      {sftInteger, 5, 'i', "-32768", "32767"},
      {sftByte, 3, '9', "0", "255"},
      {sftShortInt, 4, 'i', "-128", "127"},
      {sftReal, 14, '#', "", ""},
      {sftExtended, 14, '#', "", ""},
      {sftDouble, 14, '#', "", ""},
      {sftSingle, 14, '#', "", ""},
      {sftComp, 14, 'i', "-9200000000000000000", "9200000000000000000"},
  };
  for (const Case& c : cases) {
    TestSimpleField f(intl);
    // Moving to a different type first makes each case's SetDataType a real change; the sftLongInt
    // case goes through sftWord instead.
    f.SetDataType(c.type == sftLongInt ? sftWord : sftLongInt);  // away from the type first
    f.SetDecimalPlaces(3);
    f.SetDataType(c.type);
    EXPECT_EQ(f.MaxLength(), c.maxLength) << int(c.type);
    EXPECT_EQ(f.PictureMask(), c.mask) << int(c.type);
    EXPECT_EQ(f.Mask(), std::string(1, c.mask)) << int(c.type);
    // The type byte equals the plain type number, so SetDataType leaves the picture and numeric
    // flags clear.
    EXPECT_EQ(f.TypeByte(), c.type) << "neither the picture nor the numeric flag";
    EXPECT_EQ(f.DecimalPlaces(), 0);
    // Only the three one-character types may leave InsertPushes off; every other type must turn it
    // on.
    EXPECT_TRUE(f.Option(O::InsertPushes) || c.type == sftChar || c.type == sftBoolean || c.type == sftYesNo);
    // String, boolean, yes-no and the reals have no range, so their low text is empty and they
    // skip the range check; char's range is a single blank.
    if (*c.low != 0) {
      EXPECT_EQ(f.GetRangeLo(), c.low) << int(c.type);
      EXPECT_EQ(f.GetRangeHi(), c.high) << int(c.type);
    }
  }
  TestSimpleField f(intl);
  // A type number the setter refuses throws EVirException, and the field stays a string.
  EXPECT_THROW(f.SetDataType(14), EVirException);
  EXPECT_EQ(f.SimpleDataType(), sftString);
  try {
    // A character that is no picture character throws EInvalidPictureMask, whose message ends with
    // that character, and the previous mask 'X' stays.
    f.SetPictureMask('?');
    FAIL() << "'?' is no picture character";
  } catch (const EInvalidPictureMask& e) {
    EXPECT_STREQ(e.what(), "Invalid picture mask: ?");
  }
  EXPECT_EQ(f.PictureMask(), 'X') << "the old mask stays";
}

// A value given as bytes is shown as text in the type's layout; reals have zero decimals here, so
// 1.5 shows as 2, -2.5 as -3 and 0.5 as 1, halves rounding away from zero.
TEST_F(SimpleFieldTest, EveryTypeTravelsThroughItsText) {
  struct Case {
    TSimpleDataType type;
    TFieldValue value;
    const char* text;
  };
  const Case cases[] = {
      {sftChar, {'q', 0}, "q"},
      {sftBoolean, {0, 0}, "F"},
      {sftYesNo, {1, 0}, "Y"},
      {sftLongInt, {-1234567, 0}, "-1234567"},
      {sftWord, {65535, 0}, "65535"},
      {sftInteger, {-1234, 0}, "-1234"},
      {sftByte, {255, 0}, "255"},
      {sftShortInt, {-128, 0}, "-128"},
      {sftReal, {0, 1.5L}, "2"},
      {sftExtended, {0, -2.5L}, "-3"},
      {sftDouble, {0, 1234.0L}, "1234"},
      {sftSingle, {0, 0.5L}, "1"},
      {sftComp, {0, 5000000000.0L}, "5000000000"},
  };
  for (const Case& c : cases) {
    TestSimpleField f(intl);
    f.SetDataType(c.type);
    // FieldValueBytes takes a TPictureDataType, so the simple type is cast to it; the integer
    // member of TFieldValue carries the integer kinds and the long double member carries the
    // reals.
    f.SetValue(FieldValueBytes(static_cast<TPictureDataType>(c.type), c.value));
    EXPECT_EQ(f.GetText(), c.text) << int(c.type);
  }

  // Comp in 64 bits, both ways.
  TestSimpleField comp(intl);
  comp.SetDataType(sftComp);
  // Comp's MaxLength of 14 is too short for 19 digits and a sign, 20 characters, so it is raised
  // before the load.
  comp.SetMaxLength(20);
  comp.LoadValue<std::int64_t>(-9000000000000000001LL);
  EXPECT_EQ(comp.GetText(), "-9000000000000000001");
  // Read gives the value back exactly, down to its last digit.
  EXPECT_EQ(Read<std::int64_t>(comp), -9000000000000000001LL);

  TestSimpleField text(intl);
  // Mask '!' upper-cases each character, whether typed or set as text.
  text.SetPictureMask('!');
  text.SetValueText("new york");
  EXPECT_EQ(text.GetText(), "NEW YORK") << "each character takes its position's case";
  // The buffer starts zeroed and is sized by GetDataSize, so the written text reads as a C string
  // up to the first zero.
  std::vector<std::uint8_t> bytes(text.GetDataSize());
  EXPECT_EQ(text.ValidateAndGetValue(bytes), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "NEW YORK");
  // Mask 'l' lower-cases, and the multi-byte letters follow the rule in the stream message below.
  text.SetPictureMask('l');
  text.SetValueText("Z\xC3\x9CRICH \xC5\x81\xC3\x93" "D\xC5\xB9");
  EXPECT_EQ(text.GetText(), "z\xC3\xBCrich \xC5\x81\xC3\xB3" "d\xC5\xB9")
      << "a letter of UTF-8 is cased whole: as Windows-1252 has it, or left as it is";
}

// Reals drop trailing zeros and a bare point, round to DecimalPlaces, and switch to scientific
// form with a three-digit exponent when fixed notation is too long or the mask is 'E'.
TEST_F(SimpleFieldTest, RealLayouts) {
  struct Case {
    const char* name;
    TSimpleDataType type;
    int decimals;
    int maxLength;
    char mask;
    long double value;
    const char* text;
  };
  const Case cases[] = {
      {"trailing zeros go", sftDouble, 2, 14, '#', 1.5L, "1.5"},
      {"a whole number loses its point", sftDouble, 2, 14, '#', 3.0L, "3"},
      {"rounded to the decimals", sftDouble, 2, 14, '#', 2.345678L, "2.35"},
      {"too long for fixed notation", sftDouble, 0, 14, '#', 1.5e20L, "1.5E+020"},
      {"scientific in decimals + 9", sftDouble, 2, 14, '#', 123456789012345.0L, "1.235E+014"},
      {"mask E asks for scientific", sftExtended, 0, 14, 'E', 250.0L, "2.5E+002"},
      {"negative and small", sftExtended, 0, 14, 'E', -0.000125L, "-1.25E-004"},
  };
  for (const Case& c : cases) {
    TestSimpleField f(intl);
    f.SetDataType(c.type);
    f.SetDecimalPlaces(c.decimals);
    f.SetMaxLength(c.maxLength);
    f.SetPictureMask(c.mask);
    f.SetValue(FieldValueBytes(static_cast<TPictureDataType>(c.type), {0, c.value}));
    EXPECT_EQ(f.GetText(), c.text) << c.name;
    // Each laid-out text also passes the field's own check, so every form shown parses back.
    EXPECT_EQ(f.Check(), 0) << c.name;
  }
  // This is set before the field is made, so GetText shows ',' while Read still returns -12.5.
  settings.DecimalChar = ',';
  TestSimpleField f(intl);
  f.SetDataType(sftDouble);
  f.SetDecimalPlaces(2);
  f.LoadValue<double>(-12.5);
  EXPECT_EQ(f.GetText(), "-12,5") << "the international decimal character";
  EXPECT_EQ(Read<double>(f), -12.5);
}

// A value that does not fit is never shown or read back as another number.
TEST_F(SimpleFieldTest, AValueTooLongShowsStarsAndFailsItsCheck) {
  // 123456789 has nine digits, one more than sftLongInt's MaxLength of 8, so the field shows eight
  // stars, sets ValueLost and fails both checks with efeOutOfRange instead of yielding a cut
  // number.
  TestSimpleField f(intl);
  f.SetDataType(sftLongInt);
  f.LoadValue<std::int32_t>(123456789);
  EXPECT_EQ(f.GetText(), "********");
  EXPECT_TRUE(f.ValueLost());
  EXPECT_EQ(f.Check(), efeOutOfRange);
  std::vector<std::uint8_t> bytes(8);
  EXPECT_EQ(f.ValidateAndGetValue(bytes), efeOutOfRange);
  // Decimal places re-create the window, and the stars survive it.
  f.SetDecimalPlaces(1);  // a new window keeps the stars
  EXPECT_EQ(f.GetText(), "********");

  // Clearing the line and typing eight digits replaces the lost value, and Read returns the typed
  // number.
  f.FocusAt(8);
  Command(f, ccDelLine);
  Type(f, "12345678");
  EXPECT_EQ(Read<std::int32_t>(f), 12345678) << "a typed value counts again";

  TestSimpleField tiny(intl);
  tiny.SetDataType(sftDouble);
  // Even in scientific form, 1e300 needs more than five characters, so the field shows five stars
  // and the check fails.
  tiny.SetMaxLength(5);
  tiny.LoadValue<double>(1e300);
  EXPECT_EQ(tiny.GetText(), "*****") << "even the scientific form is too long";
  EXPECT_EQ(tiny.Check(), efeOutOfRange);
}

// Text that is not of the type, or not a number, gives efeInvalidForType; a number outside the
// type gives efeOutOfRange, as with 40000 over sftInteger's 32767 and 256 over sftByte's 255.
TEST_F(SimpleFieldTest, ChecksByType) {
  struct Case {
    const char* name;
    TSimpleDataType type;
    const char* text;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"string", sftString, "anything", 0},
      {"boolean of another letter", sftBoolean, "Q", efeInvalidForType},
      {"true", sftBoolean, "t", 0},
      {"yes-no of another letter", sftYesNo, "T", efeInvalidForType},
      {"integer", sftInteger, "-300", 0},
      {"integer that is no number", sftInteger, "-3-0", efeInvalidForType},
      {"integer out of its type", sftInteger, "40000", efeOutOfRange},
      {"byte out of its type", sftByte, "256", efeOutOfRange},
      {"real", sftDouble, "12.5", 0},
      {"real that is no number", sftDouble, "1-2.5", efeInvalidForType},
      {"comp beyond 32 bits", sftComp, "-5000000000", 0},
  };
  for (const Case& c : cases) {
    TestSimpleField f(intl);
    f.SetDataType(c.type);
    // The text goes in directly, not through typing, so each case's text reaches Check as written.
    f.SetTextRaw(c.text);
    EXPECT_EQ(f.Check(), c.code) << c.name;
  }
  TestSimpleField f(intl);
  f.SetDataType(sftChar);
  // A char field with the range "a" to "c" fails for "d" and passes for "b".
  f.SetRangeLo("a");
  f.SetRangeHi("c");
  f.SetTextRaw("d");
  EXPECT_EQ(f.Check(), efeOutOfRange);
  f.SetTextRaw("b");
  EXPECT_EQ(f.Check(), 0);

  TestSimpleField trimmed(intl);
  // The field is focused first; the removal of outer blanks on Check is shown for a focused
  // string.
  trimmed.FocusAt(0);
  trimmed.SetTextRaw("  ab ");
  EXPECT_EQ(trimmed.Check(), 0);
  EXPECT_EQ(trimmed.GetText(), "ab") << "a focused string loses its outer blanks";
}

// GetDisplayText differs from GetText: password mode shows one star per character, a pad fills up
// to MaxLength 5, and an uninitialised field shows blanks for the text's length until focused; an
// empty text stays empty even with a pad.
TEST_F(SimpleFieldTest, DisplayOfPasswordPadAndUninitialisedFields) {
  struct Case {
    const char* name;
    bool password;
    char pad;
    bool uninitialized;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"plain", false, ' ', false, "ab", "ab"},
      {"password", true, ' ', false, "ab", "**"},
      {"padded to MaxLength", false, '_', false, "ab", "ab___"},
      {"password and pad", true, '.', false, "ab", "**..."},
      {"uninitialised", false, '_', true, "ab", "  "},
      {"empty stays empty", false, '_', false, "", ""},
  };
  for (const Case& c : cases) {
    TestSimpleField f(intl);
    f.SetMaxLength(5);
    f.SetOption(O::PasswordMode, c.password);
    f.SetPadChar(c.pad);
    f.SetOption(O::Uninitialized, c.uninitialized);
    f.SetTextRaw(c.text);
    EXPECT_EQ(f.GetDisplayText(), c.shown) << c.name;
  }
  TestSimpleField f(intl);
  f.SetOption(O::Uninitialized, true);
  f.SetTextRaw("ab");
  f.FocusEntered();
  EXPECT_EQ(f.GetDisplayText(), "ab") << "shown once focused";
}

// With MaxLength 4 and "abcd" filling it, inserting "z" at 1 pushes "d" off only when InsertPushes
// is on. Inserting at the end, or without pushing, beeps and changes nothing. Overwrite replaces
// "b" but beeps past the end.
TEST_F(SimpleFieldTest, TypingInInsertAndOverwriteMode) {
  struct Case {
    const char* name;
    bool insert;
    bool pushes;
    int caret;
    const char* text;
    int beeps;
  };
  const Case cases[] = {
      {"insert pushes the last character off", true, true, 1, "azbc", 0},
      {"insert at the end of a full text is refused", true, true, 4, "abcd", 1},
      {"insert into a full text without pushing", true, false, 1, "abcd", 1},
      {"overwrite", false, true, 1, "azcd", 0},
      {"overwrite past the end", false, true, 4, "abcd", 1},
  };
  for (const Case& c : cases) {
    TestSimpleField f(intl);
    f.SetMaxLength(4);
    f.SetOption(O::InsertPushes, c.pushes);
    f.SetTextRaw("abcd");
    f.FocusAt(c.caret);
    f.SetInsertMode(c.insert);
    Type(f, "z");
    EXPECT_EQ(f.GetText(), c.text) << c.name;
    EXPECT_EQ(f.beeps, c.beeps) << c.name;
  }
  TestSimpleField number(intl);
  number.SetDataType(sftLongInt);
  number.FocusAt(0);
  // Of "1a.2", the "a" and "." each beep, two in all, leaving "12".
  Type(number, "1a.2");
  EXPECT_EQ(number.GetText(), "12") << "the mask 'i' takes digits and '-' alone";
  EXPECT_EQ(number.beeps, 2);
  number.SetOption(O::AutoAdvanceChar, true);
  // After "12", six more digits fill all eight positions of sftLongInt's MaxLength; filling the
  // last one with AutoAdvanceChar on advances once.
  Type(number, "345678");
  EXPECT_EQ(number.advancedNext, 1) << "the last position filled moves on";
}

// The caret moves over "ab cd  ef" by words: from 0 to the start of "cd" at 3, then past both
// blanks to "ef" at 7, then back to 3.
TEST_F(SimpleFieldTest, MovingAndDeleting) {
  TestSimpleField f(intl);
  f.SetMaxLength(20);
  f.SetTextRaw("ab cd  ef");
  f.FocusAt(0);
  Command(f, ccWordRight);
  EXPECT_EQ(f.CaretPos(), 3);
  Command(f, ccWordRight);
  EXPECT_EQ(f.CaretPos(), 7);
  Command(f, ccWordLeft);
  EXPECT_EQ(f.CaretPos(), 3);
  // ExtWordRight selects 3 to 7, and ExtendLeft pulls the moving end to 6, so Back deletes "cd "
  // and leaves the caret at 3.
  Command(f, ccExtWordRight);
  EXPECT_EQ(f.SelStart(), 3);
  EXPECT_EQ(f.SelEnd(), 7);
  Command(f, ccExtendLeft);
  EXPECT_EQ(f.SelEnd(), 6) << "the moving end follows the caret";
  Command(f, ccBack);
  EXPECT_EQ(f.GetText(), "ab  ef");
  // With the caret at 3, DelWord removes one blank, DelEol removes "ef" and DelBol removes "ab ",
  // emptying the text.
  Command(f, ccDelWord);
  EXPECT_EQ(f.GetText(), "ab ef") << "the blanks after the caret";
  Command(f, ccDelEol);
  EXPECT_EQ(f.GetText(), "ab ");
  Command(f, ccDelBol);
  EXPECT_EQ(f.GetText(), "");

  f.SetTextRaw("abc");
  f.FocusAt(0);
  // At position 0, ExtendLeft has nothing to extend, so the repaint count stays the same.
  const int repaints = f.repaints;
  Command(f, ccExtendLeft);
  EXPECT_EQ(f.repaints, repaints) << "nothing to extend at the start";
  // With AutoAdvanceLeftRight on, Left at the start and Right at the end go to the previous and
  // next field.
  f.SetOption(O::AutoAdvanceLeftRight, true);
  Command(f, ccLeft);
  EXPECT_EQ(f.advancedPrev, 1);
  Command(f, ccEnd);
  Command(f, ccRight);
  EXPECT_EQ(f.advancedNext, 1);
}

// A paste arrives as the clipboard gives it, in UTF-8 (or, set as the window
// text, in the text's own encoding), and goes in as typed letters would.
TEST_F(SimpleFieldTest, PasteIsTakenWholeOrRefusedWhole) {
  const std::string zurich = "Z\xC3\xBCrich", zurich1252 = "Z\xFCrich",
                    lodz =
                        "\xC5\x82\xC3\xB3"
                        "d\xC5\xBA";
  struct Case {
    const char* name;
    TSimpleDataType type;
    int maxLength;  // 0: the type's
    std::string before;
    int selStart, selEnd;  // the caret at selEnd
    std::string pasted;
    std::string after;  // the text the paste leaves
    int caret;
    bool beeps;  // a refused paste beeps and keeps the selection, a taken one collapses it to the caret
  };
  // Carets are byte offsets: pasting the seven bytes of lodz after the seven-byte zurich ends at
  // 14. A Windows-1252 text takes a pasted letter as its single byte when it has one and refuses
  // the whole paste when it lacks any; for numbers, outer blanks and line ends are dropped, but
  // any bad character refuses everything.
  const Case cases[] = {
      {"a number pasted into an integer", sftLongInt, 0, "", 0, 0, "15", "15", 2, false},
      {"a decimal point refuses an integer paste", sftLongInt, 0, "7", 1, 1, "1.5", "7", 1, true},
      {"a letter refuses it", sftLongInt, 0, "7", 1, 1, "1x5", "7", 1, true},
      {"a blank inside a number refuses it", sftLongInt, 0, "", 0, 0, "1 5", "", 0, true},
      {"blanks and a line end around a number are left out", sftLongInt, 0, "", 0, 0, " 42\r\n", "42", 2, false},
      {"a real takes its decimal point", sftDouble, 0, "", 0, 0, "1.5", "1.5", 3, false},
      {"the selection is replaced", sftLongInt, 0, "123", 0, 3, "45", "45", 2, false},
      {"a refused paste keeps the selection", sftLongInt, 0, "123", 0, 3, "4.5", "123", 3, true},
      {"and a part of it", sftLongInt, 0, "123", 1, 2, "4.5", "123", 2, true},
      {"a paste with no room is refused", sftString, 3, "ab", 2, 2, "cd", "ab", 2, true},
      {"a string paste keeps its blanks", sftString, 0, "", 0, 0, " a b ", " a b ", 5, false},
      {"letters into UTF-8 text", sftString, 30, zurich, 7, 7, lodz, zurich + lodz, 14, false},
      {"letters into an empty text go in as UTF-8", sftString, 30, "", 0, 0, lodz, lodz, 7, false},
      {"letters Windows-1252 lacks are refused by its text", sftString, 30, zurich1252, 6, 6, lodz, zurich1252, 6,
       true},
      {"even over its whole text, as typing them is", sftString, 30, zurich1252, 0, 6, lodz, zurich1252, 6, true},
      {"a letter it has goes in as its byte", sftString, 30, zurich1252, 6, 6, "\xC3\xA9", zurich1252 + "\xE9", 7,
       false},
      {"a Windows-1252 text pasted into UTF-8", sftString, 30, zurich, 7, 7, "\xE9", zurich + "\xC3\xA9", 9, false},
      {"a character beyond the first plane", sftString, 30, "a", 1, 1, "\xF0\x9F\x8C\xBF", "a\xF0\x9F\x8C\xBF", 5,
       false},
      {"a letter a number's mask cannot hold", sftLongInt, 0, "7", 0, 1, "1\xC5\x82", "7", 1, true},
  };
  for (const Case& c : cases) {
    TestSimpleField f(intl);
    f.SetDataType(c.type);
    if (c.maxLength > 0) f.SetMaxLength(c.maxLength);
    f.SetTextRaw(c.before);
    // FocusAt puts the caret at selEnd, then the selection widens to selStart; the beep count is
    // taken afterwards, so only the paste's beeps count.
    f.FocusAt(c.selEnd);
    f.SetSelectionRaw(c.selStart, c.selEnd);
    const int beeps = f.beeps;
    PasteText(f, c.pasted);
    EXPECT_EQ(f.GetText(), c.after) << c.name;
    EXPECT_EQ(f.CaretPos(), c.caret) << c.name;
    EXPECT_EQ(f.beeps > beeps, c.beeps) << c.name;
    EXPECT_EQ(f.SelStart(), c.beeps ? c.selStart : c.caret) << c.name;
    EXPECT_EQ(f.SelEnd(), c.beeps ? c.selEnd : c.caret) << c.name;
  }
}

// MaxLength counts characters: a letter of UTF-8 is one, whatever its bytes,
// in typing, overtyping, pushing out, pasting, auto-advance, a new MaxLength
// and the value, which holds MaxLength letters whole.
TEST_F(SimpleFieldTest, MaxLengthCountsLettersNotBytes) {
  // lodz is four letters in seven bytes and lod is its first three, so byte offset 7 in a case is
  // the end of lodz.
  const std::string lodz = "\xC5\x82\xC3\xB3" "d\xC5\xBA", lod = "\xC5\x82\xC3\xB3" "d", z = "\xC5\xBC";
  struct Case {
    const char* name;
    std::string before;
    int caret;  // in bytes
    bool overtype;
    std::u32string typed;  // typed letters, or
    std::string pasted;    // a paste
    std::string after;
    bool beeps;
  };
  const Case cases[] = {
      {"four letters typed into four", "", 0, false, U"\u0142\u00F3d\u017A", "", lodz, false},
      {"a fifth is refused", lodz, 7, false, U"\u017C", "", lodz, true},
      {"typed inside, the last letter is pushed out whole", lodz, 0, false, U"a", "", "a" + lod, false},
      {"overtyping a letter keeps the count", lodz, 0, true, U"a", "", "a\xC3\xB3" "d\xC5\xBA", false},
      {"overtyping at the end of four letters is refused", lodz, 7, true, U"a", "", lodz, true},
      {"four letters pasted into four", "", 0, false, U"", lodz, lodz, false},
      {"five are refused whole", "", 0, false, U"", lodz + z, "", true},
  };
  for (const Case& c : cases) {
    TestSimpleField f(intl);
    f.SetMaxLength(4);
    f.SetTextRaw(c.before);
    f.FocusAt(c.caret);
    f.SetInsertMode(!c.overtype);
    // Each letter goes in as a key would: a ccNotCommand command first, then CharTyped with the
    // code point.
    for (const char32_t letter : c.typed) {
      Command(f, ccNotCommand);
      f.CharTyped(letter);
    }
    if (!c.pasted.empty()) PasteText(f, c.pasted);
    EXPECT_EQ(f.GetText(), c.after) << c.name;
    EXPECT_EQ(f.beeps > 0, c.beeps) << c.name;
  }

  TestSimpleField advancing(intl);
  advancing.SetMaxLength(4);
  advancing.SetOption(O::AutoAdvanceChar, true);
  advancing.FocusAt(0);
  for (const char32_t letter : std::u32string(U"\u0142\u00F3d")) {
    Command(advancing, ccNotCommand);
    advancing.CharTyped(letter);
  }
  EXPECT_EQ(advancing.advancedNext, 0) << "three letters of five bytes leave room for a fourth";
  Command(advancing, ccNotCommand);
  advancing.CharTyped(U'\u017A');
  EXPECT_EQ(advancing.advancedNext, 1) << "the fourth letter fills the field";

  std::string fifteen;
  // Fifteen two-byte letters make thirty bytes, yet the string field's MaxLength of 15 counts them
  // as fifteen, so all of them fit.
  for (int i = 0; i < 15; ++i) fifteen += "\xC5\x82";
  TestSimpleField value(intl);
  std::vector<std::uint8_t> bytes(value.GetDataSize());
  std::copy(fifteen.begin(), fifteen.end(), bytes.begin());
  value.SetValue(bytes);
  EXPECT_EQ(value.GetText(), fifteen) << "fifteen letters in a field of fifteen";
  // out starts filled with 0xFF, so the string compare passes only if ValidateAndGetValue writes
  // its own zero after the thirty bytes.
  std::vector<std::uint8_t> out(value.GetDataSize(), 0xFF);
  ASSERT_EQ(value.ValidateAndGetValue(out), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data())), fifteen) << "and out whole";
  value.SetDecimalPlaces(1);  // a new window keeps the value
  EXPECT_EQ(value.GetText(), fifteen);
  // Three letters remain, six bytes, none of them split.
  value.SetMaxLength(3);
  EXPECT_EQ(value.GetText(), "\xC5\x82\xC5\x82\xC5\x82") << "a shorter MaxLength cuts between letters";
}

// The Indent prompt's text "8", selected: "1.5" pasted is refused, and a "5"
// pasted next still replaces the selection (never "85").
TEST_F(SimpleFieldTest, APasteAfterARefusedOneReplacesTheSelection) {
  TestSimpleField f(intl);
  f.SetDataType(sftLongInt);
  f.SetTextRaw("8");
  f.FocusAt(1);
  f.SetSelectionRaw(0, 1);
  // The first paste beeps once and leaves "8" selected, so the second paste replaces it.
  PasteText(f, "1.5");
  PasteText(f, "5");
  EXPECT_EQ(f.GetText(), "5");
  EXPECT_EQ(f.beeps, 1);
}

// A boolean field holds one character: "t" shows as "T", another letter beeps, ccInc flips T to F,
// and neither the arrows with ArrowIncDec nor Back change it.
TEST_F(SimpleFieldTest, OneCharacterEditor) {
  TestSimpleField f(intl);
  f.SetDataType(sftBoolean);
  f.FocusAt(0);
  Type(f, "t");
  EXPECT_EQ(f.GetText(), "T");
  Type(f, "x");
  EXPECT_EQ(f.beeps, 1);
  Command(f, ccInc);
  EXPECT_EQ(f.GetText(), "F") << "ccInc toggles";
  f.SetOption(O::ArrowIncDec, true);
  Command(f, ccUp);
  EXPECT_EQ(f.GetText(), "F") << "the arrows never toggle it";
  Command(f, ccBack);
  EXPECT_EQ(f.GetText(), "F") << "the character can only be replaced";
  // ExtendEnd selects the one character, and the paste of "?t" leaves "T".
  Command(f, ccExtendEnd);
  EXPECT_EQ(f.SelectionLength(), 1);
  PasteText(f, "?t");
  EXPECT_EQ(f.GetText(), "T");
}

// IncreaseValue steps within the range. A char moves one letter in the direction of Delta's sign
// and wraps at the top. An integer truncates 2.9 to 2, wraps from 5 to -5 only from the limit, and
// clamps 4+3 to 5.
TEST_F(SimpleFieldTest, SteppingByType) {
  struct Case {
    const char* name;
    TSimpleDataType type;
    const char* low;
    const char* high;
    const char* text;
    double delta;
    const char* stepped;
  };
  const Case cases[] = {
      {"char up within its limits", sftChar, "a", "c", "a", 1, "b"},
      {"char wraps at the upper limit", sftChar, "a", "c", "c", 1, "a"},
      {"a char steps by the sign of Delta", sftChar, "a", "z", "m", 2, "n"},
      {"and down", sftChar, "a", "z", "m", -2, "l"},
      {"integer", sftInteger, "-5", "5", "4", 1, "5"},
      {"integer wraps", sftInteger, "-5", "5", "5", 1, "-5"},
      {"integer step truncated", sftInteger, "-5", "5", "0", 2.9, "2"},
      {"clamped", sftInteger, "-5", "5", "4", 3, "5"},
      {"64 bits before the clamp", sftLongInt, "", "", "2147483640", 10, "2147483647"},
      {"comp beyond 32 bits", sftComp, "", "", "5000000000", -1, "4999999999"},
      {"real", sftDouble, "", "", "1.5", 0.25, "1.75"},
  };
  for (const Case& c : cases) {
    TestSimpleField f(intl);
    f.SetDataType(c.type);
    f.SetDecimalPlaces(2);
    // Char keeps its one-character MaxLength; the other types get 20, so the stepped values fit.
    if (c.type != sftChar) f.SetMaxLength(20);
    if (*c.low != 0) f.SetRangeLo(c.low);
    if (*c.high != 0) f.SetRangeHi(c.high);
    f.SetTextRaw(c.text);
    f.FocusAt(0);
    f.IncreaseValue(true, c.delta);
    EXPECT_EQ(f.GetText(), c.stepped) << c.name;
    EXPECT_TRUE(f.Modified()) << c.name;
  }
  TestSimpleField f(intl);
  f.SetDataType(sftChar);
  // With mask '9', no letter between "a" and "z" passes, so the step finds nothing and "m" stays.
  f.SetPictureMask('9');
  f.SetRangeLo("a");
  f.SetRangeHi("z");
  f.SetTextRaw("m");
  f.FocusAt(0);
  f.IncreaseValue(true, 1);
  EXPECT_EQ(f.GetText(), "m") << "no letter passes '9': the search ends";
  f.SetTextRaw("a");
  // At the lower limit "a", the decrease leaves the text as it is.
  f.DecreaseValue(false, 1);
  EXPECT_EQ(f.GetText(), "a") << "no wrap at the lower limit";
}

// The integer prompt's field: mask "i", MaxLength 5, range 0 .. 20.
TEST_F(SimpleFieldTest, IntegerPromptField) {
  TestSimpleField f(intl);
  f.SetDataType(sftLongInt);
  f.SetPictureMask('i');
  f.SetMaxLength(5);
  f.SetRangeLo("0");
  f.SetRangeHi("20");
  f.FocusAt(0);
  // 21 is over the range's 20, so Check gives efeOutOfRange; after the line is cleared, a typed 7
  // reads back as 7.
  Type(f, "21");
  EXPECT_EQ(f.Check(), efeOutOfRange);
  Command(f, ccDelLine);
  Type(f, "7");
  EXPECT_EQ(Read<std::int32_t>(f), 7);
}

TEST_F(SimpleFieldTest, ANewWindowKeepsTheValueButATypeChangeClearsIt) {
  TestSimpleField f(intl);
  f.SetDataType(sftLongInt);
  // The value loaded after WindowCreated survives the window re-made by SetPictureMask, but
  // changing the type clears the text.
  f.WindowCreated();
  f.LoadValue<std::int32_t>(-42);
  f.SetPictureMask('#');  // makes the window again
  EXPECT_EQ(Read<std::int32_t>(f), -42);
  f.SetDataType(sftWord);
  EXPECT_EQ(f.GetText(), "");
}

TEST_F(SimpleFieldTest, AssignCopiesTypeOptionsAndRange) {
  TestSimpleField source(intl);
  source.SetDataType(sftInteger);
  source.SetMaxLength(7);
  source.SetPictureMask('#');
  source.SetRangeLo("-3");
  source.SetRangeHi("3");
  source.SetOption(O::ArrowIncDec, true);
  source.SetOption(O::ReadOnly, true);
  source.SetPadChar('_');
  TestSimpleField copy(intl);
  // Assign copies the type, MaxLength, mask, range, ReadOnly and pad character, but not
  // ArrowIncDec.
  copy.Assign(source);
  EXPECT_EQ(copy.SimpleDataType(), sftInteger);
  EXPECT_EQ(copy.MaxLength(), 7);
  EXPECT_EQ(copy.PictureMask(), '#');
  EXPECT_EQ(copy.GetRangeLo(), "-3");
  EXPECT_EQ(copy.GetRangeHi(), "3");
  EXPECT_TRUE(copy.Option(O::ReadOnly));
  EXPECT_FALSE(copy.Option(O::ArrowIncDec)) << "not copied";
  EXPECT_EQ(copy.PadChar(), '_');
  TestSimpleField plain(intl);
  // Assigning from a default field makes the copy a string again.
  copy.Assign(plain);
  EXPECT_EQ(copy.SimpleDataType(), sftString) << "a string field has no range to copy";
}

}  // namespace
