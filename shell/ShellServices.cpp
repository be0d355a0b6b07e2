#include "shell/ShellServices.h"

#include <utility>

#include "matrix/MatrixFiles.h"
#include "matrix/Matrixu.h"
#include "rtl/WriteNotices.h"
#include "shell/Config.h"
#include "shell/Listing.h"
#include "shell/Progress.h"

namespace {

// An existing output file that "OverWrite" F or the user's Cancel refused: a
// batch stops at it, naming the file, so that no later command reads the old
// file for a new one; a run from the dialog ends quietly, and its listing
// says what was not written.
void OutputNotWritten(const std::string& fullName) {
  if (RunFlags().batchRunning) throw E_Morvapc("Output file exists and was not written: " + fullName);
  ListingWriteLine("Output file not written: " + fullName);
}

void InstallOutputRefusal() {
  TMatrixFileHooks hooks = InstallMatrixFileHooks({});
  hooks.outputRefused = OutputNotWritten;
  InstallMatrixFileHooks(std::move(hooks));
}

// What the write path tells beside its errors (a file a stopped run left
// damaged, a temporary file it could not remove) goes to the run's listing
// and to a warning.
void InstallWriteNotices() {
  rtl::InstallWriteNoticeHook([](const std::string& text) {
    ListingWriteLine("Warning: " + text);
    ShowWarningMessage(text);
  });
}

}  // namespace

void InstallShellServices(TListingModel& listing, TAskOafPrompt overwritePrompt) {
  listing.InstallAsListingSink();
  InstallConfigHooks();
  InstallOverwritePrompt(std::move(overwritePrompt));
  InstallOutputRefusal();
  InstallAbortCheck([] { Progress("", -2); });
  rtl::InstallLockWaitHooks(RunLockWaitHooks());
  InstallWriteNotices();
}

// A run that waits for a file another program holds says so, and Cancel
// stops the wait as it stops a computation.
rtl::LockWaitHooks RunLockWaitHooks() {
  return {[](const std::string& name) { ShowRunNotice("Waiting for " + name + ": another program is writing it"); },
          [] { Progress("", -2); }};
}
