// The listing model: sections and their names, the run's write target, the
// listing-file format, clearing, deleting and the print lines.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rtl/TextFile.h"
#include "rtl/Exception.h"
#include "rtl/ScopeGuard.h"
#include "shell/Listing.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ArtefactFolder.h"

namespace {

using Paragraphs = std::vector<std::string>;

const std::string kL = "\xC5\x82";                        // a Polish l with a stroke, in UTF-8
const std::string kE = "\xC3\xA9";                        // an e with an acute accent, in UTF-8
const std::string kLodz = kL + "\xC3\xB3" + "d\xC5\xBA";  // a Polish town, in UTF-8

TListingModel FixedListing() {
  TListingModel listing("2.02c");
  listing.SetClock([] { return TListingModel::TDateTime{"12/10/2026", "13:05:00"}; });
  return listing;
}

std::string TempFile(const std::string& name) {
  const std::filesystem::path folder = testsupport::ArtefactFolder() / "shell";
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

TEST(Listing, NewSectionWritesTheHeaderAndTakesTheRunsLines) {
  TListingModel listing = FixedListing();
  listing.NewSection("SAHN");
  listing.WriteLine("Input parameters");
  listing.WriteLine("");
  const TListingSection* section = listing.CurrentSection();
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->Caption(), "SAHN-1");
  EXPECT_FALSE(section->WordWrap());
  const Paragraphs expected = {
      "SAHN: Morvapc 2.02c", "Date & time: 12/10/2026 13:05:00", std::string(40, '-'), "Input parameters", "", ""};
  EXPECT_EQ(section->Paragraphs(), expected);
  EXPECT_EQ(listing.PageCount(), 2);
  EXPECT_EQ(listing.RunNumber(), 2);
}

std::string Repeated(const std::string& letter, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += letter;
  return text;
}

// A paragraph holds 32,767 bytes: a longer line goes on in the next one, cut
// between two letters (16,383 two-byte letters fill 32,766 bytes), and a
// letter longer than that between two of its characters.
TEST(Listing, LineBreaksAndOverlongLinesMakeMoreParagraphs) {
  TListingModel listing = FixedListing();
  listing.NewSection("X");
  TListingSection& section = *listing.CurrentSection();
  ASSERT_EQ(section.Text().InsertText(nullptr, 4, 1, "typed"), 0);  // the user typed on the last line
  listing.WriteLine("a\rb");
  listing.WriteLine(std::string(32767 + 5, 'x'));
  listing.WriteLine(Repeated(kL, 20000));
  listing.WriteLine(std::string(20000, '\xE9'));    // Windows-1252, twice as long in UTF-8
  const std::string acute = "\xCC\x81";             // a combining accent, two bytes
  listing.WriteLine("a" + Repeated(acute, 16384));  // a letter longer than a paragraph
  const Paragraphs expected = {"a",
                               "b",
                               std::string(32767, 'x'),
                               "xxxxx",
                               Repeated(kL, 16383),
                               Repeated(kL, 3617),
                               Repeated(kE, 16383),
                               Repeated(kE, 3617),
                               "a" + Repeated(acute, 16383),
                               acute,
                               "typed"};
  const Paragraphs got = section.Paragraphs();
  EXPECT_EQ(Paragraphs(got.begin() + 3, got.end()), expected);
}

// Lines come in UTF-8 or Windows-1252 (a run on a file of Windows-1252 labels
// that has a Polish name). The section keeps every line in UTF-8, as it is
// shown, and a listing file gets the lines in the encoding they came in:
// Windows-1252 only where no line beyond plain ASCII came in UTF-8, and every
// letter of the section has a byte there.
TEST(Listing, KeepsItsTextInUtf8AndSavesItInTheEncodingItCameIn) {
  const std::string koln1252 = "K\xF6ln";
  const std::string koln = "K\xC3\xB6ln";
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::string typed;  // by the user at the start of the section's last line
    Paragraphs shown;
    std::string saved;  // the run's lines in the saved file
  } cases[] = {
      {"Windows-1252 and ASCII", {koln1252, "plain"}, "", {koln, "plain", ""}, koln1252 + "\r\nplain\r\n\r\n"},
      {"UTF-8", {"Miasto: " + kLodz}, "", {"Miasto: " + kLodz, ""}, "Miasto: " + kLodz + "\r\n\r\n"},
      {"both kinds",
       {koln1252, "Miasto: " + kLodz},
       "",
       {koln, "Miasto: " + kLodz, ""},
       koln + "\r\nMiasto: " + kLodz + "\r\n\r\n"},
      {"both kinds in one line",
       {"Z\xC3\xBCrich " + koln1252},
       "",
       {"Z\xC3\xBCrich " + koln, ""},
       "Z\xC3\xBCrich " + koln + "\r\n\r\n"},
      {"Windows-1252 and a letter it has, typed",
       {koln1252},
       "\xC3\xA9",
       {koln, "\xC3\xA9"},
       koln1252 + "\r\n\xE9\r\n"},
      {"Windows-1252 and a letter it lacks, typed", {koln1252}, kLodz, {koln, kLodz}, koln + "\r\n" + kLodz + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TListingModel listing = FixedListing();
    listing.NewSection("X");
    for (const std::string& line : c.lines) listing.WriteLine(line);
    TListingSection& section = *listing.CurrentSection();
    ASSERT_EQ(section.Text().InsertText(nullptr, section.ParagraphCount(), 1, c.typed), 0);
    const Paragraphs got = section.Paragraphs();
    EXPECT_EQ(Paragraphs(got.begin() + 3, got.end()), c.shown);
    const std::string header =
        "X: Morvapc 2.02c\r\nDate & time: 12/10/2026 13:05:00\r\n" + std::string(40, '-') + "\r\n";
    EXPECT_EQ(listing.SectionFileText(1), header + c.saved + "\r\n");

    const std::string file = TempFile("encodings.txt");
    listing.Save(file);
    EXPECT_EQ(rtl::ReadWholeFile(file), listing.SectionFileText(1));
    TListingModel reloaded = FixedListing();
    reloaded.Load(file);
    Paragraphs expected = section.Paragraphs();
    expected.push_back("");
    EXPECT_EQ(reloaded.Section(1)->Paragraphs(), expected) << "read back as it was shown";
    reloaded.Save(file);
    EXPECT_EQ(rtl::ReadWholeFile(file), listing.SectionFileText(1) + "\r\n") << "and saved again as it came";
  }
}

TEST(Listing, LinesGoToTheRunsSectionWhateverPageIsShown) {
  TListingModel listing = FixedListing();
  listing.NewSection("Config");
  listing.NewSection("SAHN");
  listing.SelectPage(1);
  listing.WriteLine("to SAHN");
  listing.SelectPage(0);
  listing.WriteLine("still to SAHN");
  EXPECT_EQ(listing.Section(2)->Paragraph(4), "to SAHN");
  EXPECT_EQ(listing.Section(2)->Paragraph(5), "still to SAHN");
  EXPECT_EQ(listing.Section(1)->ParagraphCount(), 4);

  listing.SelectPage(2);
  listing.DeleteCurrentSection();
  listing.WriteLine("dropped");  // the run's section is gone: nothing breaks, nothing lands elsewhere
  EXPECT_EQ(listing.Section(1)->ParagraphCount(), 4);
  EXPECT_EQ(listing.CurrentPage(), 0) << "deleting the last page shows page 0";
}

TEST(Listing, SaveThenLoadGivesTheSameSections) {
  TListingModel listing = FixedListing();
  for (const char* name : {"Config", "SAHN", "Output"}) {
    listing.NewSection(name);
    listing.WriteLine(std::string("report of ") + name);
  }
  const std::string file = TempFile("three.txt");
  listing.Save(file);
  const std::string text = rtl::ReadWholeFile(file);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);
  EXPECT_EQ(text.substr(0, 21), "Config: Morvapc 2.02c");
  EXPECT_NE(text.find("\r\n\r\n\r\n\fSAHN: Morvapc"), std::string::npos);

