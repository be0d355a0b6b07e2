/*
 * Keeps the editor's state between the window and the matrix files. MatrixList holds the stored
 * matrices, and the one at the 1-based CurrentMatrix is copied into Grid by ShowMatrix and copied
 * back by StoreMatrix. MatrixChanged means the grid differs from its stored copy, FileChanged
 * means the list differs from the file, and BlankMatrix marks a new matrix nobody has touched,
 * which CheckMatrix passes and SaveFile leaves out. A save runs StoreMatrix, then CheckMatrix
 * (numbers and missing-code fill), then SaveFile, which writes every touched matrix through
 * EditorFileLines and ReplaceFileWithLines. Size, type, row and column commands change Rows, Cols
 * and the grid together and end in ShapeEdited, which refreshes the view fields.
 */
#include "dataeditor/MveditModel.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <utility>

#include "dataeditor/EdReader.h"
#include "dataeditor/EdWriter.h"
#include "dataeditor/SheetImport.h"
#include "dataeditor/WorkbookSheet.h"
#include "matrix/Constu.h"
#include "platform/CommonDialogs.h"
#include "platform/Desktop.h"
#include "platform/DisplayText.h"
#include "platform/Guard.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "rtl/Convert.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/ScopeGuard.h"
#include "rtl/WriteNotices.h"
#include "shell/Profile2.h"

namespace fs = std::filesystem;

namespace {

// The version shown in the caption, taken from between the asterisks.
std::string VersionFromLiteral() {
  const std::string literal = "Version *1.07b*";
  auto first = literal.find('*');
  // The substring starts after the first asterisk and is rfind - first - 1 characters long, so it
  // stops just before the last asterisk.
  return literal.substr(first + 1, literal.rfind('*') - first - 1);
}

// Each filter is made of description|pattern pairs, and one pattern may list several extensions
// separated by semicolons.
const char* const kMatrixFilter = "Morva files|*.QMX|All files|*.*";
const char* const kWorkbookFilter = "Excel files|*.XLS;*.XLSX;*.ODS";
// Programs on this system carry no extension of their own.
const char* const kProgramFilter = "Programs|*|Exec. files|*.EXE;*.COM;*.BAT";
// Started on a file that does not load when no alternative editor is set.
const char* const kDefaultAltEditor = "xdg-open";
// ChooseAltEditor opens its dialog here when no alternative editor has been chosen yet.
const char* const kDefaultProgramDir = "/usr/bin";

const char* const kSettingsFile = "morva.ini";

// Only describes one entry of the "Mvedit" section; nothing is read or written until Text or
// SetText is called on it.
TProfile2 Settings(const char* entry) {
  TProfile2 profile;
  profile.FileName = kSettingsFile;
  profile.Section = "Mvedit";
  profile.Entry = entry;
  return profile;
}

std::string ReadSetting(const char* entry, const std::string& defaultText) {
  TProfile2 profile = Settings(entry);
  profile.DefaultText = defaultText;
  return profile.Text();
}

// The settings are a convenience: keys that cannot be written are reported
// ("Settings not saved: " and why, in the box the analysis program shows at
// its exit), and the command that wrote them (a save, an open, closing the
// window) goes on. The keys of one command go into the file in one write.
void WriteSettings(std::initializer_list<std::pair<const char*, std::string>> keys) {
  try {
    plat::ProfileUpdate update{kSettingsFile};
    for (const auto& [entry, text] : keys) Settings(entry).SetText(text);
    // Commit is reached only when every SetText returned, so an exception from any key skips it
    // and goes to the catch below.
    update.Commit();
  } catch (const rtl::EInOutError& e) {
    plat::ShowException(e);
  }
}

// Copies the trimmed view into a string so that callers can compare it and keep it.
std::string Trimmed(std::string_view s) { return std::string(rtl::Trim(s)); }

// The hourglass while a long step runs.
class HourGlass {
 public:
  HourGlass() { plat::SetScreenCursor(plat::CursorShape::HourGlass); }
  // The destructor also runs during unwinding, so a LoadFile or import that throws still gives the
  // cursor back.
  ~HourGlass() { plat::SetScreenCursor(plat::CursorShape::Default); }
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;
};

// Every cell a matrix keeps, by type: labels, headings and values.
void ForEachModelCell(int type, int rows, int cols, const std::function<void(int r, int c)>& visit) {
  // Symmetric types keep the row labels in column 0 and the lower triangle with its diagonal, and
  // no row 0. For rows = 3 that is (1,0..1), (2,0..2), (3,0..3): nine cells.
  if (IsSymmetricType(type)) {
    for (int r = 1; r <= rows; ++r)
      for (int c = 0; c <= r; ++c) visit(r, c);
    return;
  }
  // The other types keep the whole grid, including heading row 0 and label column 0.
  int lastRow = GridRowsOf(type, rows, cols) - 1;
  int lastCol = GridColumnsOf(type, cols) - 1;
  for (int r = 0; r <= lastRow; ++r)
    for (int c = 0; c <= lastCol; ++c) visit(r, c);
}

// The value cells of a matrix, row by row (no labels or headings).
void ForEachValueCell(int type, int rows, int cols, const std::function<bool(int r, int c)>& visit) {
  const TMatrixShape shape{type, rows, cols};
  // The last value column can differ per row. When visit returns false, the whole walk stops, not
  // just the current row.
  for (int r = 1; r <= ValueRowCount(shape); ++r) {
    const int lastCol = LastValueColumn(shape, r);
    for (int c = 1; c <= lastCol; ++c)
      if (!visit(r, c)) return;
  }
}

}  // namespace

