/*
 * Converts the stored bytes to the text the toolkit shows, in UTF-8 or UTF-16, by the same
 * UTF-8-else-Windows-1252 test.
 */
#include "platform/DisplayText.h"

#include "rtl/Cp1252.h"

namespace plat {

std::string DisplayUtf8(std::string_view bytes) {
  return IsUtf8(bytes) ? std::string(bytes) : rtl::Cp1252ToUtf8(bytes);
}

std::u16string DisplayUtf16(std::string_view bytes) {
  if (!IsUtf8(bytes)) return rtl::Cp1252ToUtf16(bytes);
  std::u16string out;
  out.reserve(bytes.size());
  char32_t u;
  for (std::size_t at = 0; at < bytes.size();) {
    at += rtl::Utf8SequenceAt(bytes, at, u);
    // Code points above 0xFFFF become a surrogate pair. U+1F600 gives 0xF600, so
    // 0xD800+0x3D=0xD83D and 0xDC00+0x200=0xDE00.
    if (u < 0x10000) {
      out += static_cast<char16_t>(u);
    } else {
      out += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string EscapeUnexpected(std::string_view message) { return rtl::VisibleText(message); }

}  // namespace plat
