#include "rtl/Workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Workers, TheUsersLimitHoldsUpToTheCores) {
  const auto cores = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  struct Case {
    const char* value;  // nullptr: not set
    std::int32_t threads;
  };
  const Case cases[] = {
      {nullptr, cores}, {"1", 1},    {"2", std::min(2, cores)}, {"100000", cores}, {"0", cores}, {"-3", cores},
      {"two", cores},   {"", cores},
  };
  std::optional<std::string> old;
  if (const char* value = std::getenv("MORVA_THREADS")) old = value;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "not set");
    if (c.value) {
      ::setenv("MORVA_THREADS", c.value, 1);
    } else {
      ::unsetenv("MORVA_THREADS");
    }
    EXPECT_EQ(rtl::WorkerLimit(), c.threads);
  }
  if (old) {
    ::setenv("MORVA_THREADS", old->c_str(), 1);
  } else {
    ::unsetenv("MORVA_THREADS");
  }
}

// Both kinds of team share out their rounds alike.
template <class Team>
class WorkerTeams : public testing::Test {};
using TeamKinds = testing::Types<rtl::WorkerTeam, rtl::SpinningTeam>;
TYPED_TEST_SUITE(WorkerTeams, TeamKinds);

// Every piece is done exactly once in each round, however many threads
// share them and however many pieces there are, round after round; also
// when the helpers fell asleep between rounds.
TYPED_TEST(WorkerTeams, EveryPieceIsDoneOnceInEachRound) {
  for (const std::int32_t size : {1, 2, 5}) {
    TypeParam team(size);
    EXPECT_EQ(team.Size(), size);
    for (const std::int32_t pieces : {0, 1, 3, 200, 7}) {
      SCOPED_TRACE(std::to_string(size) + " threads, " + std::to_string(pieces) + " pieces");
      std::vector<std::atomic<int>> done(static_cast<std::size_t>(pieces));
      team.ForEach(pieces, [&done](std::int32_t piece) { ++done[static_cast<std::size_t>(piece)]; });
      EXPECT_TRUE(std::all_of(done.begin(), done.end(), [](const std::atomic<int>& times) { return times == 1; }));
      if (pieces == 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

// A piece that throws does not stop the others; its exception reaches the
// caller once the round is done, and the team works on afterwards.
TYPED_TEST(WorkerTeams, AnExceptionOfAPieceReachesTheCaller) {
  TypeParam team(3);
  std::atomic<int> done{0};
  EXPECT_THROW(team.ForEach(50,
                            [&done](std::int32_t piece) {
                              if (piece == 7) throw std::runtime_error("piece 7");
                              ++done;
                            }),
               std::runtime_error);
  EXPECT_EQ(done, 49);
  done = 0;
  team.ForEach(10, [&done](std::int32_t) { ++done; });
  EXPECT_EQ(done, 10);
}

}  // namespace
