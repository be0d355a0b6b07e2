// The settings file: our private-profile reader and writer, TProfile2 over it,
// window placements, and the configuration's place in "morva.ini".

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "rtl/Exception.h"
#include "rtl/FileLock.h"
#include "rtl/TextFile.h"
#include "shell/Config.h"
#include "shell/Profile2.h"
#include "tests/shell/SharedSettingsFolders.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/EndlessInput.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using shelltest::TempSettings;

void WriteIni(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  rtl::TextWriter writer(path.string());
  writer.Write(text);
  writer.Close();
}

TProfile2 MorvaProfile(std::string section = {}, std::string entry = {}) {
  TProfile2 profile;
  profile.FileName = "morva.ini";
  profile.Section = std::move(section);
  profile.Entry = std::move(entry);
  return profile;
}

TEST(ProfilePath, BareNamesLiveInTheSettingsFolder) {
  TempSettings settings;
  EXPECT_EQ(plat::ProfilePath("morva.ini"), settings.IniPath().string());
  EXPECT_EQ(plat::ProfilePath("/tmp/other.ini"), "/tmp/other.ini");
  EXPECT_EQ(plat::ProfilePath("sub/other.ini"), "sub/other.ini");
}

TEST(IniFile, NamesCompareWithoutCaseAndValuesLoseBlanksAndQuotes) {
  const plat::IniFile ini = plat::IniFile::FromText(
      "; a comment\r\n[Config]\r\n FileFormat = 12.5e \r\nEditor=\"my editor\"\r\n\r\n[Other]\r\nKey=x\r\n");
  EXPECT_EQ(ini.Read("config", "FILEFORMAT"), "12.5e");
  EXPECT_EQ(ini.Read("CONFIG", "editor"), "my editor");
  EXPECT_EQ(ini.Read("Other", "Key"), "x");
  EXPECT_FALSE(ini.Read("Config", "Key"));
  EXPECT_FALSE(ini.Read("Missing", "Key"));
}

TEST(IniFile, WritingKeepsEveryOtherLine) {
  plat::IniFile ini = plat::IniFile::FromText("; kept\n[Config]\nA=1\n\n[Mvedit]\nFontSize=8\n");
  ini.Write("CONFIG", "b", "2");    // new key: after the section's last key, before the blank line
  ini.Write("config", "a", "one");  // existing key: replaced in place, under the new spelling
  ini.Write("MainWindow", "Page", "3");
  ini.Remove("Mvedit", "Missing");
  const std::vector<std::string> expected = {"; kept",   "[Config]",   "a=one",        "b=2",   "",
                                             "[Mvedit]", "FontSize=8", "[MainWindow]", "Page=3"};
  EXPECT_EQ(ini.Lines(), expected);
}

// A key given twice in a file edited by hand: what is removed stays removed.
TEST(IniFile, RemovingAKeyRemovesEveryLineOfIt) {
  plat::IniFile ini =
      plat::IniFile::FromText("[Config]\nDefaultDir=/a/\nEditor=vi\ndefaultdir=/b/\n[Other]\nDefaultDir=x\n");
  ini.Remove("Config", "DefaultDir");
  EXPECT_FALSE(ini.Read("Config", "DefaultDir"));
  EXPECT_EQ(ini.Lines(), (std::vector<std::string>{"[Config]", "Editor=vi", "[Other]", "DefaultDir=x"}));
}

TEST(TProfile2, ReadsAndWritesOneKeyAtATime) {
  TempSettings settings;
  TProfile2 profile = MorvaProfile("Test", "Key");
  profile.DefaultText = "fallback";
  EXPECT_EQ(profile.Text(), "fallback");  // no file yet

  profile.SetText("hello");
  EXPECT_TRUE(std::filesystem::exists(settings.IniPath()));
  EXPECT_EQ(profile.Text(), "hello");
  EXPECT_EQ(rtl::ReadWholeFile(settings.IniPath().string()), "[Test]\r\nKey=hello\r\n");

  profile.SetText("");  // an empty text removes the key
  EXPECT_EQ(profile.Text(), "fallback");

  profile.Entry.clear();  // not addressed: reads empty, writes nothing
  profile.SetText("ignored");
  EXPECT_EQ(profile.Text(), "");
  EXPECT_EQ(profile.LastText(), "");
}

