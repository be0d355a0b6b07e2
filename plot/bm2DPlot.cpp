/*
 * Keeps a registry of drawing styles with rising identifiers and per-kind counts, resolves each
 * client drawing call to a registered style and hands it to the paint box, and drives painting on
 * the screen, other devices and printed pages. Every paint selects a target canvas, lays out for
 * that target's size, then runs the client's DrawCallback or paints the frame alone. Scope guards
 * or both exits of PaintScreen return the paint box to the screen canvas and screen layout
 * afterwards, even when painting throws. Clients draw between BeginDataPaint, which lays out,
 * paints the frame and clips to the plot, and EndDataPaint, which widens the clip again.
 */
#include "plot/bm2DPlot.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Colours of the automatic looks: black, maroon, green, olive, navy, purple, teal, grey.
constexpr plat::Color kAutoColors[8] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080};

// Cycles through the eight colours: n = 9 gives index 1, the same colour as n = 1.
plat::Color AutoColor(int n) { return kAutoColors[n % 8]; }

// Alternatives are built in variant order, so the entry's Kind() equals the kind given; AddStyle
// clamps kind to 0..5, so the default branch only sees 5.
TbmStylePart NewPart(int kind) {
  switch (kind) {
    case bmLineStyle: return TbmLineClass();
    case bmSymbolStyle: return TbmSymbolClass();
    case bmLineSymbolStyle: return TbmLineSymbolClass();
    case bmBarStyle: return TbmBarClass();
    case bmTextStyle: return TbmTextClass();
    default: return TbmQuadClass();
  }
}

// The look of the m-th symbol (symbols and lines with symbols share the count).
void AutoSymbol(TbmSymbolClass& symbol, int m) {
  symbol.Kind = static_cast<std::uint8_t>(m % 8);
  plat::Color fill = AutoColor(m / 8);
  if (fill == plat::clBlack) fill = plat::clWhite;
  symbol.Fill.color = fill;
  const bool drawnInLines = symbol.Kind == bmCross || symbol.Kind == bmPlus || symbol.Kind == bmStar;
  // Only the cross, plus and star shapes with a fill other than white get a white outline.
  if (fill != plat::clWhite && drawnInLines) symbol.Outline.color = plat::clWhite;
}

}  // namespace

Tbm2DPlot::Tbm2DPlot(plat::Canvas& screen, int width, int height) : Screen_(screen), PaintBox_(screen, width, height) {
  // The legend reads this registry through a pointer it does not own; Styles_ lives as long as the
  // plot.
  PaintBox_.Parts().Legend.Styles = &Styles_;
}

void Tbm2DPlot::SetGroupCount(int count) {
  GroupCount_ = count;
  // A new group count resets the shown group to 1.
  GroupValue_ = 1;
}

// The upper bound is kept at least 1 so that it never falls below the lower bound; with a count of
// 0 every value clamps to 1.
void Tbm2DPlot::SetGroupValue(int value) { GroupValue_ = std::clamp(value, 1, std::max(GroupCount_, 1)); }

// ---- Style registry ----

int Tbm2DPlot::AddStyle(int kind, bool autoStyle) {
  // A negative kind registers a line and one above 5 a quadrilateral.
  kind = std::clamp(kind, 0, 5);
  TbmStyleEntry entry;
  // Entries are only ever appended, so each identifier is one more than the last, starting again
  // at 1 after ClearStyles.
  entry.Id = Styles_.empty() ? 1 : Styles_.back().Id + 1;
  entry.Part = NewPart(kind);
  // The look is chosen before the count rises, so the counts seen are those of earlier styles: the
  // first line sees n = 0.
  if (autoStyle) ApplyAutoLook(entry);
  ++Counts_[kind];
  Styles_.push_back(std::move(entry));
  return Styles_.back().Id;
}

