// What qmbrun shows of text read from files: labels, comments and quoted
// words reach the listing and standard error with their control characters
// made visible, tables are padded by the columns their labels are shown in,
// and a terminal is sent UTF-8 alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Qmbrun.h"
#include "tests/support/ShownColumns.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using shown::ColumnsOf;
using shown::Utf8CodePoints;
using shown::WordEnds;

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// What in shown text would reach a terminal raw: a C0 control other than the
// line feed (and the form feed between a listing's sections), DEL, and in
// UTF-8 text a C1 control, in Windows-1252 text a byte that stands for one.
std::string RawControls(std::string_view text, bool formFeeds) {
  std::string found;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool allowed = c == '\n' || (formFeeds && c == '\f');
    if ((byte < 0x20 && !allowed) || byte == 0x7F) found += "byte " + std::to_string(byte) + "; ";
  }
  if (const std::optional<std::u32string> points = Utf8CodePoints(text)) {
    for (const char32_t u : *points) {
      if (u >= 0x80 && u < 0xA0) found += "U+" + std::to_string(static_cast<unsigned>(u)) + "; ";
    }
  } else {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) {
        found += "unassigned byte " + std::to_string(byte) + "; ";
      }
    }
  }
  return found;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Labels and comments with escape sequences, a window title, backspaces, DEL
// and C1 controls (in UTF-8, and as a Windows-1252 byte that stands for one),
// and a value word holding an escape sequence that stops the batch.
TEST(QmbrunText, ControlCharactersFromFilesAreShownVisiblyInTheListingAndTheMessages) {
  const fs::path folder = qmbtest::FreshFolder("tools/qmbrun-text/controls");
  WriteFile(folder / "controls.qmx",
            "\" clear \x1B[2J title \x1B]0;pwned\x07 back\b\b\r\n"
            "1 3L 2L 0\r\n"
            "ab\x1B[31mc d\bx e\xC2\x9B"
            "f\x7F\r\n"
            "g\x81h i\r\n"
            "1 2\r\n3 4\r\n5 6\r\n");
  WriteFile(folder / "bad.qmx", "1 1 1 0\r\nx\x1B[2J\b\r\n");
  WriteFile(folder / "run.qmb", "*OUTPUT O=controls.qmx\r\n*OUTPUT O=bad.qmx\r\n");

  const qmbtest::Outcome run = qmbtest::Run(folder, "run.qmb");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(RawControls(run.raw, true), "") << run.raw;
  EXPECT_EQ(RawControls(run.err, false), "") << run.err;

  const std::vector<std::string> lines = Lines(run.raw);
  const auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("  clear \\x1B[2J title \\x1B]0;pwned\\x07 back\\x08\\x08")) << run.raw;
  // The labels are right-aligned by what is shown: 11, 6 and 14 columns.
  EXPECT_TRUE(has("   ab\\x1B[31mc  |   1.0000   2.0000")) << run.raw;
  EXPECT_TRUE(has("        d\\x08x  |   3.0000   4.0000")) << run.raw;
  EXPECT_TRUE(has("e\\xC2\\x9Bf\\x7F  |   5.0000   6.0000")) << run.raw;
  EXPECT_TRUE(Holds(run.raw, "g\\x81h")) << run.raw;

  const std::string quoted = "Problem in reading value: x\\x1B[2J\\x08";
  EXPECT_TRUE(Holds(run.err, "line 2 (*OUTPUT O=bad.qmx): " + quoted)) << run.err;
  EXPECT_TRUE(Holds(run.raw, "Run stopped: " + quoted)) << run.raw;
}

// Files of random bytes, read as matrix files: whatever the error quotes of
// them reaches standard error in UTF-8 and the listing without a raw control.
TEST(QmbrunText, ARandomFileIsQuotedWithItsControlCharactersMadeVisible) {
  const fs::path folder = qmbtest::FreshFolder("tools/qmbrun-text/random");
  WriteFile(folder / "run.qmb", "*OUTPUT O=random.qmx\r\n");
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 generator(seed);
    std::string bytes(4096, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    WriteFile(folder / "random.qmx", bytes);

    const qmbtest::Outcome run = qmbtest::Run(folder, "run.qmb");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Holds(run.raw, "Run stopped: ")) << run.raw;
    EXPECT_TRUE(Utf8CodePoints(run.err)) << "messages in UTF-8: " << run.err;
    EXPECT_EQ(RawControls(run.err, false), "") << run.err;
    EXPECT_EQ(RawControls(run.raw, false), "") << run.raw;
  }
}

// The lines of the tables in a listing: those holding a bar, and the heading
// and rule line above each table's first row.
struct TTable {
  std::string heading;
  std::string rule;
  std::vector<std::string> rows;
};

std::vector<TTable> TablesOf(const std::vector<std::string>& lines) {
  std::vector<TTable> tables;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].find('|') == std::string::npos) continue;
    if (k >= 2 && lines[k - 1].find('|') == std::string::npos) tables.push_back({lines[k - 2], lines[k - 1], {}});
    if (!tables.empty()) tables.back().rows.push_back(lines[k]);
  }
  return tables;
}

