/*
 * Keeps one process-wide optional moment for PDF creation dates and rewrites a document's first
 * "/CreationDate (D:" value in place. WithCreationDate formats the moment as UTC digits and writes
 * a zone as long as the old one, so the rewritten value has the same byte count and later offsets
 * stay valid. SetDocumentDate and DocumentDate share the static in FixedDate.
 */
#include "platform/PdfDate.h"

#include <cstdio>
#include <ctime>
#include <string_view>

namespace plat {

namespace {

std::optional<std::int64_t>& FixedDate() {
  // A function-local static, so every caller reads and sets the same value.
  static std::optional<std::int64_t> seconds;
  return seconds;
}

constexpr std::string_view kCreationDate = "/CreationDate (D:";
// YYYYMMDDHHmmSS
constexpr std::size_t kDateTimeLength = 14;

// The time zone written after the date and time, as long as the one it
// replaces: "Z", or an offset of 0 hours and 0 minutes ("+00'00'").
std::optional<std::string> UtcZone(std::string_view replaced) {
  if (replaced == "Z") return std::string("Z");
  // Only a 7-byte offset such as "-05'30'" is taken; it becomes "+00'00'", also 7 bytes.
  if (replaced.size() == 7 && (replaced[0] == '+' || replaced[0] == '-') && replaced[3] == '\'' &&
      replaced[6] == '\'') {
    return std::string("+00'00'");
  }
  return std::nullopt;
}

std::optional<std::string> UtcDateTime(std::int64_t seconds) {
  const auto moment = static_cast<std::time_t>(seconds);
  std::tm utc{};
  // A year outside 0 to 9999 would not print as four digits, breaking the 14-byte length.
  if (gmtime_r(&moment, &utc) == nullptr || utc.tm_year + 1900 < 0 || utc.tm_year + 1900 > 9999) return std::nullopt;
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec);
  return std::string(text, kDateTimeLength);
}

}  // namespace

void SetDocumentDate(std::optional<std::int64_t> seconds) { FixedDate() = seconds; }

std::optional<std::int64_t> DocumentDate() { return FixedDate(); }

std::string WithCreationDate(std::string pdf, std::int64_t seconds) {
  const std::size_t key = pdf.find(kCreationDate);
  if (key == std::string::npos) return pdf;
  const std::size_t start = key + kCreationDate.size();
  const std::size_t end = pdf.find(')', start);
  // More than 14 bytes are needed, so a zone follows the date and time digits.
  if (end == std::string::npos || end - start <= kDateTimeLength) return pdf;
  const std::optional<std::string> dateTime = UtcDateTime(seconds);
  const std::optional<std::string> zone =
      UtcZone(std::string_view(pdf).substr(start + kDateTimeLength, end - start - kDateTimeLength));
  if (!dateTime || !zone) return pdf;
  // The new text is 14 digits plus a zone of the old zone's length, exactly end - start bytes.
  pdf.replace(start, end - start, *dateTime + *zone);
  return pdf;
}

}  // namespace plat
