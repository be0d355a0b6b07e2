/*
 * Runs a canonical variates analysis from summary statistics: group means, group sample sizes, and
 * either a pooled within-groups covariance matrix or the canonical vectors of an earlier run.
 * CvaRun takes the parameter values into a TCvaRun, lists them, and opens every input before any
 * output. TCvaDriver then reads the means, the sizes, and the covariance matrix or the vectors in
 * that order. It computes or takes the vectors, scores the group means about the grand mean,
 * writes the results, and assigns any test specimens to the nearest group. Scores and regressions
 * go into two module-level stores, which each run starts first, the plot buttons draw from, and
 * CvaRelease frees.
 */
#include "modules/ordination/cva.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "matrix/MatrixFiles.h"
#include "matrix/MatrixIO.h"
#include "matrix/MatrixList.h"
#include "matrix/Matrixu.h"
#include "modules/ordination/cvaCompute.h"
#include "modules/ordination/ordinationRun.h"
#include "rtl/Convert.h"
#include "rtl/Format.h"
#include "shell/Config.h"
#include "shell/ModuleRun.h"
#include "shell/Progress.h"

namespace {

// The enumerators index kParams and the reads in TakeValues, so their order must match kParams
// entry by entry; vpCount sizes the array.
enum TCvaParam {
  vpMeans,
  vpByRows,
  vpWithin,
  vpSizes,
  vpVectors,
  vpRegressions,
  vpScores,
  vpDistances,
  vpTest,
  vpCutoff,
  vpCount
};

// CO defaults to 0 and goes to CvaCompute as the root cutoff; the listing shows it only when it is
// not 0.
const std::array<TParamRec, vpCount> kParams = {
    InFileParam("M", "Input group means", "Name of input group means", prRequired),
    CheckParam("D", "Variables are rows?", "Check if by rows", true),
    InFileParam("V", "Input VCV", "Name of input VCV", prRequired),
    InFileParam("GS", "Input group sizes", "Name of input group sizes", prRequired),
    OutFileParam("CV", "Output canonical vect.", "Name for canonical vectors"),
    OutFileParam("VV", "Output cov. with var.", "Name for cov. with var."),
    OutFileParam("CS", "Output canonical scores", "Name for canonical scores"),
    OutFileParam("GD", "Output gen. dist.", "Name for generalized dist."),
    InFileParam("TD", "Input test data", "Name of  test data"),
    RealParam("CO", "Cutoff for roots", "Cutoff value for roots", 0.0, "0", "1e20", "#.##########"),
};

// Each button plots from one of the two kept stores, by the same plot numbers that the close
// functions use.
const std::array<TbuttonsRec, 4> kButtons = {{
    {"2D plot of scores", "2DPlot", CvaPlotScores2D},
    {"2D plot of \ncov. vectors", "2DPlot", CvaPlotCovVectors2D},
    {"3D plot of scores", "3DPlot", CvaPlotScores3D},
    {"3D plot of \ncov. vectors", "3DPlot", CvaPlotCovVectors3D},
}};

// The scores of the group means: each row (group) is a point.
TKeptMatrices& KeptScores() {
  // A function-local static, so one store outlives every run until CvaRelease.
  static TKeptMatrices kept;
  return kept;
}

// The regressions: each column (variable) is a point.
TKeptMatrices& KeptRegressions() {
  static TKeptMatrices kept;
  return kept;
}

// The values and files of one run. With a within-groups matrix (V) the run
// computes the canonical vectors and may write them (CV); without, it reads
// them from CV and only projects.
struct TCvaRun {
  // The file names as given; an empty within selects the reading of canonical vectors, and
  // ListRunValues refuses an empty means or sizes name.
  std::string means, within, sizes, vectors, regressions, scores, distances, test;
  bool byRows = true;
  double cutoff = 0;
  // The number of canonical dimensions, for the plot buttons.
  std::int32_t dimensions = 0;

  // The driver dereferences these and tests them as booleans, so Open must succeed before
  // TCvaDriver runs.
  TInputMatrixFile meansIn, withinIn, sizesIn, vectorsIn, testIn;
  TOutputMatrixFile vectorsOut, regressionsOut, scoresOut, distancesOut;

  bool Computing() const { return !within.empty(); }