void Tbm2DPlot::ApplyAutoLook(TbmStyleEntry& entry) {
  // Symbols and lines with symbols share one sequence: after two symbols and one line with symbol,
  // the next of either kind gets m = 3.
  const int symbolsBefore = Counts_[bmSymbolStyle] + Counts_[bmLineSymbolStyle];
  switch (entry.Kind()) {
    case bmLineStyle: {
      const int n = Counts_[bmLineStyle];
      auto& line = std::get<TbmLineClass>(entry.Part);
      // n % 3 cycles the pen style and n / 3 the colour: the fifth line (n = 4) gets code 1 with
      // colour index 1.
      line.Pen.style = LineStyleOfCode(n % 3);
      line.Pen.color = AutoColor(n / 3);
      break;
    }
    case bmSymbolStyle: AutoSymbol(std::get<TbmSymbolClass>(entry.Part), symbolsBefore); break;
    case bmLineSymbolStyle: {
      auto& ls = std::get<TbmLineSymbolClass>(entry.Part);
      AutoSymbol(ls, symbolsBefore);
      ls.LinePen.style = LineStyleOfCode(Counts_[bmLineSymbolStyle] % 3);
      // The line follows the symbol's fill, except that a white fill gives a black line so it
      // stays visible.
      ls.LinePen.color = ls.Fill.color == plat::clWhite ? plat::clBlack : ls.Fill.color;
      break;
    }
    case bmBarStyle: {
      const int n = Counts_[bmBarStyle];
      auto& bar = std::get<TbmBarClass>(entry.Part);
      // The offset makes the first bar (n = 0) use code 1, so code 0 first appears at the fourth
      // bar (n = 3); the colour changes every four bars.
      bar.Hatch.style = FillStyleOfCode((n + 1) % 4);
      bar.Hatch.color = AutoColor(n / 4);
      break;
    }
    default: break;  // texts and quadrilaterals keep their defaults
  }
}

TbmStyleEntry* Tbm2DPlot::FindStyle(int identifier) {
  // A linear search over the list; an unknown identifier gives null.
  auto it =
      std::find_if(Styles_.begin(), Styles_.end(), [identifier](const TbmStyleEntry& e) { return e.Id == identifier; });
  return it == Styles_.end() ? nullptr : &*it;
}

// Kinds outside 0..5 count as 0.
int Tbm2DPlot::StyleCount(int kind) const { return kind >= 0 && kind < 6 ? Counts_[kind] : 0; }

void Tbm2DPlot::ClearStyles() {
  Styles_.clear();
  // Zeroing the counts restarts the automatic looks with the first line, symbol and bar.
  std::fill(std::begin(Counts_), std::end(Counts_), 0);
}

// ---- Drawing for clients ----

void Tbm2DPlot::DrawLine(int identifier, double x1, double y1, double x2, double y2) {
  // Identifier 0, an unknown one, or one of another kind leaves the paint box's current line in
  // use.
  if (identifier != 0) {
    if (TbmStyleEntry* e = FindStyle(identifier); e && e->Kind() == bmLineStyle)
      PaintBox_.SetCurrentLine(std::get<TbmLineClass>(e->Part));
  }
  PaintBox_.DrawLine(x1, y1, x2, y2);
}

void Tbm2DPlot::DrawSymbols(int count, const double* xs, const double* ys, int identifier) {
  // Nothing is drawn and the current symbol stays as it was.
  if (count <= 0) return;
  if (identifier != 0) {
    if (TbmStyleEntry* e = FindStyle(identifier); e && e->Kind() == bmSymbolStyle)
      PaintBox_.SetCurrentSymbol(std::get<TbmSymbolClass>(e->Part));
  }
  for (int i = 0; i < count; ++i) PaintBox_.DrawSymbolAt(xs[i], ys[i]);
}

void Tbm2DPlot::DrawText(int identifier, const std::string& text, double x, double y) {
  if (TbmStyleEntry* e = FindStyle(identifier); e && e->Kind() == bmTextStyle)
    PaintBox_.DrawTextAt(std::get<TbmTextClass>(e->Part), text, x, y);
}

