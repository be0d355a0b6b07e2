// Files replaced whole or not at all: what a reader finds after a writer
// finished, gave up, raced another writer or was killed in the middle.

#include "rtl/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/FileLock.h"
#include "rtl/StopSignals.h"
#include "rtl/TextFile.h"
#include "rtl/WriteNotices.h"
#include "tests/support/ArtefactFolder.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder of this run's own, named after the running test.
fs::path TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return testsupport::FreshArtefactFolder(fs::path("rtl") / "atomic" / info->name());
}

// The names in the folder, sorted; hidden temporary files included.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void Make(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::optional<std::string> Content(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return rtl::ReadWholeFile(path.string());
}

// The name of the temporary file that this process made in the folder.
std::string TemporaryEntry(const fs::path& folder) {
  const std::string own = "-" + std::to_string(getpid()) + "-";
  for (const std::string& name : Entries(folder)) {
    if (name.starts_with(".") && name.find(own) != std::string::npos && name.ends_with(".tmp")) return name;
  }
  return {};
}

// The permission bits of the open file.
unsigned ModeOfOpen(int descriptor) {
  struct stat status {};
  return fstat(descriptor, &status) == 0 ? status.st_mode & 07777 : 0;
}

// Writes "new" to the file as `mode` says: "written", or the system's reason
// for refusing.
std::string WriteNew(const fs::path& target, rtl::AtomicFile::Mode mode = rtl::AtomicFile::Mode::Create) {
  try {
    rtl::AtomicFile file(target.string(), mode);
    if (!rtl::WriteAll(file.Descriptor(), "new", 3)) return "write failed";
    file.Commit();
    return "written";
  } catch (const rtl::EInOutError& error) {
    return error.Reason();
  }
}

TEST(AtomicFile, TheFileIsReplacedOnlyWhenTheWriterCloses) {
  struct Case {
    const char* name;
    const char* old;  // nullptr: no file before
    rtl::TextWriter::Mode mode;
    bool close;
    const char* after;  // nullptr: no file after
  };
  using enum rtl::TextWriter::Mode;
  const Case cases[] = {
      {"create over a file", "old", Create, true, "new"},   {"create a new file", nullptr, Create, true, "new"},
      {"dropped over a file", "old", Create, false, "old"}, {"dropped new file", nullptr, Create, false, nullptr},
      {"append to a file", "old", Append, true, "oldnew"},  {"append to no file", nullptr, Append, true, "new"},
      {"dropped append", "old", Append, false, "old"},
  };
  const fs::path folder = TestFolder();
  const fs::path target = folder / "out.qmx";
  for (const Case& c : cases) {
    fs::remove(target);
    if (c.old != nullptr) Make(target, c.old);
    {
      rtl::TextWriter writer(target.string(), c.mode);
      writer.Write("new");
      EXPECT_EQ(Content(target), c.old ? std::optional<std::string>(c.old) : std::nullopt)
          << c.name << ": the target is untouched while the writer writes";
      if (c.close) writer.Close();
    }
    EXPECT_EQ(Content(target), c.after ? std::optional<std::string>(c.after) : std::nullopt) << c.name;
    EXPECT_EQ(Entries(folder), c.after ? std::vector<std::string>{"out.qmx"} : std::vector<std::string>{})
        << c.name << ": no temporary file is left";
  }
}

// Bytes made in memory (a picture, a document) are handed to Write: the
// target takes them on Commit, or never. A write that fails (a full disk)
// names the target with the system's reason and drops the file, so that
// nothing is left of it and nothing more can be written or committed.
TEST(AtomicFile, BytesWrittenTakeTheTargetsPlaceOnCommitOnly) {
  const fs::path folder = TestFolder();
  const fs::path target = folder / "plot.png";
  Make(target, "old picture");
  {
    rtl::AtomicFile file(target.string());
    file.Write("half a pict");
  }
  EXPECT_EQ(Content(target), "old picture");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"plot.png"});

  {
    rtl::AtomicFile file(target.string());
    file.Write("new ");
    file.Write("picture");
    file.Commit();
    EXPECT_EQ(Content(target), "new picture");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"plot.png"});
    EXPECT_THROW(file.Commit(), rtl::EInOutError) << "a file commits once";
  }

  rtl::AtomicFile file(target.string());
  {
    const testsupport::FileSizeLimit full(4);
    try {
      file.Write("a picture too large");
      ADD_FAILURE() << "a full disk is reported";
    } catch (const rtl::EInOutError& error) {
      EXPECT_EQ(error.Message(), "Error writing file " + target.string() + ": File too large");
    }
  }
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"plot.png"}) << "the file was dropped";
  for (const auto& after : std::vector<std::function<void()>>{[&] { file.Write("more"); }, [&] { file.Commit(); }}) {
    try {
      after();
      ADD_FAILURE() << "a dropped file takes nothing more";
    } catch (const rtl::EInOutError& error) {
      EXPECT_EQ(error.Message(), "File not open for writing: " + target.string());
    }
  }
  EXPECT_EQ(Content(target), "new picture");
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissionsAndItsLink) {
  const fs::path folder = TestFolder();
  const fs::path real = folder / "real.qmx";
  const fs::path link = folder / "link.qmx";
  Make(real, "old");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real.qmx", link);

  rtl::TextWriter writer(link.string());
  writer.Write("new");
  writer.Close();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Content(real), "new");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"link.qmx", "real.qmx"}));
}

