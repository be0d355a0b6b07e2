// Every cut of text by a count of characters falls between whole letters: a
// letter with its combining marks counts as one character, and no cut splits a
// UTF-8 sequence. The cuts: a label's 15 letters, a text cell's limit (the
// parameter dialog's 40), a listing line longer than a paragraph (32,767
// bytes), and a loaded section's name of 6 letters.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/table/VirTCRules.h"
#include "controls/table/VirTCStr.h"
#include "matrix/Matrixob.h"
#include "shell/Listing.h"

namespace {

using Pieces = std::vector<std::string>;

enum class TCut { Label, TextCell, ListingLine, SectionName };

constexpr std::size_t kParagraph = 32767;  // bytes of a listing paragraph

// What a cut keeps of a text: the label stored, the text a cell of 40
// letters saves, the paragraphs a listing line makes, or a section's name.
Pieces Cut(TCut cut, const std::string& text) {
  switch (cut) {
    case TCut::Label: {
      Label_mx labels(1);
      labels.PutLabel(1, text);
      return {labels.GetLabel(1)};
    }
    case TCut::TextCell: {
      std::vector<std::uint8_t> data(256, 0);  // zero-terminated, as the dialog's text cells
      StoreCellText(data, text, TextTypingLimit(40, true, data), true);
      return {CellDataText(data, true)};
    }
    case TCut::ListingLine: {
      TListingModel listing("2.02c");
      listing.NewSection("X");
      listing.WriteLine(text);
      const Pieces paragraphs = listing.CurrentSection()->Paragraphs();
      return Pieces(paragraphs.begin() + 3, paragraphs.end() - 1);  // after the header, before the last empty one
    }
    case TCut::SectionName: return {SectionNameOfLine(text)};
  }
  return {};
}

std::string Times(std::size_t n, const std::string& letter) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += letter;
  return text;
}

const std::string kAcute = "\xCC\x81";         // a combining acute accent
const std::string kDiaeresis = "\xCC\x88";     // a combining diaeresis
const std::string kE = "e" + kAcute;           // "é" decomposed
const std::string kU = "u" + kDiaeresis;       // "ü" decomposed
const std::string kEuro = "\xE2\x82\xAC";      // three bytes
const std::string kHerb = "\xF0\x9F\x8C\xBF";  // four bytes

TEST(LetterCuts, EveryCutKeepsWholeLetters) {
  const struct {
    const char* name;
    TCut cut;
    std::string text;
    Pieces kept;
  } cases[] = {
      {"a label keeps ten decomposed letters whole", TCut::Label, Times(10, kE), {Times(10, kE)}},
      {"a text cell of 40 keeps x and 20 decomposed letters whole",
       TCut::TextCell,
       "x" + Times(20, kU),
       {"x" + Times(20, kU)}},
      {"a long listing line goes on with a whole letter",
       TCut::ListingLine,
       Times(kParagraph - 1, "x") + kU + "z",
       {Times(kParagraph - 1, "x"), kU + "z"}},
      {"a label's 15th letter keeps its mark", TCut::Label, Times(14, "a") + kE + "z", {Times(14, "a") + kE}},
      {"a text cell's 40th letter keeps its mark", TCut::TextCell, Times(39, "a") + kU + "zz", {Times(39, "a") + kU}},
      {"a paragraph's last letter keeps its mark",
       TCut::ListingLine,
       Times(kParagraph - 3, "x") + kU + "z",
       {Times(kParagraph - 3, "x") + kU, "z"}},
      {"several marks on one letter go with it",
       TCut::Label,
       Times(14, "a") + kU + kAcute + "xyz",
       {Times(14, "a") + kU + kAcute}},
      {"several marks on one letter across a paragraph's end",
       TCut::ListingLine,
       Times(kParagraph - 4, "x") + kU + kAcute,
       {Times(kParagraph - 4, "x"), kU + kAcute}},
      {"a Windows-1252 label keeps 15 bytes", TCut::Label, Times(20, "\xFC"), {Times(15, "\xFC")}},
      {"a Windows-1252 cell keeps 40 bytes", TCut::TextCell, Times(45, "\xE9"), {Times(40, "\xE9")}},
      {"a three-byte letter as a label's 15th", TCut::Label, Times(14, "a") + kEuro + "b", {Times(14, "a") + kEuro}},
      {"a four-byte letter as a cell's 40th", TCut::TextCell, Times(39, "a") + kHerb + "b", {Times(39, "a") + kHerb}},
      {"a three-byte letter across a paragraph's end",
       TCut::ListingLine,
       Times(kParagraph - 2, "x") + kEuro,
       {Times(kParagraph - 2, "x"), kEuro}},
      {"a four-byte letter across a paragraph's end",
       TCut::ListingLine,
       Times(kParagraph - 1, "x") + kHerb,
       {Times(kParagraph - 1, "x"), kHerb}},
      {"a loaded section is named by its first 6 letters",
       TCut::SectionName,
       "abcd" + kE + kU + "xyz",
       {"abcd" + kE + kU}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cut(c.cut, c.text), c.kept);
  }
}

}  // namespace
