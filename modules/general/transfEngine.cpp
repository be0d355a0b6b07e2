/*
 * Transforms a matrix of any type but rectangular by holding it as a flat list of cells, each with
 * the two variables it belongs to; rectangular matrices go to TransfRectangular instead.
 * TransfEngine drives TCellEngine through Read, Carry and Write in that order. Read fills cells_,
 * values_ and marked_ in step, one entry per cell. Carry applies the codes one at a time to those
 * values, to the deletion flags and to the output type. Write walks the cells in the order Read
 * added them, so reading and writing must change together.
 */
#include "modules/general/transfEngine.h"

#include <memory>
#include <string_view>
#include <vector>

#include "matrix/Constu.h"
#include "matrix/MatrixIO.h"
#include "matrix/Matrixob.h"
#include "modules/general/recordLines.h"
#include "modules/general/transfRect.h"
#include "modules/general/transfShared.h"
#include "matrix/UndefinedMark.h"
#include "shell/Config.h"

namespace {

// The kinds of matrix other than rectangular, with the codes each allows.
enum class TKind { Symmetric, Diagonal, Tree, Graph };

// Every type not named here maps to Graph, the graph types among them; a rectangular matrix never
// gets here, since TransfEngine sends it elsewhere first.
TKind KindOf(int type) {
  switch (type) {
    case mtDissimilarity:
    case mtSimilarity: return TKind::Symmetric;
    case mtDiagonal: return TKind::Diagonal;
    case mtTreeDissimilarity:
    case mtTreeSimilarity: return TKind::Tree;
    default: return TKind::Graph;
  }
}

// Whether a kind of matrix takes the code. DIVSUMY is refused here: these
// kinds have no variable whose sum it could divide by.
bool Allowed(TKind kind, int code) {
  // Element codes and the transpose are accepted for every kind. Deletions are accepted only for
  // the two kinds Write treats as square, and double centring only for a symmetric matrix.
  if (IsElementCode(code) || code == tcTRANSP) return true;
  switch (code) {
    case tcDELETE:
    case tcKEEP:
    case tcDEL: return kind == TKind::Symmetric || kind == TKind::Diagonal;
    case tcDCENTER: return kind == TKind::Symmetric;
    default: return false;
  }
}

// Dissimilarities for similarities and back, in the same shape.
int OtherKind(int type) {
  // Called only when the kind is not Diagonal. Any type not named, graph similarity included,
  // becomes graph dissimilarity.
  switch (type) {
    case mtDissimilarity: return mtSimilarity;
    case mtSimilarity: return mtDissimilarity;
    case mtTreeDissimilarity: return mtTreeSimilarity;
    case mtTreeSimilarity: return mtTreeDissimilarity;
    case mtGraphDissimilarity: return mtGraphSimilarity;
    default: return mtGraphDissimilarity;
  }
}

std::string_view KindName(TKind kind) {
  switch (kind) {
    case TKind::Symmetric: return "symmetric";
    case TKind::Diagonal: return "diagonal";
    case TKind::Tree: return "tree";
    case TKind::Graph: return "graph";
  }
  // Reached only for a value outside the enum; the message then names no kind.
  return {};
}

// A matrix of types 2 to 8 as the list of its values, each with the two
// variables it belongs to (the same one twice on a diagonal, tree or graph),
// the deletion flags of its variables and what its writer needs besides.
class TCellEngine {
 public:
  // header_ is kept by reference, so the header must outlive the engine.
  TCellEngine(const TMatrixHeader& header, bool byRows)
      : header_(header), kind_(KindOf(header.type)), type_(header.type), byRows_(byRows), missing_(header) {}

