// The paint box's layout: the page scale, the sizes of margins, titles, axes
// and legend in pixels, and the places of the frame's parts for a client area
// or a printer page. Painting them is bm2DPaintBox.cpp's.

#include <algorithm>
#include <cmath>

#include "plot/bm2DPaintBox.h"
#include "plot/bmLegendRules.h"

namespace {

// The mean character width is measured over this text.
constexpr const char* kMeanWidthText = "XXXXXXX";
// Sample width of line and bar entries in the legend.
constexpr const char* kLegendSampleText = "XXXXXX";

// Shifts both edges by `d`, so the width is kept; a negative `d` moves the rectangle left.
void MoveHorizontally(plat::Rect& r, int d) {
  r.left += d;
  r.right += d;
}

// Shifts both edges by `d`, so the height is kept; a negative `d` moves the rectangle up.
void MoveVertically(plat::Rect& r, int d) {
  r.top += d;
  r.bottom += d;
}

// Rejects NaN, infinite, zero and negative page sizes. PageScale and AdjustAspect divide by these
// values, and they fall back to no scaling when the size is unusable.
bool PageUsable(double width, double height) {
  return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

}  // namespace

using bmlegend::CountsInLegend;
using bmlegend::IsVertical;
using bmlegend::StartsNewColumn;

// Gives 1 when printing, outside preview, or with an unusable page. Otherwise it gives the
// client's size in inches over the page's. For example, 480 pixels at 96 dpi is 5 inches, and
// against a 10-inch page that gives 0.5.
double Tbm2DPaintBox::PageScale(int clientPixels, int resolution, double pageInches) const {
  const auto& p = *Parts_;
  if (Printing || !p.PrintPreview || !PageUsable(p.PageWidth, p.PageHeight)) return 1;
  return (static_cast<double>(clientPixels) / resolution) / pageInches;
}

double Tbm2DPaintBox::ScaleX() const { return PageScale(ClientWidth_, HRes_, Parts_->PageWidth); }

double Tbm2DPaintBox::ScaleY() const { return PageScale(ClientHeight_, VRes_, Parts_->PageHeight); }

// Runs AdjustAspect first because it may shrink the client size and rewrite `width` and `height`,
// so SetUpPlot lays the frame out in the trimmed area.
void Tbm2DPaintBox::Layout(int width, int height) {
  AdjustAspect(width, height);
  SetUpPlot(width, height);
}

// In print preview, trims the client area to the page's proportions, measured in inches rather
// than pixels. For example, a 1000x500 client at 96 dpi both ways against a page ratio of about
// 0.773 gives (1000/500)/0.773 > 1. The width is then too great, so the target is
// round(500/96*0.773*96) = 386. Only a shrink of more than 2 pixels is applied, so a larger or
// nearly equal target leaves the size alone.
void Tbm2DPaintBox::AdjustAspect(int& width, int& height) {
  const auto& p = *Parts_;
  // A zero client height returns here before it could divide, as an unusable page does.
  if (Printing || !p.PrintPreview || ClientHeight_ == 0 || !PageUsable(p.PageWidth, p.PageHeight)) return;
  const double ratio = p.PageWidth / p.PageHeight;
  const double hr = HRes_;
  const double vr = VRes_;
  if ((ClientWidth_ * (hr / vr) / ClientHeight_) / ratio > 1) {
    const int target = DeviceRound(ClientHeight_ / vr * ratio * hr);
    if (ClientWidth_ - target > 2) ClientWidth_ = target;
  } else {
    const int target = DeviceRound(ClientWidth_ / hr / ratio * vr);
    if (ClientHeight_ - target > 2) ClientHeight_ = target;
  }
  // The callback hears only of an actual change against the size passed in.
  if (OnSetClientSize && (ClientWidth_ != width || ClientHeight_ != height))
    OnSetClientSize(ClientWidth_, ClientHeight_);
  width = ClientWidth_;
  height = ClientHeight_;
}

// Treats `size` as hundredths of an inch, turned to points at 72 per inch and scaled. For example,
// size 14 at scale 1 gives round(10.08) = 10 points.
int Tbm2DPaintBox::FontPoints(int size) const { return DeviceRound(size * ScaleY() * 0.01 * 72); }

void Tbm2DPaintBox::UpdateHalfSizes(TbmSymbolClass& symbol) const {
  symbol.SetHalfSizes(ScaleX(), ScaleY(), HRes_, VRes_);
}

// Converts every size to pixels and sets the fonts. SetUpPlot calls it before anything measures
// text, because the text heights depend on these font sizes.
void Tbm2DPaintBox::ComputePixelSizes() {
  auto& p = *Parts_;
  const double sx = ScaleX();
  const double sy = ScaleY();
  // Top and bottom bands are vertical, so they take the Y scale and vertical resolution. For
  // example, Size 50 at scale 1 and 96 dpi gives 48 pixels.
  for (TbmMargin* m : {&p.TopMargin, &p.BottomMargin}) m->PixelSize = DeviceRound(m->Size * sy * 0.01 * VRes_);
  for (TbmMargin* m : {&p.LeftMargin, &p.RightMargin}) m->PixelSize = DeviceRound(m->Size * sx * 0.01 * HRes_);
  for (TbmLabelClass* l : {&p.Title, &p.SubTitle, &p.XAxisTitle, &p.YAxisTitle}) l->Font.size = FontPoints(l->Size);
  p.Legend.Font.size = FontPoints(p.Legend.FontSize);
  // The X axis's tick lengths run vertically, but take the horizontal factor.
  for (TbmAxisClass* a : {&p.XAxis, &p.YAxis}) {
    const int res = a->IsXAxis ? VRes_ : HRes_;
    a->ScaleFont.size = FontPoints(a->ScaleFontSize);
    a->MajorPixels = DeviceRound(a->MajorLength * sx * 0.01 * res);
    a->MinorPixels = DeviceRound(a->MinorLength * sx * 0.01 * res);
  }
  // The current symbols are rescaled here so that drawn symbols follow the new page scale.
  UpdateHalfSizes(*CurSymbol_);
  UpdateHalfSizes(*CurLineSymbol_);
}

// Leaves the canvas on `font`; SetUpPlot restores the font it saved on entry.
int Tbm2DPaintBox::TextHeightIn(const plat::Font& font, const std::string& text) const {
  Canvas_->SetFont(font);
  return Canvas_->TextHeight(text);
}

int Tbm2DPaintBox::TextWidthIn(const plat::Font& font, const std::string& text) const {
  Canvas_->SetFont(font);
  return Canvas_->TextWidth(text);
}

// Measures only the labels at the two ends of the span, Lo and Lo+Range, and takes the wider one.
int Tbm2DPaintBox::WidestScaleText(const TbmAxisClass& axis) const {
  const TbmWorldSpan s = axis.Span();
  return std::max(TextWidthIn(axis.ScaleFont, axis.ScaleText(s.Lo)),
                  TextWidthIn(axis.ScaleFont, axis.ScaleText(s.Lo + s.Range)));
}

// The order of steps matters here. A vertical legend is sized before centring, because CentrePlot
// reads its width. A horizontal legend is sized after the edge-label room is kept, because its
// width comes from the plot's final width. The titles and X axis are aligned only after every
// horizontal change. Fit-or-degrade then aspect come last.
void Tbm2DPaintBox::SetUpPlot(int width, int height) {
  const plat::Font savedFont = Canvas_->GetFont();
  LayoutWidth_ = width;
  LayoutHeight_ = height;
  ComputePixelSizes();
  // Clearing the count keeps LegendActive false for any legend not set up in this pass, so
  // PlaceLegend skips it.
  Parts_->Legend.EntryCount = 0;
  Parts_->Legend.Rect = {};
  LayoutMargins(width, height);
  LayoutTitlesAndAxes();
  if (Parts_->Legend.Show && Parts_->Legend.Display && IsVertical(Parts_->Legend)) setupLegend();
  if (Parts_->CenterPlot) CentrePlot();
  KeepRoomForEdgeLabels();
  if (Parts_->Legend.Show && Parts_->Legend.Display && !IsVertical(Parts_->Legend)) setupLegend();
  PlaceLegend();
  auto& p = *Parts_;
  for (plat::Rect* r : {&p.Title.Rect, &p.SubTitle.Rect, &p.XAxisTitle.Rect, &p.XAxis.Rect}) {
    r->left = p.PlotArea.Rect.left;
    r->right = p.PlotArea.Rect.right;
  }
  FitOrDegrade(width, height);
  PreserveAspect();
  Canvas_->SetFont(savedFont);
}

// Lays the four bands along the edges, with the bottom and right bands one pixel further in. For
// example, a height of 400 with both PixelSizes at 20 puts the bottom band at 379. The side bands
// then run from 21 to 378.
void Tbm2DPaintBox::LayoutMargins(int width, int height) {
  auto& p = *Parts_;
  p.TopMargin.Rect = {0, 0, width, p.TopMargin.PixelSize};
  p.BottomMargin.Rect = {0, height - p.BottomMargin.PixelSize - 1, width, height};
  const int top = p.TopMargin.Rect.bottom + 1;
  const int bottom = p.BottomMargin.Rect.top - 1;
  p.LeftMargin.Rect = {0, top, p.LeftMargin.PixelSize, bottom};
  p.RightMargin.Rect = {width - p.RightMargin.PixelSize - 1, top, width, bottom};
}

// Stacks the title and subtitle down from the top band, and the X-axis title and axis up from the
// bottom band. The Y-axis title and axis are then laid left to right. The plot takes what remains.
void Tbm2DPaintBox::LayoutTitlesAndAxes() {
  auto& p = *Parts_;
  const int left = p.LeftMargin.Rect.right + 1;
  const int right = p.RightMargin.Rect.left - 1;

  auto& title = p.Title.Rect;
  title = {left, p.TopMargin.Rect.bottom + 1, right, 0};
  title.bottom = title.top + TextHeightIn(p.Title.Font, p.Title.Text);
  auto& sub = p.SubTitle.Rect;
  sub = {left, title.bottom + 1, right, 0};
  sub.bottom = sub.top + TextHeightIn(p.SubTitle.Font, p.SubTitle.Text);

  auto& xt = p.XAxisTitle.Rect;
  xt = {left, 0, right, p.BottomMargin.Rect.top - 1};
  xt.top = xt.bottom - TextHeightIn(p.XAxisTitle.Font, p.XAxisTitle.Text);

  TbmAxisClass& xa = p.XAxis;
  xa.Rect = {left, xt.top - 1, right, xt.top - 1};
  // Ticks outside the plot need their own room; major ticks take precedence over minor ones.
  if (!xa.TicksInside) {
    if (xa.MajorCount >= 1)
      xa.Rect.top -= xa.MajorPixels;
    else if (xa.MinorCount > 0)
      xa.Rect.top -= xa.MinorPixels;
  }
  // Half a label height of overhang is allowed for. Outside ticks already cover part of it: for
  // example, a text height of 14 with MajorPixels 5 adds only 2 more pixels.
  if (xa.ShowScale && xa.MajorCount >= 1) {
    const int th = TextHeightIn(xa.ScaleFont, "0");
    xa.Rect.top -= th;
    if (!xa.TicksInside)
      xa.Rect.top -= std::max(0, th / 2 - xa.MajorPixels);
    else
      xa.Rect.top -= th / 2;
  }

  auto& yt = p.YAxisTitle.Rect;
  yt = {left, sub.bottom + 1, left, xa.Rect.top - 1};
  // The title's width is padded by the width of two X characters.
  yt.right = left + TextWidthIn(p.YAxisTitle.Font, p.YAxisTitle.Text) + TextWidthIn(p.YAxisTitle.Font, "XX");

  TbmAxisClass& ya = p.YAxis;
  ya.Rect = {yt.right + 1, yt.top, yt.right + 1, yt.bottom};
  if (!ya.TicksInside) {
    if (ya.MajorCount > 0)
      ya.Rect.right += ya.MajorPixels;
    else if (ya.MinorCount > 0)
      ya.Rect.right += ya.MinorPixels;
  }
  if (ya.ShowScale) ya.Rect.right += WidestScaleText(ya);

  p.PlotArea.Rect = {ya.Rect.right + 1, sub.bottom + 1, right, xa.Rect.top - 1};
}

// Sets the plot's right gap to match the width L of the left column, the Y title plus the axis,
// leaving 4 pixels before the right band. With a right legend narrower than L, the gap is L-W,
// because the legend later takes W from the plot. With a wider one, the left side is pushed right
// by W-L instead. With a legend on the left, the gap is L+W.
void Tbm2DPaintBox::CentrePlot() {
  auto& p = *Parts_;
  auto& plot = p.PlotArea.Rect;
  const int L = p.YAxis.Rect.right - p.YAxisTitle.Rect.left;
  const int bandLeft = p.RightMargin.Rect.left;
  const bool side = LegendActive() && IsVertical(p.Legend);
  const int W = side ? p.Legend.Rect.Width() : 0;
  if (!side) {
    plot.right = bandLeft - 4 - L;
  } else if (p.Legend.Placement == bmLegendRight) {
    if (L < W) {
      const int shift = W - L;
      p.YAxisTitle.Rect.right += shift;
      MoveHorizontally(p.YAxis.Rect, shift);
      plot.left += shift;
    } else {
      plot.right = bandLeft - 4 - (L - W);
    }
  } else {
    plot.right = bandLeft - 4 - L - W;
  }
}

// The edge labels' room lies between the plot area's edge and the margin
// band. Where the farthest-reaching label would cross the band, the plot
// gives way on that side by what it lacks: on the left the Y-axis title's
// room widens, on the right the plot's edge moves in. The other side keeps
// its place, so the plot keeps as much of the width as the labels leave it.
// Labels that fit leave the layout as it is. Labels wider than the whole
// width leave the plot its least width and reach over the band.
void Tbm2DPaintBox::KeepRoomForEdgeLabels() {
  constexpr int kLeastPlotWidth = 1;
  auto& p = *Parts_;
  auto& plot = p.PlotArea.Rect;
  const bool left = p.EdgeLabels.Edge == bmLeftEdge;
  // Room on the left is counted from the first pixel past the left band, and on the right up to
  // the right band.
  const int room = left ? plot.left - (p.LeftMargin.Rect.right + 1) : p.RightMargin.Rect.left - plot.right;
  // The cap keeps kLeastPlotWidth. For example, a reach of 30, room of 10 and plot width of 100
  // gives a lack of min(20, 99) = 20.
  const int lack = std::min(EdgeLabelsReach() - room, plot.right - plot.left - kLeastPlotWidth);
  if (lack <= 0) return;
  if (left) {
    p.YAxisTitle.Rect.right += lack;
    MoveHorizontally(p.YAxis.Rect, lack);
    plot.left += lack;
  } else {
    plot.right -= lack;
  }
}

// How far the edge labels reach out of the plot area from their edge, in the
// target canvas's pixels: the farthest of them as they are written.
int Tbm2DPaintBox::EdgeLabelsReach() const {
  const TbmEdgeLabels& labels = Parts_->EdgeLabels;
  int reach = 0;
  for (const std::string& text : labels.Texts) {
    // Placing at the origin makes the rectangle an offset from the anchor, so a left-edge label's
    // reach is -left.
    const plat::Rect at = labels.Style.Place(*Canvas_, 0, 0, text, ScaleX(), ScaleY());
    reach = std::max(reach, labels.Edge == bmLeftEdge ? -at.left : at.right);
  }
  return reach;
}

// Takes W and H from the rectangle setupLegend sized, and carves the legend out of the plot plus a
// one-pixel gap. For the top and bottom cases, the Y parts, X parts and plot ends follow it. Any
// placement other than top, bottom or right goes on the left, and shifts the Y title, axis and
// plot right by W+1.
void Tbm2DPaintBox::PlaceLegend() {
  auto& p = *Parts_;
  auto& plot = p.PlotArea.Rect;
  auto& lg = p.Legend.Rect;
  if (LegendActive()) {
    const int W = lg.Width();
    const int H = lg.Height();
    switch (p.Legend.Placement) {
      case bmLegendTop:
        lg = {plot.left, plot.top, plot.right, plot.top + H};
        plot.top = p.YAxisTitle.Rect.top = p.YAxis.Rect.top = lg.bottom + 1;
        break;
      case bmLegendBottom:
        lg = {plot.left, p.XAxisTitle.Rect.bottom - H, plot.right, p.XAxisTitle.Rect.bottom};
        MoveVertically(p.XAxisTitle.Rect, -(H + 1));
        MoveVertically(p.XAxis.Rect, -(H + 1));
        plot.bottom = p.YAxis.Rect.bottom = p.YAxisTitle.Rect.bottom = p.XAxis.Rect.top - 1;
        break;
      case bmLegendRight:
        lg = {plot.right - W, plot.top, plot.right, plot.bottom};
        plot.right = lg.left - 1;
        break;
      default:
        lg = {p.YAxisTitle.Rect.left, plot.top, p.YAxisTitle.Rect.left + W, plot.bottom};
        MoveHorizontally(p.YAxisTitle.Rect, W + 1);
        MoveHorizontally(p.YAxis.Rect, W + 1);
        plot.left += W + 1;
        break;
    }
  }
  // Set whether or not a legend is shown, spanning from the plot's right edge to the right band.
  p.InnerMargin.Rect = {plot.right + 1, plot.top, p.RightMargin.Rect.left - 1, plot.bottom};
}

// Keeps the full layout only while the non-plot parts take no more height than the plot, and no
// more than twice its width. For example, 400 pixels between the bands with a 150-pixel plot
// leaves v = 250 > 150, so the frame degrades.
void Tbm2DPaintBox::FitOrDegrade(int width, int height) {
  auto& p = *Parts_;
  const auto& plot = p.PlotArea.Rect;
  const int plotHeight = plot.bottom - plot.top;
  const int plotWidth = plot.right - plot.left;
  const int v = (p.BottomMargin.Rect.top - p.TopMargin.Rect.bottom) - plotHeight;
  const int twiceH = (p.RightMargin.Rect.left - p.LeftMargin.Rect.right) - plotWidth;
  if (v <= plotHeight && twiceH <= 2 * plotWidth) {
    Degraded_ = false;
    return;
  }
  LayoutDegraded(width, height);
}

// Ignores the margin sizes and fonts and uses fixed 5-pixel bands. The subtitle shares the title's
// strip. Both axes collapse to lines along the plot's edges, and the legend is emptied.
void Tbm2DPaintBox::LayoutDegraded(int width, int height) {
  constexpr int kBand = 5;
  constexpr int kInside = kBand + 1;  // first pixel inside the top and left bands
  auto& p = *Parts_;
  p.TopMargin.Rect = {0, 0, width, kBand};
  p.BottomMargin.Rect = {0, height - kBand - 1, width, height};
  const int bottom = p.BottomMargin.Rect.top - 1;
  p.LeftMargin.Rect = {0, kInside, kBand, bottom};
  p.RightMargin.Rect = {width - kBand - 1, kInside, width, bottom};
  const int right = p.RightMargin.Rect.left - 1;
  p.Title.Rect = {kInside, kInside, right, kInside + kBand - 1};
  p.SubTitle.Rect = p.Title.Rect;
  p.XAxisTitle.Rect = {kInside, bottom - kBand + 1, right, bottom};
  const int plotTop = p.Title.Rect.bottom + 1;
  const int plotBottom = p.XAxisTitle.Rect.top - 1;
  p.YAxisTitle.Rect = {kInside, plotTop, kInside + kBand - 1, plotBottom};
  auto& plot = p.PlotArea.Rect;
  // The plot's right edge stops kBand short, leaving that strip for the inner margin.
  plot = {p.YAxisTitle.Rect.right + 1, plotTop, right - kBand, plotBottom};
  // The thin frame keeps the edge labels' room as the full layout does.
  KeepRoomForEdgeLabels();
  p.InnerMargin.Rect = {plot.right + 1, plotTop, right, plotBottom};
  p.XAxis.Rect = {plot.left, plot.bottom, plot.right, plot.bottom};
  p.YAxis.Rect = {plot.left, plot.top, plot.left, plot.bottom};
  p.Legend.Rect = {};
  Degraded_ = true;
}

// Narrows the plot on both sides, or shortens it at top and bottom, so its width-to-height ratio
// in inches matches the X range over the Y range. For example, a 400x200 plot at 96 dpi both ways
// with equal ranges gives rs = 2 > rd = 1. Then dx = round((400-200)/2) = 100. The titles, axes
// and margins follow the moved edges.
void Tbm2DPaintBox::PreserveAspect() {
  auto& p = *Parts_;
  if (!p.PreserveAspect) return;
  auto& plot = p.PlotArea.Rect;
  const TbmWorldSpan xs = p.XAxis.Span();
  const TbmWorldSpan ys = p.YAxis.Span();
  // Both ranges must be positive for a ratio; anything else keeps the plot as laid out.
  const long double rd = (xs.Range > 0 && ys.Range > 0) ? xs.Range / ys.Range : 1.0L;
  const long double hr = HRes_;
  const long double vr = VRes_;
  const long double plotWidth = plot.right - plot.left;
  const long double plotHeight = plot.bottom - plot.top;
  const long double axisWidth = p.XAxis.Rect.right - p.XAxis.Rect.left;
  // A plot under one pixel high would divide by zero here; rs = 1 is used instead.
  const long double rs = plotHeight < 1 ? 1.0L : (axisWidth / hr) / (plotHeight / vr);
  int dx = 0;
  int dy = 0;
  if (rs > rd)
    dx = DeviceRound((plotWidth - plotHeight / vr * rd * hr) * 0.5L);
  else
    dy = DeviceRound((plotHeight - plotWidth / hr / rd * vr) * 0.5L);

  plot = {plot.left + dx, plot.top + dy, plot.right - dx, plot.bottom - dy};
  for (plat::Rect* r : {&p.Title.Rect, &p.SubTitle.Rect}) {
    *r = {r->left + dx, r->top + dy, r->right - dx, r->bottom + dy};
  }
  for (plat::Rect* r : {&p.XAxisTitle.Rect, &p.XAxis.Rect}) {
    *r = {r->left + dx, r->top - dy, r->right - dx, r->bottom - dy};
  }
  for (plat::Rect* r : {&p.YAxisTitle.Rect, &p.YAxis.Rect}) {
    *r = {r->left + dx, r->top + dy, r->right + dx, r->bottom - dy};
  }
  MoveHorizontally(p.InnerMargin.Rect, -dx);
  p.TopMargin.Rect.bottom += dy;
  p.BottomMargin.Rect.top -= dy;
  p.LeftMargin.Rect.right += dx;
  p.RightMargin.Rect.left -= dx;
}

// Requires at least one counted entry, which only setupLegend sets, on top of the two flags.
bool Tbm2DPaintBox::LegendActive() const {
  const auto& lg = Parts_->Legend;
  return lg.Show && lg.Display && lg.EntryCount > 0;
}

// Resets every size first, so each early return leaves an empty, inactive legend. The mean
// character width is seven X's divided by 7. Symbol samples are four half-widths plus three
// characters wide, and line symbols six half-widths plus three. Other entries use the width of six
// X's. A symbol entry's row is at least three half-heights tall.
void Tbm2DPaintBox::setupLegend() {
  auto& lg = Parts_->Legend;
  lg.EntryCount = lg.SampleWidth = lg.EntryWidth = lg.RowHeight = lg.TotalRowHeight = 0;
  lg.Rect = {};
  LegendColumns_ = 0;
  if (lg.Styles == nullptr) return;
  plat::Canvas& c = *Canvas_;
  const plat::Font savedFont = c.GetFont();
  c.SetFont(lg.Font);
  LegendCharWidth_ = c.TextWidth(kMeanWidthText) / 7;
  const int h = c.TextHeight("X");
  const int sampleTextWidth = c.TextWidth(kLegendSampleText);
  int widestText = 0;
  int rowHeight = h;
  for (const TbmStyleEntry& entry : *lg.Styles) {
    if (!CountsInLegend(entry)) continue;
    ++lg.EntryCount;
    widestText = std::max(widestText, c.TextWidth(entry.LegendText));
    rowHeight = std::max(rowHeight, c.TextHeight(entry.LegendText));
    int sample = sampleTextWidth;
    if (const auto* s = std::get_if<TbmSymbolClass>(&entry.Part)) {
      // A scaled copy leaves the entry's own symbol unchanged.
      TbmSymbolClass scaled = *s;
      UpdateHalfSizes(scaled);
      sample = 4 * scaled.HalfWidth + 3 * LegendCharWidth_;
      rowHeight = std::max(rowHeight, 3 * scaled.HalfHeight);
    } else if (const auto* ls = std::get_if<TbmLineSymbolClass>(&entry.Part)) {
      TbmSymbolClass scaled = *ls;
      UpdateHalfSizes(scaled);
      sample = 6 * scaled.HalfWidth + 3 * LegendCharWidth_;
      rowHeight = std::max(rowHeight, 3 * scaled.HalfHeight);
    }
    lg.SampleWidth = std::max(lg.SampleWidth, sample);
  }
  c.SetFont(savedFont);
  if (lg.EntryCount == 0) return;
  lg.RowHeight = rowHeight;
  lg.TotalRowHeight = lg.EntryCount * rowHeight;
  lg.EntryWidth = lg.SampleWidth + widestText;

  const auto& plot = Parts_->PlotArea.Rect;
  // Fills columns down to the plot's height; the width is columns times the entry width plus one
  // character.
  if (IsVertical(lg)) {
    const int plotHeight = plot.bottom - plot.top;
    int columnHeight = 0;
    LegendColumns_ = 1;
    for (int i = 0; i < lg.EntryCount; ++i) {
      if (StartsNewColumn(columnHeight, rowHeight, plotHeight)) {
        ++LegendColumns_;
        columnHeight = 0;
      }
      columnHeight += rowHeight;
    }
    lg.Rect = {0, 0, LegendColumns_ * lg.EntryWidth + LegendCharWidth_, plot.bottom - plot.top};
  } else {
    // At least one entry per row, even when one entry is wider than the plot.
    LegendColumns_ = std::max(1, (plot.right - plot.left) / std::max(1, lg.EntryWidth));
    // For example, a 500-pixel plot with 120-pixel entries gives 4 columns, so 10 entries need
    // (10+3)/4 = 3 rows.
    const int rows = (lg.EntryCount + LegendColumns_ - 1) / LegendColumns_;
    lg.Rect = {0, 0, plot.right - plot.left, rows * rowHeight};
  }
}