  // The inputs first, so that no output is opened over one of them.
  bool Open() {
    // The && chain stops at the first file that fails. vectorsIn opens only when not computing and
    // vectorsOut only when computing, so the CV name is an input or an output, never both.
    return OpenOptionalInput(meansIn, means, "group means") && OpenOptionalInput(withinIn, within, "pooled cov. mx.") &&
           OpenOptionalInput(sizesIn, sizes, "group sample sizes") &&
           (Computing() || OpenOptionalInput(vectorsIn, vectors, "Canonical vectors")) &&
           OpenOptionalInput(testIn, test, "Test data") &&
           (!Computing() || OpenOptionalOutput(vectorsOut, vectors, "Canonical vectors")) &&
           OpenOptionalOutput(regressionsOut, regressions, "Covariances") &&
           OpenOptionalOutput(scoresOut, scores, "Scores") &&
           OpenOptionalOutput(distancesOut, distances, "Generalized distances");
  }
};

void TakeValues(TCvaRun& run, std::span<const TParamRec> params) {
  // Guards the fixed indexing below against a parameter list of another length.
  if (params.size() != vpCount) throw E_Morvapc_Internal("CVA needs its ten parameters");
  run.means = params[vpMeans].fileName;
  run.byRows = params[vpByRows].check;
  run.within = params[vpWithin].fileName;
  run.sizes = params[vpSizes].fileName;
  run.vectors = params[vpVectors].fileName;
  run.regressions = params[vpRegressions].fileName;
  run.scores = params[vpScores].fileName;
  run.distances = params[vpDistances].fileName;
  run.test = params[vpTest].fileName;
  run.cutoff = params[vpCutoff].real;
}

// The parameter listing; false, after an error box, when a required input is
// missing.
bool ListRunValues(const TCvaRun& run) {
  // Each required name is listed before it is checked, so the listing shows the empty entry that
  // the error box refers to.
  ListingWriteLine("");
  ListingWriteLine("Input parameters");
  ListingWriteLine("Read input group means from file: " + run.means);
  if (run.means.empty()) {
    ShowErrorMessage("Matrix of group means is required");
    return false;
  }
  ListingWriteLine("Variables are: " + std::string(DirectionWord(run.byRows)));
  ListingWriteLine("Read input sample sizes from file: " + run.sizes);
  if (run.sizes.empty()) {
    ShowErrorMessage("Diagonal matrix of group sample sizes is required");
    return false;
  }
  // A covariance file wins over a vectors file; with neither, the run has no canonical vectors and
  // stops here.
  if (run.Computing()) {
    ListingWriteLine("Read input VCV from file: " + run.within);
    ListOutputFile(run.vectors, "Save canonical vectors in output file: ");
  } else if (!run.vectors.empty()) {
    ListingWriteLine("Read input canonical vectors from file: " + run.vectors);
  } else {
    ShowErrorMessage("Canonical vectors are required");
    return false;
  }
  ListOutputFile(run.regressions, "Save covariances in output file: ");
  ListOutputFile(run.scores, "Save scores in output file: ");
  ListOutputFile(run.distances, "Save generalized distances in output file: ");
  ListOutputFile(run.test, "Input test data from file: ");
  if (run.cutoff != 0.0) ListingWriteLine(rtl::Format("Cut off threshold: %10.5f", run.cutoff));
  ListingWriteLine("");
  return true;
}

// "Number of variables in <what> (n) does not match those in group means (p)".
std::string VariableCountRefusal(std::string_view what, std::int32_t n, std::int32_t p) {
  // The name of the refused input comes first, then its count, then the count in the group means.
  return rtl::Format("Number of variables in %s (%d) does not match those in group means (%d)", std::string(what), n,
                     p);
}

// Every input but the test data is summary statistics, which the analysis
// takes as numbers: a file that declares missing values is refused, naming it
// as the opener names its files.
void RefuseMissingData(const TMatrixHeader& header, const std::string& name, std::string_view role) {
  // A nonzero missingCode means the header declares a missing-value code, even if no value in the
  // body uses it.
  if (header.missingCode != 0) {
    throw E_Morvapc("No missing data allowed in input file (" + name + ") for " + std::string(role));
  }
}

// The result is a.rows() by b.cols(); for example, g×p means times p×k vectors gives g×k points.
std::unique_ptr<Rect_mx> Product(const Rect_mx& a, const Rect_mx& b) {
  auto c = std::make_unique<Rect_mx>(a.rows(), b.cols());
  MatMul(a, b, *c);
  return c;
}

// Reads the inputs, computes or reads the canonical vectors, writes the
// results and assigns the test specimens. Each step that ends the run early
// after an error box returns false.
class TCvaDriver {
 public:
  explicit TCvaDriver(TCvaRun& run) : run_(run) {}