TMveditModel::TMveditModel() : VersionText(VersionFromLiteral()) {
  View.caption = "Mvedit " + VersionText;
  ShowSizes();
  ClearGrid(Rows, Cols);
  AltEditor = ReadSetting("AltEditor", "");
  FontFace = ReadSetting("FontFace", "Courier New");
  FontSize = rtl::TryStrToInt(ReadSetting("FontSize", "8")).value_or(8);
  if (FontSize <= 0) FontSize = 8;
  Directory = ReadSetting("Directory", "");
}

void TMveditModel::Start(const std::vector<std::string>& args) {
  // The error_code overload makes is_regular_file report a bad path as false instead of throwing.
  std::error_code ec;
  // A file is loaded only when exactly one argument is given and it names a regular file.
  if (args.size() == 1 && fs::is_regular_file(args[0], ec)) {
    try {
      LoadFile(args[0]);
      return;
    } catch (const std::exception& e) {
      // A file given at start that does not load gives a new matrix, after
      // the reader's words say why, so that the blank matrix is not taken
      // for the file.
      plat::ShowErrorMessage(e.what());
    }
  }
  // Reached when the arguments do not name one file, or when loading it threw.
  NewMatrix();
}

// --- Flags and controls ------------------------------------------------------

void TMveditModel::MarkMatrixChanged() {
  // Any edit cancels an earlier check, so the next save checks the grid again, and the file counts
  // as unsaved.
  MatrixChanged = true;
  MatrixChecked = false;
  MarkFileSaved(false);
}

void TMveditModel::MarkFileSaved(bool saved) {
  FileChanged = !saved;
  View.savedShown = !saved;
}

void TMveditModel::ShowSizes() {
  View.rowsText = std::to_string(Rows);
  View.colsText = std::to_string(Cols);
  // typeIndex is zero-based, so MatType 1 is index 0.
  View.typeIndex = MatType - 1;
}

// ApplyFixedCells reads the grid's row and column counts, so it must run after the resize.
// GridChanged comes last so that the grid is redrawn with the final state.
void TMveditModel::ShapeEdited(bool markChanged) {
  ShowSizes();
  if (markChanged) MarkMatrixChanged();
  ApplyFixedCells();
  UpdateRowButtons();
  GridChanged();
}

void TMveditModel::UpdateRowButtons() {
  // A graph grid has max(nodes, edges) + 1 rows, so the row count is taken from the grid, less the
  // heading row.
  int rowCount = IsGraphType(MatType) ? Grid.RowCount() - 1 : Rows;
  View.delRowEnabled = rowCount > 1;
  View.delColEnabled = MatType == mtRectangular && Cols > 1;
}

// The controls a matrix type enables: moving rows and columns, the column count, the column menus.
void TMveditModel::ShowTypeControls() {
  View.rowColMoving = MatType == mtRectangular;
  View.colsEditEnabled = MatType == mtRectangular || IsGraphType(MatType);
  View.colMenusEnabled = MatType == mtRectangular;
}

void TMveditModel::ApplyFixedCells() {
  // Row 0 stays fixed only while the grid has more than that row and "Col.Labs" is not down;
  // pressing it makes the column labels editable. Column 0 follows the same rule.
  View.fixedRows = Grid.RowCount() > 1 && !View.colLabsDown ? 1 : 0;
  View.fixedCols = Grid.ColCount() > 1 && !View.rowLabsDown ? 1 : 0;
}

// --- Matrix list -----------------------------------------------------------

void TMveditModel::ShowMatrix(int k) {
  HourGlass busy;
  // k is 1-based, and at() throws std::out_of_range for a k outside the list.
  const TMatrixStr& m = *MatrixList.at(static_cast<std::size_t>(k - 1));
  MatType = m.MatType;
  Rows = m.Rows;
  Cols = m.Cols;
  MissingCode = m.MissingCode;
  MissingText = m.MissingText;
  View.commentsVisible = false;
  Comments = m.Comments ? *m.Comments : rtl::StringList();
  ShowSizes();
  View.missingText = MissingText;

  // The grid is rebuilt to the stored shape before any cell is copied, so no cell of the previous
  // matrix remains.
  Grid.Reset(GridColumnsOf(MatType, Cols), GridRowsOf(MatType, Rows, Cols));
  ForEachModelCell(MatType, Rows, Cols, [&](int r, int c) { Grid.SetCell(c, r, m.GetCell(r, c)); });
  // A symmetric matrix's column headings are its row labels.
  if (IsSymmetricType(MatType))
    for (int r = 1; r <= Rows; ++r) Grid.SetCell(r, 0, m.GetCell(r, 0));
  // The corner cell always holds this fixed text, whatever the stored matrix has at (0,0).
  Grid.SetCell(0, 0, "Rows\\Cols");

  ShowTypeControls();
  ApplyFixedCells();
  // The grid now equals the stored copy. BlankMatrix follows the stored flag, so an untouched new
  // matrix stays skipped by checks and saves.
  MatrixChanged = false;
  BlankMatrix = m.Untouched;
  View.spinMax = static_cast<int>(MatrixList.size());
  View.spinEnabled = MatrixList.size() > 1;
  View.spinValue = k;
  UpdateRowButtons();
  GridChanged();
  ++MatrixShown;
}

