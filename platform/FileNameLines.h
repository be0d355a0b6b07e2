#pragma once
// A file name too long for the width a window gives it, shown whole on
// several lines rather than cut, or on a few lines without its middle; and
// messages that hold such names, kept to the lines a screen can show.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The name broken into lines no wider than `width` as `widthOf` measures a
// text. A line ends after the last '/' that fits on it (a name is read
// most easily by its folders); a part without one that fits is cut between
// two characters, and a line holds at least one character. The lines joined
// give the name back.
std::vector<std::string> FileNameLines(std::string_view name, int width,
                                       const std::function<int(std::string_view)>& widthOf);

// The name on at most `maxLines` lines (at least two) of that width. A name
// that needs more keeps its first lines, broken as above, and its last lines,
// broken alike from the end (so the file's own name stays whole where it
// fits); the middle is left out, marked by kElision at the end of the last
// line from the start.
std::vector<std::string> FileNameLines(std::string_view name, int width,
                                       const std::function<int(std::string_view)>& widthOf, std::size_t maxLines);
inline constexpr std::string_view kElision = "...";

// The lines as one text, a line break ("\n") between two.
std::string JoinedLines(const std::vector<std::string>& lines);

// A message as a box shows it, on at most `maxLines` lines (at least three)
// no wider than `width`: each of its paragraphs (the texts between its line
// breaks) broken after the last blank or '/' that fits, and a word wider than
// a line (a long file name, say) cut between two characters. A message that
// needs more lines shortens its longest paragraphs, each keeping its first and
// last lines with a line kElision for those left out, so that a short one (the
// reason between a long command and a long name) shows whole. When every
// paragraph is down to three lines and more are needed, the message keeps its
// first and last lines alike.
std::vector<std::string> MessageLines(std::string_view message, int width,
                                      const std::function<int(std::string_view)>& widthOf, std::size_t maxLines);

}  // namespace plat
