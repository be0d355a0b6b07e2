/*
 * Shows report output as a notebook window. Page 0 holds the program's version, and each later
 * page is a section whose text lives in that page's editor. The model owns the sections and,
 * through the text source set in the constructor, asks the form to add a page for each new
 * section. After loads, clears and deletes, the form calls SectionsChanged so that tab rows, the
 * model's current page and the layout agree again. Loading, clearing and deleting do nothing while
 * a module runs. ListingForm reaches the one instance, and closing it only hides the window.
 */
#include "shell/forms/Listingu.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "controls/editor/VirFxFnt.h"
#include "platform/Desktop.h"
#include "platform/Guard.h"
#include "platform/Printer.h"
#include "platform/StdControls.h"
#include "rtl/ScopeGuard.h"
#include "shell/Config.h"
#include "shell/Progress.h"
#include "shell/forms/About.h"
#include "shell/forms/FormParts.h"
#include "shell/forms/GetInt.h"
#include "shell/forms/Version.h"
#include "shell/forms/WinPos.h"

namespace {

const plat::Font kFormFont{"Liberation Sans", 9, plat::clBlack, 0};
const plat::Font kTabFont{"Arial", 9, plat::clBlack, 0};
const plat::Font kActiveTabFont{"Arial", 9, plat::clBlack, plat::fsBold};
// The font dialog's font: Courier New, 15 pixels high.
const plat::Font kListingFont{"Courier New", 11, plat::clBlack, 0};
// Label and pattern pairs separated by bars: TXT files first, then all files.
const std::string kFilter = "TXT files|*.TXT|All files|*.*";
const char* const kHelpFile = "morva.hlp";
constexpr int kLeastTabWidth = 20;

// The one listing window, set by the constructor and cleared by the destructor only while it still
// points at that window, so ListingForm gives null before the window exists and after it is
// destroyed.
TListingF* theListing = nullptr;

// The font as the section editors show it: a face the system lacks leaves
// them on their first fixed-pitch face, which the listing then reports as
// its own (to the font dialog and the printer).
plat::Font ShownFont(const plat::Font& wanted) {
  TVirFixedFont shown;
  shown.SetName(wanted.name);
  plat::Font font = wanted;
  font.name = shown.Name();
  return font;
}

// Copies name, size and style onto the editor's fixed font; the font's colour is not applied.
void UseFont(TVirEditor& editor, const plat::Font& font) {
  editor.FixedFont().SetName(font.name);
  editor.FixedFont().SetSize(font.size);
  editor.FixedFont().SetStyle(font.style);
}

}  // namespace

TListingF* ListingForm() { return theListing; }

// font_ starts as the face the editors really show, so the first font dialog and the first print
// use that face, not the wanted one.
TListingF::TListingF() : plat::Form("ListingF"), model_(VersionText()), font_(ShownFont(kListingFont)) {
  theListing = this;
  SetCaption("Report listing");
  SetFont(kFormFont);
  SetClientSize(560, 420);
  controller_ = &AddComponent<TVirController>();
  BuildMenus();
  notebook_ = &Add<TVirNotebook>();
  notebook_->SetBounds(0, 0, 560, 420);
  notebook_->SetAlign(plat::Align::Client);
  notebook_->SetTabOrientation(toRight);
  notebook_->SetTabWidth(80);
  notebook_->SetFont(kTabFont);
  notebook_->SetActiveTabFont(kActiveTabFont);
  // Cleared first so that the version page inserted next is page 0, the index that every section
  // check below treats as having no section.
  notebook_->ClearPages();
  BuildVersionPage();
  // A notebook emptied shows no page until one is selected.
  notebook_->SetPageIndex(0);
  // Keeps the model's current section on the shown page, so section commands act on what is on
  // screen.
  notebook_->OnPageChanged = [this](plat::Control*, int index) {
    model_.SelectPage(index);
    LayOut();
  };
  OnResize = [this] { LayOut(); };
  // The model calls this for each section it creates; the answer is the new page's paragraph list,
  // which the section fills.
  model_.SetTextSource([this](const std::string& caption, bool wordWrap) { return AddSectionPage(caption, wordWrap); });
  // Closing hides the window rather than freeing it, so ListingForm stays valid and the sections
  // keep their text.
  OnClose = [this](plat::CloseAction& action) {
    SaveWindowPos(*this, Name());
    action = plat::CloseAction::Hide;
  };
}

