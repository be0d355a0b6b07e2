#pragma once
// Threads for long computations: how many a computation may use, and a team
// of them that shares out numbered pieces of work.
//
// The user limits the threads with the environment variable MORVA_THREADS (a
// whole number from 1 up); without it, or with a value that is not one, a
// computation uses every core the machine gives.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rtl {

// The threads a computation may use: MORVA_THREADS, at most the cores the
// calling thread may run on, or all of those.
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

// Threads that watch for work while the team lives instead of sleeping, for
// a computation made of many rounds of a few microseconds each, where waking
// a sleeping thread would take longer than the round. A helper that sees no
// round for a while sleeps until the next one, so a team kept between
// computations costs nothing. Each thread has a share of every round's
// pieces: thread t the pieces t, t + Size(), ... The thread that made the
// team takes its own share and every share that no helper has taken by
// then, so a helper that a busy machine keeps waiting delays no round.
class SpinningTeam {
 public:
  // size threads in all, the caller's included (at least 1), or as many as
  // the system gives.
  explicit SpinningTeam(std::int32_t size);
  SpinningTeam(const SpinningTeam&) = delete;
  SpinningTeam& operator=(const SpinningTeam&) = delete;
  ~SpinningTeam();

  std::int32_t Size() const { return static_cast<std::int32_t>(helpers_.size()) + 1; }

  // How long a round took, and how long its work would have taken the
  // caller alone, judged by the shares it did itself; both nothing where
  // the caller did the work alone. On a busy machine the helpers' threads
  // wait for cores, and a round can take longer than the work alone.
  struct TRoundTimes {
    std::chrono::nanoseconds took{0};
    std::chrono::nanoseconds alone{0};
  };

  // Calls work(piece) once for each piece 0 .. pieces - 1, spread over the
  // team, and returns when every piece is done. When a piece throws, the
  // first exception goes on from here once the round ends.
  TRoundTimes ForEach(std::int32_t pieces, const std::function<void(std::int32_t)>& work);

 private:
  // A thread's share of the rounds, on a cache line of its own: the last
  // round in which it was taken (twice the round's number) or done (twice
  // plus one).
  struct alignas(64) TShare {
    std::atomic<std::uint64_t> state{0};
  };

  void Help(std::int32_t share);
  bool TakeShare(std::int32_t share, std::uint64_t round);
  bool AwaitRound(std::uint64_t& round);

  std::uint64_t lastRound_ = 0;  // the caller's
  // Set by the caller for each round, read by the helpers.
  alignas(64) std::atomic<std::uint64_t> round_{0};
  std::atomic<const std::function<void(std::int32_t)>*> work_{nullptr};
  std::atomic<std::int32_t> pieces_{0};
  std::atomic<std::int32_t> sleepers_{0};  // helpers asleep or about to be
  std::atomic<std::uint32_t> wakeups_{0};  // what sleeping helpers wait on
  std::atomic<bool> stop_{false};
  std::mutex failureMutex_;
  std::exception_ptr failure_;  // the round's first exception; guarded by failureMutex_
  std::vector<TShare> shares_;
  std::vector<std::jthread> helpers_;
};

}  // namespace rtl
