/*
 * Converts between text and numbers. Integers and reals are parsed into an optional that is empty
 * on bad text, and throwing variants raise EConvertError instead. Text is trimmed of spaces and
 * tabs and handed to std::from_chars, and reals must first pass IsDecimalReal, so only plain
 * decimal notation gets that far. A real out of range counts as overflow, which is refused, or as
 * underflow, which gives a signed zero. Round and Trunc turn long doubles into 64-bit integers and
 * raise EInvalidOp when the result does not fit.
 */
#include "rtl/Convert.h"

#include <charconv>
#include <cmath>

#include "rtl/Exception.h"
#include "rtl/Format.h"

namespace rtl {
namespace {

// Only space and tab count as blanks, so a trailing newline or carriage return stays in the text
// and makes the parse fail.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Accepts [sign] digits [. digits] [e [sign] digits] with at least one mantissa digit.
bool IsDecimalReal(std::string_view t) {
  size_t i = 0, n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  size_t mantissa = 0;
  while (i < n && IsDigit(t[i])) ++i, ++mantissa;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && IsDigit(t[i])) ++i, ++mantissa;
  }
  // A text such as "." or "+e3" counts no mantissa digit and is refused, while ".5" passes through
  // the fraction branch.
  if (mantissa == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp = 0;
    while (i < n && IsDigit(t[i])) ++i, ++exp;
    // An 'e' with no digits after it, as in "1e" or "1e+", is refused, so IsOverflow always finds
    // at least one character after the 'e'.
    if (exp == 0) return false;
  }
  return i == n;
}

// True when a decimal text that from_chars found out of range is too large (not
// too small). The first significant digit stands pos places before the point
// (after it when pos is negative), so the number is about 10^(pos + exponent);
// pos is bounded by the text's length, so the sum is compared without adding.
bool IsOverflow(std::string_view t) {
  const size_t e = t.find_first_of("eE");
  const std::string_view mantissa = t.substr(0, e);
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;
  const size_t point = mantissa.find('.');
  const size_t intLen = point == std::string_view::npos ? mantissa.size() : point;
  // For "0.00012" the first nonzero digit is at index 5 and the point is at 1, so pos is -(5-1-1)
  // = -3. For "123.4" pos is 3.
  const long long pos =
      first < intLen ? static_cast<long long>(intLen - first) : -static_cast<long long>(first - intLen - 1);
  if (e == std::string_view::npos) return pos > 0;

  std::string_view digits = t.substr(e + 1);
  const bool negative = digits.front() == '-';
  if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
  unsigned long long magnitude = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (r.ec != std::errc()) return !negative;  // an exponent beyond 64 bits: its sign decides
  // A negative exponent points to overflow only when pos outweighs it. "123e-1" has pos 3 and
  // magnitude 1, so it counts as too large. With a positive exponent, "0.001e400" has pos -2, and
  // 400 > 2 counts as overflow.
  if (negative) return pos > 0 && magnitude < static_cast<unsigned long long>(pos);
  return pos > 0 || magnitude > static_cast<unsigned long long>(-pos);
}

// Returns nothing for an empty text, a sign with no digits, trailing characters or a value outside
// T. from_chars takes '-' but not '+', so one '+' is dropped here, and "+-5" and "++5" are
// refused.
template <class T>
std::optional<T> ParseInt(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) return std::nullopt;
  }
  T v{};
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// Hex, "inf" and "nan" never reach from_chars. Out of range, "1e-9999" gives 0 and "-1e-9999"
// gives -0, while "1e9999" gives nothing.
template <class T>
std::optional<T> ParseReal(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  if (!IsDecimalReal(t)) return std::nullopt;
  if (t[0] == '+') t.remove_prefix(1);
  T v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    if (IsOverflow(t)) return std::nullopt;
    return t[0] == '-' ? -T(0) : T(0);  // underflow
  }
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

[[noreturn]] void NotInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

std::string FloatToStr(double value) { return FloatToStrGeneral(value, 15); }

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::optional<std::int32_t> TryStrToInt(std::string_view text) { return ParseInt<std::int32_t>(text); }
std::optional<std::int64_t> TryStrToInt64(std::string_view text) { return ParseInt<std::int64_t>(text); }

std::int32_t StrToInt(std::string_view text) {
  auto v = TryStrToInt(text);
  if (!v) NotInteger(text);
  return *v;
}

std::int64_t StrToInt64(std::string_view text) {
  auto v = TryStrToInt64(text);
  if (!v) NotInteger(text);
  return *v;
}

std::optional<double> TryStrToFloat(std::string_view text) { return ParseReal<double>(text); }

std::optional<long double> TryStrToExtended(std::string_view text) { return ParseReal<long double>(text); }

double StrToFloat(std::string_view text) {
  auto v = TryStrToFloat(text);
  if (!v) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return *v;
}

namespace {
constexpr long double kInt64Limit = 9223372036854775808.0L;  // 2^63
std::int64_t CheckedInt(long double v) {
  // Accepts [-2^63, 2^63), where 2^63 is exact in a long double. The negated test also refuses
  // NaN, for which both comparisons are false.
  if (!(v >= -kInt64Limit && v < kInt64Limit)) throw EInvalidOp();
  return static_cast<std::int64_t>(v);
}
}  // namespace

std::int64_t Round(long double value) { return CheckedInt(std::nearbyint(value)); }

std::int64_t Trunc(long double value) { return CheckedInt(std::trunc(value)); }

}  // namespace rtl
