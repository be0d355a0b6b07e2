#pragma once
// Names of files and folders resolved for writing, one part of the path at a
// time, so that every part is judged before anything is written.
//
// A symbolic link anywhere on the way (a folder's as well as the file's own)
// is followed as the system's protection of shared folders follows it: a link
// in a sticky folder that all may write is followed only for the folder's
// owner and for the link's own. A file that exists in such a folder and
// belongs to neither the user nor the folder's owner is not written, as the
// system refuses to create over it there. Either is refused with "Permission
// denied", naming the link when it is not the name itself. Each folder on
// the way is opened by itself, no link followed by the system, so that what
// was judged is what is written.
//
// The status of a part that cannot be read for any reason but "no such file"
// (an input/output error, a folder that may not be searched) is an error,
// never taken for "no such file".

#include <sys/stat.h>

#include <optional>
#include <string>

namespace rtl {

// An open descriptor, closed with the object.
class OwnedDescriptor {
 public:
  OwnedDescriptor() = default;
  explicit OwnedDescriptor(int descriptor) : descriptor_(descriptor) {}
  OwnedDescriptor(OwnedDescriptor&& other) noexcept;
  OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept;
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  ~OwnedDescriptor();

  int Get() const { return descriptor_; }
  // Hands the descriptor to the caller, who closes it.
  int Release();

 private:
  int descriptor_ = -1;
};

// A file's name resolved for writing.
struct ResolvedFile {
  OwnedDescriptor folder;               // the folder that holds it, open as a path
  std::string folderName;               // that folder's name, links resolved ("." for the current one)
  std::string entry;                    // the file's name in its folder
  std::optional<struct stat> existing;  // its status when it exists (a link's never: links are followed)
  struct stat folderStatus {};          // the folder's status

  // The file's name, links resolved.
  std::string Path() const;
};

// A folder's name resolved for writing in it.
struct ResolvedFolder {
  OwnedDescriptor folder;  // open as a path
  std::string name;        // links resolved ("." for the current one)
};

// Resolves the name of a file about to be written. EInOutError `refusal`
// with the system's reason when a part cannot be resolved or judged, a link
// may not be followed, the links go round, the name is a folder's, or the
// file may not be written over in its shared folder.
ResolvedFile ResolveFileForWriting(const std::string& name, const std::string& refusal);

// Resolves the name of a file about to be read by the same rule, so that a
// file is read only where it would be written: nothing when a folder on the
// way is not there (or is no folder); EInOutError `refusal` as above
// otherwise. `existing` is nothing when the file itself is not there.
std::optional<ResolvedFile> ResolveFileForReading(const std::string& name, const std::string& refusal);

// Resolves the name of a folder to write in, making the folders on the way
// that are not there yet when `make` is set. EInOutError `refusal` as above.
ResolvedFolder ResolveFolderForWriting(const std::string& name, const std::string& refusal, bool make = false);

// The status of what a name leads to (a link's own unless `followLink`);
// nothing when the name is not there (no such file, or a part of the name
// that is no folder). A status that cannot be read for any other reason is
// never taken for "no such file": std::system_error with the system's reason.
std::optional<struct stat> StatusIfThere(const std::string& name, bool followLink);

// Whether the open file is still the one the folder's entry names: false
// when the entry is gone or names another file now; nothing, with errno set,
// when the status of either cannot be read.
std::optional<bool> StillNamed(int descriptor, int folder, const std::string& entry);

}  // namespace rtl
