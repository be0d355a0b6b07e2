/*
 * Turns floats into fixed, scientific and general decimal text, and fills printf-like patterns
 * from typed FormatArg values. A float goes through ToDecimal into a Decimal of up to 18 digits
 * and a power of ten, RoundDigits cuts it to the digits wanted, and the Append functions lay those
 * digits out. Formatter copies the pattern's literal text and converts the next argument at each
 * '%', then pads the result to its width. A thread-local flag, set by NonFiniteRule, decides
 * whether NaN and infinities print as text or raise ENonFiniteValue.
 */
#include "rtl/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "rtl/Exception.h"
#include "rtl/ScopeGuard.h"
#include "rtl/TextChars.h"

namespace rtl {
namespace {

constexpr int kMaxDigits = 18;  // decimal digits the platform keeps of a float
constexpr int kDefaultSignificant = 15;

// A finite float as sign, digits d1 d2 ... dn and exponent: value = 0.d1d2...dn * 10^exponent.
// No digits means zero.
struct Decimal {
  bool negative = false;
  int exponent = 0;
  int count = 0;
  // Not null-terminated: count tells how many leading entries hold digits, with trailing zeros
  // dropped.
  char digits[kMaxDigits + 2];
};

// Doubles widen exactly, so one conversion serves both float types.
Decimal ToDecimal(long double v) {
  Decimal d;
  d.negative = std::signbit(v);
  if (v == 0) return d;
  char buf[40];
  // Seventeen digits after the point give 18 significant ones. For 123.0 the buffer holds
  // "1.23000000000000000e+02", which yields digits "123" and exponent 3, since 0.123 * 10^3 = 123.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, kMaxDigits - 1);
  *r.ptr = 0;
  // buf: "d.ddddddddddddddddde[+-]xx"
  d.digits[0] = buf[0];
  std::memcpy(d.digits + 1, buf + 2, kMaxDigits - 1);
  d.count = kMaxDigits;
  // The exponent text starts at index 20, after the lead digit, the point, 17 digits and 'e'. One
  // is added because the digits are read as 0.d1d2...
  d.exponent = std::atoi(buf + kMaxDigits + 2) + 1;
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

// Keeps `keep` digits, rounding half away from zero; keep <= 0 may round up to a single 1.
void RoundDigits(Decimal& d, int keep) {
  if (keep >= d.count) return;
  if (keep < 0) {
    d.count = 0;
    return;
  }
  // For example, 9.96 (digits 996…, exponent 1) kept to 2 digits rounds up through both nines and
  // becomes "1" with exponent 2, which is 10.
  bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    if (i < 0) {
      d.digits[0] = '1';
      d.count = 1;
      ++d.exponent;
      return;
    }
    ++d.digits[i];
    d.count = i + 1;
  }
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

// Positions past the stored digits read as '0', so callers may print more digits than were kept.
char DigitAt(const Decimal& d, int i) { return i < d.count ? d.digits[i] : '0'; }

// Whether formatting a float that is not finite raises (NonFiniteRule).
thread_local bool refuseNonFinite = false;

// The label of a conversion: the literal text before it, blanks closed up,
// without a final '=' or ':'.
std::string LabelOf(std::string_view literal) {
  std::string label;
  for (const char c : literal) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!blank) {
      label += c;
    } else if (!label.empty() && label.back() != ' ') {
      label += ' ';
    }
  }
  while (!label.empty() && (label.back() == ' ' || label.back() == '=' || label.back() == ':')) label.pop_back();
  return label;
}

void AppendSpecial(std::string& s, long double v, std::string_view literal = {}) {
  // The label is empty unless Convert passes the pattern text, as AppendFixed, AppendScientific
  // and AppendGeneral pass none.
  if (refuseNonFinite) throw ENonFiniteValue(LabelOf(literal), static_cast<double>(v));
  s += NonFiniteText(static_cast<double>(v));
}

// Fixed notation with `decimals` digits after the point; thousands separators on request.
void AppendFixed(std::string& s, long double v, int decimals, bool thousands) {
  if (!std::isfinite(v)) return AppendSpecial(s, v);
  Decimal d = ToDecimal(v);
  // keep counts the digits up to `decimals` places after the point. For example, 0.6 with no
  // decimals keeps none and rounds up to a single 1 with exponent 1, which prints "1".
  RoundDigits(d, d.exponent + decimals);
  // A value that rounds away entirely prints as 0 with zero decimals and no minus sign.
  if (d.count == 0) d.exponent = 0;
  if (d.count > 0 && d.negative) s += '-';
  if (d.exponent <= 0) {
    s += '0';
  } else {
    for (int i = 0; i < d.exponent; ++i) {
      // A comma goes before each digit that starts a group of three counted from the point. With
      // exponent 7 that is before i = 1 and i = 4, giving 1,234,567.
      if (thousands && i > 0 && (d.exponent - i) % 3 == 0) s += ',';
      s += DigitAt(d, i);
    }
  }
  if (decimals > 0) {
    s += '.';
    for (int k = 0; k < decimals; ++k) {
      int i = d.exponent + k;  // negative while before the first digit
      s += i < 0 ? '0' : DigitAt(d, i);
    }
  }
}

void AppendExponent(std::string& s, int exponent, bool plusSign, int minDigits) {
  s += 'E';
  if (exponent < 0) {
    s += '-';
    exponent = -exponent;
  } else if (plusSign) {
    s += '+';
  }
  char buf[12];
  int n = std::snprintf(buf, sizeof buf, "%d", exponent);
  // Zeros pad the magnitude after the sign: exponent -5 with minDigits 3 gives "E-005".
  for (int k = n; k < minDigits; ++k) s += '0';
  s.append(buf, n);
}

// Scientific notation with `significant` digits, "E", sign and at least three exponent digits.
void AppendScientific(std::string& s, double v, int significant) {
  if (!std::isfinite(v)) return AppendSpecial(s, v);
  Decimal d = ToDecimal(v);
  RoundDigits(d, significant);
  if (d.negative && d.count > 0) s += '-';
  s += DigitAt(d, 0);
  if (significant > 1) {
    s += '.';
    for (int i = 1; i < significant; ++i) s += DigitAt(d, i);
  }
  // For example, 1234.5 with 3 significant digits gives "1.23E+003". Zero gives "0.00E+000" with
  // no sign, even for -0.
  AppendExponent(s, d.count == 0 ? 0 : d.exponent - 1, true, 3);
}

void AppendGeneral(std::string& s, double v, int significant) {
  if (!std::isfinite(v)) return AppendSpecial(s, v);
  Decimal d = ToDecimal(v);
  RoundDigits(d, significant);
  if (d.count == 0) {
    s += '0';
    return;
  }
  if (d.negative) s += '-';
  // With 15 digits, 123456 prints as "123456" and 1e15 as "1E15". The scientific branch uses no
  // plus sign and no exponent padding, so 1.5e-7 prints as "1.5E-7".
  bool fixed = d.exponent <= significant && d.exponent >= -4;  // |v| >= 0.00001
  if (fixed) {
    if (d.exponent <= 0) {
      s += "0.";
      s.append(-d.exponent, '0');
      s.append(d.digits, d.count);
    } else {
      for (int i = 0; i < d.exponent; ++i) s += DigitAt(d, i);
      if (d.count > d.exponent) {
        s += '.';
        s.append(d.digits + d.exponent, d.count - d.exponent);
      }
    }
  } else {
    s += d.digits[0];
    if (d.count > 1) {
      s += '.';
      s.append(d.digits + 1, d.count - 1);
    }
    AppendExponent(s, d.exponent - 1, false, 0);
  }
}

void AppendUnsigned(std::string& s, std::uint64_t v, int minDigits, bool hex) {
  char buf[24];
  // Hex digits are uppercase. A minDigits of -1, the default precision, pads nothing.
  int n = std::snprintf(buf, sizeof buf, hex ? "%llX" : "%llu", static_cast<unsigned long long>(v));
  for (int k = n; k < minDigits; ++k) s += '0';
  s.append(buf, n);
}

// Serves one FormatTo call and writes into out_ as it goes, so a failure can leave partial text
// there for FormatTo to cut.
class Formatter {
 public:
  Formatter(std::string& out, std::string_view pattern, std::initializer_list<FormatArg> args)
      : out_(out), pattern_(pattern), args_(args.begin()), argCount_(args.size()) {}

