/*
 * Computes thin-plate spline weights (partial warp scores) for each data set of landmark
 * coordinates against the matching data set of a reference file, and can also write principal
 * warps. TpswtsRun gathers and lists the settings, checks the affine option and opens the files
 * through TTpswtsRun::Open. TpswtsCompute then pairs input and reference data sets in order until
 * either file runs out. For each pair, TpswtsDataSet reads the coordinates and ReadReference
 * reshapes the reference to DIM x p. The comments of both go ahead of the titles, TpsWeightMatrix
 * computes, and the weights and warps files receive their bodies. The affine choice decides the
 * extra uniform pair of weight columns and the notes describing it.
 */
#include "modules/general/tpswts.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "matrix/MatrixFiles.h"
#include "matrix/MatrixIO.h"
#include "modules/general/tps.h"
#include "rtl/Format.h"
#include "shell/Config.h"
#include "shell/ModuleRun.h"
#include "shell/Progress.h"

namespace {

enum : std::int32_t { pInput, pLandmarkRows, pDimensions, pAlpha, pAffine, pReference, pWeights, pWarps };

// One row of the affine option table: the name shown as a choice and in titles, the setting it
// gives, and the notes written for it.
struct TAffineFacts {
  std::string_view name;
  TTpsAffine affine;
  std::string_view listed;   // the note on the last two weight columns in the listing
  std::string_view comment;  // and in the weights file
};

// The NONE row has empty notes, and an empty note is never written.
constexpr std::array<TAffineFacts, 3> kAffine = {{
    {"NONE", TTpsAffine::None, "", ""},
    {"INCLUDEXY", TTpsAffine::IncludeXY, "(last 2 columns give X and Y projections from polar plot of uniform)",
     "(last 2 columns give X and Y projections)"},
    {"INCLUDEU", TTpsAffine::IncludeU, "(last 2 columns give uniform component)",
     "(last 2 columns give uniform component)"},
}};

const std::array<TParamRec, 8> kParams = {
    InFileParam("O", "Input file", "Name of input file", prRequired),
    CheckParam("D", "Landmarks are rows?", "Landmarks are rows?", false),
    IntegerParam("DIM", "Dimensions", "2D or 3D data?", 2, "2", "3", "#"),
    RealParam("A", "Alpha", "Weight coeff.", 0, "-1e5", "1e5", "#####.#####"),
    ChoiceParam("AFF", "Affine option", "Estimation method", ChoiceItems(kAffine)),
    InFileParam("REF", "Reference matrix", "Name of input reference matrix", prRequired),
    OutFileParam("W", "Weight matrix", "Name for weights file"),
    OutFileParam("PW", "Principal warps matrix", "Name for principal warps file"),
};

void NothingToPlot() {}

// Both buttons run an action that does nothing.
const std::array<TbuttonsRec, 2> kButtons = {{{"Plot 1", "", NothingToPlot}, {"Plot 2", "", NothingToPlot}}};

// A function-local static flag. TpswtsRun copies it into its settings once at the start, so a
// later change does not reach a run already under way.
bool& DetailListing() {
  static bool on = false;
  return on;
}

// The files of a run: the landmarks are its input and the weights its
// output; the reference and the principal warps come beside them.
struct TTpswtsRun : TRunFiles {
  bool landmarkRows = false;
  TTpsSettings settings;
  // Points at the NONE row until the parameter is read.
  const TAffineFacts* affine = &kAffine[0];
  std::string referenceName;
  std::string warpsName;
  TInputMatrixFile reference{};
  TOutputMatrixFile warps{};

