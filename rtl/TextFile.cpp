#include "rtl/TextFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "rtl/Exception.h"
#include "rtl/ScopeGuard.h"

namespace rtl {
namespace {

constexpr size_t kBufferSize = 1 << 16;
// The bytes a writer gathers before it writes them: a block of the disk, so
// that a failing disk shows while the file is written, as with the C streams.
constexpr size_t kWriteBufferSize = 4096;

// The system's reason for the last failure; empty when it gave none.
std::string SystemReason() { return errno ? std::string(std::strerror(errno)) : std::string(); }

bool IsSeparator(int c) { return c >= 0 && c <= ' '; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The bytes of a regular file after the stream's position; none for an
// input whose size the system does not know.
std::optional<std::uint64_t> UnreadFileBytes(std::FILE* file) {
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const off_t position = ftello(file);
  if (position < 0) return std::nullopt;
  return status.st_size > position ? static_cast<std::uint64_t>(status.st_size - position) : 0;
}

}  // namespace

TextReader::TextReader(const std::string& fileName) : fileName_(fileName) {
  errno = 0;
  file_ = std::fopen(fileName.c_str(), "rb");
  if (!file_) throw EInOutError("Cannot open file " + fileName, SystemReason());
  buffer_.resize(kBufferSize);
}

TextReader TextReader::FromText(std::string text) {
  TextReader r;
  r.buffer_.assign(text.begin(), text.end());
  r.end_ = r.buffer_.size();
  return r;
}

TextReader::TextReader(TextReader&& o) noexcept
    : fileName_(std::move(o.fileName_)),
      file_(std::exchange(o.file_, nullptr)),
      buffer_(std::move(o.buffer_)),
      pos_(o.pos_),
      end_(o.end_),
      line_(o.line_),
      atLineStart_(o.atLineStart_),
      atFileStart_(o.atFileStart_) {}

TextReader::~TextReader() {
  if (file_) std::fclose(file_);
}

bool TextReader::Fill() {
  if (pos_ < end_) return true;
  if (!file_) return false;
  // A look-ahead's larger buffer goes once it has been read.
  if (buffer_.size() > kBufferSize) {
    buffer_.resize(kBufferSize);
    buffer_.shrink_to_fit();
  }
  errno = 0;
  size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (n == 0 && std::ferror(file_)) throw EInOutError("Error reading file " + fileName_, SystemReason());
  pos_ = 0;
  end_ = n;
  // The first read holds the whole mark unless the file is shorter than it.
  if (std::exchange(atFileStart_, false)) pos_ = n - WithoutByteOrderMark({buffer_.data(), n}).size();
  return pos_ < end_;
}

int TextReader::Peek() { return Fill() ? static_cast<unsigned char>(buffer_[pos_]) : -1; }

int TextReader::Read() {
  if (!Fill()) return -1;
  int c = static_cast<unsigned char>(buffer_[pos_++]);
  if (atLineStart_) {
    ++line_;
    atLineStart_ = false;
  }
  if (c == '\r' || c == '\n') {
    ConsumeLineEnd(c);
    return '\n';
  }
  return c;
}

// After a CR, a following LF belongs to the same line end.
void TextReader::ConsumeLineEnd(int c) {
  if (c == '\r' && Peek() == '\n') ++pos_;
  atLineStart_ = true;
}

bool TextReader::Eof() { return Peek() < 0; }

bool TextReader::Eoln() {
  int c = Peek();
  return c < 0 || c == '\r' || c == '\n';
}

bool TextReader::SeekEof() {
  for (int c = Peek(); c >= 0 && IsSeparator(c); c = Peek()) Read();
  return Eof();
}

bool TextReader::SeekEoln() {
  for (int c = Peek(); c == ' ' || c == '\t'; c = Peek()) Read();
  return Eoln();
}

bool TextReader::ReadLine(std::string& line, std::size_t limit) {
  line.clear();
  if (Eof()) return false;
  if (std::exchange(atLineStart_, false)) ++line_;
  // Takes the buffer's bytes up to the line end a run at a time.
  while (Fill()) {
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + end_;
    const char* stop = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
    const auto run = static_cast<std::size_t>(stop - begin);
    if (run > limit - line.size()) {
      const std::size_t cut = limit - line.size() + 1;
      line.append(begin, cut);
      pos_ += cut;
      return true;
    }
    line.append(begin, run);
    pos_ += run;
    if (stop != end) {
      ConsumeLineEnd(static_cast<unsigned char>(buffer_[pos_++]));
      return true;
    }
  }
  return true;
}

bool TextReader::ReadWord(std::string& word) {
  word.clear();
  if (SeekEof()) return false;
  for (int c = Peek(); c >= 0 && !IsSeparator(c); c = Peek()) word += static_cast<char>(Read());
  return true;
}

bool TextReader::HasAtLeast(std::uint64_t bytes, std::size_t lookAhead) {
  if (bytes == 0) return true;
  if (!Fill()) return false;
  const std::uint64_t buffered = end_ - pos_;
  if (bytes <= buffered) return true;
  if (!file_) return false;
  if (const std::optional<std::uint64_t> unread = UnreadFileBytes(file_)) return *unread >= bytes - buffered;
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, lookAhead));
  ReadAhead(wanted);
  return end_ - pos_ >= wanted;
}

void TextReader::ReadAhead(std::size_t bytes) {
  if (end_ - pos_ >= bytes) return;
  std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_), buffer_.begin() + static_cast<std::ptrdiff_t>(end_),
            buffer_.begin());
  end_ -= pos_;
  pos_ = 0;
  while (end_ < bytes) {
    // The buffer grows as the input gives bytes, not at once to what is asked.
    if (end_ == buffer_.size()) buffer_.resize(std::min(bytes, 2 * buffer_.size()));
    errno = 0;
    const size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (n == 0) {
      if (std::ferror(file_)) throw EInOutError("Error reading file " + fileName_, SystemReason());
      return;
    }
    end_ += n;
  }
}

TextWriter::TextWriter(const std::string& fileName, Mode mode)
    : fileName_(fileName),
      atomic_(fileName, mode == Mode::Append ? AtomicFile::Mode::Append : AtomicFile::Mode::Create) {
  buffer_.reserve(kWriteBufferSize);
}

// Writes the buffered bytes to the temporary file; a failed write drops the
// file, and the writer is closed.
void TextWriter::Flush() {
  const ScopeFail closed([this] {
    open_ = false;
    buffer_.clear();
  });
  atomic_.Write(buffer_);
  buffer_.clear();
}

void TextWriter::Write(std::string_view text) {
  if (!open_) throw EInOutError("File not open for writing: " + fileName_);
  buffer_.append(text);
  if (buffer_.size() >= kWriteBufferSize) Flush();
}

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

AtomicFile TextWriter::Complete() {
  if (!open_) throw EInOutError("File not open for writing: " + fileName_);
  Flush();
  open_ = false;
  return std::move(atomic_);
}

void TextWriter::Close() {
  if (!open_) return;
  Complete().Commit();
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

std::string ReadWholeFile(const std::string& fileName) {
  errno = 0;
  std::FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) throw EInOutError("Cannot open file " + fileName, SystemReason());
  std::string text;
  char buf[1 << 16];
  size_t n;
  errno = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  const bool failed = std::ferror(f);
  const std::string reason = SystemReason();
  std::fclose(f);
  if (failed) throw EInOutError("Error reading file " + fileName, reason);
  return text;
}

}  // namespace rtl