  void Run() {
    size_t i = 0;
    while (i < pattern_.size()) {
      size_t pct = pattern_.find('%', i);
      if (pct == std::string_view::npos) {
        out_.append(pattern_.substr(i));
        return;
      }
      literal_ = pattern_.substr(i, pct - i);
      out_.append(literal_);
      i = Spec(pct + 1);
    }
  }

 private:
  [[noreturn]] void Fail() const {
    throw EConvertError("Format '" + std::string(pattern_) + "' invalid or incompatible with argument");
  }

  const FormatArg& NextArg() {
    if (next_ >= argCount_) Fail();
    return args_[next_++];
  }

  // Reads a number or '*' at position i; returns -1 when neither is there.
  int Number(size_t& i) {
    if (i < pattern_.size() && pattern_[i] == '*') {
      ++i;
      const FormatArg& a = NextArg();
      if (a.kind() == FormatArg::Kind::Int) {
        // A '*' takes the next argument, which must be an integer in [0, kMaxWidth]. Any other
        // kind fails.
        if (a.AsInt() < 0 || a.AsInt() > kMaxWidth) Fail();
        return static_cast<int>(a.AsInt());
      }
      if (a.kind() == FormatArg::Kind::UInt) {
        if (a.AsUInt() > kMaxWidth) Fail();
        return static_cast<int>(a.AsUInt());
      }
      Fail();
    }
    int n = -1;
    while (i < pattern_.size() && pattern_[i] >= '0' && pattern_[i] <= '9') {
      // n starts at -1 to mean absent, so "%5d" gives 5 while "%d" gives -1. The check below stops
      // long digit runs before int could overflow.
      n = (n < 0 ? 0 : n * 10) + (pattern_[i] - '0');
      if (n > kMaxWidth) Fail();
      ++i;
    }
    return n;
  }

