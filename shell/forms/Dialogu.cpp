/*
 * Builds the module's parameter dialog: a two-column virtual table of prompts and arguments above
 * a panel that holds the run buttons, gauge, status and an optional plot-button bar. A file-level
 * pointer marks the current dialog. The constructor takes that place, and Detach gives it up along
 * with the progress view and plot bar the dialog registered. Compute copies each row's edited
 * value into the module's parameters, checks them and runs the module into the listing. RunStarted
 * and RunEnded swap the button sets around a run, and the height is fitted so that every parameter
 * row shows.
 */
#include "shell/forms/Dialogu.h"

#include <algorithm>

#include "matrix/Constu.h"
#include "platform/CommonDialogs.h"
#include "controls/table/forms/VirTCEdt.h"
#include "platform/Desktop.h"
#include "shell/Config.h"
#include "shell/forms/Listingu.h"
#include "shell/forms/Pictures.h"
#include "shell/forms/WinPos.h"

namespace {

constexpr int kWidth = 430;
constexpr int kPromptWidth = 177;
constexpr int kArgumentWidth = 230;
constexpr int kRowHeight = 34;
// The heading row is as high as the others: its 20-point bold texts need it.
constexpr int kHeadingHeight = 34;
constexpr int kPanelHeight = 80;
// The grid's sunken edge on each side (its single border with the 3-D look).
constexpr int kGridEdge = 2;
// How much higher than its rows need a user may make the window.
constexpr int kResizeSlack = 4;
constexpr int kPlotButtonStep = 35;
constexpr int kPlotButtonSize = 28;
const char* const kHelpFile = "morva.hlp";
const std::string kFileFilter = "QMX files|*.QMX|All files|*.*";

// Null when no dialog is current; a newer dialog overwrites it, which is why Detach clears it only
// while it still points at the same dialog.
TDialogF* theDialog = nullptr;

}  // namespace

TDialogF* DialogForm() { return theDialog; }

TDialogF::TDialogF(const TModuleRec& module) : plat::Form("DialogF"), model_(module) {
  RegisterShellPictures();
  theDialog = this;
  RestoreWindowPos(*this, Name());
  SetCaption(model_.Module().name);
  SetFont(plat::Font{"Arial", 9, plat::clBlack, 0});
  SetHelpContext(model_.Module().helpContext);
  controller_ = &AddComponent<TVirController>();
  BuildPanel();
  BuildTable();
  if (model_.Module().name == "Config") compute_->SetCaption("Ok");
  // The plot bar stays hidden until ShowBar, even for a module that has plot buttons.
  toolbar_->Hide();
  if (!model_.Module().buttons.empty()) BuildPlotBar();
  controller_->SetBtnCancel(close_);
  controller_->SetBtnHelp(help_);
  // The view draws into the panel's gauge and status, so BuildPanel must already have run.
  progress_ = std::make_unique<TPanelProgress>(*gauge_, *status_);
  SetDialogProgressView(progress_.get());
  SetPlotButtonBar(this);

  // Opening forces the full height; a later resize only caps it (see FitHeight).
  OnShow = [this] { FitHeight(true); };
  OnResize = [this] {
    // Once OnClose sets closing_, resizes stop refitting the window whose rows Detach is about to
    // clear.
    if (!closing_) FitHeight(false);
  };
  OnActivate = [this] { table_->SetFocus(); };
  OnCloseQuery = [this](bool& canClose) { canClose = model_.CanClose(); };
  OnClose = [this](plat::CloseAction& action) {
    closing_ = true;
    Detach();
    SaveWindowPos(*this, Name());
    action = plat::CloseAction::Free;
  };
}

TDialogF::~TDialogF() { Detach(); }