  void Read(rtl::TextReader& in) {
    const std::int32_t n = header_.rows;
    // Labels get storage only when the file declares row labels. deleted_ has n + 1 entries
    // because variables are numbered from 1.
    labels_ = std::make_shared<Label_mx>(header_.rowLabelCode != lcNone ? n : 0);
    deleted_.assign(static_cast<std::size_t>(n) + 1, 0);
    switch (kind_) {
      case TKind::Symmetric: {
        Sym_mx s(type_, n, header_.missingCode, header_.missingValue);
        ReadLabels(*labels_, in);
        ::Read(s, in);
        // Cells go in row order of the lower triangle, diagonal included: for n = 3 that is (1,1),
        // (2,1), (2,2), (3,1), (3,2), (3,3), the order WriteTriangle walks.
        for (std::int32_t i = 1; i <= n; ++i)
          for (std::int32_t j = 1; j <= i; ++j) Add(i, j, s.getxij(i, j));
        WarnOfMarkedInput(ScanForMark(s, true), labels_.get(), type_ == mtSimilarity, TMarkUse::Kept);
        break;
      }
      case TKind::Diagonal: {
        vect_mx d(n);
        ReadLabels(*labels_, in);
        ::Read(d, in);
        for (std::int32_t i = 1; i <= n; ++i) Add(i, i, d.Get(i));
        break;
      }
      case TKind::Tree: {
        tree_ = std::make_unique<Tree_mx>(type_, n);
        ReadTreeMatrix(*tree_, in, header_, labels_.get());
        // A tree's n - 1 values are each entered against variables 1 and n; Apply demands the
        // whole range for trees, so every code reaches every value. Value k sits at index k - 1,
        // where WriteTree takes it back.
        for (std::int32_t k = 1; k < n; ++k) Add(1, n, tree_->GetValue(k));
        break;
      }
      case TKind::Graph: {
        graph_ = std::make_unique<Graph_mx>(type_, n, header_.cols);
        ReadGraphMatrix(*graph_, in, header_, labels_.get());
        // One cell per edge, edge k at index k - 1, as WriteGraph reads them.
        for (std::int32_t k = 1; k <= graph_->m(); ++k) Add(1, n, graph_->GetEdge(k).value);
        break;
      }
    }
  }

  void Carry(std::string text) {
    // The loop ends only when the parser returns tcNone; each code is applied before the next is
    // parsed.
    for (;;) {
      const TParsedCode parsed = TransfParseCodes(text, header_.rows, byRows_);
      if (parsed.code == tcNone) return;
      Apply(parsed);
    }
  }

  void Write(rtl::TextWriter& f) {
    const std::int32_t kept = KeptCount(deleted_);
    // A matrix with every variable deleted is refused; one read with 0 rows passes.
    if (kept == 0 && header_.rows > 0) throw E_Morvapc("All variables deleted, nothing to output");
    const std::string& format = Config().fileFormat;
    // The declared missing value is chosen from the values as the codes left them, and only then
    // are introduced missing cells marked with it.
    const double missingValue = missing_.OutputValue(values_);
    MarkIntroduced(values_, missingValue);
    const bool anyDeleted = kept < header_.rows;
    const std::shared_ptr<Label_mx> labels = anyDeleted ? KeptLabels() : labels_;
    const int labelCode = labels->HasStorage() ? lcBlock : lcNone;
    GuardMatrixWrite([&] {
      const bool square = kind_ == TKind::Symmetric || kind_ == TKind::Diagonal;
      // Only the square kinds shrink to the kept count. Trees and graphs cannot have deletions,
      // since Allowed refuses those codes for them.
      WriteMatrixHeader(f, type_, square ? kept : header_.rows, square ? kept : header_.cols, missing_.code,
                        missingValue, format, labelCode, lcNone);
      WriteLabels(*labels, f);
    });
    switch (kind_) {
      case TKind::Symmetric: WriteTriangle(f, format); break;
      case TKind::Diagonal: WriteDiagonal(f, format, anyDeleted); break;
      case TKind::Tree: WriteTree(f, format); break;
      case TKind::Graph: WriteGraph(f, format); break;
    }
  }

 private:
  struct TCell {
    std::int32_t i, j;
  };

