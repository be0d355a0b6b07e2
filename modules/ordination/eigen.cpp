/*
 * Computes the eigenvalues and scaled eigenvectors of each similarity matrix in an input file.
 * EigenRun takes the parameters into a TEigenRun, lists them, and opens the files. It then runs a
 * fresh TEigenDataSet for each data set in the input. Each data set reads its header, writes
 * titles and headers, reads and checks the matrix, decomposes it, writes the eigenvalues and the
 * leading eigenvector columns, and lists statistics. The vectors of each data set are added to a
 * module-level store that the plot buttons draw from and EigenRelease frees.
 */
#include "modules/ordination/eigen.h"

#include <array>
#include <string>
#include <vector>

#include "matrix/MatrixFiles.h"
#include "matrix/MatrixIO.h"
#include "modules/ordination/eigenCompute.h"
#include "modules/ordination/ordinationRun.h"
#include "rtl/Format.h"
#include "shell/Config.h"
#include "shell/ModuleRun.h"
#include "shell/Progress.h"

namespace {

// The enumerators index kParams in order, so N comes second here as it does there; epCount sizes
// the array.
enum TEigenParam { epInput, epDimensions, epVectors, epValues, epScaling, epSampleSize, epFreedom, epCount };

// NS and DF default to 0, below their minimum of 1; the listing shows them only when they are
// above 0.
const std::array<TParamRec, epCount> kParams = {
    InFileParam("O", "Input matrix file", "Name of input file", prRequired),
    IntegerParam("N", "Number of dimensions", "Number of dimensions", 3, "1", "99", "##"),
    OutFileParam("R", "Output eigenvector file", "Name for eigenvector file"),
    OutFileParam("VAL", "Output eigenvalue file", "Name for eigenvalue file"),
    ScalingParam("S", "Vector scaling", "Vector scaling"),
    IntegerParam("NS", "Sample size", "Sample size for matrix", 0, "1", "9999", "####"),
    IntegerParam("DF", "Degrees of freedom", "Degrees of freedom for matrix", 0, "1", "9999", "####"),
};

const std::array<TbuttonsRec, 2> kButtons = {{
    {"2D plot of \neigenvectors", "2DPlot", EigenPlot2D},
    {"3D plot of \neigenvectors", "3DPlot", EigenPlot3D},
}};

TKeptMatrices& Kept() {
  static TKeptMatrices kept;
  return kept;
}

// The values and files of one run: the eigenvectors are its output, the
// eigenvalues a second output of its own.
struct TEigenRun : TRunFiles {
  // An empty name means no eigenvalue file: Open skips it and valueOut stays unopened.
  std::string valueFile{};
  TOutputMatrixFile valueOut{};
  // It lives in the run rather than the data set, so a reduction for one data set stays for those
  // after it.
  std::int32_t dimensions = 3;  // reduced to the order of a smaller matrix
  TScalingFacts scaling = ScalingFacts(TScalingItem::SqrtLambda);
  std::int32_t sampleSize = 0;
  std::int32_t freedom = 0;

  // Stops at the first failure; the eigenvalue file is opened last, and only when named.
  bool Open() {
    return OpenInput() && OpenOutput("eigenvectors") &&
           (valueFile.empty() || OpenOutputMatrixFile(valueOut, valueFile, "eigenvalues"));
  }
};

void TakeValues(TEigenRun& run, std::span<const TParamRec> params) {
  if (params.size() != epCount) throw E_Morvapc_Internal("EIGEN needs its seven parameters");
  run.input = params[epInput].fileName;
  run.output = params[epVectors].fileName;
  run.valueFile = params[epValues].fileName;
  run.dimensions = params[epDimensions].integer;
  // Picks the scaling facts from kScalings by the choice in the S parameter.
  run.scaling = ChosenFacts(kScalings, params[epScaling]);
  run.sampleSize = params[epSampleSize].integer;
  run.freedom = params[epFreedom].integer;
}

void ListRunValues(const TEigenRun& run) {
  ListInputParameters(run.input);
  ListingWriteLine(rtl::Format("Number of dimensions: %d", run.dimensions));
  ListOutputFile(run.output, "Save eigenvectors in output file: ");
  ListOutputFile(run.valueFile, "Save eigenvalues in output file: ");
  ListingWriteLine("Scaling: " + std::string(run.scaling.name));
  if (run.sampleSize > 0) ListingWriteLine(rtl::Format("Sample size: %d", run.sampleSize));
  if (run.freedom > 0) ListingWriteLine(rtl::Format("Number of degrees of freedom: %d", run.freedom));
  ListingWriteLine("");
}

// One data set: a correlation or covariance matrix and what the run makes of it.
class TEigenDataSet {
 public:
  // Dereferences run.in, so Open must have succeeded; either output pointer is null when its file
  // is not open, and each write tests it.
  explicit TEigenDataSet(TEigenRun& run)
      : run_(run), input_(*run.in), vectorFile_(run.out.get()), valueFile_(run.valueOut.get()) {}