// The dialog leaves when it closes (it is freed later): its module is
// released and the next dialog may take its place.
void TDialogF::Detach() {
  // The cells' data goes before the working copy it points into.
  if (!rows_.empty()) {
    // The editor is stopped while its row still exists.
    table_->StopEditing(false);
    rows_.clear();
  }
  model_.Close();
  // Only the current dialog unregisters the shared view and plot bar, so an older dialog that
  // closes late leaves its successor's in place.
  if (theDialog != this) return;
  theDialog = nullptr;
  SetDialogProgressView(nullptr);
  SetPlotButtonBar(nullptr);
}

void TDialogF::BuildPanel() {
  panel_ = &Add<plat::Panel>();
  panel_->SetBounds(0, 0, kWidth, kPanelHeight);
  // The panel is aligned to the bottom; the table, aligned to the client area, fills what is left
  // above it.
  panel_->SetAlign(plat::Align::Bottom);
  auto addButton = [this](plat::ButtonKind kind, const std::string& caption, const std::string& hint, int left) {
    auto& button = panel_->Add<plat::Button>();
    button.SetKind(kind);
    if (!caption.empty()) button.SetCaption(caption);
    button.SetHint(hint);
    button.SetShowHint(true);
    button.SetBounds(left, 8, 96, 30);
    return &button;
  };
  compute_ = addButton(plat::ButtonKind::OK, "Compute", "Run module|Execute this program module", 8);
  // With no modal result, a click only runs Compute and leaves the dialog open.
  compute_->SetModalResult(plat::mrNone);
  compute_->OnClick = [this] { Compute(); };
  close_ = addButton(plat::ButtonKind::Close, {}, "Close|Close this window", 112);
  close_->OnClick = [this] { Close(); };
  help_ = addButton(plat::ButtonKind::Help, "Help", "Help|Display help for this module", 216);
  help_->OnClick = [this] { ShowHelp(); };
  // Stop sits at the same left as Compute; RunStarted and RunEnded show one of the two at a time.
  cancel_ = addButton(plat::ButtonKind::Cancel, {}, "Stop|Try to stop computations", 8);
  cancel_->SetModalResult(plat::mrNone);
  cancel_->OnClick = [] { RequestAbort(); };
  cancel_->Hide();
  gauge_ = &AddRunGauge(*panel_, {320, 14, 420, 32});
  toolbar_ = &panel_->Add<plat::Panel>();
  toolbar_->SetBevels(plat::Bevel::None, plat::Bevel::None);
  // The bar is 4 pixels wide until BuildPlotBar sizes it to its buttons.
  toolbar_->SetBounds(0, 42, 4, 34);
  status_ = &AddStatusPanel(*panel_, {5, 50, kWidth - 8, 74});
  status_->SetAlign(plat::Align::Bottom);
}

void TDialogF::BuildTable() {
  const auto params = model_.Params().Params();
  table_ = &Add<TVirTable>();
  table_->SetAlign(plat::Align::Client);
  table_->SetColCount(2);
  table_->Columns().Column(0)->SetWidth(kPromptWidth);
  table_->Columns().Column(1)->SetWidth(kArgumentWidth);
  table_->Rows().SetDefaultHeight(kRowHeight);
  // One row for each parameter plus the heading row 0, which is locked along with the prompt
  // column.
  table_->SetRowLimit(model_.Params().Count() + 1);
  table_->Rows().SetRowHeight(0, kHeadingHeight);
  table_->SetLockedRows(1);
  table_->SetLockedCols(1);
  TVirTblOptionSet options = table_->Options();
  options.Include(otoAlwaysEditing);
  options.Include(otoNoRowResizing);
  options.Include(otoNoColResizing);
  table_->SetOptions(options);

  heading_ = std::make_unique<TVirTCColHead>();
  heading_->SetShowLetters(false);
  heading_->SetHeadings({"Parameters:", "Arguments:"});
  heading_->SetFont(plat::Font{"Arial", 20, plat::clBlack, plat::fsBold});
  table_->SetLockedRowsCell(heading_.get());
  promptCell_ = std::make_unique<TVirTCBaseString>();
  table_->Columns().Column(0)->SetDefaultCell(promptCell_.get());

  rows_.reserve(params.size());
  cells_.resize(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    // Table row i shows params[i - 1]; row 0 is the heading.
    const int row = static_cast<int>(i) + 1;
    rows_.emplace_back(params[i]);
    cells_[i] = MakeParamCell(
        *table_, row, params[i], model_.TableRecord(row),
        [this](int browseRow, bool save, TVirTCStringEdit& edit) { BrowseFile(browseRow, save, edit); },
        [this](const std::string& message) { SetStatus(message); });
    SetCellOwner(*cells_[i], *this);
    table_->Cells().SetCell(row, 1, cells_[i].get());
  }
  table_->OnGetCellData = [this](int row, int col, TVirCellDataPurpose) -> TVirCellData {
    // Row 0 and any row past the parameters give empty data; the heading is drawn by the
    // locked-rows cell.
    if (row < 1 || row > static_cast<int>(rows_.size())) return {};
    auto& data = rows_[static_cast<std::size_t>(row - 1)];
    if (col == 0) return data.Prompt();
    if (col == 1) return data.Value();
    return {};
  };
  table_->OnGetCellAttributes = [](int /*row*/, int col, TVirCellAttributes& attr) {
    if (col == 0) attr.Font.style |= plat::fsBold;
  };
  table_->SetActiveCell(1, 1);
}

