#include "rtl/Workers.h"

#include <gtest/gtest.h>
#include <sched.h>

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

// The cores the calling thread may run on.
std::int32_t CoresAllowed() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  EXPECT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  return CPU_COUNT(&allowed);
}

// Checks the limit for each value of MORVA_THREADS, given the cores allowed.
void CheckLimits(std::int32_t cores) {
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

TEST(Workers, TheUsersLimitHoldsUpToTheCores) { CheckLimits(CoresAllowed()); }

// A thread kept to one core (as taskset keeps a process) is given one
// thread, whatever the machine has and whatever the user allows.
TEST(Workers, AThreadKeptToOneCoreWorksAlone) {
  std::thread kept([] {
    cpu_set_t one;
    CPU_ZERO(&one);
    ASSERT_EQ(sched_getaffinity(0, sizeof one, &one), 0);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &one)) {
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        break;
      }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    CheckLimits(1);
  });
  kept.join();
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
