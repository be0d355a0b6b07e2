// The creation date of a PDF document set to a fixed moment, in the bytes the
// date it replaces took, so that the document's cross-references still hold.

#include <gtest/gtest.h>

#include <string>

#include "platform/PdfDate.h"

namespace {

// A document's information dictionary around the date, with an offset after
// it that must not move.
std::string Document(const std::string& date) {
  return "1 0 obj\n<<\n/Producer (x)\n/CreationDate (" + date + ")\n>>\nendobj\nxref 12345";
}

TEST(PdfDateTest, TheCreationDateBecomesTheMomentInUtcInTheSameBytes) {
  constexpr std::int64_t kMoment = 1700000000;  // 2023-11-14 22:13:20 UTC
  const struct {
    const char* name;
    std::string made;
    std::string fixed;
  } cases[] = {
      {"a date in UTC", Document("D:20261212170944Z"), Document("D:20231114221320Z")},
      {"a date east of Greenwich", Document("D:20261212180944+01'00'"), Document("D:20231114221320+00'00'")},
      {"a date west of Greenwich", Document("D:20261212120944-05'00'"), Document("D:20231114221320+00'00'")},
      {"a date of another form", Document("D:2026121217"), Document("D:2026121217")},
      {"an offset of another form", Document("D:20261212180944+01"), Document("D:20261212180944+01")},
      {"no date", "1 0 obj\n<<\n/Producer (x)\n>>\nendobj", "1 0 obj\n<<\n/Producer (x)\n>>\nendobj"},
      {"a date left open", "/CreationDate (D:20261212170944Z", "/CreationDate (D:20261212170944Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = plat::WithCreationDate(c.made, kMoment);
    EXPECT_EQ(pdf, c.fixed);
    EXPECT_EQ(pdf.size(), c.made.size());
  }
  EXPECT_EQ(plat::WithCreationDate(Document("D:20261212170944Z"), 0), Document("D:19700101000000Z"));
  EXPECT_EQ(plat::WithCreationDate(Document("D:20261212170944Z"), 253402300800), Document("D:20261212170944Z"))
      << "the year 10000 has five digits";
}

}  // namespace