  TListingModel reloaded = FixedListing();
  reloaded.NewSection("Stand");
  reloaded.Load(file);
  ASSERT_EQ(reloaded.PageCount(), 5);
  EXPECT_EQ(reloaded.CurrentPage(), 4);
  for (std::int32_t page = 1; page <= 3; ++page) {
    const TListingSection& saved = *listing.Section(page);
    const TListingSection& loaded = *reloaded.Section(page + 1);
    EXPECT_EQ(loaded.Caption(), saved.Caption().substr(0, saved.Caption().find('-')) + "-" + std::to_string(page + 1));
    EXPECT_TRUE(loaded.WordWrap());
    Paragraphs expected = saved.Paragraphs();
    expected.push_back("");  // the empty line written after each section
    EXPECT_EQ(loaded.Paragraphs(), expected) << saved.Caption();
  }
}

TEST(Listing, LoadedSectionsAreNamedFromTheirFirstLine) {
  struct Case {
    std::string firstLine;
    std::string name;
  };
  for (const Case& c : {Case{"Config: Morvapc 2.02c", "Config"}, Case{"abcdefgh", "abcdef"}, Case{"", "?"},
                        Case{"ab", "ab"}, Case{"x:y:z", "x"}, Case{kLodz + "abc", kLodz + "ab"}}) {
    EXPECT_EQ(SectionNameOfLine(c.firstLine), c.name) << c.firstLine;
  }
  const std::string file = TempFile("names.txt");
  rtl::TextWriter writer(file);
  writer.WriteLine("abcdefgh");
  writer.Write("\f");
  writer.WriteLine("");
  writer.Write("\f");
  writer.WriteLine("K\xF6lnerstrasse");  // Windows-1252
  writer.Close();
  TListingModel listing = FixedListing();
  listing.NewSection("SAHN");
  listing.Load(file);
  EXPECT_EQ(listing.Section(2)->Caption(), "abcdef-2");
  EXPECT_EQ(listing.Section(3)->Caption(), "?-3");
  EXPECT_EQ(listing.Section(4)->Caption(), "K\xC3\xB6lner-4") << "six letters, in UTF-8";
}