  // The order matters: g() and p() read means_, so ReadMeans must come first. ReadMeans and
  // ReadSizes throw on bad input, while the later steps return false after an error box.
  bool Run() {
    ReadMeans();
    ReadSizes();
    if (!(run_.Computing() ? ReadWithin() : ReadVectors())) return false;
    if (run_.Computing() && !ComputeVectors()) return false;
    // k() is the number of columns of the vectors, which now replaces the g-1 or p estimate set in
    // ReadMeans.
    run_.dimensions = k();

    Rect_mx grandMean(1, p());
    CvaGrandMean(*means_.matrix, sizes_, grandMean);
    auto scores = std::make_unique<Rect_mx>(g(), k());
    auto regressions = std::make_unique<Rect_mx>(k(), p());
    // Fills scores as groups by dimensions (g×k) and regressions as dimensions by variables (k×p).
    CvaScores(*means_.matrix, grandMean, *vectors_, *scores, *regressions);
    scores->FrLabels = means_.rowLabels;
    scores->FcLabels = DimensionLabels();
    regressions->FrLabels = DimensionLabels();
    regressions->FcLabels = variableLabels_;
    WriteRegressions(*regressions);
    WriteScores(*scores);
    // Add takes ownership and returns the kept matrix; the distances use that reference because
    // scores has been moved from.
    const Rect_mx& kept = KeptScores().Add(std::move(scores));
    KeptRegressions().Add(std::move(regressions));
    WriteDistances(kept);
    // Test assignment runs only when a test file was opened.
    return !run_.testIn || AssignTestData();
  }

 private:
  // means_ is always groups by variables, whatever D says, so p and g come from its columns and
  // rows.
  std::int32_t p() const { return means_.matrix->cols(); }
  std::int32_t g() const { return means_.matrix->rows(); }
  std::int32_t k() const { return vectors_->cols(); }
  const std::string& Format() const { return Config().fileFormat; }

  // A fresh label set of length k, with default labels built on the prefix Dim-.
  std::shared_ptr<Label_mx> DimensionLabels() const {
    auto labels = std::make_shared<Label_mx>(k());
    labels->SetDefaultLabels("Dim-");
    return labels;
  }

  // The means as groups x variables, with the labels of both.
  void ReadMeans() {
    rtl::TextReader& f = *run_.meansIn;
    std::unique_ptr<rtl::StringList> comments;
    TMatrixHeader header;
    ReadMatrixHeader(f, comments, header, true, {mtRectangular});
    RefuseMissingData(header, run_.means, "group means");
    // The means file's comments go to the vectors output ahead of the header that ComputeVectors
    // writes later.
    if (run_.vectorsOut) GuardMatrixWrite([&] { WriteMatrixComments(*run_.vectorsOut, comments.get()); });
    // With D on, a header of 4 rows and 3 columns gives p = 4 variables and g = 3 groups, and
    // expected_ = min(2, 4) = 2.
    const std::int32_t p = run_.byRows ? header.rows : header.cols;
    const std::int32_t g = run_.byRows ? header.cols : header.rows;
    ListingWriteLine(rtl::Format("Number of variables = %d", p));
    // Checked before the body is read, so a one-group file stops the run at once.
    if (g < 2) throw E_Morvapc("Must have at least two groups");
    means_ = ReadLabelledBody(f, header, run_.byRows, "Grp-", "Var-");
    variableLabels_ = means_.colLabels;
    // Records whether the variables carry labels; this decides whether the vectors and regressions
    // files get a label block.
    labelled_ = (run_.byRows ? header.rowLabelCode : header.colLabelCode) != lcNone;
    expected_ = std::min(g - 1, p);
    run_.dimensions = expected_;
  }

