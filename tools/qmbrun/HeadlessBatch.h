#pragma once
// What qmbrun shows of a batch run in place of the batch window: the listing
// written out line by line as the commands write it, the message boxes as
// lines of text that name the batch line they came from, and the progress of
// a running module on one line of a terminal.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "shell/Batchu.h"
#include "shell/Progress.h"

class TListingModel;

// Writes a listing's sections to a stream in the listing-file format, but with
// LF line ends, each line as it comes; the listing keeps none of them, so a
// run over endless data sets holds its memory. A terminal gets every line in
// UTF-8 (a Windows-1252 byte such as 0x9B would reach it raw, where some
// terminals take it for a control).
class TListingStream {
 public:
  TListingStream(TListingModel& listing, std::ostream& out, bool terminal = false);

  // Ends the section being written (its last empty line) and flushes; false
  // once the stream failed.
  bool EndSection();

 private:
  TListingModel& listing_;
  std::ostream& out_;
};

// The message boxes and the progress of a batch run, on standard error.
// Messages shown while a command runs (or by the error that ended it) start
// with "line N (COMMAND): ", N being the command's first line in the batch
// file; warnings then say "warning: ". Messages are written in UTF-8 with
// their control characters made visible (rtl::VisibleText). Progress shows
// only on a terminal, on a line of its own that a message or the end of the
// module clears.
class TBatchReport : public TProgressView {
 public:
  TBatchReport(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

  // The command that runs now; messages are named after it.
  void SetCommand(int fileLine, std::string_view command);
  // Messages from now on belong to no command.
  void ClearCommand();

  void Error(std::string_view text);
  void Warning(std::string_view text);

  void SetStatus(const std::string& text) override;
  void StartGauge() override;
  void SetGauge(std::int32_t percent) override;
  void StopGauge() override;
  // A notice is a message of its own, on a terminal or not.
  void Notice(const std::string& text) override;

 private:
  void Message(std::string_view kind, std::string_view text);
  void ShowProgress();
  void ClearProgress();

  std::ostream& out_;
  bool terminal_;
  int fileLine_ = 0;
  std::string command_;
  std::string status_;
  std::int32_t percent_ = -1;  // -1: no gauge
  std::size_t shown_ = 0;      // length of the progress line on the terminal
};

// The batch window of qmbrun: shows the running command to the report,
// writes each command's section when it ends, and presses "Next" at once
// when a graphics module waits, after `onPlotWait` has done with its plots.
class THeadlessBatchView : public TBatchView {
 public:
  THeadlessBatchView(TBatchReport& report, TListingStream& listing, std::function<void()> onPlotWait)
      : report_(report), listing_(listing), onPlotWait_(std::move(onPlotWait)) {}

  void Attach(TBatchRunner& runner) { runner_ = &runner; }

  void ExecutingLine(int number, int fileLine, const std::string& line) override;
  void CommandEnded(int number) override;
  void WaitStarted() override;

 private:
  TBatchReport& report_;
  TListingStream& listing_;
  std::function<void()> onPlotWait_;
  TBatchRunner* runner_ = nullptr;
};
