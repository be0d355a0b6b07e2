/*
 * Connects a batch run to plain streams. TListingStream hooks the listing's sections to an output
 * stream when it is built, and EndSection closes each one. TBatchReport keeps the running
 * command's line and shortened text, plus a status and gauge percent. Each message first clears
 * the terminal's progress line, prints its named text, then redraws the progress.
 * THeadlessBatchView forwards the runner's events: a started command is named to the report, an
 * ended one writes its section and then drops the name, and a wait runs the plot callback before
 * pressing Next.
 */
#include "tools/qmbrun/HeadlessBatch.h"

#include <algorithm>
#include <ostream>

#include "rtl/TextChars.h"
#include "shell/Listing.h"

namespace {

// A command is named by its first characters at most.
constexpr std::size_t kCommandShown = 60;

std::string ShortCommand(std::string_view command) {
  if (command.size() <= kCommandShown) return std::string(command);
  // Keeps a prefix whose length rtl::LettersLength gives, bounded by 57 (60 less the three dots),
  // then adds "...". A command of 60 characters or fewer is returned whole.
  return std::string(command.substr(0, rtl::LettersLength(command, SIZE_MAX, kCommandShown - 3))) + "...";
}

}  // namespace

TListingStream::TListingStream(TListingModel& listing, std::ostream& out, bool terminal)
    : listing_(listing), out_(out) {
  // Streaming starts here, so each line reaches out_ as the listing writes it.
  listing_.StreamSections([this](std::string_view bytes) { out_ << bytes; }, "\n", terminal);
}

bool TListingStream::EndSection() {
  listing_.EndStreamedSection();
  out_.flush();
  // The state is read after the flush, so a failed write of this section or of any earlier one
  // gives false.
  return static_cast<bool>(out_);
}

void TBatchReport::SetCommand(int fileLine, std::string_view command) {
  fileLine_ = fileLine;
  command_ = ShortCommand(command);
}

void TBatchReport::ClearCommand() {
  fileLine_ = 0;
  command_.clear();
}

void TBatchReport::Error(std::string_view text) { Message({}, text); }

void TBatchReport::Warning(std::string_view text) { Message("warning: ", text); }

void TBatchReport::Message(std::string_view kind, std::string_view text) {
  // Clearing first keeps the message from running into the progress line. The progress is drawn
  // again below it afterwards.
  ClearProgress();
  // Commands, labels and file names may be UTF-8 or Windows-1252, each on its
  // own, or hold characters a terminal must not get raw.
  const auto shown = [](std::string_view raw) { return rtl::MixedTextToUtf8(rtl::VisibleText(raw)); };
  // fileLine_ is 0 after ClearCommand, so messages outside a command get no "line N" prefix.
  if (fileLine_ > 0) out_ << "line " << fileLine_ << " (" << shown(command_) << "): ";
  out_ << kind << shown(text) << '\n' << std::flush;
  ShowProgress();
}

void TBatchReport::Notice(const std::string& text) { Message({}, text); }

void TBatchReport::SetStatus(const std::string& text) {
  // An unchanged status causes no redraw.
  if (text == status_) return;
  status_ = text;
  ShowProgress();
}

void TBatchReport::StartGauge() { SetGauge(0); }

void TBatchReport::SetGauge(std::int32_t percent) {
  if (percent == percent_) return;
  percent_ = percent;
  ShowProgress();
}

void TBatchReport::StopGauge() {
  ClearProgress();
  // With -1, ShowProgress draws nothing until StartGauge sets 0.
  percent_ = -1;
  status_.clear();
}

// "line 5: Clustering 40%", over what the line showed before.
void TBatchReport::ShowProgress() {
  if (!terminal_ || percent_ < 0) return;
  std::string line = "line " + std::to_string(fileLine_) + ":" + status_ + " " + std::to_string(percent_) + "%";
  const std::size_t length = line.size();
  // Pads over what the last, longer line left behind. If it showed 20 characters and this one has
  // 17, three spaces follow. shown_ keeps the unpadded 17.
  line.append(shown_ > length ? shown_ - length : 0, ' ');
  out_ << '\r' << line << std::flush;
  shown_ = length;
}

void TBatchReport::ClearProgress() {
  if (shown_ == 0) return;
  // Returns to the start, blanks the line and returns again, so the next output begins at column
  // 0.
  out_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
  shown_ = 0;
}

void THeadlessBatchView::ExecutingLine(int, int fileLine, const std::string& line) {
  report_.SetCommand(fileLine, line);
}

void THeadlessBatchView::CommandEnded(int) {
  // The section is written while the command is still set, and only then do messages stop naming
  // it.
  listing_.EndSection();
  report_.ClearCommand();
}

void THeadlessBatchView::WaitStarted() {
  if (onPlotWait_) onPlotWait_();
  // Before Attach, runner_ is null and no Next is pressed.
  if (runner_ != nullptr) runner_->Next();
}
