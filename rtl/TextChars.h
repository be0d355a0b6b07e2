#pragma once
// Characters of text kept as bytes: text that is valid UTF-8 is read as UTF-8,
// any other text as Windows-1252, where every byte is a character. Widths,
// caret steps and cuts go by these characters, so an accented letter is one
// column wherever it came from and is never split.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Length of the valid UTF-8 sequence starting at text[at], or 0 when the bytes
// there are not one (overlong forms, surrogates and code points beyond
// U+10FFFF are not); the code point goes to `u`.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& u);

// True when the bytes are valid UTF-8. Plain ASCII is valid UTF-8.
bool IsUtf8(std::string_view text);

// The number of characters (code points) of the text: positions in an edit
// count these.
std::size_t CharacterCount(std::string_view text);

// The columns a character takes on a fixed-pitch grid: two for a wide one
// (the ideographs, syllables and full-width forms of East Asian scripts, and
// the emoji shown as pictures), none for a combining mark, which is drawn on
// the character before it, one for any other.
int CharacterColumns(char32_t u);

// Caret steps. A character and the combining marks after it (an accent of a
// decomposed letter, "u" + U+0308 for "ü") are one step, so that a caret never
// stands between a letter and its accent, and take the columns of the
// character; a step takes one column at least (marks with no character before
// them). In a Windows-1252 text every byte is a step of one column.
struct TCaretStep {
  std::size_t offset;
  std::size_t length;
  int columns;
};

// The step at byte offset `at` of a UTF-8 text of `length` bytes, which
// `byteAt(i)` reads (any indexable bytes); a byte that starts no UTF-8
// character is a step of one column.
template <class ByteAt>
TCaretStep Utf8StepAt(const ByteAt& byteAt, std::size_t length, std::size_t at) {
  auto codePointAt = [&](std::size_t from, char32_t& u) {
    std::array<char, 4> bytes{};
    const std::size_t count = std::min<std::size_t>(bytes.size(), length - from);
    for (std::size_t k = 0; k < count; ++k) bytes[k] = static_cast<char>(byteAt(from + k));
    return Utf8SequenceAt({bytes.data(), count}, 0, u);
  };
  char32_t u = 0;
  const std::size_t first = codePointAt(at, u);
  if (first == 0) return {at, 1, 1};
  TCaretStep step{at, first, std::max(1, CharacterColumns(u))};
  // Every combining mark lies beyond U+02FF, so takes more than one byte.
  for (std::size_t end = at + first; end < length && static_cast<unsigned char>(byteAt(end)) >= 0x80;) {
    const std::size_t size = codePointAt(end, u);
    if (size == 0 || CharacterColumns(u) != 0) break;
    end += size;
    step.length = end - at;
  }
  return step;
}

// The steps of `text`, in order.
std::vector<TCaretStep> CaretSteps(std::string_view text);

// Cuts and limits of text count letters: a letter is a caret step, a
// character with the combining marks after it, so that "u" + U+0308 is one
// letter, as "ü" is. A cut keeps the first letters of a text whole: it never
// parts a mark from its letter, nor splits a UTF-8 sequence. In a
// Windows-1252 text every byte is a letter.

// The number of letters of the text.
std::size_t LetterCount(std::string_view text);

// The length in bytes of the first `letters` letters of `text` (all of it
// when it has fewer), or of fewer letters, as many as fit in `maxBytes`.
std::size_t LettersLength(std::string_view text, std::size_t letters, std::size_t maxBytes = SIZE_MAX);

// What stays of the text put in at bytes `from` to `to` of `text` (typed or
// pasted) when the whole may hold `letters` letters and `maxBytes` bytes: the
// length in bytes of the longest start of it that ends between two of its own
// letters (a mark put in alone is one of them, and goes alone); nothing when
// the text around it does not fit either.
std::optional<std::size_t> FittingInsertLength(std::string_view text, std::size_t from, std::size_t to,
                                               std::size_t letters, std::size_t maxBytes);

