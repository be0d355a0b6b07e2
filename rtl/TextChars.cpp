/*
 * Measures, steps through and shows text that is either UTF-8 or, when any byte sequence in it is
 * not valid UTF-8, one Windows-1252 byte per character. Counting, caret and typing functions
 * decide once for the whole text with IsUtf8. The display functions (VisibleText, DisplayColumns,
 * DisplayColumnsPrefixLength) decide for each character through ForEachShownCharacter, so mixed
 * text shows its valid sequences as letters and each other byte by Windows-1252. Controls and
 * noncharacters are shown as "\xHH" for every byte.
 */
#include "rtl/TextChars.h"

#include <cstdio>

#include "rtl/Cp1252.h"

namespace rtl {

namespace {

// Calls visit(offset, bytes, code point) for each character of a text as it
// is shown: a valid UTF-8 sequence, else one Windows-1252 byte.
template <class Visit>
void ForEachShownCharacter(std::string_view text, Visit visit) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t u = 0;
    std::size_t length = Utf8SequenceAt(text, at, u);
    if (length == 0) {
      length = 1;
      u = Cp1252ToCodePoint(static_cast<unsigned char>(text[at]));
    }
    visit(at, text.substr(at, length), u);
    at += length;
  }
}

// LineEnd takes no columns; MadeVisible is replaced byte by byte with escapes.
enum class TShown { AsItIs, LineEnd, MadeVisible };

// How the character `u` at byte `at` of `text` is shown.
TShown HowShown(std::string_view text, std::size_t at, char32_t u) {
  // A CR is a line end only when an LF follows it, so in "a\r\nb" the CR at 1 is a line end, while
  // a lone CR is a control and made visible.
  if (u == '\n' || (u == '\r' && text.substr(at + 1, 1) == "\n")) return TShown::LineEnd;
  if (u == '\t') return TShown::AsItIs;
  // The C0 controls, DEL and the C1 range 0x80 to 0x9F.
  const bool control = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0);
  const bool notALetter = u == 0xFEFF || u == 0xFFFE || u == 0xFFFF;
  return control || notALetter ? TShown::MadeVisible : TShown::AsItIs;
}

// A byte made visible: "\xHH".
constexpr std::size_t kVisibleByteColumns = 4;

std::size_t ShownColumns(std::string_view text, std::size_t at, std::string_view character, char32_t u) {
  switch (HowShown(text, at, u)) {
    case TShown::LineEnd: return 0;
    // Four columns for each byte, not each character: U+0085 in UTF-8 is two bytes, shown as two
    // escapes, so eight columns.
    case TShown::MadeVisible: return kVisibleByteColumns * character.size();
    case TShown::AsItIs: break;
  }
  return static_cast<std::size_t>(CharacterColumns(u));
}

// True when every byte is printable ASCII: such text is shown as it is, a
// column a byte.
bool PrintableAscii(std::string_view text) {
  for (const char c : text) {
    // A byte of 0x80 or above fails whether char is signed (below ' ') or unsigned (above '~').
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

// Decodes the sequence at `at`, which must be less than text.size(). Returns its length, or 0 for
// a byte that cannot start a valid sequence: a continuation byte, C0, C1 or F5 to FF. `u` holds
// partial bits even when 0 is returned.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& u) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    u = lead;
    return 1;
  }
  std::size_t length;
  char32_t least;
  // u starts with the payload bits of the lead byte, and each continuation byte adds six more
  // below them.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, u = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, u = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, u = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    u = (u << 6) | (next & 0x3F);
  }
  const bool surrogate = u >= 0xD800 && u <= 0xDFFF;
  // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values above 0x10FFFF that an F4
  // lead can reach, and surrogates.
  return u < least || u > 0x10FFFF || surrogate ? 0 : length;
}

bool IsUtf8(std::string_view text) {
  char32_t u;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, at, u);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::size_t CharacterCount(std::string_view text) {
  // For UTF-8 text it counts every byte that is not a continuation byte (10xxxxxx), that is, one
  // per code point.
  if (!IsUtf8(text)) return text.size();
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

namespace {

// Whether the UTF-8 character at byte offset `at` is a combining mark, which
// goes with the character before it (every one takes more than one byte).
bool CombiningAt(std::string_view text, std::size_t at) {
  char32_t u = 0;
  // The length above one keeps ASCII, even ASCII of zero columns, from being taken for a mark.
  return Utf8SequenceAt(text, at, u) > 1 && CharacterColumns(u) == 0;
}

// The start of the UTF-8 character that ends at byte offset `at` (> 0).
std::size_t CodePointBefore(std::string_view text, std::size_t at) {
  // Steps back over continuation bytes; `at` must be above 0, or `before` wraps around.
  std::size_t before = at - 1;
  while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xC0) == 0x80) --before;
  return before;
}