// A link is followed as the system follows it for this user, whether it is
// the file's own or a folder's on the way: the file it leads to takes the new
// bytes (made where the link leads nowhere yet) and the link stays. A link
// the system would not follow (another user's in a shared folder, one of a
// loop) and one into a folder that is not there are refused, naming the link,
// and nothing is written anywhere.
TEST(AtomicFile, LinksAreFollowedWhereTheSystemWouldFollowThem) {
  struct Case {
    const char* name;
    const char* link;     // the link's name in the folder "share"
    const char* leadsTo;  // what it holds
    const char* written;  // the name written, in the folder "share"
    const char* real;     // the file written through the link, beside "share"; nullptr for a loop
    bool shared;          // "share" is sticky and writable by all
    bool othersLink;      // the link belongs to another user than the folder's owner and the writer
    rtl::AtomicFile::Mode mode;
    const char* reason;  // nullptr: written through the link
  };
  using enum rtl::AtomicFile::Mode;
  const Case cases[] = {
      {"to a file", "page.qmx", "../kept.qmx", "page.qmx", "kept.qmx", false, false, Create, nullptr},
      {"appended to a file", "page.qmx", "../kept.qmx", "page.qmx", "kept.qmx", false, false, Append, nullptr},
      {"to nothing yet", "page.qmx", "../absent.qmx", "page.qmx", "absent.qmx", false, false, Create, nullptr},
      {"appended to nothing yet", "page.qmx", "../absent.qmx", "page.qmx", "absent.qmx", false, false, Append, nullptr},
      {"into no folder", "page.qmx", "../nowhere/absent.qmx", "page.qmx", "nowhere/absent.qmx", false, false, Append,
       "No such file or directory"},
      {"round in a loop", "page.qmx", "page.qmx", "page.qmx", nullptr, false, false, Create,
       "Too many levels of symbolic links"},
      {"the writer's own in a shared folder", "page.qmx", "../kept.qmx", "page.qmx", "kept.qmx", true, false, Append,
       nullptr},
      {"another user's in a shared folder", "page.qmx", "../kept.qmx", "page.qmx", "kept.qmx", true, true, Create,
       "Permission denied"},
      {"another user's appended to", "page.qmx", "../kept.qmx", "page.qmx", "kept.qmx", true, true, Append,
       "Permission denied"},
      {"another user's leading nowhere", "page.qmx", "../absent.qmx", "page.qmx", "absent.qmx", true, true, Append,
       "Permission denied"},
      {"another user's in a folder of the writer's", "page.qmx", "../kept.qmx", "page.qmx", "kept.qmx", false, true,
       Create, nullptr},
      {"a folder's, the writer's own, in a shared folder", "sub", "../dir", "sub/kept.qmx", "dir/kept.qmx", true, false,
       Create, nullptr},
      {"a folder's, another user's, in a shared folder", "sub", "../dir", "sub/kept.qmx", "dir/kept.qmx", true, true,
       Create, "Permission denied: link "},
      {"a folder's, another user's, appended through", "sub", "../dir", "sub/kept.qmx", "dir/kept.qmx", true, true,
       Append, "Permission denied: link "},
      {"a folder's, another user's, in a folder of the writer's", "sub", "../dir", "sub/kept.qmx", "dir/kept.qmx",
       false, true, Create, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.othersLink && !testsupport::RunningAsRoot()) continue;  // only root gives a link to another user
    const fs::path folder = TestFolder();
    const fs::path share = folder / "share";
    fs::create_directory(share);
    fs::create_directory(folder / "dir");
    if (c.shared) fs::permissions(share, fs::perms(01777));
    Make(folder / "kept.qmx", "kept");
    Make(folder / "dir" / "kept.qmx", "kept");
    const fs::path link = share / c.link;
    fs::create_symlink(c.leadsTo, link);
    if (c.othersLink) {
      const testsupport::UserIds other = testsupport::UnprivilegedIds();
      ASSERT_EQ(lchown(link.c_str(), other.uid, other.gid), 0);
    }
    const fs::path written = share / c.written;
    const std::optional<std::string> before = c.real ? Content(folder / c.real) : std::nullopt;
    const std::vector<std::string> entries = Entries(share);
    try {
      rtl::AtomicFile file(written.string(), c.mode);
      ASSERT_TRUE(rtl::WriteAll(file.Descriptor(), "new", 3));
      file.Commit();
      EXPECT_EQ(c.reason, nullptr) << "written";
      EXPECT_EQ(Content(folder / c.real), (c.mode == Append ? before.value_or("") : "") + "new");
    } catch (const rtl::EInOutError& error) {
      ASSERT_NE(c.reason, nullptr) << error.what();
      // A link on the way is named; the name's own is the name itself.
      const std::string reason = c.reason + (std::string(c.reason).ends_with("link ") ? link.string() : "");
      EXPECT_EQ(error.Message(), "Cannot create file " + written.string() + ": " + reason);
      if (c.real) {
        EXPECT_EQ(Content(folder / c.real), before);
      }
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Entries(share), entries) << "nothing is left in the shared folder";
  }
}

// A device cannot be replaced: it is written in place, and its failures show.
TEST(AtomicFile, DevicesAreWrittenInPlace) {
  rtl::TextWriter sink("/dev/null");
  sink.WriteLine("gone");
  EXPECT_NO_THROW(sink.Close());
  EXPECT_FALSE(fs::is_regular_file("/dev/null"));

  const fs::path folder = TestFolder();
  fs::create_symlink("/dev/full", folder / "full.qmx");
  rtl::TextWriter full((folder / "full.qmx").string());
  full.WriteLine("does not fit");
  try {
    full.Close();
    ADD_FAILURE() << "a full disk is reported";
  } catch (const rtl::EInOutError& error) {
    EXPECT_EQ(error.Reason(), "No space left on device");
  }
  EXPECT_TRUE(fs::is_symlink(folder / "full.qmx"));
}

