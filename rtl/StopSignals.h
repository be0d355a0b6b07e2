#pragma once
// The signals that stop a run (hang-up, interrupt, quit, terminate; broken
// pipe and abort too), and what a run does when one arrives: it removes its
// temporary files, says it was stopped, and ends as the signal would end it.
//
// While a HeldSignals lives, the catchable stops (hang-up, interrupt, quit,
// terminate) wait: files being put in place are finished or undone first,
// and a stop that arrived meanwhile takes effect when the last HeldSignals
// ends. Only what a signal handler may do happens in the handler.

#include <string>
#include <string_view>

namespace rtl {

// Installs the handler for every stop signal the process does not ignore.
void HandleStopSignals();

// Adds a line that a stopped run writes to the descriptor before it ends:
// prefix + the signal's name ("Run stopped: Terminated"). Up to two.
void AddStopNotice(int descriptor, std::string_view prefix);

// Holds the catchable stops on this thread, and in the handler for the
// others, while it lives; nests.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
};

// The temporary files a stop removes: registered when made, unregistered once
// removed or put in place. A file is named by its folder, open (as a path)
// while it is registered, and its entry there, so that the stop removes the
// file that was made, wherever the folder's name leads meanwhile.
void RegisterTemporary(int folder, const std::string& entry);
void UnregisterTemporary(int folder, const std::string& entry) noexcept;

}  // namespace rtl