  // Opens the input, the reference, the weight output and then, only if named, the warps file; the
  // first failure stops the rest.
  bool Open() {
    return OpenInput() && OpenInputMatrixFile(reference, referenceName, "reference matrix") &&
           OpenOutput("weight matrix") &&
           (warpsName.empty() || OpenOutputMatrixFile(warps, warpsName, "principal warps matrix"));
  }
};

// The uniform component is there for 2-D data only. The check needs no data,
// so it comes before any file is opened.
void CheckAffine(const TTpsSettings& settings) {
  // The parameter limits dimensions to 2 or 3, so only 3-D data reaches the checks below.
  if (settings.dimensions == 2) return;
  if (settings.affine == TTpsAffine::IncludeXY) throw E_Morvapc("INCLUDEXY option only valid for 2-dimensional data");
  if (settings.affine == TTpsAffine::IncludeU) {
    throw E_Morvapc("INCLUDEU option only valid at present for 2-dimensional data");
  }
}

// The reading of a body as a whole matrix of the file's rows (byRows) or of
// its columns, without its labels.
void ReadValues(Rect_mx& x, rtl::TextReader& f, const TMatrixHeader& header, bool byRows) {
  // The two label codes swap with byRows, so the labels on the side read first are the ones
  // skipped first.
  Read(x, f, byRows, {nullptr, byRows ? header.rowLabelCode : header.colLabelCode, false},
       {nullptr, byRows ? header.colLabelCode : header.rowLabelCode, false});
}

// The reference of the data set as DIM x p (row d = coordinate d): one row of
// every landmark's coordinates in turn, a row per coordinate, or a row per
// landmark. A one-row reference is read by rows whatever the input's layout.
// Its comments go to the output's, after the data set's.
std::unique_ptr<Rect_mx> ReadReference(TTpswtsRun& run, std::int32_t p, TCopiedComments& copied) {
  std::unique_ptr<rtl::StringList> comments;
  TMatrixHeader header;
  ReadMatrixHeader(*run.reference, comments, header, true, {mtRectangular});
  if (header.missingCode != 0) throw E_Morvapc("Sorry, no missing data allowed");
  copied.Add(comments.get());
  const std::int32_t dims = run.settings.dimensions, r = header.rows, c = header.cols;
  auto result = std::make_unique<Rect_mx>(dims, p);
  Rect_mx& reference = *result;
  // Worked example with p = 3 in 2-D: a 1 x 6 row x1,y1,x2,y2,x3,y3 puts value (l-1)*2+d in cell
  // (d, l), so x2, the 3rd value, lands at (1, 2).
  if (r == 1) {
    if (c != p * dims) throw E_Morvapc("Number of columns in reference matrix is not equal to landmarks x dimensions.");
    Rect_mx row(1, c);
    ReadValues(row, *run.reference, header, true);
    for (std::int32_t l = 1; l <= p; ++l) {
      for (std::int32_t d = 1; d <= dims; ++d) reference.putxij(d, l, row.getxij(1, (l - 1) * dims + d));
    }
  } else if (r == dims) {
    if (c != p) throw E_Morvapc("Number of columns in reference matrix is not equal to number of landmarks.");
    ReadValues(reference, *run.reference, header, true);
  } else if (r == p) {
    if (c != dims) throw E_Morvapc("Number of columns in reference matrix is not equal to number of dimensions.");
    // Reading by columns fills the DIM x p matrix from a p x DIM body, one landmark per column.
    ReadValues(reference, *run.reference, header, false);
  } else {
    throw E_Morvapc(rtl::Format("Dimensions of reference matrix (%d,%d) are not correct.", r, c));
  }
  return result;
}

void WriteTitles(TTpswtsRun& run) {
  // Alpha shows 2 decimals here but 5 in the listing.
  const std::string title = "\" TPS: coord=" + run.input + ", ref=" + run.referenceName +
                            ", a=" + rtl::Format("%6.2f", run.settings.alpha) +
                            ", affine=" + std::string(run.affine->name);
  GuardMatrixWrite([&] {
    if (run.out) {
      run.out->WriteLine(title);
      if (run.settings.dimensions == 2) {
        run.out->WriteLine("\"(rows are OTUs, cols are warps 1x,1y,2x,2y, etc.)");
        if (!run.affine->comment.empty()) run.out->WriteLine("\"" + std::string(run.affine->comment));
      } else {
        run.out->WriteLine("\"(rows are OTUs, cols are warps 1x,1y,1z,2x,2y,2z, etc.)");
      }
    }
    if (run.warps) {
      run.warps->WriteLine(title);
      run.warps->WriteLine("\"(rows are landmarks, cols are warps)");
    }
  });
}

// "1x", "1y", "2x", ... ("1z" in 3-D), and "Ux", "Uy" for the uniform pair.
std::unique_ptr<Label_mx> WeightLabels(std::int32_t warps, std::int32_t dims, bool uniform) {
  // The uniform pair counts as one more warp; that fills exactly two labels only because
  // CheckAffine allows a uniform option in 2-D alone. Example: 2 warps with uniform give
  // 1x,1y,2x,2y,Ux,Uy.
  auto labels = std::make_unique<Label_mx>((warps + (uniform ? 1 : 0)) * dims);
  std::int32_t k = 0;
  for (std::int32_t j = 1; j <= warps; ++j) {
    for (std::int32_t d = 0; d < dims; ++d) labels->PutLabel(++k, std::to_string(j) + "xyz"[d]);
  }
  if (uniform) {
    labels->PutLabel(++k, "Ux");
    labels->PutLabel(++k, "Uy");
  }
  return labels;
}

void WriteWeights(TTpswtsRun& run, const rect_mx3& weights, const Label_mx& objectLabels) {
  const std::int32_t dims = run.settings.dimensions;
  const bool uniform = run.settings.affine != TTpsAffine::None;
  ListingWriteLine("");
  ListingWriteLine("Note: in Weight matrix (partial warp scores)");
  if (dims == 2) {
    ListingWriteLine("rows are OTUs, columns are partial warps 1x,1y,2x,2y, etc.");
    if (uniform) ListingWriteLine(std::string(run.affine->listed));
  } else {
    ListingWriteLine("(rows are OTUs, columns are partial warps 1x,1y,1z,2x,2y,2z, etc.)");
  }
  // With a uniform option one warp is left out of the count, so the last two columns are labelled
  // Ux and Uy.
  const std::unique_ptr<Label_mx> columns = WeightLabels(weights.m2() - (uniform ? 1 : 0), dims, uniform);
  const std::string& format = Config().fileFormat;
  GuardMatrixWrite([&] {
    // Rows carry object labels only when the input had them; columns always carry the warp labels.
    const bool labelled = objectLabels.HasStorage();
    WriteMatrixHeader(*run.out, mtRectangular, weights.rows(), weights.cols(), 0, 0, format,
                      labelled ? lcBlock : lcNone, lcBlock);
    if (labelled) WriteLabels(objectLabels, *run.out);
    WriteLabels(*columns, *run.out);
    Write(weights, *run.out, true, format);
  });
}

void WriteWarps(TTpswtsRun& run, const Rect_mx& warps) {
  const std::string& format = Config().fileFormat;
  GuardMatrixWrite([&] {
    WriteMatrixHeader(*run.warps, mtRectangular, warps.rows(), warps.cols(), 0, 0, format, lcNone, lcNone);
    Write(warps, *run.warps, true, format);
  });
}

void TpswtsDataSet(TTpswtsRun& run) {
  std::unique_ptr<rtl::StringList> comments;
  TMatrixHeader header;
  ReadMatrixHeader(*run.in, comments, header, true, {mtRectangular});
  if (header.missingCode != 0) throw E_Morvapc("Sorry, no missing data allowed");
  TCopiedComments copied;
  copied.Add(comments.get());
  comments.reset();
  const bool rows = run.landmarkRows;
  // Landmarks as rows means objects are columns. For example, 10 coordinate values in 2-D give p =
  // 5, while 9 values stop the data set.
  const std::int32_t n = rows ? header.cols : header.rows;
  const std::int32_t values = rows ? header.rows : header.cols;
  const std::int32_t dims = run.settings.dimensions;
  if (values % dims != 0) throw E_Morvapc("Number of coordinates is not a multiple of number of dimensions");
  const std::int32_t p = values / dims;
  ListingWriteLine("");
  ListingWriteLine(rtl::Format("Number of landmarks  = %4d", p));
  ListingWriteLine(rtl::Format("Number of objects    = %4d", n));
  ListingWriteLine("");

  const int objectCode = rows ? header.colLabelCode : header.rowLabelCode;
  const int coordinateCode = rows ? header.rowLabelCode : header.colLabelCode;
  rect_mx3 x(n, p, dims, header.missingCode, header.missingValue);
  Label_mx objectLabels(objectCode != lcNone ? n : 0);
  // Object labels are kept and coordinate labels are skipped.
  Read(x, *run.in, !rows, {&objectLabels, objectCode, true}, {nullptr, coordinateCode, false});

  // The reference is read only after the whole input body, so its comments follow the data set's.
  // copied.Write then puts both sets of comments ahead of the titles in the weights file.
  const std::unique_ptr<Rect_mx> reference = ReadReference(run, p, copied);
  if (run.out) copied.Write(*run.out);
  WriteTitles(run);
  ListingWriteLine("");
  const TTpsResult result = TpsWeightMatrix(run.settings, x, *reference);
  if (run.out) WriteWeights(run, *result.weights, objectLabels);
  if (run.warps) WriteWarps(run, *result.warps);
}

// The number of data sets left in a file.
std::int32_t RemainingDataSets(rtl::TextReader& f) {
  std::int32_t count = 0;
  std::unique_ptr<rtl::StringList> comments;
  TMatrixHeader header;
  // Each remaining matrix's body is read by rows and dropped, only to move past it.
  while (ReadMatrixHeaderOrEnd(f, comments, header, false, {mtRectangular})) {
    Rect_mx body(header.rows, header.cols, header.missingCode, header.missingValue);
    ReadValues(body, f, header, true);
    ++count;
  }
  return count;
}

// Each data set of the input with the next data set of the reference; input
// data sets left without a reference are counted in a warning.
void TpswtsCompute(TTpswtsRun& run) {
  for (;;) {
    TpswtsDataSet(run);
    const bool moreInput = !run.in->SeekEof();
    // Stops as soon as either file is used up. For example, 3 input data sets and 1 reference give
    // one result and a warning counting 2. Leftover reference data sets bring no warning.
    if (!moreInput || run.reference->SeekEof()) {
      if (moreInput) {
        ListingWriteLine("");
        ListingWriteLine(
            rtl::Format("Warning: %d data set(s) of the input file had no reference data set and were not processed",
                        RemainingDataSets(*run.in)));
      }
      return;
    }
    ListingWriteLine("---- next dataset ----");
    ListingWriteLine("");
  }
}

}  // namespace

