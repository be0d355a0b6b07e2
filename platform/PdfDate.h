#pragma once
// The date a PDF document says it was made.

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// The moment the PDF documents written from now on say they were made, in
// seconds since 1970 (UTC); none, the default, for the moment each is written.
// A batch run given SOURCE_DATE_EPOCH fixes it, so that two runs write the
// same bytes.
void SetDocumentDate(std::optional<std::int64_t> seconds);
std::optional<std::int64_t> DocumentDate();

// The document with its creation date ("/CreationDate (D:...)") set to that
// moment in UTC, written in as many bytes as the date it replaces so that the
// offsets of the document's objects still hold. A document without such a
// date, with a date of another form, or a moment outside the years 0 to 9999,
// is given back as it is.
std::string WithCreationDate(std::string pdf, std::int64_t seconds);

}  // namespace plat
