/*
 * Draws through libEMF onto a device context whose metafile goes into a memory buffer, and hands
 * the finished bytes back from Finish. Impl owns the context, the stream and the GDI pen, brush
 * and font, and makes a new object only when the canvas's current one differs from the last one
 * selected. Each clip change becomes a numbered miter-limit record plus an entry in clipChanges;
 * Finish closes the context and the stream, then PutClipRecords swaps each marker for clipping
 * records. Drawing calls do nothing once the context is closed.
 */
#include "platform/emf/EmfCanvas.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/DisplayText.h"
#include "rtl/Exception.h"

// libEMF's headers define macros that collide with ordinary names; they come
// last and the collisions are undone.
#include <emf.h>
#undef RGB
#undef min
#undef max
#undef TextOut

namespace plat {

namespace {

// libEMF's reference device: 1024 pixels over 320 millimetres.
constexpr long kDevicePixels = 1024;
constexpr long kDeviceHundredthsMm = 32000;

// Byte offsets of the header's total file size and record count, which PutClipRecords rewrites
// once markers have been replaced.
constexpr std::size_t kHeaderBytesOffset = 48;
constexpr std::size_t kHeaderRecordsOffset = 52;
// The region mode that makes the selected region replace the clip.
constexpr std::uint32_t kRgnCopy = 5;

// Little-endian, as the metafile's fields are stored; the caller keeps at + 3 inside d.
std::uint32_t ReadU32(const std::vector<unsigned char>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
         static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

void PutU32(std::vector<unsigned char>& d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

void AppendU32(std::vector<unsigned char>& d, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Resets the clip to none, then, for a clip rectangle, intersects with it.
int AppendClipRecords(std::vector<unsigned char>& out, const std::optional<Rect>& clip) {
  // The first record is 16 bytes: type, size, a region data length of 0 and the mode.
  AppendU32(out, EMR_EXTSELECTCLIPRGN);
  AppendU32(out, 16);
  AppendU32(out, 0);  // no region data: back to the default clip
  AppendU32(out, kRgnCopy);
  if (!clip) return 1;
  // 24 bytes: type, size and the four edges.
  AppendU32(out, EMR_INTERSECTCLIPRECT);
  AppendU32(out, 24);
  for (int v : {clip->left, clip->top, clip->right, clip->bottom}) AppendU32(out, static_cast<std::uint32_t>(v));
  // The count, 1 or 2, feeds the header's record total.
  return 2;
}

// Replaces each clip marker (a miter-limit record holding the number of a clip
// change) by the clipping records of that change and fixes the header's totals.
std::vector<unsigned char> PutClipRecords(const std::vector<unsigned char>& in,
                                          const std::vector<std::optional<Rect>>& clips) {
  std::vector<unsigned char> out;
  out.reserve(in.size() + clips.size() * 32);
  std::uint32_t records = 0;
  std::size_t at = 0;
  // Each record starts with its type and its byte size, and the walk moves by that size; a size
  // below 8, or one running past the end, would misplace every later record and is rejected.
  while (at + 8 <= in.size()) {
    const std::uint32_t type = ReadU32(in, at);
    const std::uint32_t size = ReadU32(in, at + 4);
    if (size < 8 || at + size > in.size()) throw rtl::EInOutError("Malformed metafile record");
    // A marker is a 12-byte miter-limit record whose value is a 1-based index into clips;
    // miter-limit records of other values or sizes are copied as they are. Example: with clips
    // {none, 0,0,50,50}, marker 1 becomes one reset record and marker 2 a reset plus an
    // intersection, three records for two markers.
    const std::uint32_t marker = type == EMR_SETMITERLIMIT && size == 12 ? ReadU32(in, at + 8) : 0;
    if (marker >= 1 && marker <= clips.size()) {
      records += static_cast<std::uint32_t>(AppendClipRecords(out, clips[marker - 1]));
    } else {
      out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(at),
                 in.begin() + static_cast<std::ptrdiff_t>(at + size));
      ++records;
    }
    at += size;
  }
  // The header is the first record; its size and count fields must lie within the output before
  // they are patched.
  if (out.size() < kHeaderRecordsOffset + 4) throw rtl::EInOutError("Malformed metafile header");
  PutU32(out, kHeaderBytesOffset, static_cast<std::uint32_t>(out.size()));
  PutU32(out, kHeaderRecordsOffset, records);
  return out;
}

int PenStyleCode(const Pen& pen) {
  if (pen.style == PenStyle::Clear) return PS_NULL;
  if (pen.width > 1) return PS_SOLID;  // wide pens draw solid
  switch (pen.style) {
    case PenStyle::Dash: return PS_DASH;
    case PenStyle::Dot: return PS_DOT;
    case PenStyle::DashDot: return PS_DASHDOT;
    case PenStyle::DashDotDot: return PS_DASHDOTDOT;
    default: return PS_SOLID;
  }
}

LOGBRUSH ToLogBrush(const Brush& brush) {
  LOGBRUSH lb{};
  lb.lbColor = brush.color;
  switch (brush.style) {
    case BrushStyle::Solid: lb.lbStyle = BS_SOLID; break;
    case BrushStyle::Clear: lb.lbStyle = BS_NULL; break;
    // Every remaining style is a hatch; one not named below becomes the diagonal cross.
    default:
      lb.lbStyle = BS_HATCHED;
      lb.lbHatch = brush.style == BrushStyle::Horizontal  ? HS_HORIZONTAL
                   : brush.style == BrushStyle::Vertical  ? HS_VERTICAL
                   : brush.style == BrushStyle::FDiagonal ? HS_FDIAGONAL
                   : brush.style == BrushStyle::BDiagonal ? HS_BDIAGONAL
                   : brush.style == BrushStyle::Cross     ? HS_CROSS
                                                          : HS_DIAGCROSS;
  }
  return lb;
}

std::vector<POINT> ToPoints(const std::vector<Point>& points) {
  std::vector<POINT> out;
  out.reserve(points.size());
  for (const Point& p : points) out.push_back(POINT{p.x, p.y});
  return out;
}

// The edge-wise overlap of two rectangles, used to narrow a clip.
Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

// Holds the state the canvas methods share: the stream and its buffer, the device context, and the
// last pen, brush, font and text colour selected into it, so repeated drawing with the same
// settings writes no new object records.
struct EmfCanvas::Impl {
  // The library writes the metafile into memory.
  char* bytes = nullptr;
  // open_memstream sets bytes and size; they are final only after the stream is closed, and bytes
  // is released with std::free.
  std::size_t size = 0;
  std::FILE* stream = nullptr;
  HDC dc = 0;
  int dpiX = 96;
  int dpiY = 96;
  // Empty until first use, so the first drawing call always selects its own object.
  std::optional<Pen> pen;
  HPEN hpen = 0;
  std::optional<Brush> brush;
  HBRUSH hbrush = 0;
  std::optional<Font> font;
  HFONT hfont = 0;
  std::optional<Color> textColor;
  std::optional<Rect> clip;
  // The clip in force at each marker, in order; marker n refers to element n - 1.
  std::vector<std::optional<Rect>> clipChanges;

  // The context is closed before its stream, since closing it writes the metafile's last records
  // to the stream; only then is the buffer freed.
  ~Impl() {
    try {
      CloseDc();
    } catch (...) {  // a metafile dropped unfinished: nothing to report, nothing written
    }
    CloseStream();
    std::free(bytes);
  }

  void UsePen(const Pen& p) {
    if (pen == p) return;
    HPEN h = CreatePen(PenStyleCode(p), p.width, p.color);
    // The new object is selected before the old one is deleted, so the context never holds a
    // deleted object; brush and font follow the same order.
    SelectObject(dc, h);
    if (hpen) DeleteObject(hpen);
    hpen = h;
    pen = p;
  }

  void UseBrush(const Brush& b) {
    if (brush == b) return;
    const LOGBRUSH lb = ToLogBrush(b);
    HBRUSH h = CreateBrushIndirect(&lb);
    SelectObject(dc, h);
    if (hbrush) DeleteObject(hbrush);
    hbrush = h;
    brush = b;
  }

  void UseFont(const Font& f) {
    if (font != f) {
      // Points to pixels, rounded to nearest: 10 points at 96 dpi give (960 + 36) / 72 = 13. The
      // negative height asks for that character height rather than the cell height.
      const int height = static_cast<int>((static_cast<long>(f.size) * dpiY + 36) / 72);
      HFONT h =
          CreateFontA(-height, 0, f.angle, 0, (f.style & fsBold) ? FW_BOLD : FW_NORMAL, (f.style & fsItalic) != 0,
                      (f.style & fsUnderline) != 0, (f.style & fsStrikeOut) != 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, f.name.c_str());
      SelectObject(dc, h);
      if (hfont) DeleteObject(hfont);
      hfont = h;
      font = f;
    }
    // The text colour is tracked on its own, since it is a setting of the context, not of the font
    // object.
    if (textColor != f.color) {
      SetTextColor(dc, f.color);
      textColor = f.color;
    }
  }

  void MarkClipChange() {
    clipChanges.push_back(clip);
    FLOAT previous = 0;
    // The miter limit carries the count after the push, so the first marker holds 1 and matches
    // clipChanges[0]; the previous value is not used.
    SetMiterLimit(dc, static_cast<FLOAT>(clipChanges.size()), &previous);
  }

  // Ends the metafile and lets go of the drawing objects; false when the library failed.
  bool CloseDc() {
    if (!dc) return true;
    // Stock objects are selected first, so the canvas's own objects are out of the context when
    // they are deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    for (HGDIOBJ h : {static_cast<HGDIOBJ>(hpen), static_cast<HGDIOBJ>(hbrush), static_cast<HGDIOBJ>(hfont)})
      if (h) DeleteObject(h);
    hpen = 0;
    hbrush = 0;
    hfont = 0;
    HENHMETAFILE mf = CloseEnhMetaFileWithFILE(dc);
    // dc is cleared even on failure, which makes later drawing calls and a second Finish return at
    // once.
    dc = 0;
    if (!mf) return false;
    // Only the bytes written to the stream are kept; the handle is released.
    DeleteEnhMetaFile(mf);
    return true;
  }

  // Closes the memory stream; its bytes stay in `bytes`.
  bool CloseStream() {
    if (!stream) return true;
    const bool closed = std::fclose(stream) == 0;
    stream = nullptr;
    return closed;
  }
};

EmfCanvas::EmfCanvas(Canvas& reference, int width, int height, std::string_view creator, std::string_view title)
    : impl_(std::make_unique<Impl>()), reference_(reference) {
  Impl& m = *impl_;
  m.dpiX = reference.DpiX();
  m.dpiY = reference.DpiY();
  std::string description(creator);
  description += '\0';
  description += title;
  description += '\0';
  description += '\0';
  // Frame in hundredths of a millimetre: a width of 1024 pixels gives 1024 × 32000 / 1024 = 32000,
  // that is 320 mm.
  const RECT frame{0, 0, static_cast<LONG>(width * kDeviceHundredthsMm / kDevicePixels),
                   static_cast<LONG>(height * kDeviceHundredthsMm / kDevicePixels)};
  // When the stream cannot open, dc stays 0 and the constructor throws; the Impl destructor then
  // frees what was made.
  m.stream = open_memstream(&m.bytes, &m.size);
  if (m.stream) m.dc = CreateEnhMetaFileWithFILEA(0, m.stream, &frame, description.c_str());
  if (!m.dc) throw rtl::EInOutError("Cannot create the metafile");
  // Text draws without a background box of its own; TextOut fills the background with the brush
  // instead.
  SetBkMode(m.dc, TRANSPARENT);
}

EmfCanvas::~EmfCanvas() = default;

std::string EmfCanvas::Finish() {
  Impl& m = *impl_;
  // Already finished: nothing more to give.
  if (!m.dc) return {};
  bool made = false;
  try {
    // An exception from closing counts as a failure, but the stream is still closed below, so the
    // buffer is settled before the throw.
    made = m.CloseDc();
  } catch (const std::exception&) {
  }
  // CloseStream sits first in the expression, so a false made never skips it.
  made = m.CloseStream() && made;
  if (!made) throw rtl::EInOutError("Cannot write the metafile");
  // The bytes are copied into a vector for the rewrite; the buffer itself stays with Impl until
  // Impl is destroyed.
  const std::vector<unsigned char> out =
      PutClipRecords(std::vector<unsigned char>(m.bytes, m.bytes + m.size), m.clipChanges);
  return std::string(out.begin(), out.end());
}

int EmfCanvas::DpiX() const { return impl_->dpiX; }
int EmfCanvas::DpiY() const { return impl_->dpiY; }

Size EmfCanvas::TextExtent(std::string_view text) const {
  // The reference canvas measures the text in this canvas's font; its own font is put back
  // afterwards.
  const Font saved = reference_.GetFont();
  reference_.SetFont(GetFont());
  const Size extent = reference_.TextExtent(text);
  reference_.SetFont(saved);
  return extent;
}

void EmfCanvas::Line(int x1, int y1, int x2, int y2) {
  if (!impl_->dc) return;
  impl_->UsePen(GetPen());
  MoveToEx(impl_->dc, x1, y1, nullptr);
  LineTo(impl_->dc, x2, y2);
}

void EmfCanvas::Polyline(const std::vector<Point>& points) {
  if (!impl_->dc || points.empty()) return;
  impl_->UsePen(GetPen());
  const std::vector<POINT> pts = ToPoints(points);
  ::Polyline(impl_->dc, pts.data(), static_cast<INT>(pts.size()));
}

void EmfCanvas::Polygon(const std::vector<Point>& points) {
  if (!impl_->dc || points.empty()) return;
  impl_->UsePen(GetPen());
  impl_->UseBrush(GetBrush());
  const std::vector<POINT> pts = ToPoints(points);
  ::Polygon(impl_->dc, pts.data(), static_cast<INT>(pts.size()));
}

void EmfCanvas::Rectangle(const Rect& r) {
  if (!impl_->dc) return;
  impl_->UsePen(GetPen());
  impl_->UseBrush(GetBrush());
  ::Rectangle(impl_->dc, r.left, r.top, r.right, r.bottom);
}

void EmfCanvas::Ellipse(const Rect& r) {
  if (!impl_->dc) return;
  impl_->UsePen(GetPen());
  impl_->UseBrush(GetBrush());
  ::Ellipse(impl_->dc, r.left, r.top, r.right, r.bottom);
}

void EmfCanvas::FillRect(const Rect& r) {
  // A clear brush fills nothing.
  if (!impl_->dc || GetBrush().style == BrushStyle::Clear) return;
  // Without an outline a rectangle leaves out its right and bottom edges.
  impl_->UsePen({GetBrush().color, PenStyle::Clear, 1});
  impl_->UseBrush(GetBrush());
  ::Rectangle(impl_->dc, r.left, r.top, r.right + 1, r.bottom + 1);
}

void EmfCanvas::TextOut(int x, int y, std::string_view text) {
  if (!impl_->dc) return;
  // The context draws text transparently, so a brush that is not clear paints the text's box
  // first, sized by the reference canvas.
  if (GetBrush().style != BrushStyle::Clear) {
    const Size extent = TextExtent(text);
    FillRect({x, y, x + extent.cx, y + extent.cy});
  }
  impl_->UseFont(GetFont());
  // Converted with DisplayUtf16 and written through the wide text call.
  const std::u16string wide = DisplayUtf16(text);
  TextOutW(impl_->dc, x, y, reinterpret_cast<LPCWSTR>(wide.c_str()), static_cast<INT>(wide.size()));
}

void EmfCanvas::TextRect(const Rect& r, int x, int y, std::string_view text) {
  if (!impl_->dc) return;
  const std::optional<Rect> saved = impl_->clip;
  // Narrows the current clip to r, or takes r when there is none; the marker records that clip.
  impl_->clip = saved ? Intersection(*saved, r) : r;
  impl_->MarkClipChange();
  if (GetBrush().style != BrushStyle::Clear) FillRect(r);
  const Brush brush = GetBrush();
  // The brush is made clear while the text draws, so TextOut does not fill its own box over r; it
  // is restored after.
  SetBrush({brush.color, BrushStyle::Clear});
  TextOut(x, y, text);
  SetBrush(brush);
  // The earlier clip is restored and marked again, so each TextRect adds two markers.
  impl_->clip = saved;
  impl_->MarkClipChange();
}

void EmfCanvas::SetClipRect(const Rect& r) {
  if (!impl_->dc) return;
  // Replaces any earlier clip rather than intersecting with it.
  impl_->clip = r;
  impl_->MarkClipChange();
}

void EmfCanvas::RemoveClip() {
  if (!impl_->dc) return;
  impl_->clip.reset();
  impl_->MarkClipChange();
}

}  // namespace plat
