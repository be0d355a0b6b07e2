#pragma once
// A file that is replaced whole or not at all.
//
// Its bytes go to a temporary file in the target's folder (a unique name,
// created exclusively); Commit syncs that file to the disk and renames it over
// the target, so a reader sees the old file or the new one, never a mix of two
// writers or a file cut short. Dropped without Commit (an error, a cancelled
// run), it removes the temporary file and the target stays as it was, or
// absent. Nothing here throws from a destructor.
//
// What is judged is what is written: the temporary file is made in the
// folder that the name was resolved to (held open), and every later use of
// it goes through the descriptor its creation returned, or through that
// folder and its entry: the writes, the permission bits, the sync, reading
// it back (an append, a write in place), the rename and the removal. No
// temporary file, and no target, is opened by its name a second time.
// Writers that make their bytes in memory (a picture, a metafile, a PDF
// document) hand them to Write:
//   rtl::AtomicFile file(target);
//   file.Write(picture.Bytes());  // EInOutError naming the target; dropped: nothing left
//   file.Commit();                // EInOutError when it cannot
// Text goes through rtl::TextWriter, which writes through an AtomicFile.
//
// Replacing a file never gets round what its owner allows: an existing file
// the user may not write is refused at once, with the system's reason
// ("Permission denied"), and a replaced file keeps its permission bits, its
// owner and its group. Where the new file cannot take its place with them (a
// folder the user may not write, a file of another owner), the bytes wait in
// a temporary file of the system's temporary folder and Commit writes them
// into the file itself (in place). Commit first makes sure of the room for
// them and saves the old bytes they overwrite beside the staged ones (a file
// whose old bytes cannot be read is refused at once): any failure then writes
// those back and cuts the file to its old length, so the file stays as it
// was. Only a kill in the middle of that copy, or a second failure while the
// old bytes go back, damages it: the error raised (EInPlaceWriteError) tells
// which, and the next writer in the temporary folder names a file that a
// kill left damaged (InPlaceWrite.h); its old bytes are never removed.
//
// Every file made here is made readable by its owner only; a new file beside
// its target takes its final permission bits just before it takes its place.
//
// A target that exists and is no regular file (a device such as /dev/full, a
// pipe) cannot be replaced: it is opened where it was judged, once, and its
// bytes are written into it.
//
// The name is resolved one part at a time (ResolvedName.h): a symbolic link
// on the way, a folder's or the file's own, is followed as the system's
// protection of shared folders follows it for this user, and the file it
// leads to is replaced (or made, for a link that leads nowhere yet) while the
// link stays. A link in a shared folder (sticky and writable by all) that
// belongs to neither the folder's owner nor the user is refused ("Permission
// denied"), and so is a file there that belongs to neither, so that another
// user can neither send a result onto a file of the user's nor receive it.
// A status that cannot be read is an error, never "no such file".
//
// Appending: the temporary file holds the new bytes alone. Commit holds the
// lock of the target's folder and then that of the file (advisory locks,
// flock; see FileLock.h for a wait on one) from reading its content to putting
// the longer file in place, so two writers appending to one file at once both
// find their bytes there, one after the other, also when neither finds the
// file there yet.
//
// Every commit holds the locks of the folders its files take their places in
// (FileLock.h), so that two commits in one folder take turns: a commit that
// puts back what it replaced, or removes its own new file, finds them as it
// left them, never a file another writer has put in place meanwhile.
//
// Putting files in place holds the catchable stop signals (StopSignals.h): a
// stop waits until every file of the commit is in place, or undone.
//
// Temporary files take the names of Leftovers.h (".tmp"; ".old" for the
// second name a commit of several files gives a replaced file until all are
// in place). What a process that was killed left in a folder is removed by
// the next AtomicFile that writes there on the same host, once that process
// no longer runs; nothing is ever put back from it. A temporary file that
// cannot be removed is named to the user (WriteNotices.h).

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/FileBytes.h"

namespace rtl {

// A Commit that failed while writing its target in place. The message says
// whether the old file was kept as it was or is damaged (and where its old
// content is then), on lines of their own (Note()) after "Error writing file
// <name>: <reason>".
class EInPlaceWriteError : public EInOutError {
 public:
  EInPlaceWriteError(const std::string& name, const std::string& reason, bool damaged,
                     const std::string& oldContent = {});
  const char* what() const noexcept override { return text_.c_str(); }
  bool Damaged() const noexcept { return damaged_; }
  const std::string& Note() const noexcept { return note_; }

 private:
  bool damaged_;
  std::string note_;
  std::string text_;
};

// The notes of a file written in place that a failure kept as it was, or damaged.
inline constexpr std::string_view kKeptInPlace = "The file was kept as it was: ";
inline constexpr std::string_view kDamagedInPlace = "The file is damaged: ";
inline constexpr std::string_view kOldContentIn = "Its old content is in ";

class AtomicFile;

// What CommitTogether left: the files (as named) that hold their new bytes,
// and the one that a failed write in place damaged.
struct CommitOutcome {
  std::vector<std::string> placed;
  std::vector<std::string> damaged;

