#include "rtl/Workers.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#include "rtl/Convert.h"

namespace rtl {

namespace {

// The cores this thread may run on: those of its affinity mask (a process
// started under taskset, or in a container given a few cores, may run on
// fewer than the machine has), or every core where the mask cannot be read.
std::int32_t CoresAllowed() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count >= 1) return count;
  }
  return static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

std::int32_t WorkerLimit() {
  const std::int32_t cores = CoresAllowed();
  const char* limit = std::getenv("MORVA_THREADS");
  const std::optional<std::int32_t> threads = limit != nullptr ? TryStrToInt(limit) : std::nullopt;
  return threads && *threads >= 1 ? std::min(*threads, cores) : cores;
}

namespace {

// Starts the helpers 1 .. size - 1 of a team of size threads, each running
// help(its number), as many as the system gives.
void StartHelpers(std::vector<std::jthread>& helpers, std::int32_t size,
                  const std::function<void(std::int32_t)>& help) {
  for (std::int32_t helper = 1; helper < size; ++helper) {
    try {
      helpers.emplace_back(help, helper);
    } catch (const std::system_error&) {
      break;  // the system gives no more threads: the team works with those it has
    }
  }
}

void DoAlone(std::int32_t pieces, const std::function<void(std::int32_t)>& work) {
  for (std::int32_t piece = 0; piece < pieces; ++piece) work(piece);
}

}  // namespace

WorkerTeam::WorkerTeam(std::int32_t size) {
  StartHelpers(helpers_, size, [this](std::int32_t) { Help(); });
}

WorkerTeam::~WorkerTeam() {
  stop_ = true;
  ++started_;
  started_.notify_all();
}

void WorkerTeam::ForEach(std::int32_t pieces, const std::function<void(std::int32_t)>& work) {
  if (helpers_.empty() || pieces <= 1) return DoAlone(pieces, work);
  std::uint32_t number = 0;
  {
    const std::lock_guard lock(mutex_);
    number = round_.number + 1;
    round_ = {number, &work, pieces, 0};
  }
  done_ = 0;
  started_ = number;
  started_.notify_all();
  TakePieces(number);
  AwaitPiecesDone(pieces);
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkerTeam::TakePieces(std::uint32_t round) {
  for (;;) {
    const std::function<void(std::int32_t)>* work = nullptr;
    std::int32_t piece = 0, pieces = 0;
    {
      const std::lock_guard lock(mutex_);
      if (round_.number != round || round_.next >= round_.pieces) return;
      work = round_.work;
      pieces = round_.pieces;
      piece = round_.next++;
    }
    try {
      (*work)(piece);
    } catch (...) {  // carried to the thread that called ForEach
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
    if (++done_ == pieces) done_.notify_all();
  }
}

// The last pieces are being finished by helpers that are awake: a short wait,
// watched at first rather than slept through, as waking up again can take long
// on a busy machine.
void WorkerTeam::AwaitPiecesDone(std::int32_t pieces) {
  constexpr int kWatches = 1000;
  for (int watch = 0; watch < kWatches && done_ != pieces; ++watch) std::this_thread::yield();
  for (std::int32_t done = done_; done != pieces; done = done_) done_.wait(done);
}

void WorkerTeam::Help() {
  std::uint32_t seen = 0;
  for (;;) {
    started_.wait(seen);
    seen = started_;
    if (stop_) return;
    TakePieces(seen);
  }
}

namespace {

// How long a helper watches for a round before it sleeps.
constexpr auto kWatchFor = std::chrono::microseconds(300);

// A short wait in a loop that watches memory another thread will change.
void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

SpinningTeam::SpinningTeam(std::int32_t size) : shares_(static_cast<std::size_t>(std::max(size, 1))) {
  StartHelpers(helpers_, size, [this](std::int32_t share) { Help(share); });
}

SpinningTeam::~SpinningTeam() {
  stop_ = true;
  ++wakeups_;
  wakeups_.notify_all();
}

SpinningTeam::TRoundTimes SpinningTeam::ForEach(std::int32_t pieces, const std::function<void(std::int32_t)>& work) {
  if (helpers_.empty() || pieces <= 1) {
    DoAlone(pieces, work);
    return {};
  }
  const std::uint64_t round = ++lastRound_;
  work_ = &work;
  pieces_ = pieces;
  round_ = round;
  if (sleepers_ > 0) {
    ++wakeups_;
    wakeups_.notify_all();
  }
  const auto start = std::chrono::steady_clock::now();
  std::int32_t taken = 0;
  for (std::int32_t share = 0; share < Size(); ++share) taken += TakeShare(share, round) ? 1 : 0;
  const auto ownDone = std::chrono::steady_clock::now();
  for (std::int32_t share = 1; share < Size(); ++share) {
    const std::atomic<std::uint64_t>& state = shares_[static_cast<std::size_t>(share)].state;
    for (int watch = 0; state != 2 * round + 1; ++watch) {
      if (watch < 4096) {
        Pause();
      } else {
        std::this_thread::yield();  // the helper's thread waits for a core
      }
    }
  }
  const TRoundTimes times{std::chrono::steady_clock::now() - start, (ownDone - start) / taken * Size()};
  const std::lock_guard lock(failureMutex_);
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return times;
}

// Does the share's pieces of the round unless another thread took them
// first; false when it did.
bool SpinningTeam::TakeShare(std::int32_t share, std::uint64_t round) {
  std::atomic<std::uint64_t>& state = shares_[static_cast<std::size_t>(share)].state;
  std::uint64_t last = state;
  if (last >= 2 * round || !state.compare_exchange_strong(last, 2 * round)) return false;
  const std::function<void(std::int32_t)>& work = *work_;
  for (std::int32_t piece = share; piece < pieces_; piece += Size()) {
    try {
      work(piece);
    } catch (...) {  // carried to the thread that called ForEach
      const std::lock_guard lock(failureMutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }
  state = 2 * round + 1;
  return true;
}

// Waits for a round after round, and sets round to it; false when the team
// stops.
bool SpinningTeam::AwaitRound(std::uint64_t& round) {
  auto watchedSince = std::chrono::steady_clock::now();
  for (int watch = 1;; ++watch) {
    if (stop_) return false;
    if (const std::uint64_t now = round_; now != round) {
      round = now;
      return true;
    }
    Pause();
    if (watch % 256 != 0 || std::chrono::steady_clock::now() - watchedSince < kWatchFor) continue;
    const std::uint32_t wakeups = wakeups_;
    ++sleepers_;
    if (!stop_ && round_ == round) wakeups_.wait(wakeups);
    --sleepers_;
    watchedSince = std::chrono::steady_clock::now();
  }
}

void SpinningTeam::Help(std::int32_t share) {
  for (std::uint64_t round = 0; AwaitRound(round);) TakeShare(share, round);
}

}  // namespace rtl
