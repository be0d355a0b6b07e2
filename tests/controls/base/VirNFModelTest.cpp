/*
 * Drives the numeric entry field model without a window through typing, commands, pastes, focus
 * changes and value loads, then checks its text, digit buffer, display text, beep count and
 * read-back value. TestNumericField joins the recording hooks of RecordingField to
 * NumericFieldModel and points the controller at its own instance. Each case builds fresh fields
 * from the fixture's international settings, so no state passes between cases. The field_driving
 * helpers Type, Command, PasteText, Load and Read carry input and values in and out. Focus is
 * entered before typing so that the field is in its editing state.
 */
#include "controls/base/VirNFModel.h"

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

// A numeric field without a window: its hooks recorded, a re-created window
// running the creation steps, focus moves counted.
class TestNumericField : public RecordingField, public NumericFieldModel {
 public:
  // EntryFieldModel and PictureBaseModel are virtual bases, so this most derived class must
  // construct them itself; each gets the same intl and the Numeric kind.
  explicit TestNumericField(const EntryFieldIntl& intl)
      : EntryFieldModel(intl, TFieldKind::Numeric),
        PictureBaseModel(intl, TFieldKind::Numeric),
        RecordingField(intl, TFieldKind::Numeric),
        NumericFieldModel(intl) {
    // The field's controller is the test's own instance, so its settings can be set per case.
    controller = &ownController;
    recreateMakesWindow = true;
  }
  using EntryFieldModel::SetTextRaw;

  // A type and a mask; focused, with the whole text selected as on entry.
  void Shape(TNumericDataType type, std::string_view mask) {
    // The type is set before the mask because setting a type installs that type's default mask,
    // which would otherwise overwrite a mask set first.
    SetDataType(type);
    SetPictureMask(mask);
  }
  void Focus() {
    // The guard stops a second Focus from repeating the entry steps, such as selecting the whole
    // text.
    if (!IsFocused()) FocusEntered();
  }
  // Passes false to ValidateContents and returns its code: 0 for an accepted text, or an efe code
  // such as efeOutOfRange.
  std::uint16_t Check() { return ValidateContents(false); }
};

class NumericFieldTest : public ::testing::Test {
 protected:
  TVirIntlSup settings;
  IntlSupEntryFields intl{settings};
};

TEST_F(NumericFieldTest, DataTypeSetsTypeCodeMaskAndRange) {
  struct Case {
    TNumericDataType type;
    const char* mask;
    const char* low;
  };
  const Case cases[] = {
      {nftLongInt, "iiiiiiiiii", "-2147483648"},
      {nftWord, "99999", "0"},
      {nftInteger, "iiiiii", "-32768"},
      {nftByte, "999", "0"},
      {nftShortInt, "iiii", "-128"},
      {nftReal, "##########", nullptr},
      {nftExtended, "##########", nullptr},
      {nftDouble, "##########", nullptr},
      {nftSingle, "##########", nullptr},
      {nftComp, "iiiiiiiiii", "-9200000000000000000"},
  };
  for (const Case& c : cases) {
    TestNumericField f(intl);
    // Each field first gets a type other than the one under test, so the next SetDataType is a
    // real change.
    f.SetDataType(c.type == nftWord ? nftByte : nftWord);
    f.SetDataType(c.type);
    EXPECT_EQ(f.TypeByte(), 132 + c.type);
    EXPECT_EQ(f.PictureMask(), c.mask) << int(c.type);
    EXPECT_EQ(f.MaxLength(), static_cast<int>(std::string(c.mask).size())) << int(c.type);
    // Real types get no low limit check here.
    if (c.low != nullptr) {
      EXPECT_EQ(f.GetRangeLo(), c.low) << int(c.type);
    }
  }
  TestNumericField f(intl);
  EXPECT_EQ(f.PictureMask(), "##########") << "a new field";
  EXPECT_EQ(f.NumericDataType(), nftLongInt);
  EXPECT_THROW(f.SetDataType(10), EVirException);
  // TotalCount counts the point as well: 5 + 1 + 2 = 8. MaxLength is also 8 because the trailing
  // 'p' takes no text position.
  f.SetPictureMask("#####.##p");
  EXPECT_EQ(f.MaxLength(), 8) << "'p' is shown beside the text";
  EXPECT_EQ(f.IntegerCount(), 5);
  EXPECT_EQ(f.DecimalCount(), 2);
  EXPECT_EQ(f.TotalCount(), 8);
  // '$$#,##9' has four digit positions (#, #, #, 9). The two '$' and the comma are not counted,
  // and with no point TotalCount equals IntegerCount.
  f.SetPictureMask("$$#,##9");
  EXPECT_EQ(f.IntegerCount(), 4) << "currency and separators are no digit positions";
  EXPECT_EQ(f.TotalCount(), 4);
}

