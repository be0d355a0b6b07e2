/*
 * Turns qmbrun's command words into options. Leading words that start with "--" are read as
 * options until a bare "--" or the first other word. That word is the batch file, and every word
 * after it is quoted and joined with spaces into the parameters. The first wrong option stops
 * parsing with options.error set. --help and --version skip the batch-file check. The usage and
 * help texts differ when built without windows.
 */
#include "tools/qmbrun/QmbrunOptions.h"

#include <optional>
#include <string_view>

#include "shell/Batchu.h"

namespace {

// Only these exact lowercase names match; any other gives nothing, which the caller turns into an
// error.
std::optional<TPlotFileFormat> PlotFormatNamed(std::string_view name) {
  if (name == "pdf") return TPlotFileFormat::Pdf;
  if (name == "png") return TPlotFileFormat::Png;
  if (name == "emf") return TPlotFileFormat::Emf;
  return std::nullopt;
}

// The value of an option given as "--name=value" or as "--name value"; moves
// past the value's word. Nothing when the option has no value.
std::optional<std::string> OptionValue(const std::vector<std::string>& words, std::size_t& i, std::string_view name) {
  const std::string& word = words[i];
  // "--plots=out" gives "out", and "--plots=" gives an empty value. The size check keeps
  // word[name.size()] inside the word.
  if (word.size() > name.size() && word.compare(0, name.size(), name) == 0 && word[name.size()] == '=') {
    return word.substr(name.size() + 1);
  }
  // When the option is the last word there is no value. Otherwise the next word is taken whatever
  // it is: in "--plots --overwrite", "--overwrite" becomes the folder.
  if (i + 1 >= words.size()) return std::nullopt;
  return words[++i];
}

bool IsOption(std::string_view word, std::string_view name) {
  // Matches the bare name or name followed by "=", so "--plotsx" is not "--plots".
  return word == name || (word.size() > name.size() && word.substr(0, name.size()) == name && word[name.size()] == '=');
}

// Reads the option at words[i]; false with the error set when it is wrong.
bool ReadOption(const std::vector<std::string>& words, std::size_t& i, bool withWindows, TQmbrunOptions& options) {
  const std::string& word = words[i];
  if (word == "--help") {
    options.help = true;
  } else if (word == "--version") {
    options.version = true;
  } else if (word == "--overwrite") {
    options.overwrite = true;
  } else if (withWindows && IsOption(word, "--plots")) {
    const auto folder = OptionValue(words, i, "--plots");
    // Both a missing value and "--plots=" fail here.
    if (!folder || folder->empty()) {
      options.error = "--plots needs the folder to save the plots in";
      return false;
    }
    options.plotsFolder = *folder;
  } else if (withWindows && IsOption(word, "--plot-format")) {
    const auto name = OptionValue(words, i, "--plot-format");
    // A missing value and an unknown name give the same error.
    const auto format = name ? PlotFormatNamed(*name) : std::nullopt;
    if (!format) {
      options.error = "--plot-format takes pdf, png or emf";
      return false;
    }
    options.plotFormat = *format;
  } else if (!withWindows && (IsOption(word, "--plots") || IsOption(word, "--plot-format"))) {
    // With no "=" the whole word is named; "--plots=x" reports "--plots".
    options.error = word.substr(0, word.find('=')) + " is not available: this qmbrun was built without windows";
    return false;
  } else {
    // Any other word starting with "--", such as "--verbose", ends parsing.
    options.error = "unknown option " + word;
    return false;
  }
  return true;
}

}  // namespace

TQmbrunOptions ParseQmbrunArguments(const std::vector<std::string>& words, bool withWindows) {
  TQmbrunOptions options;
  std::size_t i = 0;
  // ReadOption may step i onto the option's value, and ++i then moves past it. A word with a
  // single dash is not an option and becomes the batch file.
  for (; i < words.size() && words[i].starts_with("--"); ++i) {
    if (words[i] == "--") {
      // Skipping "--" lets a batch file whose name starts with "--" follow it.
      ++i;
      break;
    }
    // Returns at the first error, with the fields read so far left set.
    if (!ReadOption(words, i, withWindows, options)) return options;
  }
  // --help or --version needs no batch file, but an option error found earlier still wins.
  if (options.help || options.version) return options;
  if (i >= words.size()) {
    options.error = "no batch file given";
    return options;
  }
  options.batchFile = words[i];
  for (++i; i < words.size(); ++i) {
    // The separator goes only between parameters, so two words give "p1 p2" with no trailing
    // space.
    if (!options.parameters.empty()) options.parameters += ' ';
    options.parameters += QuoteBatchParameter(words[i]);
  }
  return options;
}

std::string QmbrunUsage(bool withWindows) {
  // The windowed usage lists the plot options.
  return withWindows ? "usage: qmbrun [--overwrite] [--plots DIR [--plot-format pdf|png|emf]] FILE.QMB [p1 ... p9]"
                     : "usage: qmbrun [--overwrite] FILE.QMB [p1 ... p9]";
}

std::string QmbrunHelp(bool withWindows) {
  std::string text = QmbrunUsage(withWindows) +
                     "\n"
                     "\n"
                     "Runs the commands of a batch file one after another, without windows.\n"
                     "p1 to p9 stand for %1 to %9 in the batch file.\n"
                     "\n"
                     "The listing goes to standard output as the commands write it. Messages\n"
                     "go to standard error, each naming the batch line it came from; while a\n"
                     "module runs, its progress shows there when standard error is a terminal.\n"
                     "\n"
                     "Options:\n"
                     "  --overwrite        write over output files that exist. Without it the\n"
                     "                     batch stops at an existing output file, unless the\n"
                     "                     setting OverWrite, or OW=O (overwrite) or OW=A (append)\n"
                     "                     in a *CONFIG command of the batch, says what to do.\n";
  // The plot options are described only when they can be used.
  if (withWindows) {
    text +=
        "  --plots DIR        save the pages of every plot window a graphics module\n"
        "                     opens in the folder DIR, named after the listing's\n"
        "                     section (Tree-2.pdf), and list the files' names.\n"
        "                     Without it the listing says that the plot was not saved.\n"
        "                     Existing files follow the rule of output files; a\n"
        "                     picture is never appended to.\n"
        "  --plot-format FMT  pdf (one document, a page for each page the window can\n"
        "                     show: each matrix, each page of a tall tree; the\n"
        "                     default), png (150 dpi) or emf: a file for each page\n"
        "                     (Tree-2-p2.png), as large as a printed page\n";
  } else {
    text +=
        "  (--plots and --plot-format are not available: this qmbrun was built without\n"
        "  windows, so it has no graphics modules and saves no plots.)\n";
  }
  // The tail is shared by both builds.
  text +=
      "  --help             show this help and exit\n"
      "  --version          show the version and exit\n"
      "\n"
      "Settings come from morva.ini (in $XDG_CONFIG_HOME/morva/); nothing is written\n"
      "back. A settings file reached through another user's link in a folder that\n"
      "all may write, or one of another user's there, is not read: the defaults\n"
      "hold, and a warning says why. With SOURCE_DATE_EPOCH set, the listing's\n"
      "dates, the random seed and the date inside saved PDF plots come from that\n"
      "moment, so runs can be compared.\n"
      "\n"
      "Exit status: 0 when every command ran, 1 otherwise.\n";
  return text;
}
