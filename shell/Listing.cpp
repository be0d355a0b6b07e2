/*
 * Implements the listing's sections and the notebook model that owns them. Every incoming text
 * passes through TakeText: it is split into lines, its control characters are made visible, its
 * encoding is noted, and it is converted to UTF-8 and cut into paragraphs that fit the paragraph
 * list. A section either inserts those paragraphs into its TParaList or, while streaming, holds
 * them until the save encoding is settled and then passes them to a sink. TListingModel keeps the
 * sections in page order, with page n being sections_[n-1], and numbers the runs. It sends a run's
 * lines through a weak target, so lines for a deleted section are dropped. File, print and
 * streamed text are all built from the sections' paragraphs; StreamSections must come before
 * NewSection for a section to stream.
 */
#include "shell/Listing.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <utility>

#include "controls/editor/EditError.h"
#include "matrix/Constu.h"
#include "rtl/Format.h"
#include "rtl/TextChars.h"
#include "rtl/TextFile.h"

namespace {

constexpr char FormFeed = '\f';
constexpr std::uint16_t UndoBufferSize = 8192;

// Any code other than eeNone raises, so an insertion the paragraph list refuses is never silently
// lost.
void Check(std::uint16_t code) {
  if (code != eeNone) RaiseEditError(code);
}

// The lines of a text: a line break (CR LF, LF or a lone CR) ends one.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
  size_t start = 0;
  for (;;) {
    // find_first_of gives npos when no break is left, and min clamps that to the text's end, which
    // marks the last line.
    const size_t lineEnd = std::min(text.find_first_of("\r\n", start), text.size());
    visit(text.substr(start, lineEnd - start));
    if (lineEnd == text.size()) return;
    // CR LF counts as one break, so "a\r\nb" visits "a" and "b". A text ending in a break visits a
    // trailing empty line, and an empty text visits one empty line.
    start = lineEnd + (text.compare(lineEnd, 2, "\r\n") == 0 ? 2 : 1);
  }
}

// The length of the longest start of a UTF-8 text of at most `room` bytes
// that ends between two characters, its first character at least.
size_t CharactersWithin(std::string_view text, size_t room) {
  size_t end = 0;
  for (const rtl::TCharacter& c : rtl::Characters(text)) {
    // The first character is always taken, even when it is wider than room, so a non-empty line
    // never yields an empty piece and ForEachPiece always moves on.
    if (end > 0 && c.offset + c.length > room) break;
    end = c.offset + c.length;
  }
  return end;
}

// The paragraphs a line makes: a line longer than a paragraph may be goes on
// in the next, cut between two letters; a letter longer than a paragraph (a
// character under thousands of marks) is cut between its characters.
template <class Add>
void ForEachPiece(std::string_view line, std::int32_t limit, Add add) {
  const auto room = static_cast<size_t>(limit);
  // A do-while, so an empty line still adds one empty paragraph.
  do {
    // LettersLength gives the bytes of the whole letters that fit in room; it is zero only when
    // the first letter alone is too long.
    size_t piece = rtl::LettersLength(line, SIZE_MAX, room);
    if (piece == 0 && !line.empty()) piece = CharactersWithin(line, room);
    add(line.substr(0, piece));
    line.remove_prefix(piece);
  } while (!line.empty());
}

constexpr std::string_view LineEnd = "\r\n";

void AppendParagraphs(std::string& text, const std::vector<std::string>& paragraphs, std::string_view lineEnd) {
  for (const std::string& paragraph : paragraphs) text.append(paragraph).append(lineEnd);
}

void WriteFile(const std::string& fileName, const std::string& text) {
  rtl::TextWriter file(fileName);
  file.Write(text);
  file.Close();
}

void AppendPrintLines(std::vector<std::string>& lines, const TListingSection& section, std::int32_t indent) {
  // A negative indent prints without blanks.
  const std::string blanks(static_cast<size_t>(std::max(indent, 0)), ' ');
  for (const std::string& paragraph : section.Paragraphs()) lines.push_back(blanks + paragraph);
}

}  // namespace