void TMveditModel::StoreMatrix(int k) {
  // While the comments panel is open, its lines are the working copy, so they are taken before the
  // matrix is built.
  if (View.commentsVisible) {
    Comments.Clear();
    for (const auto& line : View.commentsLines) Comments.Add(line);
  }
  // An empty comment list is stored as no comments at all (null).
  auto m = std::make_unique<TMatrixStr>(MatType, Rows, Cols, MissingCode, MissingText,
                                        Comments.Empty() ? nullptr : &Comments);
  ForEachModelCell(MatType, Rows, Cols, [&](int r, int c) { m->SetCell(r, c, Grid.Cell(c, r)); });
  // Untouched carries BlankMatrix into the list, which is how SaveFile and HasMatricesToSave leave
  // untouched new matrices out.
  m->Untouched = BlankMatrix;
  // A k inside the list replaces that matrix; any other k appends. For example, k = 0 after the
  // last matrix was deleted appends.
  if (k >= 1 && k <= static_cast<int>(MatrixList.size())) {
    MatrixList[static_cast<std::size_t>(k - 1)] = std::move(m);
  } else {
    MatrixList.push_back(std::move(m));
  }
  MatrixChanged = false;
}

// Resets the per-matrix state, including FileName and Comments, sets MatType back to 1, and
// empties grid cells 0..rows by 0..cols, headings included.
void TMveditModel::ClearGrid(int rows, int cols) {
  RowLabelCode = 1;
  ColLabelFlag = true;
  FileName.clear();
  Comments.Clear();
  MatrixChecked = true;
  MatType = 1;
  BlankMatrix = true;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) Grid.SetCell(c, r, {});
  GridChanged();
}

void TMveditModel::DeleteCurrentMatrix() {
  // Deleting from the middle leaves CurrentMatrix pointing at the matrix that moved into the freed
  // place.
  if (CurrentMatrix >= 1 && CurrentMatrix <= static_cast<int>(MatrixList.size()))
    MatrixList.erase(MatrixList.begin() + (CurrentMatrix - 1));
  // Reached only when the last matrix was deleted. With 3 matrices and CurrentMatrix 3, the list
  // drops to 2 and CurrentMatrix, spinMax and spinValue become 2. With 1 matrix, CurrentMatrix
  // becomes 0, spinMax stays 1 and the spin is disabled.
  if (CurrentMatrix > static_cast<int>(MatrixList.size())) {
    CurrentMatrix = std::max(CurrentMatrix - 1, 0);
    View.spinMax = std::max(CurrentMatrix, 1);
    View.spinValue = View.spinMax;
    View.spinEnabled = CurrentMatrix > 1;
  }
}

// --- Files -------------------------------------------------------------------

void TMveditModel::LoadFile(const std::string& name) {
  HourGlass busy;
  rtl::TextReader f(name);
  // Everything is read before anything of the open file is replaced.
  auto matrices = ReadEditorMatrices(f);
  MatrixList = std::move(matrices);
  FileName = name;
  View.commentsVisible = false;
  CurrentMatrix = 1;
  ShowMatrix(1);
  // ShowMatrix took BlankMatrix from the stored flag; a loaded matrix is counted as touched in any
  // case, and it is checked again before the next save.
  BlankMatrix = false;
  MatrixChanged = false;
  MatrixChecked = false;
  MarkFileSaved(true);
  // The caption names the file only after the whole load has succeeded.
  View.caption = "Mvedit " + VersionText + " : " + name;
}

bool TMveditModel::HasMatricesToSave() const {
  return std::any_of(MatrixList.begin(), MatrixList.end(), [](const auto& m) { return !m->Untouched; });
}

// Only touched matrices are written. An empty selection raises E_Morvapc to the caller, because
// that exception is thrown before the try.
bool TMveditModel::SaveFile(const std::string& name) {
  HourGlass busy;
  std::vector<const TMatrixStr*> matrices;
  for (const auto& m : MatrixList)
    if (!m->Untouched) matrices.push_back(m.get());
  if (matrices.empty()) throw E_Morvapc("No matrices to save.");
  // What the write path tells beside its errors (a temporary file it could
  // not remove, a file that a stopped save left damaged) shows as a warning.
  const rtl::WriteNoticeHook previous =
      rtl::InstallWriteNoticeHook([](const std::string& text) { plat::ShowWarningMessage(text); });
  // Puts the previous hook back on every exit, including the two early returns below.
  const rtl::ScopeExit restore([&previous] { rtl::InstallWriteNoticeHook(previous); });
  try {
    // EditorFileLines raises for an unreadable cell before any file is touched, and
    // ReplaceFileWithLines leaves the old file in place when it fails. Both errors are shown, and
    // the file stays marked unsaved.
    ReplaceFileWithLines(name, EditorFileLines(matrices));
  } catch (const E_Morvapc& e) {
    plat::ShowErrorMessage(e.what());
    return false;
  } catch (const rtl::EInOutError& e) {
    plat::ShowErrorMessage(e.what());
    return false;
  }
  MarkFileSaved(true);
  return true;
}

bool TMveditModel::SaveFileAs() {
  if (!HasMatricesToSave()) throw E_Morvapc("No matrices to save.");
  // The grid is checked before the dialog, so no name is asked for a matrix that would not pass.
  if (!CheckMatrix()) return false;
  plat::FileDialogRequest request;
  request.filter = kMatrixFilter;
  request.defaultExt = "QMX";
  request.options = plat::ofOverwritePrompt | plat::ofHideReadOnly | plat::ofShowHelp | plat::ofPathMustExist;
  if (!FileName.empty()) {
    request.fileName = FileName;
  } else {
    // A file that has no name yet starts the dialog in StartFolder with a wildcard name.
    request.initialDir = StartFolder();
    request.fileName = "*.QMX";
  }
  if (!plat::CommonDialogs().SaveFile(request)) return false;
  const std::string chosen = request.fileName;
  // The folder is remembered even if the save that follows fails.
  RememberDirectoryOf(chosen);
  if (!SaveFile(chosen)) return false;
  // FileName and the caption change only after a successful write, so a failed Save As keeps the
  // old name.
  FileName = chosen;
  View.caption = "Mvedit " + VersionText + " : " + FileName;
  return true;
}

