#pragma once
// Threads for long computations: how many a computation may use, and a team
// of them that shares out numbered pieces of work.
//
// The user limits the threads with the environment variable MORVA_THREADS (a
// whole number from 1 up); without it, or with a value that is not one, a
// computation uses every core the machine gives.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rtl {

// The threads a computation may use: MORVA_THREADS, at most the cores there
// are, or every core.
std::int32_t WorkerLimit();

// Threads that wait for work while the team lives; the thread that made the
// team takes part in every round.
class WorkerTeam {
 public:
  // size threads in all, the caller's included (at least 1), or as many as
  // the system gives.
  explicit WorkerTeam(std::int32_t size);
  WorkerTeam(const WorkerTeam&) = delete;
  WorkerTeam& operator=(const WorkerTeam&) = delete;
  ~WorkerTeam();

  std::int32_t Size() const { return static_cast<std::int32_t>(helpers_.size()) + 1; }

  // Calls work(piece) once for each piece 0 .. pieces - 1, spread over the
  // team, and returns when every piece is done. Pieces are taken in
  // increasing order, each by whichever thread is free first; a helper that
  // is late to wake takes none, and the round does not wait for it. When a
  // piece throws, the first exception goes on from here once the round ends.
  void ForEach(std::int32_t pieces, const std::function<void(std::int32_t)>& work);

 private:
  // The round now shared out: its work, its pieces and the next piece free.
  struct Round {
    std::uint32_t number = 0;
    const std::function<void(std::int32_t)>* work = nullptr;
    std::int32_t pieces = 0;
    std::int32_t next = 0;
  };

  void Help();
  void TakePieces(std::uint32_t round);
  void AwaitPiecesDone(std::int32_t pieces);

  std::mutex mutex_;  // guards round_
  Round round_;
  std::atomic<std::uint32_t> started_{0};  // the number of the round that helpers are called to
  std::atomic<std::int32_t> done_{0};      // pieces of the round done
  std::exception_ptr failure_;             // the round's first exception; guarded by mutex_
  std::atomic<bool> stop_{false};
  std::vector<std::jthread> helpers_;
};

}  // namespace rtl