TListingF::~TListingF() {
  // Cleared first so the model cannot call AddSectionPage on a form that is being destroyed.
  model_.SetTextSource({});
  if (theListing == this) theListing = nullptr;
}

void TListingF::BuildMenus() {
  auto& file = Menu().Add("&File");
  auto& notebook = file.Add("Notebook");
  notebook.Add("Load...", "Append a saved notebook", [this] { LoadNotebook(); });
  notebook.Add("Save...", "Save notebook", [this] { SaveNotebook(); });
  notebook.Add("Clear", "Clear contents of notebook", [this] { ClearNotebook(); });
  notebook.Add("Print...", "Print notebook", [this] { PrintNotebook(); });
  auto& section = file.Add("Current section");
  section.Add("Save...", "Save current section of notebook", [this] { SaveCurrentSection(); });
  section.Add("Delete", "Delete current section of notebook", [this] { DeleteCurrentSection(); });
  section.Add("Print...", "Print current section of notebook", [this] { PrintCurrentSection(); });
  file.Add("E&xit", {}, [this] { Close(); });

  auto& edit = Menu().Add("Edit");
  // The editing commands act on the shown section's editor. They are called
  // through the editor, not through member pointers: those live in a base
  // that is not the editor's first.
  auto withEditor = [this](auto action) {
    // The editor is looked up at click time; when CurrentEditor gives null, the command does
    // nothing.
    return [this, action] {
      if (TVirEditor* editor = CurrentEditor()) action(*editor);
    };
  };
  edit.Add("Select all", "Select entire section", withEditor([](TVirEditor& e) { e.SelectAllText(true); }));
  edit.Add("Cut", "Cut selected text", withEditor([](TVirEditor& e) { e.CutToClipboard(); }));
  edit.Add("Copy", "Copy selected text", withEditor([](TVirEditor& e) { e.CopyToClipboard(); }));
  edit.Add("Paste", "Paste text from clipboad into current section",
           withEditor([](TVirEditor& e) { e.PasteFromClipboard(); }));

  auto& options = Menu().Add("Options");
  options.Add("Indent", "Size of left indent when printing", [this] { ChooseIndent(); });
  options.Add("Font...", "Select font", [this] { ChooseListingFont(); });

  auto& help = Menu().Add("Help");
  help.Add("Contents", {}, [] { plat::ShowHelp(kHelpFile, plat::HelpCommand::Contents); });
  help.Add("Search...", {}, [] { plat::ShowHelp(kHelpFile, plat::HelpCommand::Search); });
  help.Add("&About...", {}, [] { ShowAbout(); });
}

void TListingF::BuildVersionPage() {
  auto& page = notebook_->InsertPage("Version", 0);
  auto& name = page.Add<plat::Label>("Morvapc");
  name.SetFont(plat::Font{"Liberation Sans", 24, plat::RGB(0, 0, 128), plat::fsBold});
  name.SetBounds(30, 40, 300, 44);
  auto& version = page.Add<plat::Label>("Version " + VersionText());
  version.SetFont(plat::Font{"Liberation Sans", 12, plat::clBlack, plat::fsBold});
  version.SetBounds(30, 100, 300, 24);
}

// The page of a new section, at the end and selected, with its editor; the
// section keeps its text in the editor's paragraph list.
std::shared_ptr<TParaList> TListingF::AddSectionPage(const std::string& caption, bool wordWrap) {
  auto& page = notebook_->InsertPage(caption, notebook_->PageCount());
  auto& editor = page.Add<TVirEditor>();
  UseFont(editor, font_);
  editor.SetScrollBarsAlways(true);
  editor.SetWordWrap(wordWrap);
  editor.SetAlign(plat::Align::Client);
  // The new section becomes the shown page, and its tab rows are recounted from the new page count
  // before the layout.
  notebook_->SetPageIndex(notebook_->PageCount() - 1);
  notebook_->SetTabRowCount(TabRowsFor(notebook_->PageCount()));
  LayOut();
  // The aliasing constructor with an empty owner: the pointer owns nothing, so the list lives
  // exactly as long as the editor and its page do.
  return std::shared_ptr<TParaList>(std::shared_ptr<TParaList>(), &editor.Paragraphs());
}

