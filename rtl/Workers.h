#pragma once
// Threads for long computations: how many a computation may use, and a team
// of them that shares out numbered pieces of work.
//
// The user limits the threads with the environment variable MORVA_THREADS (a
// whole number from 1 up); without it, or with a value that is not one, a
// computation uses every core the machine gives.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace rtl {

// The threads a computation may use: MORVA_THREADS, at most the cores there
// are, or every core.
std::int32_t WorkerLimit();

// Threads that wait for work while the team lives; the thread that made the
// team takes part in every round. A piece of work must not throw.
class WorkerTeam {
 public:
  // size threads in all, the caller's included (at least 1).
  explicit WorkerTeam(std::int32_t size);
  WorkerTeam(const WorkerTeam&) = delete;
  WorkerTeam& operator=(const WorkerTeam&) = delete;
  ~WorkerTeam();

  std::int32_t Size() const { return static_cast<std::int32_t>(helpers_.size()) + 1; }

  // Calls work(piece) once for each piece 0 .. pieces - 1, spread over the
  // team, and returns when every piece is done. Pieces are taken in
  // increasing order, each by whichever thread is free first.
  void ForEach(std::int32_t pieces, const std::function<void(std::int32_t)>& work);

 private:
  void Help();
  void TakePieces();

  const std::function<void(std::int32_t)>* work_ = nullptr;
  std::int32_t pieces_ = 0;
  std::atomic<std::int32_t> next_{0};
  std::atomic<std::uint32_t> round_{0};
  std::atomic<std::int32_t> busy_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::jthread> helpers_;
};

}  // namespace rtl