bool TMveditModel::CheckMatrix() {
  // An untouched new matrix is not written, so it need not pass.
  if (BlankMatrix || MatrixChecked) return true;
  // Applies the missing-code edit box first, because the fill below uses MissingText. A bad code
  // throws from there.
  MissingEditExit(View.missingText);
  bool fill = false;
  bool passed = true;
  // Only the grid of the shown matrix is checked. CheckValueCell throws on text that is not a
  // number, which leaves the walk with MatrixChecked still false.
  ForEachValueCell(MatType, Rows, Cols, [&](int r, int c) {
    CheckValueCell(c, r);
    if (!Trimmed(Grid.Cell(c, r)).empty()) return true;
    // Only the first empty cell asks. After Yes, with a code set, every later empty cell is filled
    // without a question, and no cell was filled before the question.
    if (!fill) {
      std::string question =
          rtl::Format("Empty cell found at (row %d, col %d),\nfill all empty cells with\nmissing value code?", r, c);
      if (plat::MessageDlg(question, plat::MsgKind::Confirmation, plat::mbYes | plat::mbCancel) != plat::mrYes) {
        passed = false;
        return false;
      }
      if (MissingText.empty()) {
        plat::ShowInformationMessage("Missing value code must be set.");
        passed = false;
        return false;
      }
      fill = true;
      MarkMatrixChanged();
      GridChanged();
    }
    Grid.SetCell(c, r, MissingText);
    return true;
  });
  if (!passed) return false;
  MatrixChecked = true;
  // The grid was stored before the check (see SaveFileCommand), so the filled codes must be stored
  // again to reach the file.
  if (fill) StoreMatrix(CurrentMatrix);
  return true;
}

// --- Window commands -------------------------------------------------------

bool TMveditModel::ConfirmKeepMatrix(bool forgetOnNo) {
  if (!MatrixChanged) return true;
  plat::ModalResult answer = plat::MessageDlg("Keep changes to current matrix?", plat::MsgKind::Warning,
                                              plat::mbYes | plat::mbNo | plat::mbCancel);
  if (answer == plat::mrYes) {
    StoreMatrix(CurrentMatrix);
  } else if (answer == plat::mrNo) {
    // With forgetOnNo false, No only moves on: the grid edits stay and the matrix remains marked
    // as changed.
    if (forgetOnNo) MatrixChanged = false;
  } else {
    return false;
  }
  return true;
}

bool TMveditModel::ConfirmSaveChanges() {
  if (!FileChanged) return true;
  plat::ModalResult answer =
      plat::MessageDlg("Save changes to file?", plat::MsgKind::Confirmation, plat::mbYes | plat::mbNo | plat::mbCancel);
  if (answer == plat::mrNo) return true;
  if (answer != plat::mrYes) return false;
  // A Yes whose save fails or is cancelled returns false, which stops the command that asked.
  return SaveFileCommand();
}

void TMveditModel::NewMatrix() {
  if (!ConfirmKeepMatrix(true)) return;
  View.caption = "Mvedit " + VersionText;
  // The new matrix takes the shown matrix's type, size and missing code. The type is read before
  // ClearGrid resets MatType to 1.
  const int type = MatType;
  auto m = std::make_unique<TMatrixStr>(type, Rows, Cols, MissingCode, MissingText, nullptr);
  ClearGrid(Rows, Cols);
  const auto& headings = FixedHeadings(type);
  // Types without fixed headings get C1..Cn, and rows always get R1..Rn.
  if (headings.empty()) {
    for (int k = 1; k <= m->Cols; ++k) m->SetCell(0, k, "C" + std::to_string(k));
  } else {
    for (std::size_t k = 0; k < headings.size(); ++k) m->SetCell(0, static_cast<int>(k) + 1, headings[k]);
  }
  for (int k = 1; k <= m->Rows; ++k) m->SetCell(k, 0, "R" + std::to_string(k));
  // The new matrix stays out of checks and saves until it is edited.
  m->Untouched = true;
  MatrixList.push_back(std::move(m));
  CurrentMatrix = static_cast<int>(MatrixList.size());
  MatrixChanged = false;
  MatrixChecked = true;
  ShowMatrix(CurrentMatrix);
}

void TMveditModel::NewFile() {
  if (!ConfirmSaveChanges()) return;
  MatrixList.clear();
  CurrentMatrix = 1;
  FileName.clear();
  // The edits of the dropped file are gone with it.
  MatrixChanged = false;
  MarkFileSaved(true);
  NewMatrix();
}

void TMveditModel::RememberDirectoryOf(const std::string& fileName) {
  // The folder of the chosen file is written to the settings at once, not at close.
  Directory = fs::path(fileName).parent_path().string();
  NormalizeDirectory(Directory);
  WriteSettings({{"Directory", Directory}});
}

std::string TMveditModel::StartFolder() const {
  std::error_code ec;
  std::string folder = FileName.empty() ? Directory : fs::path(FileName).parent_path().string();
  // The folder of the open file comes first, then the remembered Directory. An empty or missing
  // folder falls back to the working directory, and error_code keeps each call from throwing.
  if (folder.empty() || !fs::is_directory(folder, ec)) folder = fs::current_path(ec).string();
  NormalizeDirectory(folder);
  return folder;
}

void TMveditModel::StartAltEditor(const std::string& fileName) {
  const std::string command = AltEditor.empty() ? kDefaultAltEditor : AltEditor;
  if (!plat::StartProgram(command, fileName))
    plat::ShowErrorMessage("Unable to open alternative editor\n(" + command + ")");
}