TVirEditor* TListingF::EditorAt(int page) const {
  // Page 0 is the version page and has no editor, so only indices 1 to PageCount-1 are searched;
  // any other index gives null.
  if (page < 1 || page >= notebook_->PageCount()) return nullptr;
  for (plat::Control* child : notebook_->PageAt(page).Children()) {
    if (auto* editor = dynamic_cast<TVirEditor*>(child)) return editor;
  }
  return nullptr;
}

// The pages left are laid out at once: their tabs share the window's height anew.
void TListingF::SectionsChanged() {
  // Here the rows come from the model's count, whereas AddSectionPage takes them from TabRowsFor
  // on the page count.
  notebook_->SetTabRowCount(model_.TabRows());
  // After a load or a delete the notebook may show another page, and the model follows it.
  model_.SelectPage(notebook_->PageIndex());
  LayOut();
  notebook_->Invalidate();
}

bool TListingF::Idle() const { return !ModuleActive(); }

bool TListingF::ListingFile(plat::FileDialogRequest& request, bool save) {
  // The request keeps the caller's title. Saving asks before it overwrites a file; opening needs a
  // file that exists.
  request = DataFileRequest(request.title, "TXT", kFilter, save ? plat::ofOverwritePrompt : plat::ofFileMustExist);
  request.fileName = "*.txt";
  return save ? plat::CommonDialogs().SaveFile(request) : plat::CommonDialogs().OpenFile(request);
}

void TListingF::LoadNotebook() {
  if (!Idle()) return;
  plat::FileDialogRequest request;
  request.title = "Reload notebook file";
  if (!ListingFile(request, false)) return;
  TakeDataDirectoryOf(request.fileName);
  // SectionsChanged runs as the scope ends, also when Load throws, so any pages already added get
  // their tab rows and layout.
  const rtl::ScopeExit changed([this] { SectionsChanged(); });
  model_.Load(request.fileName);
}

void TListingF::SaveNotebook() {
  SaveAs([this](const std::string& fileName) { model_.Save(fileName); });
}

void TListingF::SaveCurrentSection() {
  // With no current section there is nothing to save, and no dialog is shown.
  if (model_.CurrentSection() == nullptr) return;
  SaveAs([this](const std::string& fileName) { model_.SaveCurrentSection(fileName); });
}

// The save dialog; the chosen file's folder becomes the data directory.
void TListingF::SaveAs(const std::function<void(const std::string&)>& save) {
  plat::FileDialogRequest request;
  request.title = "Save notebook file";
  if (!ListingFile(request, true)) return;
  TakeDataDirectoryOf(request.fileName);
  save(request.fileName);
}

void TListingF::ClearNotebook() {
  if (!Idle()) return;
  // The version page is shown first, so none of the pages about to be deleted is on screen.
  notebook_->SetPageIndex(0);
  model_.Clear();
  // Pages are deleted from the last one down, which keeps the lower indices valid; page 0 stays.
  for (int page = notebook_->PageCount() - 1; page >= 1; --page) notebook_->DeletePage(page);
  SectionsChanged();
}

void TListingF::DeleteCurrentSection() {
  const int page = notebook_->PageIndex();
  // Page 0, the version page, is never deleted.
  if (!Idle() || page < 1) return;
  // The model's current section is set to the shown page first, so the model and the notebook drop
  // the same section.
  model_.SelectPage(page);
  model_.DeleteCurrentSection();
  notebook_->DeletePage(page);
  SectionsChanged();
}

