#include "rtl/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace rtl {
namespace {

constexpr std::array kHeld = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr std::array kStops = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGABRT};

// A registered temporary file: its folder and its entry there.
struct TemporaryName {
  int folder;
  std::string entry;
};

// Slots of copied names, each taken and given back with one atomic exchange,
// so that the handler reads them safely (c_str neither allocates nor
// changes the name).
constexpr std::size_t kRegisteredLimit = 256;
std::array<std::atomic<TemporaryName*>, kRegisteredLimit>& Registered() {
  static std::array<std::atomic<TemporaryName*>, kRegisteredLimit> slots{};
  return slots;
}

// The stop notices, made before any signal: a line for each signal.
struct StopNotice {
  int descriptor = -1;
  std::array<std::array<char, 96>, kStops.size()> lines{};
};
std::array<StopNotice, 2>& Notices() {
  static std::array<StopNotice, 2> notices;
  return notices;
}

std::atomic<int>& HoldDepth() {
  static std::atomic<int> depth{0};
  return depth;
}
std::atomic<int>& Pending() {
  static std::atomic<int> pending{0};
  return pending;
}

bool IsHeld(int signal) {
  for (const int held : kHeld) {
    if (held == signal) return true;
  }
  return false;
}

void SayStopped(int signal) {
  for (std::size_t i = 0; i < kStops.size(); ++i) {
    if (kStops[i] != signal) continue;
    for (const StopNotice& notice : Notices()) {
      const char* line = notice.lines[i].data();
      if (notice.descriptor >= 0) [[maybe_unused]]
        const ssize_t n = write(notice.descriptor, line, std::strlen(line));
    }
  }
}

// Removes the temporary files, says so and ends the process as the signal would.
[[noreturn]] void Stop(int signal) {
  for (std::atomic<TemporaryName*>& slot : Registered()) {
    if (const TemporaryName* name = slot.load()) unlinkat(name->folder, name->entry.c_str(), 0);
  }
  SayStopped(signal);
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

// A held stop that reaches a thread which does not block it waits as well:
// whichever side finds it pending once nothing is held carries it out.
void OnStopSignal(int signal) {
  const int saved = errno;
  if (!IsHeld(signal)) Stop(signal);
  Pending().store(signal);
  if (HoldDepth().load() == 0) {
    if (const int pending = Pending().exchange(0)) Stop(pending);
  }
  errno = saved;
}

sigset_t HeldSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kHeld) sigaddset(&set, signal);
  return set;
}

// The previous masks of this thread's HeldSignals, innermost last.
thread_local sigset_t previousMask;
thread_local int threadDepth = 0;

}  // namespace

void HandleStopSignals() {
  for (const int signal : kStops) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction stopping {};
    stopping.sa_handler = OnStopSignal;
    sigemptyset(&stopping.sa_mask);
    sigaction(signal, &stopping, nullptr);
  }
}

void AddStopNotice(int descriptor, std::string_view prefix) {
  for (StopNotice& notice : Notices()) {
    if (notice.descriptor >= 0) continue;
    for (std::size_t i = 0; i < kStops.size(); ++i) {
      const std::string line = std::string(prefix) + strsignal(kStops[i]) + "\n";
      std::array<char, 96>& to = notice.lines[i];
      const std::size_t size = std::min(line.size(), to.size() - 1);
      std::memcpy(to.data(), line.data(), size);
      to[size] = '\0';
    }
    notice.descriptor = descriptor;
    return;
  }
}

HeldSignals::HeldSignals() {
  if (threadDepth++ == 0) {
    const sigset_t set = HeldSet();
    pthread_sigmask(SIG_BLOCK, &set, &previousMask);
  }
  HoldDepth().fetch_add(1);
}

HeldSignals::~HeldSignals() {
  HoldDepth().fetch_sub(1);
  if (--threadDepth == 0) pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  if (HoldDepth().load() == 0) {
    if (const int pending = Pending().exchange(0)) Stop(pending);
  }
}

void RegisterTemporary(int folder, const std::string& entry) {
  auto* name = new TemporaryName{folder, entry};
  for (std::atomic<TemporaryName*>& slot : Registered()) {
    TemporaryName* empty = nullptr;
    if (slot.compare_exchange_strong(empty, name)) return;
  }
  delete name;  // all slots taken: the next writer of the file removes it
}

void UnregisterTemporary(int folder, const std::string& entry) noexcept {
  for (std::atomic<TemporaryName*>& slot : Registered()) {
    TemporaryName* held = slot.load();
    if (held != nullptr && held->folder == folder && held->entry == entry &&
        slot.compare_exchange_strong(held, nullptr)) {
      delete held;
      return;
    }
  }
}

}  // namespace rtl
