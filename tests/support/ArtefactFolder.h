#pragma once
// The folder where a test program writes what it makes (pictures, listings,
// matrix files, scratch files), so that a person can look at it afterwards.
//
// Each run of a test has a folder of its own, test-artefacts/TEST.XXXXXX in
// the build folder (TEST is the test's name in CTest, or the program's name
// when it is run by hand), so that two runs of the suite over one build never
// write into each other's files. A run holds a lock on its folder while it
// lives; the next run of the same test removes the folders of runs that have
// ended, so the last run's artefacts stay until the test runs again. The
// processes a run starts (a death test's child among them) inherit its folder
// through the environment.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

namespace artefacts_detail {

// The lock file that marks a run's folder as in use.
inline constexpr const char* kLockName = ".running";
// The variable that hands the run's folder on to the processes it starts.
inline constexpr const char* kInherited = "MORVA_RUN_ARTEFACTS";

inline std::string TestName() {
  const char* name = std::getenv("MORVA_TEST_NAME");
  return name != nullptr && *name != '\0' ? name : program_invocation_short_name;
}

inline void Fail(const std::string& what) {
  throw std::runtime_error("test artefacts: " + what + ": " + std::strerror(errno));
}

// Removes what it can of a folder, making its folders writable first where a
// test left them shut.
inline void RemoveAsFarAsPossible(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::remove_all(folder, ec); !ec) return;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(folder, ec);
}

// Removes the folders of earlier runs of the test that have ended: those
// whose lock no process holds. A folder whose lock is missing is being made.
inline void RemoveEndedRuns(const std::filesystem::path& parent, const std::string& test) {
  const std::string prefix = test + ".";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const int lock = ::open((entry.path() / kLockName).c_str(), O_RDONLY | O_CLOEXEC);
    if (lock < 0) continue;
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0) RemoveAsFarAsPossible(entry.path());
    ::close(lock);
  }
}

// Makes a new folder for this run, of the usual mode, and locks it for the
// process's life. The lock is taken before the lock file gets its name, so no
// other run sees the folder unlocked.
inline std::filesystem::path MakeRunFolder() {
  const std::filesystem::path parent(MORVA_ARTEFACTS);
  const std::string test = TestName();
  std::filesystem::create_directories(parent);
  RemoveEndedRuns(parent, test);
  std::string pattern = (parent / (test + ".XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a folder in " + parent.string());
  const std::filesystem::path folder(pattern);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  std::filesystem::permissions(folder, static_cast<std::filesystem::perms>(0777 & ~mask));
  const std::filesystem::path making = folder / ".making";
  const int lock = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) Fail("cannot lock " + folder.string());
  std::filesystem::rename(making, folder / kLockName);
  // The descriptor stays open, and the lock held, until the process ends.
  return folder;
}

// The folder this process inherited from the run that started it, or a new one.
inline std::filesystem::path RunFolder() {
  if (const char* inherited = std::getenv(kInherited); inherited != nullptr && *inherited != '\0') return inherited;
  const std::filesystem::path folder = MakeRunFolder();
  ::setenv(kInherited, folder.c_str(), 1);
  return folder;
}

}  // namespace artefacts_detail

// This run's folder under test-artefacts/, made on first use.
inline const std::filesystem::path& ArtefactFolder() {
  static const std::filesystem::path folder = artefacts_detail::RunFolder();
  return folder;
}

// A new empty folder at `relative` under this run's folder.
inline std::filesystem::path FreshArtefactFolder(const std::filesystem::path& relative) {
  const std::filesystem::path folder = ArtefactFolder() / relative;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace testsupport