void TListingF::PrintLines(const std::vector<std::string>& lines) {
  plat::PrintRequest request;
  if (!plat::CommonDialogs().Print(request)) return;
  plat::Printer& printer = plat::ThePrinter();
  if (!printer.BeginDoc("Report listing")) return;
  // Anything thrown before EndDoc aborts the print job instead of leaving it open.
  const rtl::ScopeFail abort([&] { printer.Abort(); });
  plat::Canvas* canvas = &printer.PageCanvas();
  canvas->SetFont(font_);
  // A line's height is taken from text with an ascender and a descender, and is at least 1 so that
  // y always advances.
  const int lineHeight = std::max(1, canvas->TextExtent("Xg").cy);
  int y = 0;
  for (const std::string& line : lines) {
    // With a page height of 1000 and a line height of 20, lines at y 0 to 980 fit, which is 50
    // lines a page, and the 51st line starts page two.
    if (y + lineHeight > printer.PageHeight()) {
      printer.NewPage();
      // The canvas and its font are fetched again after NewPage instead of being kept from the
      // previous page.
      canvas = &printer.PageCanvas();
      canvas->SetFont(font_);
      y = 0;
    }
    // Each line is drawn at x 0; any indent is in the lines, which the model builds from
    // Config().listingIndent.
    canvas->TextOut(0, y, line);
    y += lineHeight;
  }
  printer.EndDoc();
}

void TListingF::PrintNotebook() { PrintLines(model_.PrintLines(Config().listingIndent)); }

void TListingF::PrintCurrentSection() {
  if (model_.CurrentSection() == nullptr) return;
  PrintLines(model_.PrintCurrentSectionLines(Config().listingIndent));
}

void TListingF::ChooseListingFont() {
  plat::Font font = font_;
  // Reports line their columns up in blanks: only fixed-pitch fonts keep them in line.
  if (!plat::CommonDialogs().ChooseFont(font, plat::fdFixedPitchOnly)) return;
  // Every section page gets the new font, and later sections take font_ in AddSectionPage.
  font_ = font;
  for (int page = 1; page < notebook_->PageCount(); ++page) {
    if (TVirEditor* editor = EditorAt(page)) UseFont(*editor, font_);
  }
}

void TListingF::ChooseIndent() {
  TGIntWrap prompt;
  prompt.Caption = "Indent value";
  prompt.Min = MinListingIndent;
  prompt.Max = MaxListingIndent;
  prompt.Value = Config().listingIndent;
  // The prompt opens a third of the way into this window; if Left comes to 0, TGIntWrap centres it
  // on the screen instead.
  prompt.Left = Left() + Width() / 3;
  prompt.Top = Top() + Height() / 3;
  // Execute's result is not used: Value changes only when the field held a valid value, whatever
  // the ending.
  prompt.Execute(*this);
  Config().listingIndent = prompt.Value;
}

void TListingF::ShowListing() {
  // The saved placement is restored on the first show only, so later shows keep the window where
  // it was left.
  if (!placed_) {
    RestoreWindowPos(*this, Name());
    placed_ = true;
  }
  if (!Visible()) ShowForm();
  LayOut();
}

// The notebook fills the window and each page's editor its page. A page is as
// long as its row of tabs, so the tabs share the window's height.
void TListingF::LayOut() {
  Realign();
  // The tabs stand on the right, so their width runs along the height. For example, with
  // ClientHeight 420 and 7 pages in 2 rows, perRow is (7+1)/2 = 4, and each tab gets 419/4 = 104
  // pixels, never less than kLeastTabWidth.
  const int rows = std::max(1, notebook_->RowCount());
  const int perRow = std::max(1, (notebook_->PageCount() + rows - 1) / rows);
  notebook_->SetTabWidth(std::max(kLeastTabWidth, (notebook_->ClientHeight() - 1) / perRow));
  // Every page is realigned so that its editor fills the page again once the tab size has changed.
  for (int page = 0; page < notebook_->PageCount(); ++page) notebook_->PageAt(page).Realign();
}

void TListingF::FocusCurrentPage() {
  // Focus is set only on a visible window with a section shown.
  if (TVirEditor* editor = CurrentEditor(); editor != nullptr && Visible()) editor->SetFocus();
}