void TDialogF::BuildPlotBar() {
  const auto buttons = model_.Module().buttons;
  toolbar_->SetBounds(0, 42, PlotBarWidth(), 34);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto& button = toolbar_->Add<plat::SpeedButton>();
    // Buttons sit 35 pixels apart starting at 5: lefts 5, 40, 75 and 110, each button 28 wide,
    // leaving a 7-pixel gap.
    button.SetBounds(static_cast<int>(i) * kPlotButtonStep + 5, 3, kPlotButtonSize, kPlotButtonSize);
    button.SetEnabled(false);
    button.SetHint(buttons[i].hint);
    button.SetShowHint(true);
    button.SetGlyphResource(buttons[i].glyph);
    button.OnClick = [this, &button] { PlotButtonClick(button); };
    plotButtons_.push_back(&button);
  }
}

// For example, three buttons give 3 * 35 + 4 = 109 pixels.
int TDialogF::PlotBarWidth() const { return static_cast<int>(model_.Module().buttons.size()) * kPlotButtonStep + 4; }

TVirBaseTableCell* TDialogF::CellAt(int row) const {
  if (row < 1 || row > static_cast<int>(cells_.size())) return nullptr;
  return cells_[static_cast<std::size_t>(row - 1)].get();
}

// The rows end one pixel above the grid's bottom edge: rows that fill it
// exactly leave the grid one row to scroll, and so a scroll bar.
int TDialogF::FullHeight() const {
  // With 5 parameters and 34-pixel rows: 34 + 170 + 1 = 205, then 205 + 4 + 80 = 289 for the
  // client height.
  const int rows = kHeadingHeight + model_.Params().Count() * table_->Rows().DefaultHeight() + 1;
  return rows + 2 * kGridEdge + kPanelHeight;
}

// Every row shows when the window opens, whatever height it was left at, so
// no scroll bar hides a parameter. A user may make the window lower, and up
// to a few pixels higher, than that.
void TDialogF::FitHeight(bool opening) {
  const int full = FullHeight();
  // Continuing the example: opening sets 289; a resize to 400 becomes min(400, 293) = 293, and a
  // resize down to 200 stays 200.
  SetClientSize(kWidth, opening ? full : std::min(ClientHeight(), full + kResizeSlack));
}

void TDialogF::Compute() {
  // A value a cell has just refused, its report on its way, runs nothing:
  // the run would take the value in force, and the report is the one box.
  if (controller_->ErrorPending()) return;
  // Editing ends before the rows are read, so the copy below takes what the table holds once
  // editing stops.
  table_->StopEditing(true);
  // rows_ runs parallel to the parameter list, index for index.
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].Store(model_.Params().Params()[i]);
  if (const auto fault = model_.CheckFields()) {
    ShowFieldFault(*fault);
    return;
  }
  TListingF* listing = ListingForm();
  // Without the listing window the module does not run.
  if (listing == nullptr) return;
  model_.Compute(listing->Model(), *this);
}