void Tbm2DPlot::DrawQuad(int identifier, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                         double y4) {
  TbmStyleEntry* e = FindStyle(identifier);
  // Unlike lines and symbols, quadrilaterals have no current style, so an unmatched identifier
  // draws nothing.
  if (e == nullptr || e->Kind() != bmQuadStyle) return;
  const double xs[4] = {x1, x2, x3, x4};
  const double ys[4] = {y1, y2, y3, y4};
  PaintBox_.DrawQuadAt(std::get<TbmQuadClass>(e->Part), xs, ys);
}

void Tbm2DPlot::SetTextAlignment(int identifier, int alignment) {
  if (TbmStyleEntry* e = FindStyle(identifier); e && e->Kind() == bmTextStyle)
    std::get<TbmTextClass>(e->Part).Alignment = static_cast<std::uint8_t>(alignment);
}

void Tbm2DPlot::SetEdgeLabels(int identifier, TbmPlotEdge edge, std::vector<std::string> texts) {
  TbmEdgeLabels& labels = Parts().EdgeLabels;
  const TbmStyleEntry* e = FindStyle(identifier);
  // A non-text identifier empties the texts, yet the edge is still changed and the previous style
  // kept.
  const bool textStyle = e != nullptr && e->Kind() == bmTextStyle;
  if (textStyle) labels.Style = std::get<TbmTextClass>(e->Part);
  labels.Edge = edge;
  labels.Texts = textStyle ? std::move(texts) : std::vector<std::string>{};
}

// The client has set its axis ranges by now: a page is laid out again for
// them, as the screen is, so that a page painted before the screen ever was
// (or another group's or page's) takes its aspect and margins from its own data.
void Tbm2DPlot::BeginDataPaint() {
  if (PaintBox_.Printing) {
    const plat::Rect page = PaintBox_.LaidOutArea();
    // LaidOutArea starts at (0, 0), so its right and bottom are the page size last laid out, which
    // is laid out again here.
    PaintBox_.Layout(page.right, page.bottom);
  } else {
    LayoutScreen();
  }
  PaintBox_.PaintPlot();
  // The clip is set after the frame so that only the client's data are confined to the plot
  // rectangle.
  PaintBox_.ClipToPlot();
}

void Tbm2DPlot::EndDataPaint() { PaintBox_.TargetCanvas().SetClipRect(PaintBox_.LaidOutArea()); }

void Tbm2DPlot::SetXRange(double min, double max) {
  auto& axis = Parts().XAxis;
  axis.Min = min;
  axis.Max = max;
  // The bounds are stored as given, so Range can be zero or negative; TbmAxisClass::Span widens
  // such ranges before any mapping.
  axis.Range = max - min;
}

void Tbm2DPlot::SetYRange(double min, double max) {
  auto& axis = Parts().YAxis;
  axis.Min = min;
  axis.Max = max;
  axis.Range = max - min;
}

// ---- Painting ----

void Tbm2DPlot::Resize(int width, int height) {
  PaintBox_.SetClientSize(width, height);
  LayoutScreen();
}

void Tbm2DPlot::LayoutScreen() { PaintBox_.Layout(PaintBox_.ClientWidth(), PaintBox_.ClientHeight()); }

void Tbm2DPlot::PaintAll(plat::Canvas& canvas) {
  // Selected first so that the callback and the frame both draw on this canvas.
  PaintBox_.SelectCanvas(canvas);
  if (DrawCallback)
    DrawCallback();
  else
    PaintBox_.FormPaint();
}

void Tbm2DPlot::PaintScreen(plat::Canvas& canvas) {
  try {
    PaintAll(canvas);
    // A paint that succeeds forgets the last error, so the same error seen again later is reported
    // anew.
    ReportedError_.clear();
  } catch (const std::exception& error) {
    // The screen canvas returns before the report so that the paint box measures on the screen
    // again.
    PaintBox_.SelectCanvas(Screen_);
    const std::string message = error.what();
    if (message == ReportedError_) return;
    ReportedError_ = message;
    if (OnPaintError) OnPaintError(message);
    return;
  }
  PaintBox_.SelectCanvas(Screen_);
}

void Tbm2DPlot::RestoreScreen() {
  PaintBox_.Printing = false;
  PaintBox_.SelectCanvas(Screen_);
  LayoutScreen();
}