// What is judged is what is written: once a file is started, the name of
// its folder (and of the temporary folder, for a write in place) may lead
// elsewhere, the folder moved away and a link to another's folder in its
// place, and yet every write, read back, rename and removal happens in the
// folder the name was resolved to; the folder the name leads to now is not
// touched.
TEST(AtomicFile, AFileIsWrittenInTheFolderItWasStartedIn) {
  struct Case {
    const char* name;
    const char* old;  // the target's content before; nullptr: no file
    rtl::AtomicFile::Mode mode;
    bool commit;
    bool inPlace;       // the target's folder is shut: its bytes wait in the temporary folder
    const char* after;  // nullptr: no file
  };
  using enum rtl::AtomicFile::Mode;
  const Case cases[] = {
      {"a new file", nullptr, Create, true, false, "new"},
      {"over a file", "old", Create, true, false, "new"},
      {"appended to a file", "old", Append, true, false, "oldnew"},
      {"appended to no file", nullptr, Append, true, false, "new"},
      {"dropped", "old", Create, false, false, "old"},
      {"written in place", "old", Create, true, true, "new"},
      {"appended in place", "old", Append, true, true, "oldnew"},
      {"dropped in place", "old", Create, false, true, "old"},
  };
  const fs::path base = TestFolder();
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = base / std::to_string(++number);
    for (const char* made : {"out", "tmp", "victim", "victim-tmp"}) fs::create_directories(folder / made);
    if (c.old != nullptr) Make(folder / "out" / "out.qmx", c.old);
    Make(folder / "victim" / "out.qmx", "the victim's");
    testsupport::HandOver(folder);
    if (c.inPlace) fs::permissions(folder / "out", fs::perms(0555));
    const std::string result = testsupport::RunUnprivileged([&] {
      setenv("TMPDIR", (folder / "tmp").c_str(), 1);
      rtl::AtomicFile file((folder / "out" / "out.qmx").string(), c.mode);
      if (file.WritesInPlace() != c.inPlace) return std::string("another way of writing");
      file.Write("ne");
      for (const auto& [moved, victim] : {std::pair{"out", "victim"}, std::pair{"tmp", "victim-tmp"}}) {
        fs::rename(folder / moved, folder / (std::string(moved) + "-moved"));
        fs::create_directory_symlink(victim, folder / moved);
      }
      file.Write("w");
      if (c.commit) file.Commit();
      return std::string("done");
    });
    EXPECT_EQ(result, "done");
    fs::permissions(folder / "out-moved", fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(Content(folder / "out-moved" / "out.qmx"),
              c.after != nullptr ? std::optional<std::string>(c.after) : std::nullopt);
    EXPECT_EQ(Entries(folder / "out-moved"),
              c.after != nullptr ? std::vector<std::string>{"out.qmx"} : std::vector<std::string>{});
    EXPECT_EQ(Entries(folder / "tmp-moved"), std::vector<std::string>{}) << "nothing is left in the temporary folder";
    EXPECT_EQ(Content(folder / "victim" / "out.qmx"), "the victim's");
    EXPECT_EQ(Entries(folder / "victim"), std::vector<std::string>{"out.qmx"});
    EXPECT_EQ(Entries(folder / "victim-tmp"), std::vector<std::string>{});
  }
}

TEST(AtomicFile, AFileThatCannotBeStartedRaises) {
  const fs::path folder = TestFolder();
  EXPECT_THROW(rtl::AtomicFile((folder / "no-such-folder" / "x.qmx").string()), rtl::EInOutError);
  fs::create_directory(folder / "a-folder.qmx");
  EXPECT_THROW(rtl::TextWriter((folder / "a-folder.qmx").string()), rtl::EInOutError);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"a-folder.qmx"});
}

// A process id that no process has now: a child that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// The temporary name a process `pid` would use for `target`, made from the
// name this process uses, ending as `ending` (".tmp" for a temporary file,
// ".old" for the second name of a replaced file in a commit of several).
std::string TemporaryNameOf(const fs::path& target, long pid, const std::string& ending = ".tmp") {
  rtl::AtomicFile probe(target.string());
  std::string name = TemporaryEntry(target.parent_path());
  const std::string own = "-" + std::to_string(getpid()) + "-";
  name.replace(name.find(own, name.rfind(".~")), own.size(), "-" + std::to_string(pid) + "-");
  name.replace(name.size() - 4, 4, ending);
  return name;
}

// The next writer in a folder removes what ended processes of this host left
// there (temporary files, and second names of files a stopped commit
// replaced), and nothing else; nothing is put back from it. Names of any
// length the folder takes behave alike.
TEST(AtomicFile, WhatEndedProcessesLeftIsRemovedByTheNextWriterAndNeverPutBack) {
  std::string longName;
  for (int i = 0; i < 60; ++i) longName += "\xF0\x9D\x90\x80";  // 60 letters of four bytes: 240 bytes
  for (const std::string& name : {std::string("out.qmx"), longName + ".qmx"}) {
    SCOPED_TRACE(name.size());
    const fs::path folder = TestFolder();
    const fs::path target = folder / name;
    Make(target, "the newest");
    const std::string ended = TemporaryNameOf(target, EndedProcess());
    const std::string endedKept = TemporaryNameOf(target, EndedProcess(), ".old");
    const std::string running = TemporaryNameOf(target, getppid());
    const std::string runningKept = TemporaryNameOf(target, getppid(), ".old");
    const std::string otherTarget = TemporaryNameOf(folder / "other.qmx", EndedProcess());
    std::string otherHost = ended;
    otherHost.insert(otherHost.size() - 4, "x");
    for (const std::string& stale : {ended, running, otherTarget, otherHost}) Make(folder / stale, "stale");
    for (const std::string& kept : {endedKept, runningKept}) Make(folder / kept, "older");

    rtl::TextWriter writer(target.string(), rtl::TextWriter::Mode::Append);
    writer.Write(" and more");
    writer.Close();
    EXPECT_EQ(Content(target), "the newest and more");
    std::vector<std::string> expected = {name, running, runningKept, otherHost};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(folder), expected);
  }
}