  void ReadSizes() {
    rtl::TextReader& f = *run_.sizesIn;
    std::unique_ptr<rtl::StringList> comments;
    TMatrixHeader header;
    ReadMatrixHeader(f, comments, header, true, {mtDiagonal});
    RefuseMissingData(header, run_.sizes, "group sample sizes");
    // A labelled diagonal file has one label per column ahead of the values.
    if (header.rowLabelCode != lcNone) SkipItems(f, header.cols);
    vect_mx sizes(g());
    Read(sizes, f);
    // The sizes are indexed 1 to g, one per group of the means, in their order.
    for (std::int32_t i = 1; i <= g(); ++i) {
      // A group of fewer than one specimen would weigh its mean by nothing,
      // or against the others.
      if (sizes.Get(i) < 1) {
        throw E_Morvapc("Sample size of group " + means_.rowLabels->GetLabel(i) + " (" + rtl::FloatToStr(sizes.Get(i)) +
                        ") is less than 1 in input file (" + run_.sizes + ") for group sample sizes");
      }
      sizes_.push_back(sizes.Get(i));
    }
    double total = 0;
    for (double n : sizes_) total += n;
    // For example, three groups of 10, 12 and 8 give a total of 30 and 27 degrees of freedom
    // within.
    const double freedom = total - g();
    ListingWriteLine("");
    ListingWriteLine(rtl::Format("Number of groups  = %5d", g()));
    ListingWriteLine(rtl::Format("Total sample size = %5.0f", total));
    ListingWriteLine(rtl::Format("Within-groups df  = %5.0f", freedom));
    ListingWriteLine("");
    // This throws only after the counts are listed, so the listing shows why.
    if (freedom <= 0.0) {
      throw E_Morvapc("Must have sufficient samples sizes\nso that degrees of freedom within\nare greater than zero");
    }
  }

  bool ReadWithin() {
    rtl::TextReader& f = *run_.withinIn;
    std::unique_ptr<rtl::StringList> comments;
    TMatrixHeader header;
    ReadMatrixHeader(f, comments, header, true, {mtSimilarity});
    RefuseMissingData(header, run_.within, "pooled cov. mx.");
    // The matrix is square, so only its row count is compared with the number of variables.
    if (header.rows != p()) {
      ShowErrorMessage("Number of variables in VCV matrix does not match those in group means");
      return false;
    }
    // As in ReadSizes, a labelled square file has one label per column ahead of the values.
    if (header.rowLabelCode != lcNone) SkipItems(f, header.cols);
    within_ = std::make_unique<Rect_mx>(p(), p());
    ReadRecords(*within_, f);
    // The title begins with a double quote and goes to the vectors, scores and distances outputs
    // before their headers; the regressions file gets none.
    const std::string title = "\" CVA: means=" + run_.means + ", ngroups=" + rtl::IntToStr(g());
    for (const TOutputMatrixFile* out : {&run_.vectorsOut, &run_.scoresOut, &run_.distancesOut}) {
      if (*out) GuardMatrixWrite([&] { (*out)->WriteLine(title); });
    }
    return true;
  }

  // Canonical vectors of an earlier run, laid out as D says, the way the
  // computing run with the same D wrote them: the variables as rows when D is
  // on, as columns when it is off. The shape decides nothing, so a square file
  // is never read the wrong way round.
  bool ReadVectors() {
    rtl::TextReader& f = *run_.vectorsIn;
    std::unique_ptr<rtl::StringList> comments;
    TMatrixHeader header;
    ReadMatrixHeader(f, comments, header, true, {mtRectangular});
    RefuseMissingData(header, run_.vectors, "Canonical vectors");
    // The number of variables follows D, as for the means, so a square file cannot be taken the
    // wrong way round.
    const std::int32_t variables = run_.byRows ? header.rows : header.cols;
    if (variables != p()) {
      ShowErrorMessage(VariableCountRefusal("canonical vectors", variables, p()));
      return false;
    }
    // Passing !byRows makes the variables the rows, so vectors_ is p×k, and the row labels become
    // the variable labels.
    TLabelledMatrix vectors = ReadLabelledBody(f, header, !run_.byRows, "", "");
    labelled_ = (run_.byRows ? header.rowLabelCode : header.colLabelCode) != lcNone;
    variableLabels_ = vectors.rowLabels;
    vectors_ = std::move(vectors.matrix);
    return true;
  }

