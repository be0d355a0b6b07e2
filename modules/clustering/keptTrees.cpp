/*
 * Turns a dendrogram into a labeled Tree_mx and adds it to a list shared with the plot, which Plot
 * opens and Release closes.
 */
#include "modules/clustering/keptTrees.h"

#include "shell/ModuleRun.h"

const Tree_mx& TKeptTrees::Keep(int type, const TDendrogram& dendrogram, double scale, double lastLevel,
                                const Label_mx* labels) {
  const auto n = static_cast<std::int32_t>(dendrogram.order.size());
  auto tree = std::make_unique<Tree_mx>(type, n);
  for (std::int32_t k = 1; k <= n; ++k) {
    const auto position = static_cast<std::size_t>(k - 1);
    // e.g. n 3 with levels {2, 5}: nodes 1 and 2 get 2·scale and 5·scale, and node 3 gets
    // lastLevel.
    tree->PutNode(dendrogram.order[position], k, k < n ? dendrogram.levels[position] * scale : lastLevel);
  }
  tree->Labels = std::make_shared<Label_mx>(n);
  if (labels) {
    labels->CopyTo(*tree->Labels);
  } else {
    tree->Labels->SetDefaultLabels("OTU-");
  }
  if (!results_) results_ = std::make_shared<TTreeMxList>();
  // Unless KeepsEveryDataSetForPlots holds, each call empties the list, so only the newest tree
  // stays.
  if (!KeepsEveryDataSetForPlots()) results_->Clear();
  return results_->Add(std::move(tree));
}

void TKeptTrees::Plot() { plots_.Open(1, TTreePlotRequest{results_, windowName_, 1}); }

void TKeptTrees::Release() {
  plots_.CloseAll();
  results_.reset();
}