TEST_F(NumericFieldTest, DigitsEnterFromTheRightLikeACalculator) {
  TestNumericField f(intl);
  f.Shape(nftDouble, "#####.##");
  f.Focus();
  struct Step {
    const char* typed;
    const char* text;
  };
  // Each character enters at the right end and shifts the text one place left; the text is padded
  // on the left to the mask's eight positions.
  const Step steps[] = {{"1", "       1"}, {"2", "      12"}, {".", "     12."}, {"5", "    12.5"}};
  for (const Step& s : steps) {
    Type(f, s.typed);
    EXPECT_EQ(f.GetText(), s.text) << "after " << s.typed;
  }
  // The digit buffer holds only what was typed, without padding.
  EXPECT_EQ(f.DigitBuffer(), "12.5");
  EXPECT_EQ(f.GetDisplayText(), "12.5");
  EXPECT_EQ(Read<double>(f), 12.5);
  // Of '57', the 5 fills the second decimal to give 12.55; the 7 finds no decimal position left
  // and beeps.
  Type(f, "57");
  EXPECT_EQ(f.GetText(), "   12.55");
  EXPECT_EQ(f.beeps, 1) << "no more decimals than the mask shows";

  // A new field has the default mask '##########', so '123' sits right-aligned in ten positions.
  TestNumericField whole(intl);
  whole.Focus();
  Type(whole, "123");
  EXPECT_EQ(whole.GetText(), "       123") << "each digit at the right end";
  EXPECT_EQ(Read<std::int32_t>(whole), 123);
}

TEST_F(NumericFieldTest, SignZeroAndBackspace) {
  TestNumericField three(intl);
  three.SetPictureMask("###");
  three.Focus();
  // Under '###' the '-' takes one of the three positions, so only 1 and 2 fit and the 3 beeps.
  Type(three, "-123");
  EXPECT_EQ(three.GetDisplayText(), "-12") << "the sign takes a position";
  EXPECT_EQ(three.beeps, 1);
  // Two backspaces remove the 2 and then the 1, leaving the sign with a zero shown.
  Command(three, ccBack);
  Command(three, ccBack);
  EXPECT_EQ(three.GetDisplayText(), "-0");
  Command(three, ccBack);
  EXPECT_FALSE(three.Negative()) << "Back on the sign alone clears it";
  EXPECT_EQ(three.GetDisplayText(), "0");

  TestNumericField f(intl);
  f.Shape(nftDouble, "##.##");
  f.Focus();
  // A first 0 is displayed but not stored, so a following '.5' gives '0.5' from a buffer of '.5'.
  Type(f, "0");
  EXPECT_EQ(f.GetDisplayText(), "0");
  EXPECT_EQ(f.DigitBuffer(), "") << "a leading zero is shown, not kept";
  Type(f, ".5");
  EXPECT_EQ(f.GetDisplayText(), "0.5");
  // Backspace removes the 5 and keeps the point in the buffer.
  Command(f, ccBack);
  EXPECT_EQ(f.GetDisplayText(), "0.");
  EXPECT_EQ(f.DigitBuffer(), ".");

  TestNumericField word(intl);
  // nftWord's default mask is '99999', and a '9' position takes no sign.
  word.SetDataType(nftWord);
  word.Focus();
  Type(word, "-");
  EXPECT_EQ(word.beeps, 1) << "the mask '9' refuses the sign";
  EXPECT_FALSE(word.Negative());
}

