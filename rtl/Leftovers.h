#pragma once
// The files the write path makes beside a target (or in the temporary
// folder) and leaves behind only when its process is killed, and their
// removal by the next writer there.
//
// Their names are "." + the start of the target's name + ".~" + a short hash
// of the whole name, the process id, a random part and the host name, + a
// suffix: ".tmp" for bytes waiting to take their place, ".old" for a second
// name of a replaced file or the saved old bytes of a write in place,
// ".note" for the note of a write in place. Hidden, outside every filter of
// the system's own files, and short enough for any name a folder takes.

#include <string>
#include <string_view>

namespace rtl {

inline constexpr std::string_view kTemporarySuffix = ".tmp";
inline constexpr std::string_view kKeptSuffix = ".old";
inline constexpr std::string_view kNoteSuffix = ".note";

// A new name of this process for a file of the target `entry`.
std::string LeftoverName(const std::string& entry, std::string_view suffix);

// The same name with another suffix.
std::string WithSuffix(std::string_view leftover, std::string_view suffix);

// The start of a name, at most `limit` bytes, never cut inside a UTF-8 letter.
std::string_view NameStart(std::string_view name, std::size_t limit);

// Removes what processes of this host that have ended left in the folder,
// nothing ever put back from it: the user's own regular files of such names
// (another user's stay). The note of a write in place that such a process
// left is settled first (InPlaceWrite.h): a file it left damaged is named to
// the user, and its old bytes are kept.
void RemoveStale(int folder, const std::string& folderName) noexcept;

// Removes the entry of the folder (a name read from a lock file) when
// RemoveStale would: a plain name of the folder, never a path that leads
// elsewhere, of such a file.
void RemoveIfStale(int folder, const std::string& entry) noexcept;

// Renames `from` to `to` in the folder unless `to` exists (false with EEXIST
// then); `shown` names `from` in a notice of a name left behind.
bool RenameNoReplace(int folder, const std::string& from, const std::string& to, const std::string& shown);

// Removes a file that this process made and no longer needs; one that cannot
// be removed is named to the user (WriteNotices.h), so that none is left
// without a word. `folder` may be AT_FDCWD with `entry` a path. With `made`,
// the file open, the entry is removed only while it still names that file,
// so that a file another put in its place meanwhile stays.
void RemoveMadeFile(int folder, const std::string& entry, const std::string& shown, int made = -1) noexcept;

}  // namespace rtl
