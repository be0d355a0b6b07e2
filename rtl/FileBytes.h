#pragma once
// Bytes copied between open files, through partial reads and writes and
// interruptions by signals; each returns false, with errno set, on failure.

#include <sys/types.h>

#include <cstddef>

namespace rtl {

// Writes all bytes to a descriptor, going on after a partial write or an
// interruption by a signal.
bool WriteAll(int descriptor, const char* data, std::size_t size);

// Reads up to `size` bytes at the offset; -1 on failure.
ssize_t ReadAt(int source, char* buffer, std::size_t size, off_t at);

// Copies the bytes from the descriptor's position on to the other descriptor.
bool CopyBytes(int source, int descriptor);

// Copies `length` bytes of `source` from offset `from` to `target` at offset
// `to`; `written` counts the bytes that reached the target. A source that
// ends early fails with EIO.
bool CopyRange(int source, off_t from, int target, off_t to, off_t length, off_t& written);

// Whether `length` bytes of `first` from offset `at` are those of `second`
// from its offset `from`; false as well when either cannot be read.
bool SameBytes(int first, off_t at, int second, off_t from, off_t length);

// Cuts the file to its length.
bool CutTo(int descriptor, off_t length);

// Syncs the file to the disk.
bool Sync(int descriptor);

}  // namespace rtl