// The byte offset of the step after the one at `at` (at most the size), and
// of the one before `at` (at least 0); `at` is a byte offset between two
// steps. Offsets beyond the end step by one byte.
std::size_t NextCharacter(std::string_view text, std::size_t at);
std::size_t PreviousCharacter(std::string_view text, std::size_t at);

// One character of a text: where its bytes lie and its code point.
struct TCharacter {
  std::size_t offset;
  std::size_t length;
  char32_t u;
};

// The characters of `text`, in order.
std::vector<TCharacter> Characters(std::string_view text);

// The characters of `text` as code points.
std::u32string CodePoints(std::string_view text);

// The columns `text` takes on a fixed-pitch grid: those of its caret steps.
std::size_t TextColumns(std::string_view text);

// The bytes that put a typed character into `text` so that the text keeps
// reading as it did: the character in UTF-8 when the text is UTF-8 (as empty
// and plain ASCII text are), else its Windows-1252 byte; none when the text is
// Windows-1252 and the code page has no such character (a Greek letter).
std::string TypedCharacter(std::string_view text, char32_t typed);

// A text whose lines may each have come in either encoding, or both (a
// line that joins a UTF-8 file name to Windows-1252 labels), in UTF-8: every
// valid UTF-8 sequence as that character, every other byte as its
// Windows-1252 character. A UTF-8 text comes back as it is, a Windows-1252
// text that holds no UTF-8 sequence as Cp1252ToUtf8 gives it.
std::string MixedTextToUtf8(std::string_view text);

// Text as it is shown: the listing, messages, a terminal. Such text is read a
// character at a time as MixedTextToUtf8 reads it: each valid UTF-8 sequence
// is one character, every other byte one Windows-1252 character.
//
// Text read from a file may hold characters that must never reach a terminal
// raw (an escape sequence clears the screen or retitles the window): the C0
// controls, DEL, the C1 controls (U+0080 to U+009F in UTF-8, and the five
// bytes Windows-1252 leaves unassigned, which stand for them), the byte-order
// mark and the noncharacters U+FFFE and U+FFFF. The line feed stays, as does
// a carriage return before it (they end lines), and so does the tab: it starts
// no sequence, every terminal and the listing show it as blanks, and the
// system's own lines use it (words of matrix files never hold one).
// Windows-1252 letters (bytes 0x80 to 0x9F among them) stay letters.

// The text with every byte of each such character written as \xHH
// ("\x1B"); anything else as it was.
std::string VisibleText(std::string_view text);

// The columns the text takes once shown: a character made visible the four
// columns of each of its bytes' "\xHH", a line end none, any other character
// what CharacterColumns gives it (a tab one). Tables pad by these columns.
std::size_t DisplayColumns(std::string_view text);

// The length in bytes of the longest start of `text` that is shown in at most
// `columns` columns, cut between two characters; a character that takes no
// column stays with the one before it.
std::size_t DisplayColumnsPrefixLength(std::string_view text, std::size_t columns);

// The text with blanks added before it (alignRight) or after it until it is
// shown in `columns` columns; unchanged when it takes that many or more.
std::string PadToColumns(std::string_view text, std::size_t columns, bool alignRight);

// Whether the text holds a UTF-8 sequence of more than one byte.
bool HoldsUtf8Letter(std::string_view text);

// The Windows-1252 bytes of a text's characters; none when the code page
// lacks one of them (a Polish or Greek letter).
std::optional<std::string> Cp1252Text(std::string_view text);

// The bytes that put a pasted text into `text` so that the text keeps reading
// as it did, as TypedCharacter does for one character: the pasted characters
// in UTF-8 when `text` is UTF-8, else their Windows-1252 bytes; none when
// `text` is Windows-1252 and the code page lacks one of them.
std::optional<std::string> PastedText(std::string_view text, std::string_view pasted);

}  // namespace rtl