// Files put in place as one: when one cannot take its place, those put in
// place before it are put back, an old file as it was and a new one removed,
// and the error is raised; nothing hidden is left, whether they all went in
// place or none.
TEST(AtomicFile, FilesPutInPlaceTogetherAreAllPutBackWhenOneFails) {
  const fs::path folder = TestFolder();
  const fs::path old = folder / "old.qmx";
  const fs::path fresh = folder / "fresh.qmx";
  const fs::path last = folder / "last.qmx";
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "the last one fails" : "all go in place");
    fs::remove_all(folder);
    fs::create_directory(folder);
    Make(old, "old");
    Make(last, "last");
    fs::permissions(old, fs::perms(0604));
    std::vector<rtl::AtomicFile> files;
    for (const fs::path& target : {old, fresh, last}) {
      files.emplace_back(target.string());
      ASSERT_TRUE(rtl::WriteAll(files.back().Descriptor(), "new", 3));
    }
    // A folder where the last goes: nothing can take its place.
    if (fails) {
      fs::remove(last);
      fs::create_directories(last / "inside");
    }
    rtl::CommitOutcome outcome;
    if (fails) {
      EXPECT_THROW(rtl::CommitTogether(files, outcome), rtl::EInOutError);
      EXPECT_EQ(Content(old), "old");
      EXPECT_FALSE(fs::exists(fresh));
      EXPECT_TRUE(fs::is_directory(last));
      EXPECT_EQ(Entries(folder), (std::vector<std::string>{"last.qmx", "old.qmx"}));
      EXPECT_EQ(outcome.placed, std::vector<std::string>{});
    } else {
      rtl::CommitTogether(files, outcome);
      for (const fs::path& target : {old, fresh, last}) EXPECT_EQ(Content(target), "new") << target;
      EXPECT_EQ(Entries(folder), (std::vector<std::string>{"fresh.qmx", "last.qmx", "old.qmx"}));
      EXPECT_EQ(outcome.placed, (std::vector<std::string>{old.string(), fresh.string(), last.string()}));
    }
    EXPECT_EQ(fs::status(old).permissions() & fs::perms::all, fs::perms(0604));
  }
}

// A new file gets the bits any new file gets (0666 less the umask) however
// its bytes were written: to the descriptor, handed to Write, appended to no
// file, or put in place with another; while its bytes wait they are
// their owner's alone, in one temporary file.
TEST(AtomicFile, ANewFileGetsTheBitsOfAnyNewFile) {
  const fs::path folder = TestFolder();
  const mode_t previous = umask(027);
  const auto waiting = [&](const rtl::AtomicFile& file) {
    EXPECT_EQ(ModeOfOpen(file.Descriptor()), 0600u);
    EXPECT_EQ(Entries(folder).size(), 1u) << "one temporary file";
  };
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> ways = {
      {"to the descriptor",
       [&](const fs::path& target) {
         rtl::AtomicFile file(target.string());
         rtl::WriteAll(file.Descriptor(), "new", 3);
         waiting(file);
         file.Commit();
       }},
      {"handed to Write",
       [&](const fs::path& target) {
         rtl::AtomicFile file(target.string());
         file.Write("new");
         waiting(file);
         file.Commit();
       }},
      {"appended to no file",
       [&](const fs::path& target) {
         rtl::AtomicFile file(target.string(), rtl::AtomicFile::Mode::Append);
         rtl::WriteAll(file.Descriptor(), "new", 3);
         waiting(file);
         file.Commit();
       }},
      {"put in place with another",
       [&](const fs::path& target) {
         std::vector<rtl::AtomicFile> files;
         files.emplace_back(target.string());
         rtl::WriteAll(files.back().Descriptor(), "new", 3);
         waiting(files.back());
         files.emplace_back((folder / "other.qmx").string());
         rtl::CommitOutcome outcome;
         rtl::CommitTogether(files, outcome);
         fs::remove(folder / "other.qmx");
       }},
  };
  for (const auto& [name, write] : ways) {
    SCOPED_TRACE(name);
    const fs::path target = folder / "new.qmx";
    fs::remove(target);
    write(target);
    EXPECT_EQ(Content(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"new.qmx"});
  }
  umask(previous);
}

// Two writers of one file at once, and a reader meanwhile: every read finds
// one whole file, and the last file is one of the two.
TEST(AtomicFile, TwoWritersAtOnceLeaveOneWholeFile) {
  const fs::path folder = TestFolder();
  const fs::path target = folder / "out.qmx";
  const std::string initial(100000, 'i');
  Make(target, initial);
  const std::vector<std::string> contents = {std::string(1500000, 'a'), std::string(1000000, 'b')};
  for (int round = 0; round < 5; ++round) {
    std::latch start(3);
    std::atomic<bool> writing = true;
    std::vector<std::string> mixed;
    std::thread reader([&] {
      start.arrive_and_wait();
      while (writing) {
        const std::string seen = rtl::ReadWholeFile(target.string());
        if (seen != initial && seen != contents[0] && seen != contents[1]) mixed.push_back(seen.substr(0, 20));
      }
    });
    std::vector<std::thread> writers;
    for (const std::string& content : contents) {
      writers.emplace_back([&] {
        rtl::TextWriter writer(target.string());
        start.arrive_and_wait();
        for (size_t at = 0; at < content.size(); at += 4096) writer.Write(std::string_view(content).substr(at, 4096));
        writer.Close();
      });
    }
    for (std::thread& writer : writers) writer.join();
    writing = false;
    reader.join();
    EXPECT_EQ(mixed, std::vector<std::string>{}) << "round " << round;
    const std::string last = rtl::ReadWholeFile(target.string());
    EXPECT_TRUE(last == contents[0] || last == contents[1]) << "round " << round << ": " << last.size() << " bytes";
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"out.qmx"});
  }
}