  // The computation, and the vectors' file. No root above the cutoff leaves
  // no canonical variate to score: an error box ends the run.
  bool ComputeVectors() {
    // The count starts at min(g-1, p); the vectors header below uses k as it stands after
    // CvaCompute.
    std::int32_t k = expected_;
    TCvaSolution solution = CvaCompute(*means_.matrix, sizes_, *within_, run_.cutoff, k);
    // Null vectors mark that no root passed the cutoff.
    if (!solution.vectors) {
      // Zeroed so that FinishRun gets no dimensions for the plot buttons.
      run_.dimensions = 0;
      ShowErrorMessage("No canonical roots above the cut-off value: there are no canonical variates");
      return false;
    }
    vectors_ = std::move(solution.vectors);
    if (run_.vectorsOut) {
      // The variables lie as in the means: rows when D is on, columns when off.
      rtl::TextWriter& f = *run_.vectorsOut;
      // The label block, when there is one, names the variables only; the dimension axis is never
      // labelled.
      const int variableCode = labelled_ ? lcBlock : lcNone;
      GuardMatrixWrite([&] {
        if (run_.byRows) {
          WriteMatrixHeader(f, mtRectangular, p(), k, 0, 0, Format(), variableCode, lcNone);
        } else {
          WriteMatrixHeader(f, mtRectangular, k, p(), 0, 0, Format(), lcNone, variableCode);
        }
        if (labelled_) WriteLabels(*variableLabels_, f);
        // The byRows flag of Write matches the header's shape, so the variables lie along the same
        // axis as in the header.
        Write(*vectors_, f, run_.byRows, Format());
      });
    }
    return true;
  }

  void WriteRegressions(const Rect_mx& regressions) {
    if (!run_.regressionsOut) return;
    rtl::TextWriter& f = *run_.regressionsOut;
    GuardMatrixWrite([&] {
      // Always k×p, with the variables as columns whatever D says; only the variable axis may
      // carry labels.
      WriteMatrixHeader(f, mtRectangular, k(), p(), 0, 0, Format(), lcNone, labelled_ ? lcBlock : lcNone);
      if (labelled_) WriteLabels(*variableLabels_, f);
      Write(regressions, f, true, Format());
    });
  }

  void WriteScores(const Rect_mx& scores) {
    if (!run_.scoresOut) return;
    rtl::TextWriter& f = *run_.scoresOut;
    GuardMatrixWrite([&] {
      // The row and column labels set in Run are not written, so this file carries numbers only.
      WriteMatrixHeader(f, mtRectangular, g(), k(), 0, 0, Format(), lcNone, lcNone);
      Write(scores, f, true, Format());
    });
  }

  void WriteDistances(const Rect_mx& scores) {
    if (!run_.distancesOut) return;
    rtl::TextWriter& f = *run_.distancesOut;
    // A g×g dissimilarity matrix of the distances between the kept group scores.
    Sym_mx dist(mtDissimilarity, g());
    CvaDistances(scores, dist);
    GuardMatrixWrite([&] {
      WriteMatrixHeader(f, mtDissimilarity, g(), g(), 0, 0, Format(), lcNone, lcNone);
      Write(dist, f, Format());
    });
  }