void TDialogF::ShowFieldFault(const TFieldFault& fault) {
  table_->SetActiveCell(fault.row, 1);
  table_->StartEditing();
  // Scrolls up when the faulty row lies above the first visible row.
  if (fault.row < table_->TopRow()) table_->SetTopRow(fault.row);
  SetStatus(fault.message);
  table_->SetFocus();
}

void TDialogF::ShowHelp() { plat::ShowHelp(kHelpFile, plat::HelpCommand::Context, HelpContext()); }

void TDialogF::ShowListing() {
  if (TListingF* listing = ListingForm()) listing->ShowListing();
}

void TDialogF::RunStarted() {
  compute_->Hide();
  close_->Hide();
  help_->Hide();
  cancel_->Show();
  toolbar_->SetEnabled(false);
  panel_->Repaint();
}

void TDialogF::RunEnded() {
  compute_->Show();
  close_->Show();
  help_->Show();
  cancel_->Hide();
  gauge_->Hide();
  toolbar_->SetEnabled(true);
  // The status panel leaves its bottom alignment and moves to the right of the plot buttons: with
  // three buttons its left is 110 and its width is the panel's width minus 118.
  status_->SetAlign(plat::Align::None);
  const int left = PlotButtonCount() * kPlotButtonStep + 5;
  status_->SetBounds(left, status_->Top(), panel_->Width() - left - 8, status_->Height());
  if (!IsGraphicsModule(model_.Module().number)) {
    if (TListingF* listing = ListingForm()) listing->FocusCurrentPage();
  }
}

void TDialogF::EnableButton(int button) {
  // Out-of-range button numbers are ignored rather than raising an error.
  if (button >= 1 && button <= PlotButtonCount()) PlotButton(button).SetEnabled(true);
}

void TDialogF::ShowBar() { toolbar_->Show(); }

// The first button with the clicked one's hint runs its slot's plot routine.
void TDialogF::PlotButtonClick(plat::SpeedButton& button) {
  // Clicks during a run do nothing.
  if (model_.Running()) return;
  const auto buttons = model_.Module().buttons;
  for (std::size_t i = 0; i < plotButtons_.size(); ++i) {
    // The index found here also selects the module's button record, so plotButtons_ and buttons
    // must stay in the same order.
    if (plotButtons_[i]->Hint() == button.Hint()) {
      if (buttons[i].plot != nullptr) buttons[i].plot();
      return;
    }
  }
}

void TDialogF::BrowseFile(int row, bool save, TVirTCStringEdit& edit) {
  auto& param = model_.Params().Params()[static_cast<std::size_t>(row - 1)];
  plat::FileDialogRequest request =
      DataFileRequest(save ? "Select output file" : "Select input file", "QMX", kFileFilter,
                      save ? plat::FileDialogOptions{0} : plat::ofFileMustExist | plat::ofPathMustExist);
  request.fileName = edit.Text();
  const bool picked = save ? plat::CommonDialogs().SaveFile(request) : plat::CommonDialogs().OpenFile(request);
  if (!picked) return;
  // A name that is too long leaves the parameter unchanged and reports the problem in the status.
  if (auto tooLong = FileNameTooLong(param.prompt, request.fileName)) {
    SetStatus(*tooLong);
    return;
  }
  TakeDataDirectoryOf(request.fileName);
  param.fileName = request.fileName;
  // The row reloads from the updated parameter, and the edit and the cell are then refreshed to
  // match.
  rows_[static_cast<std::size_t>(row - 1)].Load(param);
  edit.SetText(request.fileName);
  table_->InvalidateCell(row, 1);
}
