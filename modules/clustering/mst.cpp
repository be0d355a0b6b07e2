/*
 * Finds a spanning tree of a symmetric matrix with Prim's method, shortest links for
 * dissimilarities and largest for similarities, and lists and writes its n − 1 links. MstRun reads
 * the two file names, opens the files and calls MstCompute for each data set. MstCompute reads the
 * header and labels, writes the graph file's header, reads the matrix, and lets MstPrim fill a
 * Graph_mx. It then lists the links and writes the graph.
 */
#include "modules/clustering/mst.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "matrix/MatrixFiles.h"
#include "matrix/MatrixIO.h"
#include "matrix/MatrixList.h"
#include "matrix/UndefinedMark.h"
#include "rtl/Format.h"
#include "shell/Config.h"
#include "shell/ModuleRun.h"
#include "shell/Progress.h"

namespace {

// Indices into kParams and the params span.
enum : std::int32_t { pInput, pOutput };

const std::array<TParamRec, 2> kParams = {
    InFileParam("O", "Input file", "Name of input file", prRequired),
    OutFileParam("R", "Output graph file", "Name of output graph file"),
};

}  // namespace

void MstDescribe(TModuleRec& module) {
  DescribeAs(module, "MST", "Minimum spanning tree", 511, MstRun, kParams, MstRelease);
}

void MstRelease() {}

bool MstPrim(const Sym_mx& d, bool similarity, Graph_mx& graph) {
  const std::int32_t n = d.n();
  const auto at = [](std::int32_t k) { return static_cast<std::size_t>(k); };
  // Vectors over 1 .. n; the tree is positions 1 .. c of perm.
  std::vector<std::int32_t> perm(at(n) + 1);
  std::vector<std::int32_t> from(at(n) + 1, 0);
  // best[u] holds u's best link to the tree so far; the start value loses to any link smaller in
  // magnitude than 9e200.
  std::vector<double> best(at(n) + 1, similarity ? -9e200 : 9e200);
  for (std::int32_t k = 1; k <= n; ++k) perm[at(k)] = k;
  const auto better = [similarity](double a, double b) { return similarity ? a > b : a < b; };

  std::int32_t b = 1;  // position of the OTU added last
  // Positions after c hold OTUs not yet linked.
  std::int32_t c = 1;
  // For n = 1 the loop does not run and no edge is made.
  for (std::int32_t s = 2; s <= n; ++s) {
    ProgressRow(s, n);
    // The OTU added last, at b, is swapped into position c, so the tree fills 1 .. c and the scan
    // covers only the OTUs after it.
    const std::int32_t t = perm[at(b)];
    std::swap(perm[at(b)], perm[at(c)]);
    ++c;
    // Seeding with the first remaining OTU keeps bestPos valid even when no value beats another.
    double bestValue = best[at(perm[at(c)])];
    std::int32_t bestPos = c;
    // One pass updates each remaining OTU's best link through t and picks the overall best, so the
    // whole method takes about n²/2 lookups.
    for (std::int32_t q = c; q <= n; ++q) {
      const std::int32_t u = perm[at(q)];
      const double link = d.getxij(u, t);
      // The strict comparison keeps the earlier link on ties, so from[u] names the first tree OTU
      // that reached that value.
      if (better(link, best[at(u)])) {
        best[at(u)] = link;
        from[at(u)] = t;
      }
      // On ties the earlier position in perm wins.
      if (better(best[at(u)], bestValue)) {
        bestValue = best[at(u)];
        bestPos = q;
      }
    }
    const std::int32_t added = perm[at(bestPos)];
    // Edge s − 1 joins the added OTU to its nearest tree OTU, so n = 3 yields edges 1 and 2.
    graph.PutEdge(s - 1, from[at(added)], added, bestValue);
    b = bestPos;
  }
  return true;
}

namespace {

// The working values of one run.
struct TMstRun : TRunFiles {};

// The listing's table of links: labels right-aligned in the width of the
// widest label, the lengths in the listing format.
void ListLinks(const Graph_mx& graph, const Label_mx& labels) {
  const std::int32_t w = labels.GetWidth();
  const std::string format = Config().listingFormat;
  const std::int32_t v = ValueWidth(format);
  ListingWriteLine("");
  ListingWriteLine("Minimum-length spanning tree:");
  ListingWriteLine("");
  // The header and dashes use the same widths w and v as the rows, so the columns line up.
  ListingWriteLine(rtl::Format("%*s %*s %*s", w, "i", w, "j", v, "length"));
  ListingWriteLine(std::string(static_cast<std::size_t>(w), '-') + " " + std::string(static_cast<std::size_t>(w), '-') +
                   " " + std::string(static_cast<std::size_t>(v), '-'));
  // The listing format goes after '%', so each length prints in the configured form.
  const std::string pattern = "%*s %*s %" + format;
  for (std::int32_t k = 1; k <= graph.m(); ++k) {
    const TGraphEdge edge = graph.GetEdge(k);
    ListingWriteLine(rtl::Format(pattern, w, labels.GetLabel(edge.i), w, labels.GetLabel(edge.j), edge.value));
  }
}

// One data set: header, labels, matrix, tree, listing and graph file.
void MstCompute(TMstRun& run) {
  std::unique_ptr<rtl::StringList> comments;
  TMatrixHeader header;
  ReadMatrixHeader(*run.in, comments, header, true, {mtDissimilarity, mtSimilarity});
  // A missing-value marker would compete as a link like any other value.
  if (header.missingCode != 0) throw E_Morvapc("This program cannot handle missing values");
  RefuseEmptyMatrix(header);
  const std::int32_t n = header.rows;
  const bool similarity = header.type == mtSimilarity;
  const int graphType = similarity ? mtGraphSimilarity : mtGraphDissimilarity;

  // Labels have storage only when the input carries them.
  Label_mx labels(header.rowLabelCode != lcNone ? n : 0);
  if (header.rowLabelCode != lcNone) ReadLabels(labels, *run.in);
  // The graph file's comments, title, header and labels are written before the matrix is read.
  if (run.out) {
    GuardMatrixWrite([&] {
      WriteMatrixComments(*run.out, comments.get());
      run.out->WriteLine("\" MST: input=" + run.input);
      // Declared with n rows and n − 1 edges, the size of any spanning tree on n OTUs.
      WriteMatrixHeader(*run.out, graphType, n, n - 1, 0, 0, Config().fileFormat, header.rowLabelCode, lcNone);
      if (labels.HasStorage()) WriteLabels(labels, *run.out);
    });
  }

  Graph_mx graph(graphType, n, n - 1);
  {
    Sym_mx d(header.type, n, header.missingCode, header.missingValue);
    Read(d, *run.in);
    WarnOfMarkedInput(ScanForMark(d, false), &labels, similarity);
    MstPrim(d, similarity, graph);
  }
  ListLinks(graph, labels);
  if (run.out) Write(graph, *run.out, Config().fileFormat);
}

}  // namespace

void MstRun(std::span<const TParamRec> params) {
  Progress("", 0);
  TMstRun run;
  run.input = params[pInput].fileName;
  run.output = params[pOutput].fileName;
  ListInputParameters(run.input);
  ListOutputFile(run.output, "Save graph in output file: ");
  ListingWriteLine("");
  // A failed open ends the run quietly.
  if (!run.Open("MST graph")) return;
  ForEachDataSet(*run.in, [&] { MstCompute(run); });
  run.Finish();
}
