#pragma once
// Writing staged bytes into a file itself (in place), for a file that a new
// file cannot replace (a folder the user may not write, a file of another
// owner). Nothing can make such a write whole or nothing against a kill, so
// it keeps what makes it whole against every other failure, and what lets
// the next writer name a file that a kill left torn:
// - the room for the new bytes is made sure of first, and the bytes beyond
//   the old end are written before any old byte;
// - the old bytes it overwrites are saved beside the staged ones, and a file
//   whose old bytes cannot be read (so not saved) is not written over;
// - a note beside them names the file while the write goes on.
// Any failure writes the old bytes back and cuts the file to its old length.
// A second failure meanwhile leaves the file damaged; the saved old bytes
// then stay, under a name no writer removes, and the error says where.

#include <sys/types.h>

#include <string>
#include <vector>

namespace rtl {

// Bytes staged for a write in place: a file made with LeftoverName and
// kTemporarySuffix in a folder of the user's and open for reading, that
// folder (open as a path; the saved old bytes and the note are made there,
// beside it), its entry there, and `shown`, its name as the user is told it.
struct StagedBytes {
  int descriptor;
  int folder;
  const std::string& entry;
  const std::string& shown;
};

// Puts the staged bytes into the open target, after its own bytes (append)
// or in their place. `name` is the file as the caller named it, `path` the
// file itself (links resolved). EInPlaceWriteError on failure.
void WriteInPlace(int target, const StagedBytes& staged, bool append, const std::string& name, const std::string& path);

// Whether a write in place may go over the old bytes of the open target:
// they can be read, and so saved first, or there are none to go over (a file
// without bytes, or an append).
bool MayWriteOverInPlace(int target, off_t oldLength, bool append);

// Settles what a write in place of the process `maker`, which has ended,
// left in the folder, `note` being its note. When its file is neither its
// old content nor its new one, the user is told which file was left damaged
// and where its old bytes are, kept under a name that no writer removes.
// Returns the entries that must stay: those that hold the old bytes, and
// the note and bytes of another user's write, which are that user's, or of
// a write whose note or bytes cannot be read now, for a later writer.
// Raises only when memory runs out.
std::vector<std::string> SettleUnfinishedWrite(int folder, const std::string& folderName, const std::string& note,
                                               long maker);

}  // namespace rtl