// Chinese and emoji labels take two columns a letter on the terminal and in the
// listing window, a combining accent none: OUTPUT pads by those columns, so its
// bars and values stand in line.
TEST(QmbrunText, OutputsTablesKeepChineseAndEmojiLabelsInLine) {
  const std::string rows =
      "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80x Zu\xCC\x88rich \xE9\x95\xBF\xE9\xA2\x88\xE9\xB9\xBF\xF0\x9F\xA6\x92";
  const fs::path folder = qmbtest::FreshFolder("tools/qmbrun-text/wide");
  WriteFile(folder / "wide.qmx", "1 4L 3L 0\r\n" + rows +
                                     "\r\n"
                                     "\xE9\x95\xBF\xE5\xBA\xA6 \xF0\x9F\x98\x80 Breite\r\n"
                                     "1.5 2.25 3\r\n3 4 5\r\n5 6 7\r\n7 8 9\r\n"
                                     "2 4L 4 0\r\n" +
                                     rows + "\r\n0\r\n1 0\r\n2 3 0\r\n4 5 6 0\r\n");
  WriteFile(folder / "run.qmb", "*OUTPUT O=wide.qmx\r\n*OUTPUT O=wide.qmx PW=30\r\n");

  const qmbtest::Outcome run = qmbtest::Run(folder, "run.qmb");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<TTable> tables = TablesOf(Lines(run.raw));
  ASSERT_GE(tables.size(), 4u) << run.raw;
  for (const TTable& table : tables) {
    SCOPED_TRACE(table.heading);
    ASSERT_FALSE(table.rows.empty());
    // The widest row label, 长颈鹿🦒, takes 8 columns.
    const std::size_t bar = ColumnsOf(table.rows[0].substr(0, table.rows[0].find('|')));
    EXPECT_GE(bar, 8u);
    // Each word of a row (its label, the bar, its values) ends where that of
    // the longest row, the last, ends.
    const std::vector<std::size_t> widest = WordEnds(table.rows.back());
    for (const std::string& row : table.rows) {
      EXPECT_EQ(ColumnsOf(row.substr(0, row.find('|'))), bar) << row;
      const std::vector<std::size_t> ends = WordEnds(row);
      ASSERT_LE(ends.size(), widest.size()) << row;
      EXPECT_EQ(ends,
                std::vector<std::size_t>(widest.begin(), widest.begin() + static_cast<std::ptrdiff_t>(ends.size())))
          << row;
    }
    // The heading's labels are padded to the columns of the rule below them:
    // a symmetric page's heading is one blank longer, its bar one to the left.
    const bool symmetric = WordEnds(table.rows.front()).size() != widest.size();
    EXPECT_EQ(ColumnsOf(table.heading) + (symmetric ? 1 : 2), ColumnsOf(table.rule)) << table.heading;
  }
}

// Runs qmbrun in `folder` with its standard output on a terminal (a
// pseudo-terminal that passes bytes as they come) and its standard error in
// messages.txt; gives what the terminal received.
std::string RunOnATerminal(const fs::path& folder, const std::string& batch) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    if (!entry.starts_with("XDG_CONFIG_HOME=") && !entry.starts_with("SOURCE_DATE_EPOCH=")) {
      environment.emplace_back(entry);
    }
  }
  environment.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
  environment.push_back("SOURCE_DATE_EPOCH=0");
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string folderName = folder.string();
  const std::string messages = (folder / "messages.txt").string();

  int terminal = -1;
  int program = -1;
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&terminal, &program, nullptr, &raw, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (chdir(folderName.c_str()) != 0 || err < 0 || in < 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(program, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(terminal);
    close(program);
    execle(QMBRUN, QMBRUN, batch.c_str(), static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
  close(program);
  std::string received;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n > 0) {
      received.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program has closed the terminal
    }
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return received;
}

// Windows-1252 labels holding bytes 0x80 to 0x9F (letters there, controls
// to some terminals): a terminal gets them as UTF-8 letters, while the
// listing written to a file keeps the bytes of the listing-file format.
TEST(QmbrunText, ATerminalGetsTheListingInUtf8AndAFileKeepsItsBytes) {
  const fs::path folder = qmbtest::FreshFolder("tools/qmbrun-text/terminal");
  WriteFile(folder / "cp1252.qmx",
            "1 2L 1 0\r\nPr\x9B"
            "f \x80uro\r\n1\r\n2\r\n");
  WriteFile(folder / "run.qmb", "*OUTPUT O=cp1252.qmx\r\n");

  const std::string shown = RunOnATerminal(folder, "run.qmb");
  EXPECT_TRUE(Utf8CodePoints(shown)) << shown;
  EXPECT_EQ(RawControls(shown, true), "") << shown;
  EXPECT_TRUE(Holds(shown,
                    "Pr\xE2\x80\xBA"
                    "f  |   1.0000"))
      << shown;
  EXPECT_TRUE(Holds(shown,
                    "\xE2\x82\xAC"
                    "uro  |   2.0000"))
      << shown;

  const qmbtest::Outcome file = qmbtest::Run(folder, "run.qmb");
  EXPECT_EQ(file.status, 0);
  EXPECT_TRUE(Holds(file.raw,
                    "Pr\x9B"
                    "f  |   1.0000"))
      << file.raw;
  EXPECT_TRUE(Holds(file.raw, "\x80uro  |   2.0000")) << file.raw;
}

}  // namespace
