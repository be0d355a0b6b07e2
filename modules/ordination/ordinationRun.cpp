/*
 * Holds the helpers that the ordination modules share during a run: the scaling parameter,
 * optional file opening, reading a labelled rectangular matrix, keeping result matrices for the
 * plots, and ending the run. ReadLabelledMatrix reads the header and then calls ReadLabelledBody,
 * so a caller that already holds a header can call ReadLabelledBody directly. TKeptMatrices keeps
 * its list in a shared pointer that each open plot also holds, so Start must come before Add, and
 * a later Start leaves earlier plots with their own list. FinishRun enables plot buttons according
 * to the dimensions the kept results share.
 */
#include "modules/ordination/ordinationRun.h"

#include <algorithm>
#include <utility>

#include "matrix/Constu.h"
#include "matrix/MatrixIO.h"
#include "modules/ordination/vectorScaling.h"
#include "rtl/Format.h"
#include "shell/ModuleRun.h"
#include "shell/Progress.h"

TParamRec ScalingParam(std::string keyword, std::string prompt, std::string hint) {
  return ChoiceParam(std::move(keyword), std::move(prompt), std::move(hint), ChoiceItems(kScalings),
                     static_cast<std::int32_t>(TScalingItem::SqrtLambda));
}

bool OpenOptionalInput(TInputMatrixFile& f, const std::string& name, std::string_view role) {
  // An empty name short-circuits to true and leaves f unopened, so a caller must test the file,
  // not this result, to know whether to write to it.
  return name.empty() || OpenInputMatrixFile(f, name, role);
}

bool OpenOptionalOutput(TOutputMatrixFile& f, const std::string& name, std::string_view role) {
  return name.empty() || OpenOutputMatrixFile(f, name, role);
}

void ListOutputs(std::span<const TOptionalOutput> outputs) {
  for (const TOptionalOutput& output : outputs) ListOutputFile(output.name, output.wording);
}

bool OpenOutputs(std::span<TOptionalOutput> outputs) {
  // Stops at the first output that fails to open; outputs opened before it stay open, and
  // CloseOutputs can still close them because it skips unopened files.
  for (TOptionalOutput& output : outputs)
    if (!OpenOptionalOutput(output.file, output.name, output.role)) return false;
  return true;
}

void CloseOutputs(std::span<TOptionalOutput> outputs) {
  for (TOptionalOutput& output : outputs)
    if (output.file) CloseOutputMatrixFile(output.file);
}

void RefuseMissingValues(const TMatrixHeader& header) {
  if (header.missingCode != 0) throw E_Morvapc("Cannot process matrices with missing values.");
}

void WriteTitle(rtl::TextWriter& f, const rtl::StringList* comments, const std::string& title) {
  GuardMatrixWrite([&] {
    WriteMatrixComments(f, comments);
    f.WriteLine(title);
  });
}

// Example: a request for 5 dimensions with 3 available lists "Requested number of dimensions, 5
// reduced to 3" and sets dimensions to 3; with 5 or more available nothing is listed or changed.
void ReduceDimensions(std::int32_t& dimensions, std::int32_t available) {
  if (available >= dimensions) return;
  ListingWriteLine(rtl::Format("Requested number of dimensions, %d reduced to %d", dimensions, available));
  dimensions = available;
}

std::unique_ptr<Rect_mx> LabelledColumns(const Rect_mx& m, std::int32_t k, std::shared_ptr<Label_mx> rowLabels,
                                         std::string_view columnPrefix) {
  auto block = std::make_unique<Rect_mx>(m.rows(), k);
  // Reads columns 1 to k of m with 1-based indices, so k must not exceed m's column count.
  for (std::int32_t i = 1; i <= m.rows(); ++i)
    for (std::int32_t j = 1; j <= k; ++j) block->putxij(i, j, m.getxij(i, j));
  // The row labels are shared with every other holder of that pointer, not copied; the column
  // labels are built new, so none of m's column labels reach the block.
  block->FrLabels = std::move(rowLabels);
  block->FcLabels = std::make_shared<Label_mx>(k);
  block->FcLabels->SetDefaultLabels(columnPrefix);
  return block;
}

namespace {

// Labels a dimension read without any: the prefix and the number.
std::shared_ptr<Label_mx> LabelsOrDefaults(std::shared_ptr<Label_mx> read, std::int32_t n, std::string_view prefix) {
  // Labels that have storage after the read are returned unchanged; any others are replaced by n
  // fresh labels made from the prefix.
  if (read->HasStorage()) return read;
  auto labels = std::make_shared<Label_mx>(n);
  labels->SetDefaultLabels(prefix);
  return labels;
}

}  // namespace