// A writer killed in the middle of a large file leaves the old file as it
// was; its temporary file stays until the next writer of the file removes it.
TEST(AtomicFile, AWriterKilledMidFileLeavesTheOldFile) {
  const fs::path folder = TestFolder();
  const fs::path target = folder / "out.qmx";
  Make(target, "old\r\n");
  int halfway[2];
  int never[2];
  ASSERT_EQ(pipe(halfway), 0);
  ASSERT_EQ(pipe(never), 0);
  const pid_t child = fork();
  if (child == 0) {
    rtl::TextWriter writer(target.string());
    const std::string line(1000, 'x');
    for (int i = 0; i < 8000; ++i) writer.WriteLine(line);
    const char mark = '1';
    (void)!write(halfway[1], &mark, 1);
    char wait;
    (void)!read(never[0], &wait, 1);  // blocks until killed
    _exit(0);
  }
  char mark = 0;
  ASSERT_EQ(read(halfway[0], &mark, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {halfway[0], halfway[1], never[0], never[1]}) close(fd);
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(Content(target), "old\r\n");
  const std::vector<std::string> left = Entries(folder);
  ASSERT_EQ(left.size(), 2u) << "the killed writer's temporary file";
  EXPECT_GT(fs::file_size(folder / (left[0] == "out.qmx" ? left[1] : left[0])), 4000000u);

  rtl::TextWriter next(target.string());
  next.WriteLine("new");
  next.Close();
  EXPECT_EQ(Content(target), "new\r\n");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"out.qmx"});
}

// The temporary files of a target that wait in the system's temporary folder.
std::vector<std::string> StagedFilesOf(const fs::path& target) {
  const std::string prefix = "." + target.filename().string() + ".~";
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path())) {
    if (entry.path().filename().string().starts_with(prefix)) names.push_back(entry.path().filename().string());
  }
  return names;
}

// What an owner forbids stays forbidden, and what the system lets a user write
// is written, keeping the file's owner and permission bits: a user writes over
// or appends to files with and without the right to write them, in folders
// with and without it, and files of another owner.
TEST(AtomicFile, WritingFollowsTheFilesPermissionsAndKeepsThem) {
  enum Owner { kUser, kOther, kNone };
  struct Case {
    const char* name;
    Owner owner;  // of the file before; kNone: no file
    unsigned mode;
    bool folderWritable;
    rtl::TextWriter::Mode writing;
    const char* result;      // "written" or the system's reason for refusing
    const char* after;       // nullptr: no file
    bool byRoot = false;     // written by root rather than the user
    bool userGroup = false;  // kOther: the file's group is the user's
  };
  using enum rtl::TextWriter::Mode;
  const Case cases[] = {
      {"own read-only file", kUser, 0444, true, Create, "Permission denied", "old"},
      {"own read-only file, appended", kUser, 0444, true, Append, "Permission denied", "old"},
      {"own writable file in a shut folder", kUser, 0644, false, Create, "written", "new"},
      {"own writable file in a shut folder, appended", kUser, 0644, false, Append, "written", "oldnew"},
      {"no file in a shut folder", kNone, 0, false, Create, "Permission denied", nullptr},
      {"a new file", kNone, 0, true, Create, "written", "new"},
      {"another's file all may write", kOther, 0666, true, Create, "written", "new"},
      {"another's file all may write, appended", kOther, 0666, true, Append, "written", "oldnew"},
      {"another's file only its owner may write", kOther, 0644, true, Create, "Permission denied", "old"},
      {"another's private group file", kOther, 0660, true, Append, "written", "oldnew", false, true},
      {"the user's file written by root", kUser, 0640, true, Create, "written", "new", true},
  };
  const fs::path root = TestFolder();
  const testsupport::UserIds user = testsupport::UnprivilegedIds();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.owner == kOther || c.byRoot) && !testsupport::RunningAsRoot()) {
      std::cout << "[ SKIPPED  ] " << c.name << ": only root can give a file to another user\n";
      continue;
    }
    const fs::path folder = root / ("case" + std::to_string(++n));
    const fs::path target = folder / ("owner-rule-" + std::to_string(n) + ".qmx");
    fs::create_directory(folder);
    if (c.owner != kNone) Make(target, "old");
    testsupport::HandOver(folder);
    struct stat before {};
    if (c.owner == kOther) {
      ASSERT_EQ(chown(target.c_str(), 0, c.userGroup ? user.gid : 0), 0);
    }
    if (c.owner != kNone) {
      fs::permissions(target, static_cast<fs::perms>(c.mode));
      ASSERT_EQ(stat(target.c_str(), &before), 0);
    }
    if (!c.folderWritable) fs::permissions(folder, static_cast<fs::perms>(0555));

    // While the bytes wait, in the folder or in the temporary folder, only
    // their owner may read them.
    const auto write = [&] {
      try {
        rtl::AtomicFile file(target.string(),
                             c.writing == Append ? rtl::AtomicFile::Mode::Append : rtl::AtomicFile::Mode::Create);
        if (ModeOfOpen(file.Descriptor()) != 0600)
          return "temporary file of mode " + std::to_string(ModeOfOpen(file.Descriptor()));
        if (!rtl::WriteAll(file.Descriptor(), "new", 3)) return std::string("write failed");
        file.Commit();
        return std::string("written");
      } catch (const rtl::EInOutError& error) {
        return error.Reason();
      }
    };
    EXPECT_EQ(c.byRoot ? write() : testsupport::RunUnprivileged(write), c.result);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);

    EXPECT_EQ(Content(target), c.after ? std::optional<std::string>(c.after) : std::nullopt);
    EXPECT_EQ(Entries(folder),
              c.after ? std::vector<std::string>{target.filename().string()} : std::vector<std::string>{})
        << "no temporary file is left";
    EXPECT_EQ(StagedFilesOf(target), std::vector<std::string>{});
    struct stat after {};
    if (c.owner != kNone && stat(target.c_str(), &after) == 0) {
      EXPECT_EQ(after.st_mode & 07777, c.mode) << "the permission bits stay";
      EXPECT_EQ(after.st_uid, before.st_uid) << "the owner stays";
      EXPECT_EQ(after.st_gid, before.st_gid) << "the group stays";
      EXPECT_EQ(c.owner == kOther ? 0u : user.uid, after.st_uid);
    }
    if (c.owner == kNone && c.after != nullptr && stat(target.c_str(), &after) == 0) {
      const mode_t mask = umask(0);
      umask(mask);
      EXPECT_EQ(after.st_mode & 07777, 0666 & ~mask) << "a new file has the bits any new file has";
    }
  }
}

