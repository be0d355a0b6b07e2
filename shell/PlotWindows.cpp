/*
 * Keeps one process-wide set of plot openers, hands each kind of request to its own opener, and
 * gives a module four plot slots numbered from 1. InstallPlotOpeners swaps the whole set at once.
 * The Open functions read the set at each call, so an install takes effect from the next plot on.
 * TModulePlots::Open checks the request's results, frees the slot's old plot, then stores what the
 * opener returns: null when no opener of that kind is installed.
 */
#include "shell/PlotWindows.h"

#include <utility>

#include "matrix/Constu.h"
#include "rtl/Format.h"

namespace {

TPlotOpeners& Openers() {
  static TPlotOpeners openers;
  return openers;
}

template <class Request>
std::unique_ptr<TPlotObject> OpenedBy(const std::function<std::unique_ptr<TPlotObject>(const Request&)>& opener,
                                      const Request& request) {
  // Calling an empty std::function throws std::bad_function_call, so an opener that was never set
  // yields null instead.
  return opener ? opener(request) : nullptr;
}

}  // namespace

// std::exchange returns the previous set, so a caller can install its own openers and put the old
// ones back later.
TPlotOpeners InstallPlotOpeners(TPlotOpeners openers) { return std::exchange(Openers(), std::move(openers)); }

std::unique_ptr<TPlotObject> OpenTreePlot(const TTreePlotRequest& request) { return OpenedBy(Openers().tree, request); }

std::unique_ptr<TPlotObject> OpenMatrixPlot(const TMatrixPlotRequest& request) {
  return OpenedBy(Openers().matrix, request);
}

std::unique_ptr<TPlotObject> OpenMatrix3DPlot(const TMatrix3DPlotRequest& request) {
  return OpenedBy(Openers().matrix3D, request);
}

template <class Request>
void TModulePlots::OpenWith(int button, const Request& request, std::unique_ptr<TPlotObject> (*open)(const Request&)) {
  // A run that stopped before its first result leaves an empty list: there
  // is nothing to show, and the open plot (of an earlier run) stays.
  if (!request.results || request.results->Empty()) return;
  // The old plot is freed before the opener runs, so its window goes first; if open throws, the
  // slot is left null.
  Close(button);
  At(button) = open(request);
}

void TModulePlots::Open(int button, const TTreePlotRequest& request) { OpenWith(button, request, OpenTreePlot); }

void TModulePlots::Open(int button, const TMatrixPlotRequest& request) { OpenWith(button, request, OpenMatrixPlot); }

void TModulePlots::Open(int button, const TMatrix3DPlotRequest& request) {
  OpenWith(button, request, OpenMatrix3DPlot);
}

void TModulePlots::Close(int button) { At(button).reset(); }

void TModulePlots::CloseAll() {
  for (auto& plot : plots_) plot.reset();
}

bool TModulePlots::IsOpen(int button) const { return At(button) != nullptr; }

std::unique_ptr<TPlotObject>& TModulePlots::At(int button) {
  // The non-const overload reuses the const one's range check; casting the const away is sound
  // because *this is not const here.
  return const_cast<std::unique_ptr<TPlotObject>&>(std::as_const(*this).At(button));
}

const std::unique_ptr<TPlotObject>& TModulePlots::At(int button) const {
  // Button 1 maps to plots_[0] and button 4 to plots_[3]; 0 or 5 throws.
  if (button < 1 || button > static_cast<int>(plots_.size())) {
    throw E_Morvapc_Internal(rtl::Format("Out of range button index: %d", button));
  }
  return plots_[static_cast<std::size_t>(button - 1)];
}
