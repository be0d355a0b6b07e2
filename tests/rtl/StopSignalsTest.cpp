// A run stopped by a signal: what it finishes first, what it removes and
// what it says before it ends as the signal ends it.

#include "rtl/StopSignals.h"
#include "tests/support/ArtefactFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(int descriptor) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(descriptor, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// A stop that arrives while signals are held (sent to the process, so that
// another thread may take it) waits until the hold ends: the work under the
// hold finishes, then the temporary files go, the notice is written and the
// process ends by that signal. One that arrives outside a hold takes effect
// at once. A temporary file goes from the folder it was made in, though that
// folder's name leads elsewhere by then.
TEST(StopSignals, AStopWaitsForTheHoldThenRemovesTemporariesAndSaysSo) {
  struct Case {
    int signal;
    bool held;
    bool otherThread;  // another thread runs meanwhile, not holding signals
  };
  const Case cases[] = {{SIGTERM, true, false},
                        {SIGINT, true, true},
                        {SIGHUP, true, false},
                        {SIGQUIT, true, true},
                        {SIGTERM, false, false}};
  const fs::path folder = testsupport::FreshArtefactFolder("rtl/stop-signals");
  const std::string entry = ".plot.png.~tmp";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.held ? ", held" : "") + (c.otherThread ? ", a thread" : ""));
    fs::remove_all(folder / "made");
    fs::remove_all(folder / "moved");
    fs::create_directory(folder / "made");
    std::ofstream(folder / "made" / entry) << "staged";
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(said[0]);
      rtl::HandleStopSignals();
      rtl::AddStopNotice(said[1], "Run stopped: ");
      rtl::RegisterTemporary(open((folder / "made").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), entry);
      fs::rename(folder / "made", folder / "moved");
      fs::create_directory(folder / "made");
      std::ofstream(folder / "made" / entry) << "another's";
      std::thread other;
      if (c.otherThread) other = std::thread([] { pause(); });
      if (c.held) {
        const rtl::HeldSignals held;
        kill(getpid(), c.signal);
        usleep(100000);
        (void)!write(said[1], "finished\n", 9);
      } else {
        kill(getpid(), c.signal);
        usleep(100000);
        (void)!write(said[1], "went on\n", 8);
      }
      _exit(0);
    }
    close(said[1]);
    const std::string text = ReadAll(said[0]);
    close(said[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    EXPECT_EQ(text, std::string(c.held ? "finished\n" : "") + "Run stopped: " + strsignal(c.signal) + "\n");
    EXPECT_FALSE(fs::exists(folder / "moved" / entry));
    EXPECT_TRUE(fs::exists(folder / "made" / entry)) << "the file the name leads to now stays";
  }
}

}  // namespace
