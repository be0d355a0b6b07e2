/*
 * Splits matrix-file text into words and lines, and refuses a word, a line or a run of comment
 * lines that goes past its limit; each refusal ends with the input line where it was found.
 * TMatrixWords keeps the current line and a position in it. NextAnyWord scans with NextMatrixWord
 * and calls NextLine, which resets the position, whenever the line is used up. NextWord and
 * WordOnLine add the word-length check.
 */
#include "matrix/MatrixWords.h"

#include "matrix/Constu.h"
#include "rtl/Convert.h"
#include "rtl/TextChars.h"

namespace {

constexpr std::size_t kQuotedLength = 40;

// "<what> too long for a matrix file (more than 16777216 characters)".
std::string LengthRefusal(std::string_view what) {
  return std::string(what) + " too long for a matrix file (more than " +
         rtl::IntToStr(static_cast<std::int64_t>(kMatrixLineLimit)) + " characters)";
}

}  // namespace

std::string QuotedWord(std::string_view word) {
  const std::size_t quoted = rtl::LettersLength(word, kQuotedLength);
  // LettersLength gives the bytes of at most 40 letters; when those cover the whole word, it is
  // quoted unchanged.
  if (quoted == word.size()) return std::string(word);
  return std::string(word.substr(0, quoted)) + "...";
}

void CheckWordLength(std::string_view word, long line) {
  if (word.size() <= kMatrixWordLimit) return;
  throw E_Morvapc("Word too long to be a matrix item (more than " +
                  rtl::IntToStr(static_cast<std::int64_t>(kMatrixWordLimit)) + " characters): " + QuotedWord(word) +
                  OnInputLine(line));
}

bool ReadMatrixLine(rtl::TextReader& f, std::string& line) {
  if (!f.ReadLine(line, kMatrixLineLimit)) return false;
  // ReadLine is given the limit, but a line that comes back longer than it is still refused here.
  if (line.size() > kMatrixLineLimit) throw E_Morvapc(LengthRefusal("Line") + OnInputLine(f.LineNumber()));
  return true;
}

std::optional<std::string> TCommentLimit::TryTake(std::size_t length) {
  // This is checked before any count changes, so 65536 lines are taken and the next is refused; a
  // refusal leaves both counts as they were.
  if (lines_ == kMatrixCommentLineLimit) {
    return "Too many comment lines for a matrix file (more than " +
           rtl::IntToStr(static_cast<std::int64_t>(kMatrixCommentLineLimit)) + ")";
  }
  // Comparing against what remains keeps characters_ + length from overflowing; the added 1 is the
  // line end, so characters_ never passes the limit.
  if (length >= kMatrixLineLimit - characters_) return LengthRefusal("Comment lines");
  characters_ += length + 1;
  ++lines_;
  return std::nullopt;
}

void TCommentLimit::Take(std::size_t length, long line) {
  if (const std::optional<std::string> refusal = TryTake(length)) throw E_Morvapc(*refusal + OnInputLine(line));
}

std::string OnInputLine(long line) { return " on line " + rtl::IntToStr(line) + " of input file."; }

// The view points into line, so it is valid only while that text lives; at the line's end it is
// empty, with pos at line.size().
std::string_view NextMatrixWord(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && IsMatrixWordSeparator(line[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < line.size() && !IsMatrixWordSeparator(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

bool TMatrixWords::NextLine() {
  pos_ = 0;
  return ReadMatrixLine(f_, line_);
}

bool TMatrixWords::WordOnLine(std::string_view& word) {
  word = NextMatrixWord(line_, pos_);
  CheckWordLength(word, FileLine());
  return !word.empty();
}

bool TMatrixWords::NextWord(std::string_view& word) {
  if (!NextAnyWord(word)) return false;
  CheckWordLength(word, FileLine());
  return true;
}

bool TMatrixWords::NextAnyWord(std::string_view& word) {
  // Empty lines and lines of separators only are read past; at the end of the file, word is left
  // empty.
  while ((word = NextMatrixWord(line_, pos_)).empty()) {
    if (!NextLine()) return false;
  }
  return true;
}

bool TMatrixWords::LineUsedUp() {
  while (pos_ < line_.size() && IsMatrixWordSeparator(line_[pos_])) ++pos_;
  return pos_ >= line_.size();
}

// Counts on a copy of pos_, so the position does not move; word lengths are not checked.
std::int32_t TMatrixWords::WordsLeft() const {
  std::int32_t count = 0;
  std::size_t pos = pos_;
  while (!NextMatrixWord(line_, pos).empty()) ++count;
  return count;
}