TLabelledMatrix ReadLabelledBody(rtl::TextReader& f, const TMatrixHeader& header, bool transposed,
                                 std::string_view rowPrefix, std::string_view colPrefix) {
  RefuseEmptyMatrix(header);
  TLabelledMatrix m;
  // With transposed, the dimensions and their label codes swap: a file header of 3 rows by 5
  // columns yields a 5 × 3 matrix whose row labels come from the file's column labels.
  const std::int32_t rows = transposed ? header.cols : header.rows;
  const std::int32_t cols = transposed ? header.rows : header.cols;
  const int rowCode = transposed ? header.colLabelCode : header.rowLabelCode;
  const int colCode = transposed ? header.rowLabelCode : header.colLabelCode;
  m.matrix = std::make_unique<Rect_mx>(rows, cols, header.missingCode,
                                       header.missingCode == 0 ? NoMissingValue : header.missingValue);
  auto rowLabels = std::make_shared<Label_mx>(rowCode != lcNone ? rows : 0);
  auto colLabels = std::make_shared<Label_mx>(colCode != lcNone ? cols : 0);
  Read(*m.matrix, f, !transposed, {rowLabels.get(), rowCode, true}, {colLabels.get(), colCode, true});
  m.rowLabels = LabelsOrDefaults(std::move(rowLabels), rows, rowPrefix);
  m.colLabels = LabelsOrDefaults(std::move(colLabels), cols, colPrefix);
  return m;
}

TLabelledMatrix ReadLabelledMatrix(rtl::TextReader& f, bool transposed, std::string_view rowPrefix,
                                   std::string_view colPrefix) {
  std::unique_ptr<rtl::StringList> comments;
  TMatrixHeader header;
  ReadMatrixHeader(f, comments, header, true, {mtRectangular});
  TLabelledMatrix m = ReadLabelledBody(f, header, transposed, rowPrefix, colPrefix);
  m.comments = std::move(comments);
  return m;
}

const Rect_mx& TKeptMatrices::Add(std::unique_ptr<Rect_mx> m) {
  // Unless every data set is kept, the list is emptied first, so it holds only the latest matrix;
  // results_ must already be set by Start because it is dereferenced here.
  if (!KeepsEveryDataSetForPlots()) results_->Clear();
  return results_->Add(std::move(m));
}

void TKeptMatrices::Release() {
  plots_.CloseAll();
  results_.reset();
}

void TKeptMatrices::Plot2D(int button, std::string windowName, bool pointsAreColumns) {
  // The request gets its own copy of the shared pointer, so the plot keeps this list even after
  // the next run's Start replaces results_.
  plots_.Open(button,
              TMatrixPlotRequest{
                  .results = results_, .pointsAreColumns = pointsAreColumns, .windowName = std::move(windowName)});
}

void TKeptMatrices::Plot3D(int button, std::string windowName, bool pointsAreColumns) {
  plots_.Open(button,
              TMatrix3DPlotRequest{
                  .results = results_, .pointsAreColumns = pointsAreColumns, .windowName = std::move(windowName)});
}

std::int32_t TKeptMatrices::Dimensions() const {
  if (!results_ || results_->Empty()) return 0;
  // Example: kept matrices of 4 and 2 columns give 2, the number of axes that every data set can
  // fill.
  std::int32_t fewest = (*results_)[0].cols();
  for (std::int32_t i = 1; i < results_->Count(); ++i) fewest = std::min(fewest, (*results_)[i].cols());
  return fewest;
}

void FinishRun(std::string_view progressText, std::int32_t dimensions, std::int32_t perKind,
               std::initializer_list<TOutputMatrixFile*> outputs) {
  Progress(progressText, 100);
  // With perKind 2, buttons 1 and 2 are 2-D and 3 and 4 are 3-D; with perKind 1, button 1 is 2-D
  // and button 2 is 3-D, so 2 dimensions enable only button 1 and fewer enable none.
  const bool pairs = perKind == 2;
  if (dimensions >= 3) {
    pairs ? EnablePlotButtons({1, 2, 3, 4}) : EnablePlotButtons({1, 2});
  } else if (dimensions == 2) {
    pairs ? EnablePlotButtons({1, 2}) : EnablePlotButtons({1});
  } else {
    EnablePlotButtons({});
  }
  // Each pointer is dereferenced, so none may be null; only files that were opened are closed.
  for (TOutputMatrixFile* f : outputs)
    if (*f) CloseOutputMatrixFile(*f);
}