// A file in a shared folder (sticky and writable by all) that belongs to
// neither the writer nor the folder's owner is not written, as the system
// refuses to create over it there: another user's file never receives a
// result, and its owner and bits never pass to one, whether the writer could
// replace it (root) or write into it. The folder owner's file, the writer's
// own, and any file of a folder that is not shared follow the rule of
// permissions as before.
TEST(AtomicFile, AnotherUsersFileInASharedFolderIsNotWritten) {
  if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "only root can give files to other users";
  enum Owner { kWriter, kFolderOwner, kThird };
  struct Case {
    const char* name;
    bool shared;  // the folder is sticky; it is writable by all either way
    Owner owner;  // of the file
    bool byRoot;  // written by root rather than the unprivileged user
    rtl::AtomicFile::Mode mode;
    const char* result;  // "written" or the system's reason for refusing
  };
  using enum rtl::AtomicFile::Mode;
  const Case cases[] = {
      {"root over another user's file", true, kThird, true, Create, "Permission denied"},
      {"root appending to another user's file", true, kThird, true, Append, "Permission denied"},
      {"a user over a third user's file all may write", true, kThird, false, Create, "Permission denied"},
      {"a user appending to a third user's file", true, kThird, false, Append, "Permission denied"},
      {"a user over the folder owner's file", true, kFolderOwner, false, Create, "written"},
      {"a user over the writer's own file", true, kWriter, false, Create, "written"},
      {"root over another user's file in a folder not shared", false, kThird, true, Create, "written"},
  };
  const testsupport::UserIds user = testsupport::UnprivilegedIds();
  constexpr uid_t kThirdUser = 4242;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = TestFolder() / "shared";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(c.shared ? 01777 : 0777));
    const fs::path target = folder / "result.qmx";
    Make(target, "old");
    const uid_t writer = c.byRoot ? 0 : user.uid;
    const uid_t owner = c.owner == kWriter ? writer : c.owner == kFolderOwner ? 0 : c.byRoot ? user.uid : kThirdUser;
    ASSERT_EQ(chown(target.c_str(), owner, owner == 0 ? 0 : user.gid), 0);
    fs::permissions(target, fs::perms(0666));
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    const auto write = [&] { return WriteNew(target, c.mode); };
    EXPECT_EQ(c.byRoot ? write() : testsupport::RunUnprivileged(write), c.result);
    const bool written = std::string(c.result) == "written";
    EXPECT_EQ(Content(target), written ? (c.mode == Append ? "oldnew" : "new") : "old");
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid) << "the owner stays";
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << "the bits stay";
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"result.qmx"});
  }
}

// A file written in place (the user's, in a folder the user may not write)
// whose old bytes cannot be read cannot have them saved first, so that a
// failure could not put them back: it is refused at once and stays as it
// was. One without old bytes is written.
TEST(AtomicFile, AFileWhoseOldBytesCannotBeReadIsNotWrittenInPlace) {
  struct Case {
    const char* name;
    const char* old;
    const char* result;
    const char* after;
  };
  const Case cases[] = {
      {"old bytes", "old", "Permission denied", "old"},
      {"no old bytes", "", "written", "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = TestFolder();
    const fs::path shut = folder / "shut";
    fs::create_directory(shut);
    const fs::path target = shut / "write-only.qmx";
    Make(target, c.old);
    testsupport::HandOver(folder);
    fs::permissions(target, fs::perms(0200));
    fs::permissions(shut, fs::perms(0555));
    const std::string result = testsupport::RunUnprivileged([&] { return WriteNew(target); });
    fs::permissions(shut, fs::perms(0755));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Content(target), c.after);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0200));
  }
}

// The notices of the write path, gathered while the object lives.
class GatheredNotices {
 public:
  GatheredNotices()
      : previous_(rtl::InstallWriteNoticeHook([this](const std::string& text) { told_.push_back(text); })) {}
  ~GatheredNotices() { rtl::InstallWriteNoticeHook(std::move(previous_)); }
  GatheredNotices(const GatheredNotices&) = delete;
  GatheredNotices& operator=(const GatheredNotices&) = delete;
  const std::vector<std::string>& Told() const { return told_; }

