#pragma once
// Text as this system keeps it and as Linux users have it: the bytes read from
// files (or typed) are kept as they are, and shown as UTF-8 when they are valid
// UTF-8, else as Windows-1252. This is the one rule every conversion to the
// screen, the printer and metafiles goes through.

#include <cstddef>
#include <string>
#include <string_view>

#include "rtl/TextChars.h"

namespace plat {

using rtl::IsUtf8;

// The text as shown, in UTF-8 and in UTF-16.
std::string DisplayUtf8(std::string_view bytes);
std::u16string DisplayUtf16(std::string_view bytes);

// A message as shown to the user: its control characters made visible by the
// rule every shown text follows (rtl::VisibleText), so nothing unexpected
// reaches the screen raw.
std::string EscapeUnexpected(std::string_view message);

}  // namespace plat
