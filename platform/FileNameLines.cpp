#include "platform/FileNameLines.h"

#include <algorithm>

#include "rtl/TextChars.h"

namespace plat {

namespace {

// Length in bytes of the longest start of `text` that fits, at least one character.
std::size_t FittingLength(std::string_view text, int width, const std::function<int(std::string_view)>& widthOf) {
  std::size_t fits = rtl::NextCharacter(text, 0);
  for (std::size_t next = rtl::NextCharacter(text, fits); fits < text.size() && widthOf(text.substr(0, next)) <= width;
       next = rtl::NextCharacter(text, next)) {
    fits = next;
  }
  return fits;
}

// The text broken into lines no wider than `width`: a line ends after the
// last of the `breakAfter` characters that fits on it (not one that starts
// it), else between two characters.
std::vector<std::string> BrokenLines(std::string_view text, int width,
                                     const std::function<int(std::string_view)>& widthOf, std::string_view breakAfter) {
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (widthOf(rest) > width) {
    std::size_t cut = FittingLength(rest, width, widthOf);
    const std::size_t mark = rest.substr(0, cut).find_last_of(breakAfter);
    if (mark != std::string_view::npos && mark > 0) cut = mark + 1;
    if (cut >= rest.size()) break;
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  lines.emplace_back(rest);
  return lines;
}

// Start in bytes of the longest end of `text` that fits, at least one character.
std::size_t FittingStart(std::string_view text, int width, const std::function<int(std::string_view)>& widthOf) {
  std::size_t start = rtl::PreviousCharacter(text, text.size());
  for (std::size_t prev = rtl::PreviousCharacter(text, start); start > 0 && widthOf(text.substr(prev)) <= width;
       prev = rtl::PreviousCharacter(text, prev)) {
    start = prev;
  }
  return start;
}

// The last `count` lines of the name, broken from its end: a line starts
// after the first '/' of the end that fits. Returns where the first of them starts.
std::size_t LastLines(std::string_view name, int width, const std::function<int(std::string_view)>& widthOf,
                      std::size_t count, std::vector<std::string>& lines) {
  std::size_t start = name.size();
  for (std::size_t n = 0; n < count && start > 0; ++n) {
    const std::string_view rest = name.substr(0, start);
    std::size_t cut = FittingStart(rest, width, widthOf);
    const std::size_t slash = rest.find('/', cut);
    if (cut > 0 && slash != std::string_view::npos && slash + 1 < rest.size()) cut = slash + 1;
    lines.emplace(lines.begin(), rest.substr(cut));
    start = cut;
  }
  return start;
}

}  // namespace

std::vector<std::string> FileNameLines(std::string_view name, int width,
                                       const std::function<int(std::string_view)>& widthOf) {
  return BrokenLines(name, width, widthOf, "/");
}

std::vector<std::string> FileNameLines(std::string_view name, int width,
                                       const std::function<int(std::string_view)>& widthOf, std::size_t maxLines) {
  std::vector<std::string> lines = FileNameLines(name, width, widthOf);
  maxLines = std::max<std::size_t>(maxLines, 2);
  if (lines.size() <= maxLines) return lines;
  const std::size_t headCount = maxLines / 2;
  std::vector<std::string> tail;
  const std::size_t tailStart = LastLines(name, width, widthOf, maxLines - headCount, tail);
  lines.resize(headCount - 1);
  std::size_t headEnd = 0;
  for (const std::string& line : lines) headEnd += line.size();
  // The last line from the start holds what fits beside the mark.
  const std::string_view middle = name.substr(headEnd, tailStart > headEnd ? tailStart - headEnd : 0);
  const int room = width - widthOf(kElision);
  std::size_t kept = middle.empty() ? 0 : FittingLength(middle, room, widthOf);
  if (!middle.empty() && widthOf(middle.substr(0, kept)) > room) kept = 0;
  lines.push_back(std::string(middle.substr(0, kept)) + std::string(kElision));
  lines.insert(lines.end(), tail.begin(), tail.end());
  return lines;
}

std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

namespace {

// The message's paragraphs (the texts between its line breaks), each broken
// into lines no wider than `width`.
std::vector<std::vector<std::string>> Paragraphs(std::string_view message, int width,
                                                 const std::function<int(std::string_view)>& widthOf) {
  std::vector<std::vector<std::string>> paragraphs;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = message.find('\n', start);
    std::string_view line = message.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    paragraphs.push_back(BrokenLines(line, width, widthOf, " /"));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return paragraphs;
}

// The first and last of the lines, `kept` of them, a line kElision between
// them standing for those left out.
std::vector<std::string> EndsKept(const std::vector<std::string>& lines, std::size_t kept) {
  if (lines.size() <= kept) return lines;
  const std::size_t headCount = (kept - 1) / 2;
  const std::size_t tailCount = kept - 1 - headCount;
  std::vector<std::string> ends(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(headCount));
  ends.emplace_back(kElision);
  ends.insert(ends.end(), lines.end() - static_cast<std::ptrdiff_t>(tailCount), lines.end());
  return ends;
}

// The shortest a long paragraph is made: its first line, the mark and its last line.
constexpr std::size_t kShortestParagraph = 3;

}  // namespace

std::vector<std::string> MessageLines(std::string_view message, int width,
                                      const std::function<int(std::string_view)>& widthOf, std::size_t maxLines) {
  const std::vector<std::vector<std::string>> paragraphs = Paragraphs(message, width, widthOf);
  maxLines = std::max(maxLines, kShortestParagraph);
  // The longest paragraph gives up a line until the message fits, or until
  // none is longer than the shortest a paragraph is made.
  std::vector<std::size_t> kept;
  std::size_t total = 0;
  for (const auto& lines : paragraphs) {
    kept.push_back(lines.size());
    total += lines.size();
  }
  while (total > maxLines) {
    const auto longest = std::max_element(kept.begin(), kept.end());
    if (*longest <= kShortestParagraph) break;
    --*longest;
    --total;
  }
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    for (std::string& line : EndsKept(paragraphs[i], kept[i])) lines.push_back(std::move(line));
  }
  return EndsKept(lines, maxLines);
}

}  // namespace plat
