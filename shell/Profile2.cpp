/*
 * Reads and writes one ini key, named by the public FileName, Section and Entry fields, through
 * the platform's profile-string calls, and converts its text for the typed getters and setters.
 * Each typed getter reads through Text and each setter writes through SetText, so lastText_ holds
 * the text last read or written. The window-placement functions point Section and Entry at the
 * placement key, leaving them changed after the call, and store a placement as ten blank-separated
 * integers.
 */
#include "shell/Profile2.h"

#include <array>
#include <limits>
#include <sstream>

#include "platform/IniFile.h"
#include "rtl/Convert.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/StringList.h"

namespace {

constexpr std::string_view PlacementSection = "WinPos";

// Reading and writing walk the fields in this one order, so a stored line and a parsed line match
// word for word.
std::array<std::int32_t*, 10> Fields(TWindowPlacement& p) {
  return {&p.flags, &p.showCmd, &p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom};
}

}  // namespace

bool TProfile2::Addressed() const { return !FileName.empty() && !Section.empty() && !Entry.empty(); }

std::string TProfile2::Text() {
  // Cleared first, so an unaddressed profile returns an empty text rather than the previous one.
  lastText_.clear();
  if (Addressed()) {
    lastText_ = plat::ReadProfileString(FileName, Section, Entry).value_or(DefaultText);
  }
  return lastText_;
}

void TProfile2::SetText(std::string_view text) {
  // Recorded even when nothing can be stored, so LastText still shows the requested text.
  lastText_ = std::string(text);
  if (!Addressed()) return;
  std::optional<std::string_view> value;
  // An empty text is passed as an absent value, and that removes the key.
  if (!text.empty()) value = text;
  plat::WriteProfileString(FileName, Section, Entry, value);
}

bool TProfile2::State() {
  const std::string text = rtl::UpperCase(Text());
  return text == "TRUE" || text == "YES" || text == "1";
}

void TProfile2::SetState(bool state) { SetText(state ? "True" : "False"); }

std::int32_t TProfile2::Value() { return rtl::StrToInt(Text()); }

void TProfile2::SetValue(std::int32_t value) { SetText(rtl::IntToStr(value)); }

std::uint32_t TProfile2::Color() {
  const std::string text = Text();
  if (text.empty()) return 0;
  // A colour number is 32 bits, written unsigned or, by older programs, signed;
  // a value beyond them is refused as Value refuses a non-integer, never cut.
  const std::int64_t value = rtl::StrToInt64(text);
  // The range runs from the int32 minimum to the uint32 maximum: "-1" comes back as 4294967295,
  // "4294967295" stays, and "4294967296" throws.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max()) {
    throw rtl::EConvertError("'" + text + "' is not a valid integer value");
  }
  return static_cast<std::uint32_t>(value);
}

void TProfile2::SetColor(std::uint32_t color) { SetText(rtl::IntToStr(color)); }

std::int32_t TProfile2::PenStyle() {
  const std::string text = Text();
  // Unlike Value, an empty text gives 0 here instead of a conversion error.
  return text.empty() ? 0 : rtl::StrToInt(text);
}

void TProfile2::SetPenStyle(std::int32_t style) { SetText(rtl::IntToStr(style)); }

double TProfile2::FPvalue() {
  const std::string text = Text();
  return text.empty() ? 0 : rtl::StrToFloat(text);
}

void TProfile2::SetFPvalue(double value) { SetText(rtl::Format("%7.5f", value)); }

std::optional<TWindowPlacement> ReadWindowPlacement(TProfile2& profile, std::string_view windowName) {
  profile.Section = PlacementSection;
  profile.Entry = windowName;
  // Cleared so that a missing key reads as empty and every field keeps its default, whatever
  // default an earlier caller left.
  profile.DefaultText.clear();
  std::istringstream words(profile.Text());
  TWindowPlacement placement;
  for (std::int32_t* field : Fields(placement)) {
    std::string word;
    if (!(words >> word)) break;
    // A word that is no integer is skipped but still uses up its field, so later words land on
    // later fields; fewer than ten words end the loop early.
    if (const auto number = rtl::TryStrToInt(word)) *field = *number;
  }
  // A missing key leaves left and right both 0 and returns nothing, and so does a zero-width
  // rectangle such as left 100, right 100.
  if (placement.right <= placement.left) return std::nullopt;
  return placement;
}

void WriteWindowPlacement(TProfile2& profile, std::string_view windowName, const TWindowPlacement& placement) {
  // Fields takes a non-const reference, hence the copy of the const placement.
  TWindowPlacement copy = placement;
  std::string text;
  for (const std::int32_t* field : Fields(copy)) text += rtl::IntToStr(*field) + " ";
  profile.Section = PlacementSection;
  profile.Entry = windowName;
  profile.SetText(text);
}