  // cells_, values_ and marked_ are parallel: index c names the same cell in all three.
  void Add(std::int32_t i, std::int32_t j, double x) {
    cells_.push_back({i, j});
    values_.push_back(x);
    // In a similarity or distance matrix 9999 may mark a coefficient that
    // could not be computed: not a value to transform, the cell keeps it.
    marked_.push_back(kind_ == TKind::Symmetric && x == UndefinedCoefficient ? 1 : 0);
  }
  bool Deleted(std::int32_t v) const { return deleted_[static_cast<std::size_t>(v)] != 0; }
  // A cell that holds no value to compute with: a missing value or 9999.
  bool HoldsNoValue(std::size_t c) const { return marked_[c] != 0 || missing_.IsMissing(values_[c]); }

  // Checks run in this order: a code the kind does not allow, a partial range on a tree or graph,
  // deletion codes (taken when MarksDeletions returns true), then double centring. Any code left
  // that is not an element code changes no value.
  void Apply(const TParsedCode& parsed) {
    if (!Allowed(kind_, parsed.code)) {
      throw E_Morvapc("Transformation not defined for " + std::string(KindName(kind_)) + " matrices");
    }
    if ((kind_ == TKind::Tree || kind_ == TKind::Graph) && (parsed.first != 1 || parsed.last != header_.rows)) {
      throw E_Morvapc("Transformation must apply to all");
    }
    if (MarksDeletions(parsed, deleted_)) return;
    if (parsed.code == tcDCENTER) {
      DoubleCentre();
      return;
    }
    if (!IsElementCode(parsed.code)) return;
    for (std::size_t c = 0; c < cells_.size(); ++c) {
      const auto in = [&](std::int32_t v) { return v >= parsed.first && v <= parsed.last; };
      // A cell changes when either of its variables is in range: with range 2 to 3 on four
      // variables, cell (4,2) changes and (4,1) does not. Cells holding 9999 are never passed to
      // the code.
      if ((!in(cells_[c].i) && !in(cells_[c].j)) || marked_[c] != 0) continue;
      values_[c] = TransfApplyCode(parsed.code, parsed.params[0], missing_.value, missing_.code, values_[c]);
    }
    // Arcsine and arccosine make a symmetric matrix dissimilarities whatever it was. Other
    // kind-swapping codes flip similarity and dissimilarity, and a diagonal matrix keeps its type.
    if (parsed.code == tcASIN || parsed.code == tcACOS) {
      if (kind_ == TKind::Symmetric) type_ = mtDissimilarity;
    } else if (SwapsMatrixKind(parsed) && kind_ != TKind::Diagonal) {
      type_ = OtherKind(type_);
    }
  }

  // Row means over the kept variables' cells that hold values, the grand mean
  // of the rows that have any, and every such cell centred by them: a
  // similarity matrix. Missing values and 9999 stay as they are.
  void DoubleCentre() {
    // An off-diagonal cell counts for both its variables, a diagonal cell once. With cells (1,1) =
    // 0, (2,1) = 4, (2,2) = 0, both row means are 2 and g is 2. So (2,1) becomes 4 - 2 - 2 + 2 =
    // 2, and each diagonal cell becomes 0 - 2 - 2 + 2 = -2.
    const auto n = static_cast<std::size_t>(header_.rows);
    std::vector<long double> r(n + 1, 0.0L);
    std::vector<std::int64_t> counted(n + 1, 0);
    const auto add = [&](std::int32_t v, double x) {
      r[static_cast<std::size_t>(v)] += x;
      ++counted[static_cast<std::size_t>(v)];
    };
    for (std::size_t c = 0; c < cells_.size(); ++c) {
      const auto [i, j] = cells_[c];
      if (Deleted(i) || Deleted(j) || HoldsNoValue(c)) continue;
      add(i, values_[c]);
      if (i != j) add(j, values_[c]);
    }
    long double g = 0;
    std::int64_t rows = 0;
    for (std::size_t i = 1; i <= n; ++i) {
      if (counted[i] == 0) continue;
      r[i] /= static_cast<long double>(counted[i]);
      g += r[i];
      ++rows;
    }
    // When no cell holds a value, g stays 0 and the second pass changes nothing.
    if (rows > 0) g /= static_cast<long double>(rows);
    for (std::size_t c = 0; c < cells_.size(); ++c) {
      const auto [i, j] = cells_[c];
      if (Deleted(i) || Deleted(j) || HoldsNoValue(c)) continue;
      values_[c] =
          static_cast<double>(values_[c] - r[static_cast<std::size_t>(i)] - r[static_cast<std::size_t>(j)] + g);
    }
    type_ = mtSimilarity;
  }