  // Formats one conversion that starts after '%'; returns the index after it.
  size_t Spec(size_t i) {
    if (i < pattern_.size() && pattern_[i] == '%') {
      out_ += '%';
      return i + 1;
    }
    bool left = false;
    if (i < pattern_.size() && pattern_[i] == '-') {
      left = true;
      ++i;
    }
    int width = Number(i);
    int precision = -1;
    if (i < pattern_.size() && pattern_[i] == '.') {
      ++i;
      precision = Number(i);
      // "%.f" and "%.s" mean precision 0, not the default.
      if (precision < 0) precision = 0;
    }
    if (i >= pattern_.size()) Fail();
    char type = pattern_[i] | 0x20;  // types are case-insensitive
    size_t start = out_.size();
    Convert(type, precision);
    // Numbers are plain ASCII; a text takes the columns it is shown in.
    const std::string_view converted = std::string_view(out_).substr(start);
    Pad(start, type == 's' ? DisplayColumns(converted) : converted.size(), width, left);
    return i + 1;
  }

  void Convert(char type, int precision) {
    const FormatArg& a = NextArg();
    using K = FormatArg::Kind;
    // Only a NaN or an infinity for a float conversion skips the switch. When refused, the error
    // carries the label built from literal_.
    if (a.kind() == K::Float && !std::isfinite(a.AsFloat()) &&
        (type == 'f' || type == 'n' || type == 'e' || type == 'g'))
      return AppendSpecial(out_, a.AsFloat(), literal_);
    switch (type) {
      case 'd':
        if (a.kind() == K::Int) {
          std::int64_t v = a.AsInt();
          if (v < 0) out_ += '-';
          // The magnitude is taken as 0 minus the unsigned value, so INT64_MIN prints as
          // 9223372036854775808 without signed overflow.
          AppendUnsigned(out_, v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v), precision,
                         false);
          return;
        }
        // A 'd' with an unsigned argument prints it unsigned. A 'u' with a signed one keeps only
        // its low 32 bits, so -1 prints as 4294967295.
        [[fallthrough]];
      case 'u':
        if (a.kind() == K::UInt) return AppendUnsigned(out_, a.AsUInt(), precision, false);
        if (a.kind() == K::Int && type == 'u')
          return AppendUnsigned(out_, static_cast<std::uint32_t>(a.AsInt()), precision, false);
        Fail();
      case 'x':
        if (a.kind() == K::UInt) return AppendUnsigned(out_, a.AsUInt(), precision, true);
        if (a.kind() == K::Int) {
          std::uint64_t v = static_cast<std::uint64_t>(a.AsInt());
          // Values that fit 32 bits, signed or unsigned, print as 32-bit hex, so -1 gives
          // FFFFFFFF. Larger ones print all 64 bits.
          if (a.AsInt() >= INT32_MIN && a.AsInt() <= UINT32_MAX) v &= 0xFFFFFFFFu;
          return AppendUnsigned(out_, v, precision, true);
        }
        Fail();
      case 's':
        if (a.kind() != K::Text) Fail();
        {
          std::string_view t = a.AsText();
          if (precision >= 0) t = t.substr(0, LettersLength(t, static_cast<size_t>(precision)));
          out_.append(t);
        }
        return;
      case 'f':
      case 'n':
        if (a.kind() != K::Float) Fail();
        // Two decimals by default, at most kMaxDigits. 'n' adds thousands separators.
        return AppendFixed(out_, a.AsFloat(), precision < 0 ? 2 : std::min(precision, kMaxDigits), type == 'n');
      case 'e':
        if (a.kind() != K::Float) Fail();
        return AppendScientific(out_, a.AsFloat(), Significant(precision));
      case 'g':
        if (a.kind() != K::Float) Fail();
        return AppendGeneral(out_, a.AsFloat(), Significant(precision));
      default: Fail();
    }
  }