TEST(Listing, SavingOnlyTheVersionPageWritesAnEmptyFile) {
  const TListingModel listing = FixedListing();
  const std::string file = TempFile("empty.txt");
  listing.Save(file);
  EXPECT_EQ(rtl::ReadWholeFile(file), "");
  const std::string none = TempFile("no-section.txt");
  std::filesystem::remove(none);
  listing.SaveCurrentSection(none);
  EXPECT_FALSE(std::filesystem::exists(none));
}

// A save that fails part way (here, at a file size limit that stands for a
// full disk) leaves the file that was there as it was, and nothing beside it.
TEST(Listing, ASaveThatFailsLeavesThePreviousFile) {
  const std::filesystem::path folder = std::filesystem::path(TempFile("failed-save"));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "listing.txt").string();
  rtl::TextWriter previous(file);
  previous.WriteLine("previous listing");
  previous.Close();

  TListingModel listing = FixedListing();
  listing.NewSection("SAHN");
  for (int i = 0; i < 200; ++i) listing.WriteLine("a line of the run's report, long enough to fill the file");
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "notebook" : "current section");
    {
      const testsupport::FileSizeLimit fullDisk(4096);
      EXPECT_THROW(whole ? listing.Save(file) : listing.SaveCurrentSection(file), rtl::EInOutError);
    }
    EXPECT_EQ(rtl::ReadWholeFile(file), "previous listing\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
}

