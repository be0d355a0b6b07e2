// scripts/setup while another program holds the package manager's lock: it
// says that it waits, goes on once the lock is free, and gives up after its
// limit, naming the holder. Its apt-get works on a package tree of the test's
// own (APT_CONFIG), whose locks the test holds as the package manager holds
// them, and finds every package missing (a dpkg-query that knows none): the
// machine's own packages and locks are never touched.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "rtl/TextFile.h"
#include "tests/support/GenerousWait.h"
#include "tests/support/ArtefactFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

extern "C" char** environ;

void WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
}

// An executable script in `folder`.
void WriteTool(const fs::path& folder, const std::string& name, const std::string& body) {
  WriteFile(folder / name, "#!/bin/sh\n" + body + "\n");
  fs::permissions(folder / name, fs::perms::owner_all);
}

// A package tree with no sources and no packages: its lists, cache, log and
// dpkg folders, and the configuration that points apt-get at them.
fs::path AptTree(const fs::path& folder) {
  for (const char* dir :
       {"lists/partial", "cache/archives/partial", "state", "log", "dpkg", "etc/sources.list.d", "etc/preferences.d"}) {
    fs::create_directories(folder / dir);
  }
  WriteFile(folder / "dpkg" / "status", "");
  WriteFile(folder / "etc" / "sources.list", "");
  const std::string f = folder.string();
  WriteFile(folder / "apt.conf",
            "Dir::State \"" + f + "/state\";\nDir::State::Lists \"" + f + "/lists\";\nDir::State::status \"" + f +
                "/dpkg/status\";\nDir::Cache \"" + f + "/cache\";\nDir::Log \"" + f +
                "/log\";\nDir::Etc::SourceList \"" + f + "/etc/sources.list\";\nDir::Etc::SourceParts \"" + f +
                "/etc/sources.list.d\";\nDir::Etc::PreferencesParts \"" + f + "/etc/preferences.d\";\n");
  return folder / "apt.conf";
}