void TMveditModel::OpenFile() {
  // No at the keep question leaves MatrixChanged set here; LoadFile clears it after a successful
  // load.
  if (!ConfirmKeepMatrix(false) || !ConfirmSaveChanges()) return;
  plat::FileDialogRequest request;
  request.title = "Load data file...";
  request.filter = kMatrixFilter;
  request.defaultExt = "QMX";
  request.initialDir = StartFolder();
  request.options = plat::ofHideReadOnly | plat::ofShowHelp | plat::ofPathMustExist | plat::ofFileMustExist;
  if (!plat::CommonDialogs().OpenFile(request)) return;
  const std::string chosen = request.fileName;
  RememberDirectoryOf(chosen);
  try {
    LoadFile(chosen);
  } catch (const E_Morvapc& e) {
    plat::ShowErrorMessage(e.what());
    StartAltEditor(chosen);
  }
}

bool TMveditModel::SaveFileCommand() {
  // The grid is stored first so that the list holds the latest edits before anything is written.
  if (MatrixChanged) StoreMatrix(CurrentMatrix);
  if (FileName.empty()) return SaveFileAs();
  return CheckMatrix() && SaveFile(FileName);
}

bool TMveditModel::SaveFileAsCommand() {
  if (MatrixChanged) StoreMatrix(CurrentMatrix);
  return SaveFileAs();
}

bool TMveditModel::CloseQuery() {
  // The font is written before the question, so it is kept even when closing is cancelled.
  WriteSettings({{"FontFace", FontFace}, {"FontSize", std::to_string(FontSize)}});
  return ConfirmSaveChanges();
}

void TMveditModel::DeleteMatrix() {
  // Read before the delete, while CurrentMatrix still names the matrix being removed.
  bool wasUntouched = CurrentMatrix >= 1 && CurrentMatrix <= static_cast<int>(MatrixList.size()) &&
                      MatrixList[static_cast<std::size_t>(CurrentMatrix - 1)]->Untouched;
  DeleteCurrentMatrix();
  // The grid's edits belonged to the deleted matrix.
  MatrixChanged = false;
  // Removing an untouched new matrix does not change what the file holds, so the saved state is
  // left alone.
  if (!wasUntouched) MarkFileSaved(false);
  // An empty list gets a fresh matrix. MatrixChanged was cleared above, so NewMatrix asks no keep
  // question.
  if (MatrixList.empty()) {
    NewMatrix();
  } else {
    ShowMatrix(CurrentMatrix);
  }
}

void TMveditModel::SpinChanged(int value) {
  if (!View.spinEnabled || value == CurrentMatrix || value < 1 || value > static_cast<int>(MatrixList.size())) return;
  // Edits are stored without a question before another matrix replaces the grid.
  if (MatrixChanged) StoreMatrix(CurrentMatrix);
  CurrentMatrix = value;
  ShowMatrix(CurrentMatrix);
}

void TMveditModel::TypeChanged(int index) {
  // index is the zero-based combo index. The range check uses mtRectangular and mtGraphSimilarity
  // as the first and last type.
  const int type = index + 1;
  if (type == MatType || type < mtRectangular || type > mtGraphSimilarity) return;
  // Types with the same layout keep every cell, and only the type changes.
  if (SameLayout(type, MatType)) {
    MatType = type;
    View.typeIndex = index;
    MarkMatrixChanged();
    return;
  }
  if (plat::MessageDlg("Changing the matrix shape can lose data,\nare you sure?", plat::MsgKind::Confirmation,
                       plat::mbOK | plat::mbCancel) != plat::mrOk) {
    // Cancel puts the combo back on the current type.
    View.typeIndex = MatType - 1;
    return;
  }
  const TMatrixShape shape = ShapeOfType({MatType, Rows, Cols}, type);
  // CheckMatrixSize throws before anything is changed when the new shape is too large.
  CheckMatrixSize(shape.type, shape.rows, shape.cols);
  MatType = shape.type;
  Rows = shape.rows;
  Cols = shape.cols;
  // The stored matrix becomes an empty one of the new shape. The cells live only in the grid until
  // StoreMatrix, which ShapeEdited(true) makes the next keep or save do.
  MatrixList.at(static_cast<std::size_t>(CurrentMatrix - 1)) =
      std::make_unique<TMatrixStr>(MatType, Rows, Cols, MissingCode, MissingText, nullptr);
  Grid.SetSize(GridColumnsOf(MatType, Cols), GridRowsOf(MatType, Rows, Cols));
  ShowTypeControls();
  if (MatType == mtRectangular) {
    for (int k = 1; k <= Cols; ++k) Grid.SetCell(k, 0, "C" + std::to_string(k));
  } else {
    if (IsSymmetricType(MatType)) {
      // A symmetric grid keeps only its lower triangle, so cells with c > r are cleared, and empty
      // headings get V numbers.
      for (int r = 1; r <= Rows; ++r)
        for (int c = r + 1; c <= Cols; ++c) Grid.SetCell(c, r, {});
      for (int k = 1; k <= Cols; ++k)
        if (Grid.Cell(k, 0).empty()) Grid.SetCell(k, 0, "V" + std::to_string(k));
    }
    const auto& headings = FixedHeadings(MatType);
    for (std::size_t k = 0; k < headings.size(); ++k) Grid.SetCell(static_cast<int>(k) + 1, 0, headings[k]);
    for (int k = 1; k <= Rows; ++k)
      if (Grid.Cell(0, k).empty()) Grid.SetCell(0, k, "V" + std::to_string(k));
  }
  ShapeEdited(true);
}