TListingSection::TListingSection(std::string caption, bool wordWrap, std::string_view firstParagraph,
                                 std::shared_ptr<TParaList> text)
    : caption_(std::move(caption)),
      text_(text ? std::move(text) : std::make_shared<TParaList>(nullptr, wordWrap, UndoBufferSize)) {
  if (firstParagraph.empty()) return;
  // The first part goes into paragraph 1 at column 1; the parts that follow become new paragraphs
  // after the last one.
  TakeText(firstParagraph, [this, first = true](std::string_view part) mutable {
    Check(first ? text_->InsertText(nullptr, 1, 1, part) : text_->InsertParagraph(nullptr, ParagraphCount() + 1, part));
    first = false;
  });
}

template <class Add>
void TListingSection::TakeText(std::string_view text, Add add) {
  ForEachLine(text, [&](std::string_view line) {
    const std::string shown = rtl::VisibleText(line);
    // Both flags only ever turn on and stay on for the section's life; FileParagraphs and
    // ReleaseHeld decide the encoding from them.
    tookCp1252_ = tookCp1252_ || !rtl::IsUtf8(shown);
    tookUtf8Letters_ = tookUtf8Letters_ || rtl::HoldsUtf8Letter(shown);
    ForEachPiece(rtl::MixedTextToUtf8(shown), text_->ParaLengthLimit(), add);
  });
}

std::int32_t TListingSection::ParagraphCount() const { return text_->ParagraphCount(); }

std::string TListingSection::Paragraph(std::int32_t n) const {
  const TParaNode* node = text_->GetParagraph(n);
  return node == nullptr ? std::string() : std::string(node->Text());
}

std::vector<std::string> TListingSection::Paragraphs() const {
  std::vector<std::string> paragraphs;
  for (const TParaNode* node = text_->GetParagraph(1); node != nullptr; node = node->Next()) {
    paragraphs.emplace_back(node->Text());
  }
  return paragraphs;
}

std::vector<std::string> TListingSection::FileParagraphs() const {
  std::vector<std::string> paragraphs = Paragraphs();
  // Only a section that took Windows-1252 and no UTF-8 letter goes back to the code page.
  if (!tookCp1252_ || tookUtf8Letters_) return paragraphs;
  std::vector<std::string> cp1252;
  for (const std::string& paragraph : paragraphs) {
    std::optional<std::string> bytes = rtl::Cp1252Text(paragraph);
    if (!bytes) return paragraphs;  // a letter the code page lacks: the whole section in UTF-8
    cp1252.push_back(std::move(*bytes));
  }
  return cp1252;
}

void TListingSection::WriteLine(std::string_view text) {
  if (sink_) {
    TakeText(text, [this](std::string_view part) {
      held_.emplace_back(part);
      heldBytes_ += part.size();
    });
    ReleaseHeld(false);
    return;
  }
  // Inserting at position ParagraphCount() puts the line before the last paragraph. With
  // paragraphs "h" and "", writing "x" gives "h", "x", "".
  TakeText(text, [this](std::string_view part) { Check(text_->InsertParagraph(nullptr, ParagraphCount(), part)); });
}

void TListingSection::StreamTo(TParagraphSink sink, bool utf8) {
  sink_ = std::move(sink);
  streamUtf8_ = utf8;
}

void TListingSection::EndStream() {
  if (!sink_) return;
  ReleaseHeld(true);
  // Outside streaming, this empty last paragraph is the one that WriteLine keeps below the lines.
  sink_({});  // the empty last paragraph that each line leaves after it
  sink_ = nullptr;
}

