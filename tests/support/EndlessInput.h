#pragma once
// Inputs without end for the readers' limits, and inputs of many data sets
// through a pipe, and a way to run a reader on them so that a reader without a
// limit fails its test instead of hanging it or filling the memory: the reader
// runs in a child process that the system stops after a limit only a reader
// without end reaches (GenerousWait.h).

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "tests/support/GenerousWait.h"

namespace testsupport {

// Runs `action` in a child process stopped after the generous wait: what it
// returned (or the text of what it raised), or nothing when it did not end.
inline std::optional<std::string> OutcomeInChild(const std::function<std::string()>& action) {
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    alarm(static_cast<unsigned>(kGenerousWait.count()));
    std::string result;
    try {
      result = action();
    } catch (const std::exception& error) {
      result = error.what();
    }
    for (std::size_t sent = 0; sent < result.size();) {
      const ssize_t n = write(channel[1], result.data() + sent, result.size() - sent);
      if (n <= 0) _exit(1);
      sent += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, static_cast<std::size_t>(n));
  close(channel[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

// A named pipe that a child process fills with `text` `copies` times and then
// closes, or again and again for as long as a reader has it open when copies
// is 0: the input of a program that writes many data sets, or never stops. A
// process, not a thread, so that OutcomeInChild's fork never meets a thread of
// this process in the middle of its start (the child would wait for ever on a
// lock that thread held).
class FedPipe {
 public:
  FedPipe(std::filesystem::path path, const std::string& text, std::size_t copies) : path_(std::move(path)) {
    mkfifo(path_.c_str(), 0600);
    const std::size_t perBlock =
        std::max<std::size_t>(1, (std::size_t{1} << 16) / std::max<std::size_t>(1, text.size()));
    std::string block;
    for (std::size_t k = 0; k < perBlock; ++k) block += text;
    std::fflush(nullptr);
    writer_ = fork();
    if (writer_ == 0) {
      // Only calls safe after a fork: no allocation.
      const int fd = open(path_.c_str(), O_WRONLY);  // waits for a reader
      if (fd >= 0) {
        if (copies == 0) {
          while (WriteAll(fd, block.data(), block.size())) {
          }
        } else {
          for (std::size_t left = copies; left > 0;) {
            const std::size_t now = std::min(left, perBlock);
            if (!WriteAll(fd, block.data(), now * text.size())) break;
            left -= now;
          }
        }
        close(fd);
      }
      _exit(0);  // all written, or the reader has gone
    }
  }
  ~FedPipe() {
    if (writer_ > 0) {
      kill(writer_, SIGKILL);
      waitpid(writer_, nullptr, 0);
    }
    std::filesystem::remove(path_);
  }
  FedPipe(const FedPipe&) = delete;
  FedPipe& operator=(const FedPipe&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  static bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
      const ssize_t n = write(fd, bytes, size);
      if (n <= 0) return false;
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  std::filesystem::path path_;
  pid_t writer_ = -1;
};

// A pipe that never stops giving `text`.
class EndlessPipe : public FedPipe {
 public:
  EndlessPipe(std::filesystem::path path, const std::string& text) : FedPipe(std::move(path), text, 0) {}
};

}  // namespace testsupport