// The keys of one save go into the file together: while an update lives the
// file stays as it was (and reads see the keys held), its Commit writes them
// all at once, an update made inside it joins it, and one dropped without a
// commit (a save that failed half way) leaves the file as it was.
TEST(ProfileUpdate, TheKeysOfOneSaveGoIntoTheFileTogether) {
  TempSettings settings;
  const std::string old = "[Mvedit]\r\nFontFace=Courier New\r\n[Config]\r\nEditor=vi\r\nDefaultDir=/data/\r\n";
  WriteIni(settings.IniPath(), old);
  const auto file = [&] { return rtl::ReadWholeFile(settings.IniPath().string()); };
  TProfile2 profile = MorvaProfile();
  {
    plat::ProfileUpdate update{"morva.ini"};
    Config() = TConfigRecord{};
    {
      plat::ProfileUpdate joined{"morva.ini"};
      WriteConfig(profile);  // an update of its own, which joins the one above
      joined.Commit();
    }
    WriteMainWindowPage(profile, 2);
    EXPECT_EQ(file(), old) << "nothing is written before the commit";
    EXPECT_EQ(plat::ReadProfileString("morva.ini", "Config", "Editor"), "MVEDIT");
    EXPECT_FALSE(plat::ReadProfileString("morva.ini", "Config", "DefaultDir"));
    update.Commit();
  }
  EXPECT_EQ(file(),
            "[Mvedit]\r\nFontFace=Courier New\r\n[Config]\r\nEditor=MVEDIT\r\nFileFormat=e\r\n"
            "ListingFormat=8.4f\r\nListingIndent=8\r\nOverWrite=?\r\n[MainWindow]\r\nPage=2\r\n");

  const std::string committed = file();
  {
    plat::ProfileUpdate dropped{"morva.ini"};
    WriteMainWindowPage(profile, 4);
  }
  EXPECT_EQ(file(), committed) << "an update dropped without a commit writes nothing";
  EXPECT_EQ(ReadMainWindowPage(profile), 2);
}

// Two programs that save their settings at one time (the data editor its
// font, the analysis program its settings at exit) keep each other's keys:
// the second one reads the file once the first one has written it.
TEST(ProfileUpdate, TwoProgramsSavingAtOnceKeepEachOthersKeys) {
  TempSettings settings;
  const std::filesystem::path folder = settings.IniPath().parent_path();
  WriteIni(settings.IniPath(), "[Config]\r\nEditor=vi\r\n");
  int go[2];
  int waits[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(waits), 0);
  std::fflush(nullptr);
  const pid_t editor = fork();
  if (editor == 0) {
    close(go[1]);
    close(waits[0]);
    rtl::InstallLockWaitHooks({[&](const std::string&) { (void)!write(waits[1], "w", 1); }, nullptr});
    char mark = 0;
    if (read(go[0], &mark, 1) != 1) _exit(2);
    plat::WriteProfileString("morva.ini", "Mvedit", "FontFace", "Courier New");
    _exit(0);
  }
  close(go[0]);
  close(waits[1]);
  {
    // The analysis program's save holds the folder while the editor's starts.
    const rtl::FolderLock analysis(folder.string(), "the test");
    ASSERT_EQ(write(go[1], "g", 1), 1);
    char mark = 0;
    EXPECT_EQ(read(waits[0], &mark, 1), 1) << "the editor's save did not wait for the other one";
    WriteIni(settings.IniPath(), "[Config]\r\nEditor=vi\r\nListingIndent=4\r\n");
  }
  close(go[1]);
  close(waits[0]);
  int status = 0;
  ASSERT_EQ(waitpid(editor, &status, 0), editor);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(rtl::ReadWholeFile(settings.IniPath().string()),
            "[Config]\r\nEditor=vi\r\nListingIndent=4\r\n[Mvedit]\r\nFontFace=Courier New\r\n");
}

// A value of any length is read whole, so the program writes back at exit the
// data directory it read at start, not one cut short (or inside a letter).
TEST(TProfile2, ALongValueIsReadWholeAndWrittenBackAsItWas) {
  TempSettings settings;
  std::string directory = "/data";
  while (directory.size() < 300)
    directory +=
        "/\xC5\x82\xC3\xB3"
        "d\xC5\xBA";  // "łódź"
  directory += "/";
  TProfile2 profile = MorvaProfile("Test", "Long");
  profile.SetText(directory);
  EXPECT_EQ(profile.Text(), directory);

  WriteIni(settings.IniPath(), "[Config]\r\nDefaultDir=" + directory + "\r\n");
  TProfile2 morva = MorvaProfile();
  ReadConfig(morva);
  EXPECT_EQ(Config().defaultDir, directory);
  WriteConfig(morva);
  EXPECT_EQ(plat::ReadProfileString("morva.ini", "Config", "DefaultDir"), directory);
}

