#include "rtl/Workers.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#include "rtl/Convert.h"

namespace rtl {

std::int32_t WorkerLimit() {
  const auto cores = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  const char* limit = std::getenv("MORVA_THREADS");
  const std::optional<std::int32_t> threads = limit != nullptr ? TryStrToInt(limit) : std::nullopt;
  return threads && *threads >= 1 ? std::min(*threads, cores) : cores;
}

WorkerTeam::WorkerTeam(std::int32_t size) {
  for (std::int32_t i = 1; i < size; ++i) {
    try {
      helpers_.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
      break;  // the system gives no more threads: the team works with those it has
    }
  }
}

WorkerTeam::~WorkerTeam() {
  stop_ = true;
  ++started_;
  started_.notify_all();
}

void WorkerTeam::ForEach(std::int32_t pieces, const std::function<void(std::int32_t)>& work) {
  if (helpers_.empty() || pieces <= 1) {
    for (std::int32_t piece = 0; piece < pieces; ++piece) work(piece);
    return;
  }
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

}  // namespace rtl
