#include "matrix/MatrixuLevels.h"

#include <array>
#include <cmath>
#include <string>

#include "matrix/Constu.h"
#include "rtl/Convert.h"
#include "rtl/Format.h"

namespace {

// The drawing area: W columns, a scale label every 10 columns.
constexpr std::int32_t kWidth = 61;
constexpr std::int32_t kScaleLabels = 7;

// The round interval lengths NiceScale chooses from (per power of ten).
constexpr std::array<double, 12> kIntervals = {1, 1.2, 1.6, 2, 2.5, 3, 4, 5, 6, 8, 10, 15};

// The scale of a drawing: the values at its left end (high) and its right
// end (low), and the value one column stands for, worked in T.
template <class T>
struct TLevelScale {
  T low;
  T high;
  T perCol;
};

// The scale line: high at the left, falling by one step every 10 columns.
template <class T>
std::string ScaleLine(const TLevelScale<T>& scale) {
  T inc = 10 * scale.perCol;
  if (scale.low < scale.high) inc = -inc;
  T label = scale.high;
  std::string line = rtl::Format("%6.3f", label);
  for (std::int32_t k = 2; k <= kScaleLabels; ++k) {
    label += inc;
    line += rtl::Format("%10.3f", label);
  }
  return line;
}

std::string RulerLine() {
  std::string line = " ";
  for (std::int32_t col = 1; col <= kWidth; ++col) line += (col % 10 == 1) ? '|' : '-';
  return line + "       Level";
}

// The column (1 .. W, counted from the left) where the stroke of level v ends.
template <class T>
std::int32_t StrokeEnd(double v, const TLevelScale<T>& scale) {
  std::int64_t pos = rtl::Round(std::fabs(scale.low - v) / scale.perCol + 1.5);
  if (pos < 1) pos = 1;
  if (pos > kWidth) pos = kWidth;
  return kWidth - static_cast<std::int32_t>(pos) + 1;
}

// A range that is (nearly) one value is widened to reach 0, or 0 .. 1 when
// that value is 0.
void WidenNarrowRange(double& xmin, double& xmax) {
  const double t = xmax == 0 ? 1.0 : std::fabs(xmax);
  if ((xmax - xmin) / t > 5e-7) return;
  if (xmax < 0) {
    xmax = 0;
  } else if (xmax == 0) {
    xmax = 1;
  } else {
    xmin = 0;
  }
}

// The scale of levels xmin .. xmax where no round scale fits the doubles
// (levels that differ by less than about 1e-307, or reach beyond about
// 1e307): the widened range itself, in even steps, worked in extended
// precision, in which such a range neither vanishes nor overflows.
TLevelScale<long double> EvenScale(double xmin, double xmax) {
  WidenNarrowRange(xmin, xmax);
  return {xmin, xmax, (static_cast<long double>(xmax) - xmin) / (kWidth - 1)};
}

// The drawing of the tree on the scale given.
template <class T>
void DrawLevels(std::int32_t n, const Tree_mx& tree, const Label_mx& labels, const TLevelScale<T>& scale) {
  const std::int32_t width = labels.GetWidth();
  ListingWriteLine("");
  ListingWriteLine(ScaleLine(scale));
  ListingWriteLine(RulerLine());
  // bar[c - 1] is column c of the drawing.
  std::string bar(kWidth, ' ');
  for (std::int32_t i = 1; i < n; ++i) {
    const double v = tree.GetValue(i);
    const std::int32_t c0 = StrokeEnd(v, scale);
    bar[c0 - 1] = '.';
    for (std::int32_t c = c0 + 1; c <= kWidth; ++c) bar[c - 1] = bar[c - 1] == ' ' ? '-' : 'L';
    ListingWriteLine(" " + bar + labels.GetFixedWidthLabel(tree.GetPointer(i), width) + " " + rtl::Format("%6.3f", v));
    for (std::int32_t c = c0 + 1; c <= kWidth; ++c) bar[c - 1] = ' ';
    bar[c0 - 1] = '|';
  }
  for (char& ch : bar) ch = ch == '|' ? 'L' : '-';
  ListingWriteLine(" " + bar + labels.GetFixedWidthLabel(tree.GetPointer(n), width) + " -----");
  ListingWriteLine("");
}

void RefuseLevel(std::int32_t node, double v) {
  throw E_Morvapc(rtl::Format("The level of tree node %d is not a finite number (%s);\nthe levels cannot be listed.",
                              node, rtl::FloatToStrGeneral(v, 15)));
}

}  // namespace

void NiceScale(std::int32_t count, double xmin, double xmax, double& low, double& high, double& step, bool& failed) {
  failed = xmax < xmin || count < 2 || !std::isfinite(xmin) || !std::isfinite(xmax);
  if (failed) return;
  const double fn = count - 1;
  WidenNarrowRange(xmin, xmax);
  const double a = (xmax - xmin) / fn;
  // Only a normal interval can be brought into 1 .. 10 by powers of ten: 0
  // (a range that vanished) and infinity (one that overflowed) never are.
  if (!std::isnormal(a)) {
    failed = true;
    return;
  }
  double al = a;
  while (al < 1) al *= 10;
  while (al >= 10) al *= 0.1;
  std::size_t i = 0;
  while (i + 1 < kIntervals.size() && al - 1e-5 > kIntervals[i]) ++i;
  for (;;) {
    const double roundStep = a * kIntervals[i] / al;
    const double span = roundStep * fn;
    const double mid = ((xmin + xmax - span) / roundStep + 1) * 0.5;
    // Limits beyond the doubles: their sum or the span overflowed, or the
    // step lost its digits.
    if (!(std::fabs(mid) < 1e18) || !std::isnormal(roundStep)) {
      failed = true;
      return;
    }
    std::int64_t m = rtl::Trunc(mid - 1e-5);
    if (mid < 0) --m;
    const double roundLow = static_cast<double>(m) * roundStep;
    const double roundHigh = roundLow + span;
    if (!std::isfinite(roundHigh)) {
      failed = true;
      return;
    }
    if (!(roundHigh < xmax || roundLow > xmin) || i + 1 >= kIntervals.size()) {
      low = roundLow;
      high = roundHigh;
      step = roundStep;
      return;
    }
    ++i;
  }
}

void ListLevels(std::int32_t n, const Tree_mx& tree, const Label_mx& labels) {
  double xmin = tree.GetValue(1);
  double xmax = xmin;
  for (std::int32_t i = 1; i < n; ++i) {
    const double v = tree.GetValue(i);
    if (!std::isfinite(v)) RefuseLevel(i, v);
    if (v < xmin) xmin = v;
    if (v > xmax) xmax = v;
  }
  double low = 0;
  double high = 1;
  double step = 1;
  bool failed = false;
  NiceScale(kScaleLabels, xmin, xmax, low, high, step, failed);
  const double perCol = (kScaleLabels - 1) * step / (kWidth - 1);
  if (!failed && std::isnormal(perCol)) {
    DrawLevels(n, tree, labels, TLevelScale<double>{low, high, perCol});
  } else {
    DrawLevels(n, tree, labels, EvenScale(xmin, xmax));
  }
}