TEST_F(NumericFieldTest, NegativeAmountsUnderPAndG) {
  struct Case {
    const char* mask;
    std::int32_t value;
    const char* shown;
  };
  // Under 'p' a negative is shown in parentheses; under 'g' the minus follows the digits. Both
  // read back the signed value.
  const Case cases[] = {
      {"##########p", -12, "(12)"}, {"##########p", 12, "12"},     {"#####g", -12, "12-"},
      {"#####g", 12, "12"},         {"##,###p", -1234, "(1,234)"},
  };
  for (const Case& c : cases) {
    TestNumericField f(intl);
    f.SetPictureMask(c.mask);
    Load(f, c.value);
    EXPECT_EQ(f.GetDisplayText(), c.shown) << c.mask << " " << c.value;
    EXPECT_EQ(Read<std::int32_t>(f), c.value) << c.mask;
  }
  TestNumericField g(intl);
  g.SetPictureMask("#####g");
  Load(g, -12);
  // The display puts the minus after the digits, while the text keeps '-12' right-aligned in five
  // positions.
  EXPECT_EQ(g.GetText(), "  -12") << "the text keeps the sign for the value";

  TestNumericField pasted(intl);
  pasted.SetPictureMask("##########p");
  Load(pasted, 5);
  // Entering focus selects the loaded 5, so the pasted '(12)' replaces it instead of being added
  // to it.
  pasted.Focus();
  PasteText(pasted, "(12)");
  EXPECT_EQ(pasted.GetDisplayText(), "(12)") << "the paste replaces the selected 5";
}

// A refused paste leaves the value and its selection, so a good paste next
// replaces the value; a letter Windows-1252 lacks refuses a paste too.
TEST_F(NumericFieldTest, ARefusedPasteKeepsTheValueAndItsSelection) {
  // '1.5' has a decimal that '####' cannot hold, and the second string holds a character outside
  // Windows-1252. Both must leave the text, the selection and the beep count as checked below.
  for (const char* refused : {"1.5", "1\xC5\x82"}) {
    TestNumericField f(intl);
    f.SetPictureMask("####");
    Load(f, 8);
    f.Focus();
    const std::string before = f.GetText();
    const int selStart = f.SelStart(), selEnd = f.SelEnd();
    ASSERT_LT(selStart, selEnd) << "the value is selected on entry";
    PasteText(f, refused);
    EXPECT_EQ(f.GetText(), before) << refused;
    EXPECT_EQ(f.SelStart(), selStart) << refused;
    EXPECT_EQ(f.SelEnd(), selEnd) << refused;
    EXPECT_EQ(f.beeps, 1) << refused;
    // Because the selection survived, this paste replaces the 8 instead of being appended to it.
    PasteText(f, "5");
    EXPECT_EQ(Read<std::int32_t>(f), 5) << refused;
  }
}

// A value that does not fit is never shown or read back as another number.
TEST_F(NumericFieldTest, ValuesTheMaskCannotShow) {
  struct Case {
    const char* name;
    const char* mask;
    std::int32_t value;
  };
  // -1234567890 needs eleven positions in a ten-position mask, and 100 needs three in '##'.
  const Case cases[] = {
      {"ten digits and a sign in ten positions", "##########", -1234567890},
      {"three digits in two", "##", 100},
  };
  for (const Case& c : cases) {
    TestNumericField f(intl);
    f.SetPictureMask(c.mask);
    Load(f, c.value);
    // A value that overflows the mask is shown as one star per mask position, never cut short.
    EXPECT_EQ(f.GetText(), std::string(std::string(c.mask).size(), '*')) << c.name;
    EXPECT_EQ(f.Check(), efeOutOfRange) << c.name;
    f.Focus();
    // On focus the digit buffer stays empty and does not take the overflowing digits.
    EXPECT_EQ(f.DigitBuffer(), "") << c.name;
    Type(f, "42");
    EXPECT_EQ(Read<std::int32_t>(f), 42) << c.name << ": a typed value counts again";
  }
}