  // Each test matrix's specimens, assigned to the group whose mean lies
  // nearest in the canonical space.
  bool AssignTestData() {
    rtl::TextReader& f = *run_.testIn;
    // The group means are projected without subtracting the grand mean; the specimens are too, so
    // the shift cancels in their differences.
    const std::unique_ptr<Rect_mx> centres = Product(*means_.matrix, *vectors_);
    ivect_mx counts(g());
    // Each pass reads one test matrix and stops after the one that leaves SeekEof true.
    for (std::int32_t set = 1;; ++set) {
      ListingWriteLine("");
      ListingWriteLine(rtl::Format("Test group: %d", set));
      std::unique_ptr<rtl::StringList> comments;
      TMatrixHeader header;
      ReadMatrixHeader(f, comments, header, true, {mtRectangular});
      if (header.missingCode != 0) {
        ShowErrorMessage("No missing data allowed");
        return false;
      }
      // Refuses a header with an empty matrix before any counts are used.
      RefuseEmptyMatrix(header);
      // n counts the specimens and variables counts the measurements, both following D as in the
      // means.
      const std::int32_t n = run_.byRows ? header.cols : header.rows;
      const std::int32_t variables = run_.byRows ? header.rows : header.cols;
      if (variables != p()) {
        ShowErrorMessage(VariableCountRefusal("test data", variables, p()));
        return false;
      }
      Rect_mx specimens(n, p());
      const int specimenCode = run_.byRows ? header.colLabelCode : header.rowLabelCode;
      const int variableCode = run_.byRows ? header.rowLabelCode : header.colLabelCode;
      // !byRows makes the specimens rows, n×p, so that the product with p×k vectors gives n×k
      // points.
      Read(specimens, f, !run_.byRows, {nullptr, specimenCode, false}, {nullptr, variableCode, false});
      const std::unique_ptr<Rect_mx> points = Product(specimens, *vectors_);
      // The counts are reset for each test set, so each listing covers only its own specimens.
      counts.Fill(0);
      ListingWriteLine("");
      ListingWriteLine(rtl::Format("%10s%15s%10s", "Specimen", "Distance", "Group"));
      for (std::int32_t r = 1; r <= n; ++r) {
        // Gives the index of the nearest group and the squared distance; the listing shows its
        // square root.
        const TCvaNearest nearest = CvaNearestGroup(*points, r, *centres);
        counts.Put(nearest.group, counts.Get(nearest.group) + 1);
        ListingWriteLine(rtl::Format("%10d%15.5f%10d", r, std::sqrt(nearest.squaredDistance), nearest.group));
      }
      ListingWriteLine("");
      ListingWriteLine("Numbers of specimens assigned to each original group:");
      List(counts, 4);
      if (f.SeekEof()) break;
    }
    ListingWriteLine("");
    ListingWriteLine("Note: the apparent accuracy of identification is highly");
    ListingWriteLine("      unrealistic when testing is done with the data used to");
    ListingWriteLine("      compute the functions");
    return true;
  }

  TCvaRun& run_;
  TLabelledMatrix means_;
  std::shared_ptr<Label_mx> variableLabels_;
  bool labelled_ = false;
  std::int32_t expected_ = 0;
  std::vector<double> sizes_;
  std::unique_ptr<Rect_mx> within_;
  std::unique_ptr<Rect_mx> vectors_;
};

}  // namespace

void CvaDescribe(TModuleRec& module) {
  // Registers the run, the plot buttons and CvaRelease under the module name.
  DescribeAs(module, "cva", "canonical vectors analysis", 506, CvaRun, kParams, kButtons, CvaRelease);
}

void CvaRun(std::span<const TParamRec> params) {
  // Both stores are started at the top of each run, before any listing or early return.
  KeptScores().Start();
  KeptRegressions().Start();
  Progress("", 0);
  TCvaRun run;
  TakeValues(run, params);
  // A listing or opening failure returns early and skips FinishRun.
  if (!ListRunValues(run)) return;
  if (!run.Open()) return;
  // The value Run returns is not used: FinishRun follows whether or not the driver stopped early
  // with an error box. An exception from the driver leaves CvaRun before it.
  TCvaDriver(run).Run();
  FinishRun("", run.dimensions, 2, {&run.vectorsOut, &run.regressionsOut, &run.scoresOut, &run.distancesOut});
}

// Plot numbers 1 to 4 pair each plot function with its close function below; the regression plots
// pass an extra true.
void CvaPlotScores2D() { KeptScores().Plot2D(1, "CVAMxPlotF1"); }
void CvaPlotCovVectors2D() { KeptRegressions().Plot2D(2, "CVAMxPlotF2", true); }
void CvaPlotScores3D() { KeptScores().Plot3D(3, "CVAMod3DF3"); }
void CvaPlotCovVectors3D() { KeptRegressions().Plot3D(4, "CVAMod3DF4", true); }
void CvaCloseScores2D() { KeptScores().ClosePlot(1); }
void CvaCloseCovVectors2D() { KeptRegressions().ClosePlot(2); }
void CvaCloseScores3D() { KeptScores().ClosePlot(3); }
void CvaCloseCovVectors3D() { KeptRegressions().ClosePlot(4); }

// Frees both stores; CvaDescribe registers this as the module's release callback.
void CvaRelease() {
  KeptScores().Release();
  KeptRegressions().Release();
}

// Give other code the kept scores and regressions of the runs since the last start.
std::shared_ptr<const TRectMxList> CvaScoreResults() { return KeptScores().Results(); }
std::shared_ptr<const TRectMxList> CvaRegressionResults() { return KeptRegressions().Results(); }