// A section is saved in UTF-8 once a line brought a UTF-8 letter, and plain
// ASCII reads the same either way: such paragraphs go at once. After a line
// in Windows-1252 the section is saved in that code page, unless a later line
// brings a UTF-8 letter or one of its letters is not in the code page: its
// paragraphs wait for the section's end, or settle in Windows-1252 once too
// many wait.
void TListingSection::ReleaseHeld(bool ending) {
  const bool undecided = !streamUtf8_ && tookCp1252_ && !tookUtf8Letters_ && !keptCp1252_;
  // While undecided, paragraphs wait until the section ends or until more than kStreamHeldBytes (1
  // MiB) are held.
  if (undecided && !ending && heldBytes_ <= kStreamHeldBytes) return;
  // Once set, undecided stays false, so every later paragraph goes out in the code page, or in
  // UTF-8 when the code page lacks one of its letters.
  if (undecided && !ending) keptCp1252_ = true;
  std::vector<std::string> bytes;
  bytes.reserve(held_.size());
  for (const std::string& paragraph : held_) {
    const bool toCp1252 = !streamUtf8_ && (keptCp1252_ || undecided);
    std::optional<std::string> cp1252 = toCp1252 ? rtl::Cp1252Text(paragraph) : std::nullopt;
    if (undecided && !keptCp1252_ && !cp1252) {
      // This reuses all the held paragraphs unconverted, including those already converted in this
      // loop, so the section does not mix the two encodings.
      bytes.assign(held_.begin(), held_.end());  // a letter the code page lacks: the section in UTF-8
      break;
    }
    bytes.push_back(cp1252 ? std::move(*cp1252) : paragraph);
  }
  held_.clear();
  heldBytes_ = 0;
  for (const std::string& paragraph : bytes) sink_(paragraph);
}

void TListingSection::AddParagraph(std::string_view text) {
  TakeText(text, [this](std::string_view part) { Check(text_->InsertParagraph(nullptr, ParagraphCount() + 1, part)); });
}

// The header clock defaults to the machine's local time; SetClock can replace it.
TListingModel::TListingModel(std::string version) : version_(std::move(version)), clock_(LocalDateTime) {}

// For example, 39 pages give 8 rows, while 40 pages give 5.
std::int32_t TabRowsFor(std::int32_t pages) { return pages < 40 ? pages / 5 + 1 : pages / 10 + 1; }

std::int32_t TListingModel::TabRows() const { return TabRowsFor(PageCount()); }

void TListingModel::SelectPage(std::int32_t page) {
  if (page >= 0 && page < PageCount()) currentPage_ = page;
}

const TListingSection* TListingModel::Section(std::int32_t page) const {
  // Page 0 is the Version page and has no section.
  if (page < 1 || page >= PageCount()) return nullptr;
  return sections_[static_cast<size_t>(page - 1)].get();
}

TListingSection* TListingModel::Section(std::int32_t page) {
  return const_cast<TListingSection*>(std::as_const(*this).Section(page));
}

std::shared_ptr<TListingSection> TListingModel::AddSection(const std::string& name, bool wordWrap,
                                                           std::string firstParagraph) {
  // The run number is used before it is incremented and is never lowered by a deletion, so
  // captions repeat only after Clear.
  const std::string caption = name + "-" + std::to_string(runNumber_);
  auto section = std::make_shared<TListingSection>(caption, wordWrap, std::move(firstParagraph),
                                                   textSource_ ? textSource_(caption, wordWrap) : nullptr);
  sections_.push_back(section);
  ++runNumber_;
  currentPage_ = PageCount() - 1;
  return section;
}

void TListingModel::NewSection(const std::string& name) {
  // The previous streamed section is ended first, so its held lines and final line end go out
  // before this section's form feed.
  EndStreamedSection();
  const auto section = AddSection(name, false, {});
  target_ = section;
  if (streamOut_) {
    // More than two pages means an earlier section exists; the form feed separates the sections
    // without a line end, as in SectionFileText.
    if (PageCount() > 2) streamOut_(std::string(1, FormFeed));
    section->StreamTo(
        [this](std::string_view paragraph) {
          streamOut_(paragraph);
          streamOut_(streamLineEnd_);
        },
        streamUtf8_);
  }
  // The clock is read once, so the date and the time come from the same moment.
  const TDateTime now = clock_();
  section->WriteLine(name + ": Morvapc " + version_);
  section->WriteLine(rtl::Format("Date & time: %s %s", now.date, now.time));
  section->WriteLine(std::string(40, '-'));
}

void TListingModel::WriteLine(std::string_view text) {
  // Once the target section is deleted, or reset by EndStreamedSection, lock fails and the line is
  // dropped.
  if (const auto section = target_.lock()) section->WriteLine(text);
}

void TListingModel::StreamSections(std::function<void(std::string_view)> out, std::string lineEnd, bool utf8) {
  streamOut_ = std::move(out);
  streamLineEnd_ = std::move(lineEnd);
  streamUtf8_ = utf8;
}