TEST(TProfile2, TypedValues) {
  TempSettings settings;
  TProfile2 profile = MorvaProfile("Test", "Key");
  struct Case {
    const char* text;
    bool state;
  };
  for (const Case& c : {Case{"TRUE", true}, Case{"yes", true}, Case{"1", true}, Case{"True", true}, Case{"0", false},
                        Case{"on", false}, Case{"11", false}}) {
    profile.SetText(c.text);
    EXPECT_EQ(profile.State(), c.state) << c.text;
  }
  profile.SetState(false);
  EXPECT_EQ(profile.Text(), "False");

  profile.SetValue(-42);
  EXPECT_EQ(profile.Value(), -42);
  profile.SetText("4x");
  EXPECT_THROW(profile.Value(), rtl::EConvertError);

  profile.SetText("");
  EXPECT_EQ(profile.Color(), 0u);
  EXPECT_EQ(profile.PenStyle(), 0);
  EXPECT_EQ(profile.FPvalue(), 0.0);
  profile.SetColor(0xFF8000u);
  EXPECT_EQ(profile.Color(), 0xFF8000u);
  profile.SetText("-1");
  EXPECT_EQ(profile.Color(), 0xFFFFFFFFu);
  profile.SetText("4294967296");
  EXPECT_THROW(profile.Color(), rtl::EConvertError);
  profile.SetFPvalue(2.0 / 3.0);
  EXPECT_EQ(profile.Text(), "0.66667");
}

TEST(WindowPlacement, RoundTripAndPartialValues) {
  TempSettings settings;
  TProfile2 profile = MorvaProfile();
  const TWindowPlacement placement{0, 1, -1, -1, -8, -30, 10, 20, 410, 320};
  WriteWindowPlacement(profile, "DialogF", placement);
  EXPECT_NE(rtl::ReadWholeFile(settings.IniPath().string()).find("DialogF=0 1 -1 -1 -8 -30 10 20 410 320 \r\n"),
            std::string::npos);
  const auto read = ReadWindowPlacement(profile, "dialogf");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->left, 10);
  EXPECT_EQ(read->bottom, 320);

  struct Case {
    const char* name;
    const char* text;
    bool restored;
  };
  for (const Case& c : {Case{"missing key", nullptr, false}, Case{"seven numbers", "0 1 0 0 0 0 10", false},
                        Case{"nine numbers", "0 1 0 0 0 0 10 20 30", true},
                        Case{"right not right of left", "0 1 0 0 0 0 30 0 30 0", false},
                        Case{"malformed middle number", "0 x 0 0 0 0 5 0 30 0", true}}) {
    profile.Section = "WinPos";
    profile.Entry = "ListingF";
    profile.SetText(c.text ? c.text : "");
    const auto got = ReadWindowPlacement(profile, "ListingF");
    EXPECT_EQ(got.has_value(), c.restored) << c.name;
    if (got) {
      EXPECT_EQ(got->showCmd, 1) << c.name;
    }
  }
}

TEST(ConfigSettings, RoundTripKeepsOtherProgramsSections) {
  TempSettings settings;
  WriteIni(settings.IniPath(), "[Mvedit]\r\nFontFace=Courier New\r\nFontSize=10\r\n");
  TProfile2 profile = MorvaProfile();
  Config() = TConfigRecord{"12.5e", "10.3f", 4, "/data/", 'A', "mvedit --wide", "e12.5", "10.3f"};
  WriteConfig(profile);
  WriteMainWindowPage(profile, 3);

  RestoreDefaults();
  ReadConfig(profile);
  EXPECT_EQ(Config(), (TConfigRecord{"12.5e", "10.3f", 4, "/data/", 'A', "mvedit --wide", "e12.5", "10.3f"}));
  EXPECT_EQ(ReadMainWindowPage(profile), 3);
  EXPECT_EQ(plat::ReadProfileString("morva.ini", "Mvedit", "FontFace"), "Courier New");
  EXPECT_EQ(plat::ReadProfileString("morva.ini", "Mvedit", "FontSize"), "10");
}