  bool IsPlaced(const std::string& name) const;
  bool IsDamaged(const std::string& name) const;
  // Neither placed nor damaged: the file stands as it was (or absent).
  bool IsUnwritten(const std::string& name) const { return !IsPlaced(name) && !IsDamaged(name); }
};

// Puts the files in place as one: first those that replace their targets,
// then those written in place, which no later failure can undo. When one
// fails, the files this commit put in place before it are put back as they
// were (absent where there was none) and its error is raised; `outcome` then
// names the files written in place before it, which stay new, and any file
// that could not be put back. The files are committed or dropped either way.
void CommitTogether(std::vector<AtomicFile>& files, CommitOutcome& outcome);

class AtomicFile {
 public:
  enum class Mode {
    Create,  // the new file's bytes alone
    Append,  // the bytes added to the target's, when it exists
  };

  // Creates the temporary file and keeps it open for writing. EInOutError
  // "Cannot create file <target>" with the system's reason when it cannot, or
  // when the target exists and the user may not write it.
  explicit AtomicFile(const std::string& target, Mode mode = Mode::Create);
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // The file as the caller named it.
  const std::string& Target() const { return name_; }
  // The open descriptor where the bytes go until Commit, -1 once committed or
  // dropped.
  int Descriptor() const { return temporary_.descriptor; }

  // Writes the bytes after those written before. A failed write drops the
  // file (the target stays as it was) and raises EInOutError "Error writing
  // file <target>" with the system's reason; so does a write to a file
  // committed or dropped ("File not open for writing: <target>").
  void Write(std::string_view bytes);
  // Syncs the written bytes and puts them in place. On failure (EInOutError
  // with the system's reason) the temporary file is removed and the target
  // stays as it was, except when it was being written in place
  // (EInPlaceWriteError, which says whether it stayed). A wait for the lock
  // of an append may raise what the lock-wait hook raises (a cancelled run).
  void Commit();
  // True when Commit writes into the target itself rather than putting a new
  // file in its place.
  bool WritesInPlace() const { return way_ == Way::Copy; }
  // Closes and removes the temporary file; the target stays as it was.
  void Discard() noexcept;

 private:
  friend class CommitRun;

  // How the bytes reach the target.
  enum class Way {
    Replace,  // the temporary file beside the target is renamed over it
    Copy,     // the target, opened at the start, takes the bytes on Commit
    Device,   // the target itself is written (no regular file)
  };

  // Where bytes wait: a file made in a folder (the target's, or the staging
  // folder of a write in place), open until it takes its place or is
  // removed; for Way::Device the target itself, open, without an entry.
  struct Temporary {
    int folder = -1;    // not owned: the AtomicFile's folder_ or staging_
    std::string entry;  // its name in that folder; empty when there is none to remove
    std::string shown;  // its name as the user is told it
    int descriptor = -1;

    Temporary() = default;
    Temporary(Temporary&& other) noexcept;
    Temporary& operator=(Temporary&& other) noexcept;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() { Remove(); }

    // Closes it and lets the stop handler forget it: it has taken its place.
    void Placed() noexcept;
    // Closes and removes it.
    void Remove() noexcept;
    // Closes it and lets go of its name.
    void Forget() noexcept;
  };

  void StartDevice(const struct stat& judged, bool append);
  bool StartTemporary(int folder, const std::string& folderName);
  void StartCopy();
  void SyncTemporary();
  void LockTarget();
  bool LockTargetAsNamed();
  void PrepareAppend();
  void Place(bool keepOld);
  void KeepOld();
  bool Undo() noexcept;
  void Settle() noexcept;
  void Close() noexcept;
  void CloseTarget() noexcept;

  std::string name_;
  std::string target_;  // the file that is replaced (links followed)
  std::string entry_;   // its name in its folder
  int folder_ = -1;     // its folder, open as a path
  int staging_ = -1;    // Way::Copy: the staging folder, open as a path
  Temporary temporary_;
  int targetDescriptor_ = -1;  // the target, open: written in place, or locked for an append
  unsigned finalMode_ = 0600;  // Way::Replace: the permission bits the file gets before it takes its place
  Mode mode_ = Mode::Create;
  Way way_ = Way::Replace;
  bool noOld_ = false;    // an append found no file: the new bytes become it, replacing nothing
  bool inPlace_ = false;  // Way::Replace: renamed into place by the running commit
  // Way::Replace, once in place as one of several: the second name of the
  // file it replaced, until Settle or Undo.
  std::string kept_;
  bool hadOld_ = false;
  struct stat made_ {};  // the new file's status when it was made
};

}  // namespace rtl