// --- Sizes -------------------------------------------------------------------

int TMveditModel::ParseSizeEdit(const std::string& text, std::string& editText, int current) {
  auto value = rtl::TryStrToInt(Trimmed(text));
  if (!value) {
    editText = std::to_string(current);
    // An edit box that is not an integer is reset to the current size before the error is raised.
    return rtl::StrToInt(Trimmed(text));  // raises the number-conversion error with its text
  }
  // Zero or negative sizes become 1. For example, "-4" gives 1, and the box shows "1".
  if (*value <= 0) {
    editText = "1";
    return 1;
  }
  return *value;
}

void TMveditModel::CheckEditedSize(int rows, int cols, std::string& editText, int current) {
  // Runs only if CheckMatrixSize throws, which puts the previous size back in the edit box.
  const rtl::ScopeFail putBack([&] { editText = std::to_string(current); });
  CheckMatrixSize(MatType, rows, cols);
}

bool TMveditModel::ConfirmShrink(const char* question, std::string& editText, int current) {
  if (plat::MessageDlg(question, plat::MsgKind::Confirmation, plat::mbOK | plat::mbCancel) == plat::mrOk) return true;
  editText = std::to_string(current);
  return false;
}

void TMveditModel::RowsEditExit(const std::string& text) {
  const int n = ParseSizeEdit(text, View.rowsText, Rows);
  if (n == Rows) return;
  // The column count follows from the new row count where the type ties the two together.
  const int cols = ShapeWithRows({MatType, Rows, Cols}, n).cols;
  CheckEditedSize(n, cols, View.rowsText, Rows);
  if (IsGraphType(MatType)) {
    // Node labels beyond the new count leave the matrix, and the grid keeps room for every edge.
    if (n < Rows) {
      // Shrinking a graph's nodes always asks, even for a blank matrix.
      if (!ConfirmShrink("Deleting rows can lose data,\nare you sure?", View.rowsText, Rows)) return;
      for (int k = n + 1; k <= Rows; ++k) Grid.SetCell(0, k, {});
    }
    // Edges use grid rows 1..Cols, so the grid keeps max(nodes, edges) + 1 rows. For example, 4
    // nodes and 6 edges give 7 rows.
    Grid.SetRowCount(std::max(n, Cols) + 1);
  } else {
    if (n < Rows && !BlankMatrix && !ConfirmShrink("Deleting rows can lose data,\nare you sure?", View.rowsText, Rows))
      return;
    Grid.SetRowCount(n + 1);
    if (IsSymmetricType(MatType)) Grid.SetColCount(n + 1);
    // Only added rows get R labels; a symmetric matrix gives the new column the same label.
    for (int k = Rows + 1; k <= n; ++k) {
      Grid.SetCell(0, k, "R" + std::to_string(k));
      if (IsSymmetricType(MatType)) Grid.SetCell(k, 0, "R" + std::to_string(k));
    }
  }
  Rows = n;
  Cols = cols;
  // A blank matrix stays blank, so resizing it does not mark it as changed.
  ShapeEdited(!BlankMatrix);
}

void TMveditModel::ColsEditExit(const std::string& text) {
  // Only rectangular and graph types let the column count be edited.
  if (!View.colsEditEnabled) return;
  const int n = ParseSizeEdit(text, View.colsText, Cols);
  if (n == Cols) return;
  CheckEditedSize(Rows, n, View.colsText, Cols);
  if (IsGraphType(MatType)) {
    if (n < Cols) {
      if (!BlankMatrix &&
          !ConfirmShrink("Deleting edges in a graph can lose data,\nare you sure?", View.colsText, Cols))
        return;
      // In a graph, Cols counts edges, and each edge uses columns 1 to 3 of its row.
      for (int e = n + 1; e <= Cols; ++e)
        for (int c = 1; c <= 3; ++c) Grid.SetCell(c, e, {});
    }
    Grid.SetRowCount(std::max(Rows, n) + 1);
  } else {
    if (n < Cols && !BlankMatrix &&
        !ConfirmShrink("Deleting columns can lose data,\nare you sure?", View.colsText, Cols))
      return;
    Grid.SetColCount(n + 1);
    for (int k = Cols + 1; k <= n; ++k) Grid.SetCell(k, 0, "V" + std::to_string(k));
  }
  Cols = n;
  ShapeEdited(!BlankMatrix);
}

// An empty code turns missing values off (code 0). A text given while the code is 0 sets it to 1,
// and a nonzero code is kept.
void TMveditModel::MissingEditExit(const std::string& text) {
  const std::string value = Trimmed(text);
  if (value == MissingText) return;
  // Any text that is not an integer is refused, and the box gets the old code back.
  if (!value.empty() && !rtl::TryStrToInt(value)) {
    View.missingText = MissingText;
    throw E_Morvapc("Bad code given for missing values: " + value);
  }
  MissingText = value;
  if (value.empty()) {
    MissingCode = 0;
  } else if (MissingCode == 0) {
    MissingCode = 1;
  }
  View.missingText = MissingText;
  if (!BlankMatrix) MarkMatrixChanged();
}

// --- Rows and columns --------------------------------------------------------

void TMveditModel::ShiftRowsDown(int at) {
  // Copies from the bottom up so that each row is moved before it is overwritten. The caller must
  // already have grown the grid by one row.
  for (int r = Grid.RowCount() - 1; r > at; --r) Grid.CopyRow(r - 1, r);
  Grid.ClearRow(at);
  // In a symmetric matrix the new row is also a new column.
  if (IsSymmetricType(MatType)) ShiftColsRight(at);
}

