/*
 * Moves and compares bytes between open descriptors. Each call retries a system call that a signal
 * interrupted and loops over partial reads and writes, returning false with errno left by the call
 * that failed. The positional calls (pread, pwrite) leave file offsets untouched, while WriteAll
 * and CopyBytes advance them. Buffers of kChunk bytes live on the stack.
 */
#include "rtl/FileBytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rtl {
namespace {

// 64 KiB. SameBytes holds two such buffers at once.
constexpr std::size_t kChunk = 1 << 16;

}  // namespace

bool WriteAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(descriptor, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

ssize_t ReadAt(int source, char* buffer, std::size_t size, off_t at) {
  for (;;) {
    const ssize_t n = pread(source, buffer, size, at);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool CopyBytes(int source, int descriptor) {
  char buffer[kChunk];
  for (;;) {
    const ssize_t n = read(source, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read of zero is the end of the source and counts as success. A negative result here is an
    // error other than EINTR.
    if (n <= 0) return n == 0;
    if (!WriteAll(descriptor, buffer, static_cast<std::size_t>(n))) return false;
  }
}

bool CopyRange(int source, off_t from, int target, off_t to, off_t length, off_t& written) {
  char buffer[kChunk];
  written = 0;
  while (written < length) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(length - written, static_cast<off_t>(sizeof buffer)));
    const ssize_t n = ReadAt(source, buffer, want, from + written);
    if (n <= 0) {
      // A source shorter than `length` reads zero without setting errno, so EIO is set. `written`
      // keeps what got through before the stop.
      if (n == 0) errno = EIO;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t put = pwrite(target, buffer + done, static_cast<std::size_t>(n - done), to + written);
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += put;
      written += put;
    }
  }
  return true;
}

bool SameBytes(int first, off_t at, int second, off_t from, off_t length) {
  char one[kChunk];
  char other[kChunk];
  for (off_t done = 0; done < length;) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(length - done, static_cast<off_t>(sizeof one)));
    const ssize_t n = ReadAt(first, one, want, at + done);
    if (n <= 0) return false;
    const auto got = static_cast<std::size_t>(n);
    for (std::size_t have = 0; have < got;) {
      // The second file is read until it yields as many bytes as the first did, since pread may
      // return fewer. Either file running out before `length` counts as different.
      const ssize_t m = ReadAt(second, other + have, got - have, from + done + static_cast<off_t>(have));
      if (m <= 0) return false;
      have += static_cast<std::size_t>(m);
    }
    if (std::memcmp(one, other, got) != 0) return false;
    done += n;
  }
  return true;
}

bool CutTo(int descriptor, off_t length) {
  int result;
  do {
    result = ftruncate(descriptor, length);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool Sync(int descriptor) {
  int result;
  do {
    result = fsync(descriptor);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace rtl