// Returns the previous setting.
bool SetTpswtsDetailListing(bool on) { return std::exchange(DetailListing(), on); }

void TpswtsDescribe(TModuleRec& module) {
  DescribeAs(module, "TpsWts", "Thin-plate spline weights", 522, TpswtsRun, kParams, kButtons, TpswtsRelease);
}

void TpswtsRelease() {}

void TpswtsRun(std::span<const TParamRec> params) {
  Progress("", 0);
  TTpswtsRun run;
  run.input = params[pInput].fileName;
  run.landmarkRows = params[pLandmarkRows].check;
  run.settings.dimensions = params[pDimensions].integer;
  run.settings.alpha = params[pAlpha].real;
  // The chosen table row supplies both the affine setting and the name and notes used in listings
  // and titles.
  run.affine = &ChosenFacts(kAffine, params[pAffine]);
  run.settings.affine = run.affine->affine;
  run.settings.detail = DetailListing();
  run.referenceName = params[pReference].fileName;
  run.output = params[pWeights].fileName;
  run.warpsName = params[pWarps].fileName;

  ListingWriteLine("Input parameters");
  ListingWriteLine("Read coords from file: " + run.input);
  ListingWriteLine("Landmarks are: " + std::string(DirectionWord(run.landmarkRows)));
  ListingWriteLine(rtl::Format("Dimensions: %5d", run.settings.dimensions));
  ListingWriteLine(rtl::Format("Alpha: %8.5f", run.settings.alpha));
  ListingWriteLine("Uniform estimation option: " + std::string(run.affine->name));
  ListingWriteLine("Read reference from file: " + run.referenceName);
  ListOutputFile(run.output, "Save weights in output file: ");
  ListOutputFile(run.warpsName, "Save principal warps in output file: ");
  ListingWriteLine("");

  // Runs before Open, so a refused option leaves every file unopened.
  CheckAffine(run.settings);
  if (!run.Open()) return;
  TpswtsCompute(run);
  run.Finish();
  // The warps file is closed here, after Finish.
  if (run.warps) CloseOutputMatrixFile(run.warps);
}