TCaretStep StepAt(std::string_view text, std::size_t at) {
  return Utf8StepAt([text](std::size_t i) { return text[i]; }, text.size(), at);
}

}  // namespace

std::vector<TCaretStep> CaretSteps(std::string_view text) {
  std::vector<TCaretStep> steps;
  const bool utf8 = IsUtf8(text);
  for (std::size_t at = 0; at < text.size();) {
    // In text that is not UTF-8, each byte is a step of one byte and one column.
    steps.push_back(utf8 ? StepAt(text, at) : TCaretStep{at, 1, 1});
    at += steps.back().length;
  }
  return steps;
}

std::size_t LetterCount(std::string_view text) {
  if (!IsUtf8(text)) return text.size();
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += StepAt(text, at).length) ++count;
  return count;
}

std::size_t LettersLength(std::string_view text, std::size_t letters, std::size_t maxBytes) {
  // A letter takes a byte at least: a text of no more bytes than either limit fits whole.
  if (text.size() <= std::min(letters, maxBytes)) return text.size();
  // A letter per byte here, so the smallest limit decides.
  if (!IsUtf8(text)) return std::min({letters, maxBytes, text.size()});
  std::size_t end = 0;
  for (std::size_t k = 0; k < letters && end < text.size(); ++k) {
    const std::size_t next = end + StepAt(text, end).length;
    // Stops before a letter that would cross maxBytes, so the end never splits a letter.
    if (next > maxBytes) break;
    end = next;
  }
  return end;
}

std::optional<std::size_t> FittingInsertLength(std::string_view text, std::size_t from, std::size_t to,
                                               std::size_t letters, std::size_t maxBytes) {
  // The inserted span from..to is already part of `text`; the search decides how much of it to
  // keep.
  const std::string_view put = text.substr(from, to - from);
  // Whether the text fits with the first `kept` bytes of what was put in.
  auto fits = [&](std::size_t kept) {
    std::string whole(text.substr(0, from));
    whole.append(put.substr(0, kept)).append(text.substr(to));
    return whole.size() <= maxBytes && LetterCount(whole) <= letters;
  };
  if (fits(put.size())) return put.size();
  // Nothing fits when the text without the insertion already breaks a limit.
  if (!fits(0)) return std::nullopt;
  // The ends of the letters put in, searched for the last that fits: fewer
  // letters never take more room.
  std::vector<std::size_t> ends;
  if (IsUtf8(text)) {
    for (const TCaretStep& step : CaretSteps(put)) ends.push_back(step.offset + step.length);
  } else {
    for (std::size_t end = 1; end <= put.size(); ++end) ends.push_back(end);
  }
  // The binary search keeps fits(fitting letters) true and fits(failing letters) false, which
  // holds at the start by the two checks above. With five letters put in, the first probe keeps
  // two (ends[1]), then moves one bound, until the bounds are adjacent.
  std::size_t fitting = 0, failing = ends.size();  // counts of letters kept
  while (failing - fitting > 1) {
    const std::size_t middle = fitting + (failing - fitting) / 2;
    (fits(ends[middle - 1]) ? fitting : failing) = middle;
  }
  return fitting == 0 ? 0 : ends[fitting - 1];
}

std::size_t NextCharacter(std::string_view text, std::size_t at) {
  // Past the end, or in text that is not UTF-8, the caret moves a single byte.
  if (at >= text.size() || !IsUtf8(text)) return at + 1;
  return at + StepAt(text, at).length;
}

std::size_t PreviousCharacter(std::string_view text, std::size_t at) {
  if (at == 0) return 0;
  if (at > text.size() || !IsUtf8(text)) return at - 1;
  std::size_t before = CodePointBefore(text, at);
  while (before > 0 && CombiningAt(text, before)) before = CodePointBefore(text, before);
  return before;
}