void TMveditModel::ShiftRowsUp(int at) {
  // Copies from the top down. The last row is cleared, and DeleteRow shrinks the grid afterwards.
  for (int r = at; r + 1 < Grid.RowCount(); ++r) Grid.CopyRow(r + 1, r);
  Grid.ClearRow(Grid.RowCount() - 1);
  if (IsSymmetricType(MatType)) ShiftColsLeft(at);
}

void TMveditModel::ShiftColsRight(int at) {
  for (int c = Grid.ColCount() - 1; c > at; --c) Grid.CopyCol(c - 1, c);
  Grid.ClearCol(at);
}

void TMveditModel::ShiftColsLeft(int at) {
  for (int c = at; c + 1 < Grid.ColCount(); ++c) Grid.CopyCol(c + 1, c);
  Grid.ClearCol(Grid.ColCount() - 1);
}

void TMveditModel::InsertRow(int row) {
  // at may equal RowCount. For example, with 3 rows, a 4-row grid and row = 9, at is 4; the grid
  // grows to 5 rows, nothing moves, and row 4 is cleared, which appends a row.
  const int at = std::clamp(row, 1, Grid.RowCount());
  const TMatrixShape shape = ShapeAfterRowInsert({MatType, Rows, Cols}, at);
  CheckMatrixSize(MatType, shape.rows, shape.cols);
  Rows = shape.rows;
  Cols = shape.cols;
  Grid.SetRowCount(GridRowsOf(MatType, Rows, Cols));
  if (IsSymmetricType(MatType)) Grid.SetColCount(Rows + 1);
  ShiftRowsDown(at);
  ShapeEdited(true);
}

void TMveditModel::DeleteRow(int row) {
  if (!View.delRowEnabled) return;
  // The rows are shifted before the grid shrinks, so the row at `at` is overwritten and only the
  // emptied last row is dropped.
  const int at = std::clamp(row, 1, Grid.RowCount() - 1);
  const TMatrixShape shape = ShapeAfterRowDelete({MatType, Rows, Cols}, at);
  Rows = shape.rows;
  Cols = shape.cols;
  ShiftRowsUp(at);
  Grid.SetRowCount(GridRowsOf(MatType, Rows, Cols));
  if (IsSymmetricType(MatType)) Grid.SetColCount(Rows + 1);
  ShapeEdited(true);
}

void TMveditModel::InsertColumn(int col) {
  if (!View.colMenusEnabled) return;
  // The size is checked before anything changes. `at` is clamped to the old column count, so a
  // column past the end is appended.
  CheckMatrixSize(MatType, Rows, Cols + 1);
  const int at = std::clamp(col, 1, Grid.ColCount());
  ++Cols;
  Grid.SetColCount(Cols + 1);
  ShiftColsRight(at);
  ShapeEdited(true);
}

void TMveditModel::DeleteColumn(int col) {
  if (!View.colMenusEnabled || Cols <= 1) return;
  const int at = std::clamp(col, 1, Grid.ColCount() - 1);
  // The columns are shifted before the grid shrinks, so the deleted column's content is
  // overwritten.
  ShiftColsLeft(at);
  --Cols;
  Grid.SetColCount(Cols + 1);
  ShapeEdited(true);
}

void TMveditModel::GridLinesMoved() {
  // Moving a row or column counts as an edit, even for a new matrix.
  BlankMatrix = false;
  MarkMatrixChanged();
  GridChanged();
}

// Only a rectangular matrix lets its rows and columns move; the headings stay where they are.
void TMveditModel::RowMoved(int from, int to) {
  // Row 0 and column 0 (the headings) take no part in a move.
  if (!View.rowColMoving || from == to || std::min(from, to) < 1 || std::max(from, to) > Rows) return;
  Grid.MoveRow(from, to);
  GridLinesMoved();
}

void TMveditModel::ColumnMoved(int from, int to) {
  if (!View.rowColMoving || from == to || std::min(from, to) < 1 || std::max(from, to) > Cols) return;
  Grid.MoveCol(from, to);
  GridLinesMoved();
}

// "Row Labs" and "Col.Labs" are one group of buttons: one down releases the
// other, whose labels are fixed again.
void TMveditModel::SetRowLabelsEditable(bool down) {
  View.rowLabsDown = down;
  // Pressing one button releases the other, and ApplyFixedCells makes the pressed side's labels
  // editable.
  if (down) View.colLabsDown = false;
  ApplyFixedCells();
}

void TMveditModel::SetColLabelsEditable(bool down) {
  View.colLabsDown = down;
  if (down) View.rowLabsDown = false;
  ApplyFixedCells();
}

// --- Options -----------------------------------------------------------------

void TMveditModel::ChooseAltEditor() {
  plat::FileDialogRequest request;
  request.title = "Select program as alternative editor";
  request.filter = kProgramFilter;
  request.options = plat::ofHideReadOnly | plat::ofPathMustExist;
  // With a program already set, the dialog opens on its folder and file name.
  if (AltEditor.empty()) {
    request.initialDir = kDefaultProgramDir;
  } else {
    fs::path current(AltEditor);
    request.initialDir = current.parent_path().string();
    request.fileName = current.filename().string();
  }
  if (!plat::CommonDialogs().OpenFile(request)) return;
  AltEditor = request.fileName;
  // The choice is written to the settings at once.
  WriteSettings({{"AltEditor", AltEditor}});
}

bool TMveditModel::ChooseFont() {
  plat::Font font;
  font.name = FontFace;
  font.size = FontSize;
  // The chosen font is written only by CloseQuery.
  if (!plat::CommonDialogs().ChooseFont(font)) return false;
  FontFace = font.name;
  FontSize = font.size;
  return true;
}