// The masks of the parameter dialog's real and integer cells.
TEST_F(NumericFieldTest, ParameterDialogMasksRoundTrip) {
  struct Case {
    const char* mask;
    double value;
    const char* text;
  };
  const Case reals[] = {
      {"#####.#####", 12345.12345, "12345.12345"},
      {"#####.#####", -0.5, "   -0.50000"},
      {"#.##########", 0.1234567891, "0.1234567891"},
      {"#.##########", 1e-10, "0.0000000001"},
  };
  for (const Case& c : reals) {
    TestNumericField f(intl);
    f.Shape(nftDouble, c.mask);
    Load(f, c.value);
    EXPECT_EQ(f.GetText(), c.text) << c.mask;
    EXPECT_EQ(Read<double>(f), c.value) << c.mask;
  }
  // Integers are right-aligned: 7 under '##' is ' 7'.
  const Case integers[] = {
      {"##", 42, "42"},
      {"##", 7, " 7"},
      {"####", 1234, "1234"},
      {"####", -123, "-123"},
  };
  for (const Case& c : integers) {
    TestNumericField f(intl);
    f.Shape(nftLongInt, c.mask);
    Load(f, static_cast<std::int32_t>(c.value));
    EXPECT_EQ(f.GetText(), c.text) << c.mask;
    EXPECT_EQ(Read<std::int32_t>(f), static_cast<std::int32_t>(c.value)) << c.mask;
  }
  TestNumericField comp(intl);
  // Twenty 'i' positions hold a 64-bit comp. -9000000000000000001 has 19 digits plus a sign and no
  // exact double, so the exact round trip shows the value stays an integer throughout.
  comp.Shape(nftComp, "iiiiiiiiiiiiiiiiiiii");
  Load(comp, std::int64_t{-9000000000000000001LL});
  EXPECT_EQ(Read<std::int64_t>(comp), -9000000000000000001LL) << "comp in 64 bits";
}

TEST_F(NumericFieldTest, SelectionAndCommands) {
  TestNumericField f(intl);
  Load(f, 345);
  f.Focus();
  // The default mask has ten positions, and all of them are selected on entry.
  EXPECT_EQ(f.SelectionLength(), 10) << "the whole text on entry";
  EXPECT_EQ(f.DigitBuffer(), "345");
  Type(f, "6");
  EXPECT_EQ(f.GetDisplayText(), "6") << "a typed digit replaces a selection";
  // Extending left does not move by one character; it selects the whole text.
  Command(f, ccExtendLeft);
  EXPECT_EQ(f.SelectionLength(), 10) << "any extension selects all";
  // Deleting the word clears the value, which displays as 0.
  Command(f, ccDelWord);
  EXPECT_EQ(f.GetDisplayText(), "0");
  Type(f, "78");
  // ccRestore brings back 345, the value from before editing, and drops the typed 78.
  Command(f, ccRestore);
  EXPECT_EQ(f.GetDisplayText(), "345");
  EXPECT_EQ(f.DigitBuffer(), "345");
  EXPECT_EQ(f.CaretPos(), 10) << "the caret stays after the last position";
  // With ArrowIncDec on, ccUp adds one and reloads the digit buffer, so the next digit typed is
  // appended to 346.
  f.SetOption(O::ArrowIncDec, true);
  Command(f, ccUp);
  EXPECT_EQ(f.GetDisplayText(), "346");
  EXPECT_EQ(f.DigitBuffer(), "346") << "stepping reloads the digits";
  Type(f, "1");
  EXPECT_EQ(f.GetDisplayText(), "3461");
}

TEST_F(NumericFieldTest, TheDigitsWaitForTheUsersReturnFromAnotherProgram) {
  TestNumericField f(intl);
  f.Focus();
  Type(f, "12");
  // With false as its first argument, FocusLeft keeps the typed digits for a later return. With
  // true, the digits are taken into the value (12) and the buffer is emptied.
  f.FocusLeft(false, false);
  EXPECT_EQ(f.DigitBuffer(), "12");
  f.FocusEntered();
  f.FocusLeft(true, false);
  EXPECT_EQ(f.DigitBuffer(), "");
  EXPECT_EQ(Read<std::int32_t>(f), 12);
}

TEST_F(NumericFieldTest, ANewWindowKeepsTheValue) {
  TestNumericField f(intl);
  f.WindowCreated();
  Load(f, -77);
  // A mask change clears the loaded value, so -77 is loaded again before the window is re-created.
  f.SetPictureMask("iiiiii");
  EXPECT_EQ(Read<std::int32_t>(f), 0) << "a new mask starts blank";
  Load(f, -77);
  // SetDecimalPlaces and the following WindowCreated both keep the reloaded -77.
  f.SetDecimalPlaces(0);
  f.WindowCreated();
  EXPECT_EQ(Read<std::int32_t>(f), -77);
}

}  // namespace