  static int Significant(int precision) {
    // Precision 0 means one significant digit. An absent precision, or one above 18, falls back to
    // 15.
    if (precision < 0 || precision > kMaxDigits) return kDefaultSignificant;
    return precision == 0 ? 1 : precision;
  }

  // Widths count the columns of what is shown (rtl::DisplayColumns): a UTF-8
  // letter one, not two or three; an ideograph two; a control byte its "\xHH".
  void Pad(size_t start, size_t len, int width, bool left) {
    // Right-justified output gets its spaces inserted at start, ahead of the converted text. A
    // width already met adds nothing.
    if (width < 0 || len >= static_cast<size_t>(width)) return;
    size_t fill = width - len;
    if (left)
      out_.append(fill, ' ');
    else
      out_.insert(start, fill, ' ');
  }

  static constexpr int kMaxWidth = 1 << 16;

  std::string& out_;
  std::string_view pattern_;
  const FormatArg* args_;
  size_t argCount_;
  size_t next_ = 0;
  std::string_view literal_;  // the pattern's text before the conversion going on
};

}  // namespace

// Saves the thread's previous setting and restores it in the destructor, so nested rules unwind in
// order.
NonFiniteRule::NonFiniteRule(NonFinite rule) : previous_(std::exchange(refuseNonFinite, rule == NonFinite::Refused)) {}
NonFiniteRule::~NonFiniteRule() { refuseNonFinite = previous_; }

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

void FormatTo(std::string& out, std::string_view pattern, std::initializer_list<FormatArg> args) {
  const size_t before = out.size();
  // On a throw, out is cut back to its length from before the call, so a failed pattern leaves no
  // partial text.
  const rtl::ScopeFail cut([&] { out.resize(before); });
  Formatter(out, pattern, args).Run();
}

std::string FloatToStrFixed(long double value, int decimals) {
  std::string s;
  // A negative decimal count becomes zero. Unlike %f, decimals are not capped here.
  AppendFixed(s, value, std::max(decimals, 0), false);
  return s;
}

std::string FloatToStrGeneral(double value, int precision) {
  std::string s;
  AppendGeneral(s, value, precision);
  return s;
}

}  // namespace rtl