  std::shared_ptr<Label_mx> KeptLabels() const {
    if (!labels_->HasStorage()) return labels_;
    auto kept = std::make_shared<Label_mx>(KeptCount(deleted_));
    std::int32_t k = 0;
    for (std::int32_t v = 1; v <= header_.rows; ++v) {
      // Kept labels are renumbered from 1 in their original order.
      if (!Deleted(v)) kept->PutLabel(++k, labels_->GetLabel(v));
    }
    return kept;
  }

  void WriteTriangle(rtl::TextWriter& f, const std::string& format) const {
    std::vector<double> row;
    std::size_t c = 0;
    for (std::int32_t i = 1; i <= header_.rows; ++i) {
      row.clear();
      // c advances over every cell, deleted or not, so it stays in step with the order Read used.
      for (std::int32_t j = 1; j <= i; ++j, ++c) {
        if (!Deleted(i) && !Deleted(j)) row.push_back(values_[c]);
      }
      if (!Deleted(i)) WriteRecordLines(f, row, format, kTransfValuesPerLine);
    }
  }

  void WriteDiagonal(rtl::TextWriter& f, const std::string& format, bool anyDeleted) const {
    std::vector<double> kept;
    for (std::size_t c = 0; c < cells_.size(); ++c) {
      if (!Deleted(cells_[c].i)) kept.push_back(values_[c]);
    }
    // After deletions the kept values go out as plain record lines; with none, through the vector
    // writer.
    if (anyDeleted) {
      WriteRecordLines(f, kept, format, kTransfValuesPerLine);
      return;
    }
    vect_mx d(static_cast<std::int32_t>(kept.size()));
    for (std::size_t k = 0; k < kept.size(); ++k) d.Put(static_cast<std::int32_t>(k) + 1, kept[k]);
    ::Write(d, f, format);
  }

  void WriteTree(rtl::TextWriter& f, const std::string& format) {
    // The transformed values go back into the tree read in, so its structure is written as read.
    for (std::int32_t k = 1; k < header_.rows; ++k) tree_->PutValue(k, values_[static_cast<std::size_t>(k - 1)]);
    ::Write(*tree_, f, format);
  }

  void WriteGraph(rtl::TextWriter& f, const std::string& format) {
    for (std::int32_t k = 1; k <= graph_->m(); ++k) {
      const TGraphEdge edge = graph_->GetEdge(k);
      // Edge endpoints stay as read; only the value changes.
      graph_->PutEdge(k, edge.i, edge.j, values_[static_cast<std::size_t>(k - 1)]);
    }
    ::Write(*graph_, f, format);
  }

  const TMatrixHeader& header_;
  TKind kind_;
  int type_;
  bool byRows_;
  TTransfMissing missing_;
  std::shared_ptr<Label_mx> labels_;
  std::vector<char> deleted_;
  std::vector<TCell> cells_;
  std::vector<double> values_;
  std::vector<char> marked_;  // per cell: 9999, which the codes leave as it is
  std::unique_ptr<Tree_mx> tree_;
  std::unique_ptr<Graph_mx> graph_;
};

}  // namespace

void TransfEngine(rtl::TextReader& in, const TMatrixHeader& header, const std::string& codes, bool byRows,
                  rtl::TextWriter* out) {
  if (header.type == mtRectangular) {
    TransfRectangular(in, header, codes, byRows, out);
    return;
  }
  TCellEngine engine(header, byRows);
  engine.Read(in);
  engine.Carry(codes);
  // With out null the matrix is still read and the codes applied, so refusals are raised without
  // anything written.
  if (out != nullptr) engine.Write(*out);
}
