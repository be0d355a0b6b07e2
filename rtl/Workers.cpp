#include "rtl/Workers.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "rtl/Convert.h"

namespace rtl {

std::int32_t WorkerLimit() {
  const auto cores = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  const char* limit = std::getenv("MORVA_THREADS");
  const std::optional<std::int32_t> threads = limit != nullptr ? TryStrToInt(limit) : std::nullopt;
  return threads && *threads >= 1 ? std::min(*threads, cores) : cores;
}

WorkerTeam::WorkerTeam(std::int32_t size) {
  for (std::int32_t i = 1; i < size; ++i) helpers_.emplace_back([this] { Help(); });
}

WorkerTeam::~WorkerTeam() {
  stop_ = true;
  ++round_;
  round_.notify_all();
}

void WorkerTeam::ForEach(std::int32_t pieces, const std::function<void(std::int32_t)>& work) {
  if (helpers_.empty() || pieces <= 1) {
    for (std::int32_t piece = 0; piece < pieces; ++piece) work(piece);
    return;
  }
  work_ = &work;
  pieces_ = pieces;
  next_ = 0;
  busy_ = Size();
  ++round_;
  round_.notify_all();
  TakePieces();
  // Wait until the helpers have finished their last pieces.
  for (std::int32_t busy = busy_; busy != 0; busy = busy_) busy_.wait(busy);
}

void WorkerTeam::TakePieces() {
  for (std::int32_t piece = next_++; piece < pieces_; piece = next_++) (*work_)(piece);
  if (--busy_ == 0) busy_.notify_all();
}

void WorkerTeam::Help() {
  std::uint32_t seen = 0;
  for (;;) {
    round_.wait(seen);
    seen = round_;
    if (stop_) return;
    TakePieces();
  }
}

}  // namespace rtl