// A settings file that cannot be written whole (a file size limit stands for
// a full disk) stays as it was: no setting of it is lost.
TEST(ConfigSettings, AWriteThatFailsLeavesTheFileAsItWas) {
  TempSettings settings;
  std::string text = "[Mvedit]\r\nFontFace=Courier New\r\n[WinPos]\r\n";
  for (int i = 0; i < 100; ++i) text += "Window" + std::to_string(i) + "=0 1 0 0 0 0 10 10 400 300 \r\n";
  WriteIni(settings.IniPath(), text);
  TProfile2 profile = MorvaProfile();
  {
    const testsupport::FileSizeLimit fullDisk(1024);
    EXPECT_THROW(WriteConfig(profile), rtl::EInOutError);
  }
  EXPECT_EQ(rtl::ReadWholeFile(settings.IniPath().string()), text);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(settings.IniPath().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

// The warnings the settings reader shows.
class RecordedWarnings : public plat::MessageBoxes {
 public:
  plat::ModalResult Show(const std::string& text, plat::MsgKind kind, plat::MsgButtons) override {
    if (kind == plat::MsgKind::Warning) texts += text + "|";
    return plat::mrOk;
  }
  std::string texts;
};

// A settings file that is no regular file (a pipe would hold the start until
// some program wrote into it; a link to a device without end would fill the
// memory), that holds a line beyond the readers' limit or whose status cannot
// be read (taken for a missing file, it would be replaced by the keys written
// at exit alone) is neither read nor written: the defaults apply, one warning
// names it, and it stays as it was.
TEST(ConfigSettings, AFileThatCannotBeReadWholeIsLeftAloneWithAWarning) {
  namespace fs = std::filesystem;
  const std::string tooLong = "[Config]\r\nFileFormat=12.5e\r\nEditor=" + std::string(1u << 24, 'x') + "\r\n";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* why;
  };
  const Case cases[] = {
      {"a pipe", [](const fs::path& ini) { mkfifo(ini.c_str(), 0600); }, "is not a regular file"},
      {"a link to a device without end", [](const fs::path& ini) { fs::create_symlink("/dev/zero", ini); },
       "is not a regular file"},
      {"a line beyond the limit", [&](const fs::path& ini) { WriteIni(ini, tooLong); },
       "has a line of more than 16777216 characters"},
      {"a status that cannot be read", [](const fs::path& ini) { fs::create_symlink(ini.filename(), ini); },
       "cannot be used (Too many levels of symbolic links)"},
  };
  for (const Case& c : cases) {
    TempSettings settings;
    const fs::path ini = settings.IniPath();
    fs::create_directories(ini.parent_path());
    c.make(ini);
    const fs::file_type type = fs::symlink_status(ini).type();
    const auto outcome = testsupport::OutcomeInChild([] {
      RecordedWarnings warnings;
      const plat::ScopedService<plat::MessageBoxes> boxes(warnings);
      TProfile2 profile = MorvaProfile();
      ReadConfig(profile);
      const std::string read = Config().fileFormatText + "|" + Config().editor + "|";
      Config().listingIndent = 4;
      WriteConfig(profile);
      WriteMainWindowPage(profile, 3);
      return read + warnings.texts;
    });
    EXPECT_EQ(outcome, "e|MVEDIT|Settings file " + std::string(c.why) + ": " + ini.string() +
                           "\nIt is neither read nor written; the defaults apply.|")
        << c.name;
    EXPECT_EQ(fs::symlink_status(ini).type(), type) << c.name;
    if (type == fs::file_type::regular) {
      EXPECT_EQ(rtl::ReadWholeFile(ini.string()), tooLong) << c.name;
    }
  }
}

// The contents of the files in a folder, by name.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = rtl::ReadWholeFile(entry.path().string());
  }
  return files;
}

// Settings are read only where they would be written: through the user's own
// link in a shared settings home, but not through another user's there, nor
// from another user's file in a shared settings folder. Those are left alone:
// one warning names them and why, the defaults hold, and the exit writes
// nothing into them.
TEST(ConfigSettings, SettingsAreReadOnlyWhereTheyWouldBeWritten) {
  namespace fs = std::filesystem;
  TempSettings settings;
  std::string notLaidOut;
  for (const shelltest::SharedSettingsCase& c : shelltest::kSharedSettingsCases) {
    if (!shelltest::CanLayOut(c)) {
      notLaidOut += std::string(" ") + c.name;
      continue;
    }
    const fs::path home = settings.Folder() / c.name / "home";
    const fs::path planted = shelltest::LaySharedSettings(home, c.layout);
    const std::map<std::string, std::string> before = FilesIn(planted.parent_path());
    const auto outcome = testsupport::OutcomeInChild([&] {
      setenv("XDG_CONFIG_HOME", home.c_str(), 1);
      RecordedWarnings warnings;
      const plat::ScopedService<plat::MessageBoxes> boxes(warnings);
      TProfile2 profile = MorvaProfile();
      ReadConfig(profile);
      const std::string read = std::string(1, Config().overWrite) + "|" + Config().editor + "|";
      // The exit.
      Config().listingIndent = 4;
      WriteConfig(profile);
      WriteMainWindowPage(profile, 3);
      return read + warnings.texts;
    });
    if (c.read) {
      EXPECT_EQ(outcome, "O|planted-editor|") << c.name;
      EXPECT_NE(rtl::ReadWholeFile(planted.string()).find("ListingIndent=4\r\n"), std::string::npos) << c.name;
      EXPECT_TRUE(fs::is_symlink(home / "morva")) << c.name;
    } else {
      EXPECT_EQ(outcome, "?|MVEDIT|" + shelltest::SharedSettingsWarning(home, c.layout) + "|") << c.name;
      EXPECT_EQ(FilesIn(planted.parent_path()), before) << c.name << ": the exit wrote there";
    }
  }
  if (!notLaidOut.empty()) GTEST_SKIP() << "only root can give files to another user:" << notLaidOut;
}