std::vector<TCharacter> Characters(std::string_view text) {
  std::vector<TCharacter> characters;
  const bool utf8 = IsUtf8(text);
  for (std::size_t at = 0; at < text.size();) {
    char32_t u = 0;
    // The whole text is valid UTF-8 here, so the length is never 0.
    const std::size_t length = utf8 ? Utf8SequenceAt(text, at, u) : 1;
    if (!utf8) u = Cp1252ToCodePoint(static_cast<unsigned char>(text[at]));
    characters.push_back({at, length, u});
    at += length;
  }
  return characters;
}

std::u32string CodePoints(std::string_view text) {
  std::u32string points;
  for (const TCharacter& c : Characters(text)) points += c.u;
  return points;
}

std::size_t TextColumns(std::string_view text) {
  std::size_t columns = 0;
  for (const TCaretStep& step : CaretSteps(text)) columns += static_cast<std::size_t>(step.columns);
  return columns;
}

std::string TypedCharacter(std::string_view text, char32_t typed) {
  // A character typed into Windows-1252 text that has no byte there gives an empty string.
  if (IsUtf8(text)) return CodePointToUtf8(typed);
  const std::optional<char> byte = Cp1252ByteOf(typed);
  return byte ? std::string(1, *byte) : std::string();
}

std::string MixedTextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t u = 0;
    const std::size_t length = Utf8SequenceAt(text, at, u);
    if (length == 0) {
      // Only this byte is converted; decoding resumes at the next byte, so valid sequences that
      // follow are kept as they are.
      out += CodePointToUtf8(Cp1252ToCodePoint(static_cast<unsigned char>(text[at])));
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string VisibleText(std::string_view text) {
  if (PrintableAscii(text)) return std::string(text);
  std::string shown;
  shown.reserve(text.size());
  ForEachShownCharacter(text, [&](std::size_t at, std::string_view character, char32_t u) {
    if (HowShown(text, at, u) != TShown::MadeVisible) {
      shown += character;
      return;
    }
    for (const char c : character) {
      char escaped[kVisibleByteColumns + 1];
      // The buffer holds the four characters of "\xHH" and the terminator.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      shown += escaped;
    }
  });
  return shown;
}

std::size_t DisplayColumns(std::string_view text) {
  if (PrintableAscii(text)) return text.size();
  std::size_t columns = 0;
  ForEachShownCharacter(text, [&](std::size_t at, std::string_view character, char32_t u) {
    columns += ShownColumns(text, at, character, u);
  });
  return columns;
}

std::size_t DisplayColumnsPrefixLength(std::string_view text, std::size_t columns) {
  std::size_t used = 0;
  std::size_t end = 0;
  bool full = false;
  ForEachShownCharacter(text, [&](std::size_t at, std::string_view character, char32_t u) {
    const std::size_t width = ShownColumns(text, at, character, u);
    // Once one character overflows, every later one is skipped, even a narrower one, so the prefix
    // stays contiguous.
    full = full || used + width > columns;
    if (full) return;
    used += width;
    end = at + character.size();
  });
  return end;
}

std::string PadToColumns(std::string_view text, std::size_t columns, bool alignRight) {
  const std::size_t shown = DisplayColumns(text);
  std::string padded(text);
  // Text already as wide as `columns` or wider is returned whole, never cut.
  if (shown >= columns) return padded;
  padded.insert(alignRight ? 0 : padded.size(), columns - shown, ' ');
  return padded;
}

bool HoldsUtf8Letter(std::string_view text) {
  char32_t u = 0;
  // Tries every byte offset, so one valid multi-byte sequence anywhere counts, even in text that
  // is not UTF-8 as a whole.
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (Utf8SequenceAt(text, at, u) > 1) return true;
  }
  return false;
}

std::optional<std::string> Cp1252Text(std::string_view text) {
  std::string bytes;
  // Any code point without a Windows-1252 byte makes the whole conversion fail.
  for (const char32_t u : CodePoints(text)) {
    const std::optional<char> byte = Cp1252ByteOf(u);
    if (!byte) return std::nullopt;
    bytes += *byte;
  }
  return bytes;
}

std::optional<std::string> PastedText(std::string_view text, std::string_view pasted) {
  // The pasted text takes the target's encoding: into Windows-1252 text it must convert entirely,
  // and into UTF-8 text a paste that is not UTF-8 is read as Windows-1252.
  if (!IsUtf8(text)) return Cp1252Text(pasted);
  return IsUtf8(pasted) ? std::string(pasted) : Cp1252ToUtf8(pasted);
}

}  // namespace rtl