 private:
  rtl::WriteNoticeHook previous_;
  std::vector<std::string> told_;
};

// The system's temporary folder set to `folder` while the object lives.
class TemporaryFolderSetting {
 public:
  explicit TemporaryFolderSetting(const fs::path& folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderSetting() {
    if (old_) {
      setenv("TMPDIR", old_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
  TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;

 private:
  std::optional<std::string> old_;
};

// A writer killed in the middle of a write in place (here by the signal of
// the file size limit) leaves the file torn. The next writer in the same
// temporary folder names it and where its old bytes are, kept there under a
// name that no writer removes, and tells it once.
TEST(AtomicFile, AFileAKillLeftTornIsNamedByTheNextWriter) {
  const fs::path folder = TestFolder();
  const fs::path staging = folder / "tmp";
  const fs::path shut = folder / "shut";
  fs::create_directory(staging);
  fs::create_directory(shut);
  const fs::path target = shut / "torn.qmx";
  const std::string old(10000, 'o');
  Make(target, old);
  testsupport::HandOver(folder);
  fs::permissions(shut, fs::perms(0555));
  const TemporaryFolderSetting temporary(staging);
  const std::string result = testsupport::RunUnprivileged([&] {
    const pid_t writer = fork();
    if (writer == 0) {
      rtl::AtomicFile file(target.string());
      const std::string added(200000, 'n');
      rtl::WriteAll(file.Descriptor(), added.data(), added.size());
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 100000;
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_DFL);
      file.Commit();
      _exit(0);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    if (!WIFSIGNALED(status)) return std::string("the writer was not killed");
    std::string told = std::to_string(writer);
    for (int next = 1; next <= 2; ++next) {
      const GatheredNotices notices;
      rtl::TextWriter file(target.string());
      file.Write("new");
      file.Close();
      for (const std::string& notice : notices.Told()) told += "\n" + std::to_string(next) + ": " + notice;
    }
    return told;
  });
  fs::permissions(shut, fs::perms(0755));
  const std::string writer = result.substr(0, result.find('\n'));
  const fs::path kept = staging / ("torn.qmx.old-" + writer);
  EXPECT_EQ(result, writer + "\n1: A run that was stopped while writing " + target.string() +
                        " in place left it damaged; its old content is in " + kept.string());
  EXPECT_EQ(Content(kept), old);
  EXPECT_EQ(Content(target), "new");
  EXPECT_EQ(Entries(staging), std::vector<std::string>{kept.filename().string()});
}

// A temporary file that cannot be removed is named to the user, so that no
// run that ends well leaves one behind without a word.
TEST(AtomicFile, ATemporaryFileThatCannotBeRemovedIsNamed) {
  const fs::path folder = TestFolder();
  testsupport::HandOver(folder);
  const std::string result = testsupport::RunUnprivileged([&] {
    const GatheredNotices notices;
    rtl::AtomicFile file((folder / "out.qmx").string());
    const std::string temporary = (folder / TemporaryEntry(folder)).string();
    fs::permissions(folder, fs::perms(0555));
    file.Discard();
    fs::permissions(folder, fs::perms(0755));
    std::string told = temporary;
    for (const std::string& notice : notices.Told()) told += "\n" + notice;
    return told;
  });
  const std::string temporary = result.substr(0, result.find('\n'));
  EXPECT_EQ(result, temporary + "\nTemporary file not removed: " + temporary + " (Permission denied)");
}

// A folder the user may write but not read is a place for outputs like any
// other: its lock is taken through a lock file, which needs no read
// permission, and two writers take turns through it, the second saying what
// it waits for; no lock file is left once the lock is let go. A folder the
// user may neither read nor write cannot be locked.
TEST(AtomicFile, AFolderTheUserMayOnlyWriteIsLockedThroughALockFile) {
  const fs::path folder = TestFolder();
  const fs::path writeOnly = folder / "wo";
  const fs::path shut = folder / "shut";
  fs::create_directory(writeOnly);
  fs::create_directory(shut);
  testsupport::HandOver(folder);
  fs::permissions(writeOnly, fs::perms(0300));
  fs::permissions(shut, fs::perms(0100));
  const std::string result = testsupport::RunUnprivileged([&] {
    int go[2];
    int told[2];
    if (pipe(go) != 0 || pipe(told) != 0) return std::string("no pipe");
    // The second writer starts before the first holds the lock, so that it
    // shares nothing of the first's lock.
    const pid_t second = fork();
    if (second == 0) {
      char start = 0;
      (void)!read(go[0], &start, 1);
      rtl::InstallLockWaitHooks(
          {[&](const std::string& name) { (void)!write(told[1], name.data(), name.size()); }, [] {}});
      { const rtl::FolderLock lock(writeOnly.string(), "wo"); }
      _exit(0);
    }
    std::string seen;
    {
      const rtl::FolderLock first(writeOnly.string(), "wo");
      (void)!write(go[1], "g", 1);
      char name[2] = {};
      if (read(told[0], name, sizeof name) != 2) return std::string("the second writer did not wait");
      seen = "second waited for " + std::string(name, 2);
      if (fs::exists(writeOnly / rtl::kFolderLockFile)) seen += ", lock file there";
      // The first lets the lock go here, and the second takes it.
    }
    for (const int end : {go[0], go[1], told[0], told[1]}) close(end);
    int status = -1;
    wait(&status);
    seen += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ", second took it" : ", second failed";
    try {
      const rtl::FolderLock none(shut.string(), "shut");
      seen += ", shut folder locked";
    } catch (const rtl::EInOutError& error) {
      seen += std::string(", ") + error.what();
    }
    return seen;
  });
  fs::permissions(writeOnly, fs::perms(0755));
  EXPECT_EQ(result, "second waited for wo, lock file there, second took it, Cannot lock folder " + shut.string() +
                        ": Permission denied");
  EXPECT_EQ(Entries(writeOnly), std::vector<std::string>{});
}

// Two runs appending to one file at once: each takes the file, as the other
// left it, so both results are there, one after the other; whether the file
// was there before or not, each of ten times.
TEST(AtomicFile, TwoAppendsAtOnceKeepBothResults) {
  const fs::path folder = TestFolder();
  const fs::path target = folder / "results.qmx";
  // Large enough that copying it takes a while, as a long listing of results does.
  const std::string old(1 << 20, 'o');
  for (const bool exists : {true, false}) {
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE((exists ? "over a file, round " : "no file before, round ") + std::to_string(round));
      fs::remove(target);
      if (exists) Make(target, old);
      int start[2];
      ASSERT_EQ(pipe(start), 0);
      std::vector<pid_t> children;
      for (const char* result : {"first\r\n", "second\r\n"}) {
        const pid_t child = fork();
        if (child == 0) {
          close(start[1]);
          int status = 1;
          try {
            rtl::TextWriter writer(target.string(), rtl::TextWriter::Mode::Append);
            writer.Write(result);
            char go;
            (void)!read(start[0], &go, 1);  // both close at once
            writer.Close();
            status = 0;
          } catch (...) {
          }
          _exit(status);
        }
        children.push_back(child);
      }
      close(start[0]);
      close(start[1]);
      for (const pid_t child : children) {
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
      const std::string before = exists ? old : std::string();
      const std::optional<std::string> now = Content(target);
      EXPECT_TRUE(now == before + "first\r\nsecond\r\n" || now == before + "second\r\nfirst\r\n")
          << (now ? now->substr(std::min(now->size(), before.size())) : std::string("no file"));
      EXPECT_EQ(Entries(folder), std::vector<std::string>{"results.qmx"});
    }
  }
}

// A file written in place (it belongs to another owner) that cannot take the
// new bytes: an append cut short by the file size limit, as by a full disk,
// leaves the file as it was, and the error says so.
TEST(AtomicFile, AFailedAppendInPlaceCutsTheFileBack) {
  if (!testsupport::RunningAsRoot()) GTEST_SKIP() << "only root can give a file to another user";
  const fs::path folder = TestFolder();
  const fs::path target = folder / "shared.qmx";
  const std::string old(10000, 'o');
  Make(target, old);
  ASSERT_EQ(chown(target.c_str(), 0, testsupport::UnprivilegedIds().gid), 0);
  fs::permissions(target, static_cast<fs::perms>(0660));
  const std::string result = testsupport::RunUnprivileged([&] {
    rtl::AtomicFile file(target.string(), rtl::AtomicFile::Mode::Append);
    if (!file.WritesInPlace()) return std::string("not written in place");
    const std::string added(500, 'n');
    if (!rtl::WriteAll(file.Descriptor(), added.data(), added.size())) return std::string("staging failed");
    const testsupport::FileSizeLimit full(10100);
    try {
      file.Commit();
      return std::string("committed");
    } catch (const rtl::EInPlaceWriteError& error) {
      return std::string(error.Damaged() ? "damaged: " : "kept: ") + error.what();
    }
  });
  EXPECT_EQ(result, "kept: Error writing file " + target.string() +
                        ": File too large\nThe file was kept as it was: " + target.string());
  EXPECT_EQ(Content(target), old);
  EXPECT_EQ(StagedFilesOf(target), std::vector<std::string>{});
}

// A lock another process holds: after a short wait the hook is told which
// file the wait is for, and the wait goes on until the lock is free, or ends
// when the hook raises (a cancelled run), the file then untouched.
TEST(AtomicFile, AnAppendWaitingForALockSaysSoAndCanBeCancelled) {
  const fs::path folder = TestFolder();
  const fs::path target = folder / "results.qmx";
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "lock freed");
    Make(target, "old\r\n");
    const int holder = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    std::vector<std::string> told;
    const testsupport::ScopedHook hooks(rtl::InstallLockWaitHooks,
                                        {[&](const std::string& name) { told.push_back(name); },
                                         [&] {
                                           if (told.empty()) return;
                                           if (cancel) throw std::runtime_error("User abort");
                                           flock(holder, LOCK_UN);
                                         }});
    rtl::TextWriter writer(target.string(), rtl::TextWriter::Mode::Append);
    writer.Write("new\r\n");
    if (cancel) {
      EXPECT_THROW(writer.Close(), std::runtime_error);
    } else {
      writer.Close();
    }
    close(holder);
    EXPECT_EQ(told, std::vector<std::string>{target.string()});
    EXPECT_EQ(Content(target), cancel ? "old\r\n" : "old\r\nnew\r\n");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"results.qmx"});
  }
}

// A writer stopped by a signal it can catch removes its temporary files, in
// the folder and in the temporary folder, before it ends as the signal ends it.
TEST(AtomicFile, AWriterStoppedByASignalLeavesNoTemporaryFile) {
  const fs::path folder = TestFolder();
  const fs::path target = folder / "out.qmx";
  Make(target, "old");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      rtl::HandleStopSignals();
      rtl::AtomicFile first(target.string());
      rtl::AtomicFile second((folder / "other.qmx").string());
      (void)!write(ready[1], "1", 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char mark = 0;
    ASSERT_EQ(read(ready[0], &mark, 1), 1);
    close(ready[0]);
    EXPECT_EQ(Entries(folder).size(), 3u) << "the two temporary files wait";
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"out.qmx"});
    EXPECT_EQ(Content(target), "old");
  }
}

}  // namespace