TEST(ConfigSettings, EmptyDataDirectoryRemovesItsKey) {
  TempSettings settings;
  TProfile2 profile = MorvaProfile();
  Config().defaultDir = "/data/";
  WriteConfig(profile);
  Config().defaultDir.clear();
  WriteConfig(profile);
  EXPECT_FALSE(plat::ReadProfileString("morva.ini", "Config", "DefaultDir"));
  ReadConfig(profile);
  EXPECT_EQ(Config().defaultDir, "");
}

TEST(ConfigSettings, UnusableValuesInTheFileFallBackToTheirDefaults) {
  TempSettings settings;
  WriteIni(settings.IniPath(),
           "[Config]\r\nFileFormat=%sF\r\nListingFormat=5.4F\r\nListingIndent=abc\r\nDefaultDir=  /data \r\n"
           "OverWrite=x\r\nEditor=ed\r\n[MainWindow]\r\nPage=two\r\n");
  TProfile2 profile = MorvaProfile();
  ReadConfig(profile);
  EXPECT_EQ(Config(), (TConfigRecord{"e", "8.4f", 8, "/data/", '?', "ed"}));
  EXPECT_EQ(ReadMainWindowPage(profile), 0);

  // Formats no writer can print: every number a line of blanks, or more
  // decimals than a number keeps.
  WriteIni(settings.IniPath(), "[Config]\r\nFileFormat=999999999.5f\r\nListingFormat=40.20f\r\n");
  ReadConfig(profile);
  EXPECT_EQ(Config().fileFormatText, "e");
  EXPECT_EQ(Config().listingFormatText, "8.4f");

  // Found by fuzzing: an empty editor command was taken, and written back as
  // no key at all, so the next start had another configuration.
  WriteIni(settings.IniPath(), "[Config]\r\nEditor=\x01\r\n");
  ReadConfig(profile);
  EXPECT_EQ(Config().editor, "MVEDIT");
  WriteConfig(profile);
  ReadConfig(profile);
  EXPECT_EQ(Config().editor, "MVEDIT");
}

TEST(ConfigSettings, AnIndentOutsideItsRangeFallsBackToTheDefault) {
  TempSettings settings;
  TProfile2 profile = MorvaProfile();
  for (const auto& [text, indent] : {std::pair{"2000000000", 8}, std::pair{"0", 0}, std::pair{"-3", 8},
                                     std::pair{"21", 8}, std::pair{"1", 1}, std::pair{"20", 20}}) {
    plat::WriteProfileString("morva.ini", "Config", "ListingIndent", text);
    ReadConfig(profile);
    EXPECT_EQ(Config().listingIndent, indent) << text;
  }
}

TEST(ConfigSettings, FormatsFromTheFileAreKeptReadyForPatterns) {
  TempSettings settings;
  WriteIni(settings.IniPath(), "[Config]\r\nFileFormat=e12.5\r\nListingFormat=F8.4\r\n");
  TProfile2 profile = MorvaProfile();
  ReadConfig(profile);
  EXPECT_EQ(Config().fileFormat, "12.5e");
  EXPECT_EQ(Config().listingFormat, "8.4F");
}

TEST(ConfigSettings, OverWriteIsReadInAnyCase) {
  TempSettings settings;
  TProfile2 profile = MorvaProfile();
  for (const auto& [text, code] :
       {std::pair{"f", 'F'}, std::pair{"Append", 'A'}, std::pair{"O", 'O'}, std::pair{"?", '?'}}) {
    plat::WriteProfileString("morva.ini", "Config", "OverWrite", text);
    ReadConfig(profile);
    EXPECT_EQ(Config().overWrite, code) << text;
  }
}

TEST(ConfigSettings, RestoreDefaultsWritesNothing) {
  TempSettings settings;
  Config().listingIndent = 3;
  RestoreDefaults();
  EXPECT_EQ(Config(), ConfigDefaults);
  EXPECT_FALSE(std::filesystem::exists(settings.IniPath()));
}

}  // namespace