void Tbm2DPlot::PaintDevice(plat::Canvas& canvas) {
  // The guard restores the screen even if painting throws.
  const rtl::ScopeExit restore([this] { RestoreScreen(); });
  PaintBox_.SelectCanvas(canvas);
  // Laid out at the window's size, but now against the device canvas and its resolution.
  LayoutScreen();
  PaintAll(canvas);
}

plat::Orientation Tbm2DPlot::PageOrientation() const {
  return Parts().PageOrientation == 0 ? plat::Orientation::Portrait : plat::Orientation::Landscape;
}

void Tbm2DPlot::Print(plat::Printer& printer, const std::string& title) { PrintPages(printer, title, false); }

void Tbm2DPlot::PrintEveryPage(plat::Printer& printer, const std::string& title) { PrintPages(printer, title, true); }

namespace {

// A printer's document: each page after the first begins a new sheet.
class TPrinterPages : public TbmPageSink {
 public:
  explicit TPrinterPages(plat::Printer& printer) : printer_(printer) {}
  Page BeginPage(const TbmPageNumber&) override {
    // Only pages after the first start a new sheet.
    if (started_) printer_.NewPage();
    started_ = true;
    return {printer_.PageCanvas(), printer_.PageWidth(), printer_.PageHeight()};
  }

 private:
  plat::Printer& printer_;
  bool started_ = false;
};

}  // namespace

void Tbm2DPlot::PrintPages(plat::Printer& printer, const std::string& title, bool everyPage) {
  const rtl::ScopeExit restore([this] { RestoreScreen(); });
  printer.SetOrientation(PageOrientation());
  PaintBox_.Printing = true;
  // A failed BeginDoc returns before the abort guard exists, so Abort is not called; the restore
  // guard still runs.
  if (!printer.BeginDoc(title)) return;
  rtl::ScopeFail abort([&printer] { printer.Abort(); });
  TPrinterPages pages(printer);
  if (everyPage) {
    PaintEveryPage(pages);
  } else {
    PaintShownPage(pages);
  }
  // Dismissed only after every page is painted, so Abort runs only when painting throws.
  abort.Dismiss();
  printer.EndDoc();
}

void Tbm2DPlot::PaintShownPage(TbmPageSink& sink) {
  const rtl::ScopeExit restore([this] { RestoreScreen(); });
  const int groups = std::max(GroupCount_, 1);
  const int group = ByGroupValue();
  PaintPage(sink, {group, groups, ShownPage(), PageCount(group)});
}

std::vector<TbmPageNumber> Tbm2DPlot::EveryPage() const {
  std::vector<TbmPageNumber> numbers;
  const int groups = std::max(GroupCount_, 1);
  for (int group = 1; group <= groups; ++group) {
    const int pages = PageCount(group);
    for (int page = 1; page <= pages; ++page) numbers.push_back({group, groups, page, pages});
  }
  return numbers;
}

void Tbm2DPlot::PaintEveryPage(TbmPageSink& sink) {
  // The group and page are captured before the loop changes them and are shown again afterwards.
  const rtl::ScopeExit restore([this, group = GroupValue_, page = ShownPage()] {
    GroupValue_ = group;
    ShowPage(page);
    RestoreScreen();
  });
  for (const TbmPageNumber& number : EveryPage()) {
    GroupValue_ = number.group;
    ShowPage(number.page);
    PaintPage(sink, number);
  }
}

void Tbm2DPlot::PaintPage(TbmPageSink& sink, const TbmPageNumber& number) {
  const TbmPageSink::Page page = sink.BeginPage(number);
  // Set here because PaintEveryPage and PaintShownPage can be called without PrintPages.
  PaintBox_.Printing = true;
  PaintBox_.SelectCanvas(page.canvas);
  // A new sheet keeps no clip of the one before.
  page.canvas.RemoveClip();
  // Each page is laid out for its own pixel size, so pages of another size get their own layout.
  PaintBox_.Layout(page.width, page.height);
  PaintAll(page.canvas);
  sink.EndPage();
}
