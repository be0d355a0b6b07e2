#pragma once
// Connects the matrix library's hooks to the shell at start-up: listing lines
// go to the listing, "DefaultDir" and "OverWrite" come from the configuration,
// the numerics' cancellation point is Progress, an existing output file is
// met with the given overwrite question, and one that is not written over
// stops a batch (a dialog's run notes it in the listing), and a wait for a
// file that another program holds locked shows in the run's status and ends
// at Cancel; what the write path tells beside its errors (a file that a
// stopped run left damaged, a temporary file it could not remove) shows in
// the listing and as a warning. Message boxes
// and the window list are the caller's (the windows, or a headless driver's
// doubles).

#include "rtl/FileLock.h"
#include "shell/Ask_oaf.h"

class TListingModel;

void InstallShellServices(TListingModel& listing, TAskOafPrompt overwritePrompt);

// What a run does while it waits for a lock: after a short wait the current
// progress view's notice "Waiting for <name>: another program is writing it",
// and Progress's test for Cancel (which raises the user abort) meanwhile.
rtl::LockWaitHooks RunLockWaitHooks();