TEST(Listing, TabRowsClearAndDelete) {
  TListingModel listing = FixedListing();
  for (int i = 1; i < 39; ++i) listing.NewSection("S");
  EXPECT_EQ(listing.PageCount(), 39);
  EXPECT_EQ(listing.TabRows(), 8);
  listing.NewSection("S");
  EXPECT_EQ(listing.TabRows(), 5);

  listing.SelectPage(0);
  listing.DeleteCurrentSection();  // the Version page stays
  EXPECT_EQ(listing.PageCount(), 40);
  listing.SelectPage(5);
  listing.DeleteCurrentSection();
  EXPECT_EQ(listing.PageCount(), 39);
  EXPECT_EQ(listing.CurrentPage(), 5);
  EXPECT_EQ(listing.RunNumber(), 40) << "deleting does not renumber";

  listing.Clear();
  EXPECT_EQ(listing.PageCount(), 1);
  EXPECT_EQ(listing.CurrentPage(), 0);
  listing.NewSection("SAHN");
  EXPECT_EQ(listing.CurrentSection()->Caption(), "SAHN-1");
}

TEST(Listing, PrintLinesCarryTheIndent) {
  TListingModel listing = FixedListing();
  listing.NewSection("A");
  listing.NewSection("B");
  const Paragraphs all = listing.PrintLines(2);
  ASSERT_EQ(all.size(), 10u);
  EXPECT_EQ(all[0], "  A: Morvapc 2.02c");
  EXPECT_EQ(all[3], "  ") << "the section's empty last paragraph";
  EXPECT_EQ(all[4], "") << "the empty line after each section";
  EXPECT_EQ(all[5], "  B: Morvapc 2.02c");
  listing.SelectPage(0);
  EXPECT_TRUE(listing.PrintCurrentSectionLines(2).empty());
  listing.SelectPage(1);
  EXPECT_EQ(listing.PrintCurrentSectionLines(0).size(), 4u);
}

TEST(Listing, IsTheTargetOfListingWriteLine) {
  shelltest::RecordedServices services;
  TListingModel listing = FixedListing();
  listing.InstallAsListingSink();
  ListingWriteLine("before any section");  // dropped
  listing.NewSection("Config");
  ListingWriteLine("line");
  EXPECT_EQ(listing.CurrentSection()->Paragraph(4), "line");
  EXPECT_TRUE(services.lines.empty());
}

// A run's lines and a loaded listing file's lines come from files: their
// control characters reach the section, its caption and what is saved made
// visible, never raw.
TEST(Listing, ControlCharactersOfTheLinesThatComeInAreMadeVisible) {
  shelltest::RecordedServices services;
  TListingModel listing = FixedListing();
  listing.InstallAsListingSink();
  listing.NewSection("Output");
  ListingWriteLine(" comment \x1B]0;title\x07 and \x1B[2J");
  ListingWriteLine("Run stopped: Bad value for matrix type code: ab\bc\x7F\xC2\x9B");
  listing.WriteLine("Two\nlines\tand a tab");
  const std::string file = TempFile("controls-" + std::to_string(getpid()) + ".txt");
  const rtl::ScopeExit removeFile([&file] { std::filesystem::remove(file); });
  rtl::TextWriter writer(file);
  writer.WriteLine("Fo\x1Breign: \x1B[31mred\x1B[0m");
  writer.WriteLine("bell\x07 and \x81");
  writer.Close();
  listing.Load(file);

  const Paragraphs run = listing.Section(1)->Paragraphs();
  EXPECT_EQ(Paragraphs(run.begin() + 3, run.end()),
            (Paragraphs{" comment \\x1B]0;title\\x07 and \\x1B[2J",
                        "Run stopped: Bad value for matrix type code: ab\\x08c\\x7F\\xC2\\x9B", "Two",
                        "lines\tand a tab", ""}));
  EXPECT_EQ(listing.Section(2)->Caption(), "Fo\\x1Breign-2");
  EXPECT_EQ(listing.Section(2)->Paragraphs(),
            (Paragraphs{"Fo\\x1Breign: \\x1B[31mred\\x1B[0m", "bell\\x07 and \\x81"}));
  listing.Save(file);
  const std::string saved = rtl::ReadWholeFile(file);
  for (const char raw : {'\x1B', '\x07', '\b', '\x7F', '\x81'}) {
    EXPECT_EQ(saved.find(raw), std::string::npos) << "byte " << static_cast<int>(static_cast<unsigned char>(raw));
  }
}

}  // namespace