void TListingModel::EndStreamedSection() {
  if (!streamOut_) return;
  const auto section = target_.lock();
  if (!section) return;
  section->EndStream();
  // This is the empty line that ends each section in a listing file, matching the extra line end
  // in SectionFileText.
  streamOut_(streamLineEnd_);
  target_.reset();
}

void TListingModel::InstallAsListingSink() {
  TSharedServices services = InstallSharedServices({});
  services.listingLine = [this](std::string_view line) { WriteLine(line); };
  InstallSharedServices(std::move(services));
}

std::string TListingModel::FileText() const {
  std::string text;
  // Page 0, the Version page, is not saved.
  for (std::int32_t page = 1; page < PageCount(); ++page) text += SectionFileText(page);
  return text;
}

std::string TListingModel::SectionFileText(std::int32_t page, std::string_view lineEnd) const {
  const TListingSection* section = Section(page);
  if (section == nullptr) return {};
  std::string text;
  if (page > 1) text += FormFeed;
  AppendParagraphs(text, section->FileParagraphs(), lineEnd);
  text.append(lineEnd);
  return text;
}

void TListingModel::Save(const std::string& fileName) const { WriteFile(fileName, FileText()); }

void TListingModel::SaveCurrentSection(const std::string& fileName) const {
  const TListingSection* section = CurrentSection();
  if (section == nullptr) return;
  std::string text;
  // Unlike SectionFileText, no form feed and no trailing empty line are written.
  AppendParagraphs(text, section->FileParagraphs(), LineEnd);
  WriteFile(fileName, text);
}

void TListingModel::Load(const std::string& fileName) {
  rtl::TextReader file(fileName);
  std::shared_ptr<TListingSection> section;
  std::string line;
  while (file.ReadLine(line)) {
    const bool formFeed = !line.empty() && line.front() == FormFeed;
    // Every line joins the open section unless it starts with a form feed. The file's first line,
    // or a form-feed line, starts a new section, and its name is taken from that line: "SAHN:
    // Morvapc" gives "SAHN".
    if (section && !formFeed) {
      section->AddParagraph(line);
      continue;
    }
    if (formFeed) line.erase(0, 1);
    section = AddSection(SectionNameOfLine(rtl::MixedTextToUtf8(rtl::VisibleText(line))), true, line);
  }
}

void TListingModel::Clear() {
  sections_.clear();
  runNumber_ = 1;
  currentPage_ = 0;
}

void TListingModel::DeleteCurrentSection() {
  // The Version page cannot be deleted.
  if (currentPage_ < 1 || currentPage_ >= PageCount()) return;
  sections_.erase(sections_.begin() + (currentPage_ - 1));
  // After the last page is deleted, the Version page is selected; otherwise the same index now
  // shows the following section.
  if (currentPage_ >= PageCount()) currentPage_ = 0;
}

std::vector<std::string> TListingModel::PrintLines(std::int32_t indent) const {
  std::vector<std::string> lines;
  for (const auto& section : sections_) {
    AppendPrintLines(lines, *section, indent);
    // The empty line that follows each section.
    lines.emplace_back();
  }
  return lines;
}

std::vector<std::string> TListingModel::PrintCurrentSectionLines(std::int32_t indent) const {
  std::vector<std::string> lines;
  if (const TListingSection* section = CurrentSection()) AppendPrintLines(lines, *section, indent);
  return lines;
}

std::string SectionNameOfLine(std::string_view line) {
  if (line.empty()) return "?";
  const size_t colon = line.find(':');
  // Without a colon, the name is the first 6 letters: "abcdefgh" gives "abcdef".
  return std::string(colon == std::string_view::npos ? line.substr(0, rtl::LettersLength(line, 6))
                                                     : line.substr(0, colon));
}

TListingModel::TDateTime DateTimeOf(const std::tm& time) {
  // tm_mon counts from 0 and tm_year from 1900, so both are adjusted; the time fields are padded
  // to two digits, as in "09:05:03".
  return {rtl::Format("%d/%d/%d", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900),
          rtl::Format("%.2d:%.2d:%.2d", time.tm_hour, time.tm_min, time.tm_sec)};
}

TListingModel::TDateTime LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the local variable instead of a shared static buffer.
  localtime_r(&now, &local);
  return DateTimeOf(local);
}