// A lock on a file as the package manager takes it (a write lock on the
// whole file, over fcntl), held until it is released or destroyed.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& file) : fd_(open(file.c_str(), O_RDWR | O_CREAT, 0640)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && fcntl(fd_, F_SETLK, &lock) == 0;
  }
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool Held() const { return held_; }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool held_ = false;
};

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v apt-get >/dev/null 2>&1") != 0) GTEST_SKIP() << "apt-get is not installed";
    folder = testsupport::ArtefactFolder() / "scripts" / "setup" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder / "tools");
    config = AptTree(folder / "apt");
    // No package is installed; sudo, for a user who is not root, runs the
    // command as it is, keeping APT_CONFIG.
    WriteTool(folder / "tools", "dpkg-query", "exit 1");
    WriteTool(folder / "tools", "sudo", "exec \"$@\"");
  }

  // Holds the lock of the package lists (which the update takes) or of the
  // packages (which the install takes).
  void Hold(const std::string& lock) {
    locks.push_back(std::make_unique<HeldLock>(folder / "apt" / lock));
    ASSERT_TRUE(locks.back()->Held()) << lock;
  }

  // Starts scripts/setup, its output (both streams) in out.txt.
  void Start(int lockWait) {
    const std::string script = "cd '" + folder.string() + "' && exec env PATH='" + (folder / "tools").string() +
                               "':\"$PATH\" APT_CONFIG='" + config.string() +
                               "' MORVA_LOCK_WAIT=" + std::to_string(lockWait) + " bash '" + std::string(MORVA_SOURCE) +
                               "/scripts/setup' >out.txt 2>&1 </dev/null";
    const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  }
  std::string Output() const {
    return fs::exists(folder / "out.txt") ? rtl::ReadWholeFile((folder / "out.txt").string()) : "";
  }
  bool Says(const std::string& text) const { return Output().find(text) != std::string::npos; }
  // Waits until `done` holds, or the script has ended, or the limit has passed.
  bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + testsupport::kGenerousWait;
    while (!done() && status < 0 && std::chrono::steady_clock::now() < end) {
      int raw = 0;
      if (waitpid(pid, &raw, WNOHANG) == pid) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
      std::this_thread::sleep_for(50ms);
    }
    return done();
  }
  bool Ended() {
    WaitFor([this] { return status >= 0; });
    return status >= 0;
  }
  void TearDown() override {
    if (pid > 0 && status < 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // The holder as apt-get names it: this test's process.
  std::string Holder() const { return "process " + std::to_string(getpid()) + " ("; }

  fs::path folder;
  fs::path config;
  std::vector<std::unique_ptr<HeldLock>> locks;
  pid_t pid = 0;
  int status = -1;
};

TEST_F(SetupTest, WaitsSayingSoWhileTheLockIsHeldAndGoesOnOnceItIsFree) {
  for (const char* lock : {"lists/lock", "dpkg/lock-frontend"}) {
    SCOPED_TRACE(lock);
    fs::remove(folder / "out.txt");
    status = -1;
    Hold(lock);
    Start(600);
    ASSERT_TRUE(WaitFor([this] { return Says("holds the package manager's lock; waiting for it"); })) << Output();
    EXPECT_TRUE(Says("another program (" + Holder())) << Output();
    EXPECT_TRUE(Says("at most 600 seconds")) << Output();
    EXPECT_EQ(status, -1) << "setup ended while the lock was held:\n" << Output();
    locks.clear();
    ASSERT_TRUE(Ended()) << Output();
    // apt-get went on: its tree holds no package at all.
    EXPECT_TRUE(Says("Unable to locate package")) << Output();
    EXPECT_FALSE(Says("giving up")) << Output();
    EXPECT_EQ(status, 100) << Output();
  }
}

TEST_F(SetupTest, GivesUpNamingTheHolderWhenTheLockIsHeldBeyondItsLimit) {
  Hold("lists/lock");
  Start(2);
  ASSERT_TRUE(Ended()) << Output();
  // Whether it said first that it waits depends on how long apt-get took to
  // find the lock held: on a busy machine, longer than the limit.
  EXPECT_TRUE(Says("the package manager's lock was still held by " + Holder())) << Output();
  EXPECT_TRUE(Says("after 2 seconds; giving up")) << Output();
  EXPECT_TRUE(Says("Could not get lock")) << Output() << "apt-get's own message follows";
  EXPECT_EQ(status, 100) << Output();
}

// It says in one line what it found: every package present, and nothing
// else; or how many of them it installs, and which.
TEST_F(SetupTest, SaysInOneLineWhatItFound) {
  WriteTool(folder / "tools", "dpkg-query", "echo 'install ok installed'");
  Start(2);
  ASSERT_TRUE(Ended()) << Output();
  EXPECT_EQ(status, 0) << Output();
  int present = 0;
  int matched = 0;
  std::sscanf(Output().c_str(), "setup: all %d packages the build needs are installed%n", &present, &matched);
  EXPECT_TRUE(present > 0 && Output() == Output().substr(0, static_cast<std::size_t>(matched)) + "\n") << Output();

  fs::remove(folder / "out.txt");
  status = -1;
  WriteTool(folder / "tools", "dpkg-query", "exit 1");
  Start(2);
  ASSERT_TRUE(Ended()) << Output();
  const std::string first = Output().substr(0, Output().find('\n'));
  int installing = 0;
  int needed = 0;
  matched = 0;
  std::sscanf(first.c_str(), "setup: installing %d of the %d packages the build needs: %n", &installing, &needed,
              &matched);
  ASSERT_GT(matched, 0) << Output();
  EXPECT_EQ(first.substr(static_cast<std::size_t>(matched), 10), "g++ cmake ") << Output();
  EXPECT_EQ(installing, needed) << "none is installed";
}

}  // namespace