// --- Spreadsheet import --------------------------------------------------------

void TMveditModel::ImportWorkbook() {
  ImportMatrix([](const std::string& path) {
    auto sheet = OpenWorkbookSheet(path);
    // Opening or converting the sheet can throw. ImportMatrix calls this before it changes the
    // list, so a failed import leaves the list as it was.
    return ImportSheet(*sheet, kWorkbookImportRules);
  });
}

void TMveditModel::ImportOverLink() {
  plat::ShowInformationMessage(
      "No spreadsheet program answers the DDE link on this system.\n"
      "Use \"using OLE ...\" to import a workbook file.");
}

void TMveditModel::ImportMatrix(const TSheetImporter& import) {
  const bool shown = CurrentMatrix >= 1 && CurrentMatrix <= static_cast<int>(MatrixList.size());
  // An untouched new matrix makes room for the import without a question.
  bool replace = shown && BlankMatrix;
  if (shown && !BlankMatrix) {
    const plat::ModalResult overwrite = plat::MessageDlg("Overwrite current matrix?", plat::MsgKind::Warning,
                                                         plat::mbYes | plat::mbNo | plat::mbCancel);
    // Yes replaces the shown matrix, No appends the import, and Cancel stops.
    if (overwrite == plat::mrCancel) return;
    replace = overwrite == plat::mrYes;
    // The shown matrix goes; only Cancel here matters.
    if (replace && MatrixChanged &&
        plat::MessageDlg("Keep changes to current matrix?", plat::MsgKind::Warning,
                         plat::mbYes | plat::mbNo | plat::mbCancel) == plat::mrCancel)
      return;
  }
  plat::FileDialogRequest request;
  request.title = "Open Excel file";
  request.filter = kWorkbookFilter;
  request.defaultExt = "XLS";
  request.initialDir = StartFolder();
  request.options = plat::ofHideReadOnly | plat::ofPathMustExist | plat::ofFileMustExist;
  if (!plat::CommonDialogs().OpenFile(request)) return;
  const std::string chosen = request.fileName;
  RememberDirectoryOf(chosen);

  std::unique_ptr<TMatrixStr> imported;
  {
    HourGlass busy;
    // The importer runs inside its own scope so that the hourglass ends before the result is
    // shown.
    imported = import(chosen);
  }
  if (replace) {
    MatrixList[static_cast<std::size_t>(CurrentMatrix - 1)] = std::move(imported);
  } else {
    // Before the import is appended, edits to the shown matrix are stored so they are not lost.
    if (shown && MatrixChanged) StoreMatrix(CurrentMatrix);
    MatrixList.push_back(std::move(imported));
    CurrentMatrix = static_cast<int>(MatrixList.size());
  }
  ShowMatrix(CurrentMatrix);
  // The imported matrix must pass a check before a save, and the file now differs from disk.
  MatrixChecked = false;
  MarkFileSaved(false);
}

void TMveditModel::CheckValueCell(int col, int row) const {
  // Label and heading cells are not checked. An empty value passes here; CheckMatrix offers to
  // fill it.
  if (!IsValueCell({MatType, Rows, Cols}, row, col)) return;
  const std::string text = Trimmed(Grid.Cell(col, row));
  if (!text.empty() && !rtl::TryStrToFloat(text))
    throw E_Morvapc(rtl::Format("Invalid numeric value in cell (row %d, col %d)", row, col));
}

// --- Grid editing ----------------------------------------------------------

bool TMveditModel::CanSelectCell(int col, int row) const {
  if (row == 0 || col == 0) return true;
  // A graph's value cells are its edges: three columns, one row per edge.
  if (IsGraphType(MatType)) return row <= Cols && col <= 3;
  if (row > Rows || col > Cols) return false;
  // In a symmetric matrix only the lower triangle is editable, so row 2, column 3 is refused.
  return !IsSymmetricType(MatType) || col <= row;
}

// Starting an edit makes the matrix count as touched, even if no text changes.
void TMveditModel::StartEdit(int, int) { BlankMatrix = false; }

void TMveditModel::SetEditText(int col, int row, const std::string& text) {
  // Retyping the same text does not mark the matrix as changed.
  if (Grid.Cell(col, row) == text) return;
  Grid.SetCell(col, row, text);
  BlankMatrix = false;
  MarkMatrixChanged();
}

// --- Comments ------------------------------------------------------------------

void TMveditModel::ShowComments() {
  // While the panel is visible, View.commentsLines is the working copy that StoreMatrix and
  // CloseComments read.
  View.commentsLines.assign(Comments.begin(), Comments.end());
  View.commentsVisible = true;
}

void TMveditModel::CommentsEdited(const std::vector<std::string>& edited) {
  // The window gives its lines back in UTF-8: a line that shows as it did keeps
  // the bytes it was read with, so that untouched comments are saved unchanged.
  std::vector<std::string> lines = edited;
  // A line whose UTF-8 display equals what came back keeps its stored bytes, so an unchanged panel
  // compares equal below and marks nothing.
  for (std::size_t i = 0; i < lines.size() && i < View.commentsLines.size(); ++i)
    if (plat::DisplayUtf8(View.commentsLines[i]) == lines[i]) lines[i] = View.commentsLines[i];
  if (lines == View.commentsLines) return;
  View.commentsLines = std::move(lines);
  MarkMatrixChanged();
}

void TMveditModel::CloseComments() {
  // The matrix is not marked as changed here, because CommentsEdited did that for any real edit.
  Comments.Clear();
  for (const auto& line : View.commentsLines) Comments.Add(line);
  View.commentsVisible = false;
}