  void Run() {
    std::unique_ptr<rtl::StringList> comments;
    ReadMatrixHeader(input_, comments, header_, true, {mtSimilarity});
    RefuseMissingValues(header_);
    // The titles use run_.dimensions before ReduceDimensions changes it, while the headers written
    // after it use the reduced count.
    WriteTitles(comments.get());
    // Must come before WriteHeaders and the decomposition, which both size their output by
    // run_.dimensions.
    ReduceDimensions(run_.dimensions, n());
    ReadLabelsOrDefaults();
    WriteHeaders();

    Rect_mx a(n(), n());
    ReadRecords(a, input_);
    // The similarity kind found here later selects the statistics that ListEigenStatistics lists.
    const TSimilarityKind kind = CheckSimilarity(a, n());
    WarnOfMarkedInput(ScanForMark(a, true), MarkedInput(a));
    Progress("Computing eigenvectors", 10);
    vect_mx d(n());
    {
      // Scoped so that this progress object lasts only through the decomposition, over the 10 to
      // 90 range.
      const TDecompositionProgress decomposition("Computing eigenvectors", 10, 90);
      // After the call, a is read as the eigenvectors and d as the eigenvalues.
      ScaledEigenvectors(a, n(), d, run_.scaling.item, run_.dimensions);
    }
    Progress("Eigenvectors computer", 90);

    if (valueFile_) {
      GuardMatrixWrite([&] { Write(d, *valueFile_, Config().fileFormat); });
      ListingWriteLine("Eigenvalues stored in file: " + run_.valueFile);
    }
    // Keeps the first run_.dimensions columns of a, labelled by labels_ and by the prefix Dim-;
    // the header for this body was written in WriteHeaders.
    const Rect_mx& vectors = Kept().Add(LabelledColumns(a, run_.dimensions, labels_, "Dim-"));
    if (vectorFile_) {
      GuardMatrixWrite([&] { Write(vectors, *vectorFile_, true, Config().fileFormat); });
      ListingWriteLine("Eigenvectors stored in file: " + run_.output);
    }
    Progress("Compute statistics", 85);
    std::vector<double> roots;
    // All n roots are passed, not only the kept dimensions.
    for (std::int32_t i = 1; i <= n(); ++i) roots.push_back(d.Get(i));
    ListEigenStatistics(roots, kind, run_.sampleSize, run_.freedom);
  }

 private:
  // The matrix is square, so its order is the header's row count.
  std::int32_t n() const { return header_.rows; }

  void WriteTitles(const rtl::StringList* comments) {
    const std::string input = "\" EIGEN: input=" + run_.input;
    if (vectorFile_) {
      WriteTitle(
          *vectorFile_, comments,
          input + ", k=" + std::to_string(run_.dimensions) + " vectors, length=" + std::string(run_.scaling.name));
    }
    if (valueFile_) WriteTitle(*valueFile_, comments, input);
  }

  void ReadLabelsOrDefaults() {
    labels_ = std::make_shared<Label_mx>(n());
    // Only a block label code is read from the file; any other code gets default Var- labels.
    if (header_.rowLabelCode == lcBlock) {
      ReadLabels(*labels_, input_);
    } else {
      labels_->SetDefaultLabels("Var-");
    }
  }

  // The matrix as a warning about 9999 names it: OTUs by the labels the
  // file gives, else by their numbers; variables by theirs or "Var-" ones.
  TMarkedInput MarkedInput(const Rect_mx& a) const {
    const TMarkedValues values = EigenMarkedValues(a, n());
    // Similarities without a label block name their OTUs by number, so no labels are passed.
    const bool numbered = values == TMarkedValues::Similarities && header_.rowLabelCode != lcBlock;
    return {values, numbered ? nullptr : labels_.get()};
  }

  // The eigenvalue file is square like every diagonal matrix, so that the
  // system's reader takes it back.
  void WriteHeaders() {
    // Any label code other than a block is written as no labels.
    const int labelCode = header_.rowLabelCode == lcBlock ? lcBlock : lcNone;
    if (vectorFile_) {
      GuardMatrixWrite([&] {
        WriteMatrixHeader(*vectorFile_, mtRectangular, n(), run_.dimensions, 0, 0, Config().fileFormat, labelCode,
                          lcNone);
        if (labelCode == lcBlock) WriteLabels(*labels_, *vectorFile_);
      });
    }
    if (valueFile_) {
      GuardMatrixWrite(
          [&] { WriteMatrixHeader(*valueFile_, mtDiagonal, n(), n(), 0, 0, Config().fileFormat, lcNone, lcNone); });
    }
  }

  TEigenRun& run_;
  rtl::TextReader& input_;
  rtl::TextWriter* vectorFile_;
  rtl::TextWriter* valueFile_;
  TMatrixHeader header_;
  std::shared_ptr<Label_mx> labels_;
};

}  // namespace

void EigenDescribe(TModuleRec& module) {
  // Registers the run, the plot buttons and EigenRelease under the module name.
  DescribeAs(module, "eigen", "Eigenvalues and eigenvectors", 508, EigenRun, kParams, kButtons, EigenRelease);
}

void EigenRun(std::span<const TParamRec> params) {
  Progress("", 0);
  // The store is started at the top of each run, before the parameters are taken.
  Kept().Start();
  TEigenRun run;
  TakeValues(run, params);
  ListRunValues(run);
  if (!run.Open()) return;
  // Builds a new data set object for each pass, so its header and labels start afresh while the
  // run and its files carry over.
  ForEachDataSet(*run.in, [&] { TEigenDataSet(run).Run(); });
  // The kept store's dimension count goes to FinishRun for the plot buttons.
  FinishRun("Done", Kept().Dimensions(), 1, {&run.out, &run.valueOut});
}

// Plot numbers 1 and 2 pair each plot function with its close function.
void EigenPlot2D() { Kept().Plot2D(1, "EigenMxPlotF1"); }
void EigenClose2D() { Kept().ClosePlot(1); }
void EigenPlot3D() { Kept().Plot3D(2, "EigenMod3DF2"); }
void EigenClose3D() { Kept().ClosePlot(2); }

void EigenRelease() { Kept().Release(); }

std::shared_ptr<const TRectMxList> EigenResults() { return Kept().Results(); }
