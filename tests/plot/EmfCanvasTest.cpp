// The metafile canvas: the header (description, bounds, totals), the records
// of a whole plot checked one by one against the same plot on the recording
// canvas, the drawing objects, clipping, its end, and a conversion by an
// office suite where one is installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EmfReader.h"
#include "PlotSample.h"
#include "platform/emf/EmfCanvas.h"
#include "platform/record/RecordingCanvas.h"
#include "rtl/Format.h"
#include "tests/support/ArtefactFolder.h"

namespace {

namespace fs = std::filesystem;

// The sample plot's size in pixels; the header test takes its expected frame and bounds from these
// two values.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The path is under the artefact folder's plot subfolder, and the folder is created first so a
// file can be written there.
std::string ArtefactPath(const std::string& name) {
  const fs::path folder = testsupport::ArtefactFolder() / "plot";
  fs::create_directories(folder);
  return (folder / name).string();
}

// Each point adds a space and then x,y, so the points (1,2) and (3,4) give " 1,2 3,4"; Drawn
// builds its point lists the same way, so the two sides compare as plain strings.
std::string Pts(const std::vector<plat::Point>& points) {
  std::string s;
  for (const auto& p : points) s += rtl::Format(" %d,%d", p.x, p.y);
  return s;
}

std::string RectText(const char* what, int l, int t, int r, int b) {
  return rtl::Format("%s %d,%d,%d,%d", what, l, t, r, b);
}

// What the recording canvas saw, in the terms of the metafile's records.
std::vector<std::string> Expected(const plat::RecordingCanvas& canvas) {
  std::vector<std::string> out;
  for (const plat::CanvasOp& op : canvas.Ops()) {
    const auto& r = op.rect;
    switch (op.kind) {
      case plat::OpKind::Line: out.push_back("Line" + Pts(op.points)); break;
      case plat::OpKind::Polyline: out.push_back("Polyline" + Pts(op.points)); break;
      case plat::OpKind::Polygon: out.push_back("Polygon" + Pts(op.points)); break;
      case plat::OpKind::Rectangle: out.push_back(RectText("Rect", r.left, r.top, r.right, r.bottom)); break;
      // A fill's rectangle from the recording canvas must be one smaller on the right and bottom
      // than the metafile Rect that draws it, so a fill of 10,10,19,19 compares as Rect
      // 10,10,20,20.
      case plat::OpKind::FillRect: out.push_back(RectText("Rect", r.left, r.top, r.right + 1, r.bottom + 1)); break;
      case plat::OpKind::Ellipse: out.push_back(RectText("Ellipse", r.left, r.top, r.right, r.bottom)); break;
      case plat::OpKind::TextOut:
        // Only the first point is taken, as the text's reference point, to match the single point
        // Drawn reads from a text record.
        out.push_back(rtl::Format("Text %d,%d %s", op.points[0].x, op.points[0].y, op.text));
        break;
      case plat::OpKind::SetClip: out.push_back(RectText("Clip", r.left, r.top, r.right, r.bottom)); break;
      case plat::OpKind::RemoveClip: out.push_back("NoClip"); break;
      // Drawn never produces this string, so a TextRect in the sample plot would make the
      // comparison fail; the clip and text records that stand for a TextRect are checked by the
      // TextRect test instead.
      case plat::OpKind::TextRect: out.push_back("TextRect"); break;
      // Drawn through the records above on a metafile; the plots here use none of them.
      case plat::OpKind::TextCentred:
      case plat::OpKind::Pixel:
      case plat::OpKind::FocusRect:
      // Drawn writes nothing like ToString's text, so any of these in the plot shows up as a
      // difference.
      case plat::OpKind::Picture: out.push_back(plat::ToString(op)); break;
    }
  }
  return out;
}

// The drawing and clipping records of a metafile, in the same terms.
std::vector<std::string> Drawn(const emf::Metafile& m) {
  std::vector<std::string> out;
  // The pen position a LineTo starts from; it stays 0,0 until the first MoveTo, so a LineTo before
  // any MoveTo reads as a line from the origin.
  std::pair<int, int> moveTo{0, 0};
  for (std::size_t i = 0; i < m.records.size(); ++i) {
    const emf::Record& r = m.records[i];
    // Offsets 8 to 20 hold the left, top, right and bottom that rectangle, ellipse and
    // clip-rectangle records carry right after their type and size.
    auto box = [&](const char* what) { return RectText(what, r.I32(8), r.I32(12), r.I32(16), r.I32(20)); };
    auto pts = [&] {
      std::string s;
      for (auto [x, y] : emf::PointsOf(r)) s += rtl::Format(" %d,%d", x, y);
      return s;
    };
    switch (r.type) {
      case emf::kMoveTo: moveTo = {r.I32(8), r.I32(12)}; break;
      case emf::kLineTo:
        out.push_back(rtl::Format("Line %d,%d %d,%d", moveTo.first, moveTo.second, r.I32(8), r.I32(12)));
        break;
      case emf::kPolygon:
      case emf::kPolygon16: out.push_back("Polygon" + pts()); break;
      case emf::kPolyline:
      case emf::kPolyline16: out.push_back("Polyline" + pts()); break;
      case emf::kRectangle: out.push_back(box("Rect")); break;
      case emf::kEllipse: out.push_back(box("Ellipse")); break;
      case emf::kTextA:
      case emf::kTextW: {
        const auto [at, text] = emf::TextOf(r);
        out.push_back(rtl::Format("Text %d,%d %s", at.first, at.second, text));
        break;
      }
      // A clip is a select-region record followed by an intersect record; the pair becomes one
      // Clip entry, and the loop steps past the intersect record. A select-region record with no
      // intersect after it reads as NoClip.
      case emf::kSelectClipRegion:
        if (i + 1 < m.records.size() && m.records[i + 1].type == emf::kIntersectClipRect) {
          const emf::Record& c = m.records[++i];
          out.push_back(RectText("Clip", c.I32(8), c.I32(12), c.I32(16), c.I32(20)));
        } else {
          out.push_back("NoClip");
        }
        break;
      // Object creation and selection, the header, the end record and other state records are
      // skipped, so only drawing and clipping are compared.
      default: break;
    }
  }
  return out;
}

// Keeps a metafile made in a test where a person can look at it.
emf::Metafile Kept(const std::string& bytes, const std::string& path) {
  // The file is written before parsing, so it is kept even when a later expectation fails.
  std::ofstream(path, std::ios::binary) << bytes;
  return emf::Parse(bytes);
}

// The sample plot made as a metafile, with the recording canvas as the
// reference for resolution and text metrics.
emf::Metafile WriteSample(const std::string& path) {
  // The reference is made at 96 by 96, the resolution the recording canvas in
  // RecordsFollowTheDrawingOneByOne also uses.
  plat::RecordingCanvas reference(96, 96);
  plat::EmfCanvas canvas(reference, kWidth, kHeight, "Morvapc", "saved plot");
  {
    // The box lives only inside this block, so it is gone before Finish ends the metafile.
    Tbm2DPaintBox box(canvas, kWidth, kHeight);
    const TbmStyleList styles = plotsample::MakeStyles();
    plotsample::Draw(box, styles, kWidth, kHeight);
  }
  return Kept(canvas.Finish(), path);
}

TEST(PlotMetafile, HeaderCarriesCreatorDescriptionBoundsAndTotals) {
  const std::string path = ArtefactPath("frame.emf");
  const emf::Metafile m = WriteSample(path);
  ASSERT_TRUE(m.wellFormed);
  EXPECT_EQ(m.Signature(), 0x464D4520u);  // " EMF"
  // The description is the creator, a NUL, the title and two more NULs, 20 characters in all;
  // Description keeps the NULs so every one of them is compared.
  EXPECT_EQ(m.Description(), std::string("Morvapc\0saved plot\0\0", 20));
  // The header's own byte total and record count must agree with what Parse found while walking
  // the records.
  EXPECT_EQ(m.TotalBytes(), m.bytes.size());
  EXPECT_EQ(m.RecordCount(), m.records.size());
  // 640 x 480 pixels of 320/1024 mm each, in hundredths of a millimetre.
  EXPECT_EQ(m.Frame(), (std::vector<std::int32_t>{0, 0, 20000, 15000}));
  // The bounds are in pixels and may be one off the canvas size on the right and bottom.
  const auto bounds = m.Bounds();
  EXPECT_EQ(bounds[0], 0);
  EXPECT_EQ(bounds[1], 0);
  EXPECT_NEAR(bounds[2], kWidth, 1);
  EXPECT_NEAR(bounds[3], kHeight, 1);
}

TEST(PlotMetafile, RecordsFollowTheDrawingOneByOne) {
  const emf::Metafile m = WriteSample(ArtefactPath("records.emf"));
  ASSERT_TRUE(m.wellFormed);
  // The same resolution as WriteSample's reference, so the two canvases are given the same plot.
  plat::RecordingCanvas recorded(96, 96);
  {
    Tbm2DPaintBox box(recorded, kWidth, kHeight);
    const TbmStyleList styles = plotsample::MakeStyles();
    // Clearing after the box and styles are made leaves only the operations of Draw itself for the
    // comparison.
    recorded.Clear();
    plotsample::Draw(box, styles, kWidth, kHeight);
  }
  const std::vector<std::string> expected = Expected(recorded);
  const std::vector<std::string> drawn = Drawn(m);
  // The size check keeps the comparison from passing on two nearly empty lists.
  ASSERT_GT(expected.size(), 100u);
  EXPECT_EQ(drawn, expected);
  for (const emf::Record& r : m.records) EXPECT_NE(r.type, emf::kSetMiterLimit) << "a clip marker was left";
}

TEST(PlotMetafile, PensBrushesAndFontsAreCreatedAsDrawn) {
  const emf::Metafile m = WriteSample(ArtefactPath("objects.emf"));
  bool dashedMaroonPen = false;
  bool navyCrossHatch = false;
  bool sansFont14 = false;
  for (const emf::Record& r : m.records) {
    // A pen record carries its style at offset 12 and its colour at 24; a brush record carries its
    // style at 12, its colour at 16 and its hatch at 20.
    if (r.type == emf::kCreatePen && r.U32(12) == 1 /* dash */ && r.U32(24) == 0x000080) dashedMaroonPen = true;
    if (r.type == emf::kCreateBrush && r.U32(12) == 2 /* hatched */ && r.U32(16) == 0x800000 &&
        r.U32(20) == 5 /* diagonal cross */)
      navyCrossHatch = true;
    // The font record's LOGFONT starts at offset 12 with the height; -19 is a character height of
    // 14 points at 96 dpi (14 × 96 / 72 = 18.67, rounded).
    if (r.type == emf::kCreateFont && r.I32(12) == -19) {
      std::string face;
      // The face name starts at offset 40, after the five 32-bit and eight one-byte LOGFONT
      // fields, and holds up to 32 UTF-16 units (64 bytes); the low byte of each unit is kept
      // until the first NUL.
      for (std::size_t i = 40; i < 40 + 64 && r.data.at(i) != 0; i += 2) face += static_cast<char>(r.data.at(i));
      if (face == plotsample::kFont) sansFont14 = true;
    }
  }
  EXPECT_TRUE(dashedMaroonPen);
  EXPECT_TRUE(navyCrossHatch);
  EXPECT_TRUE(sansFont14);
}

TEST(PlotMetafile, TextRectClipsToItsRectangleAndRestoresTheClip) {
  const std::string path = ArtefactPath("textrect.emf");
  plat::RecordingCanvas reference(96, 96);
  // A 100 by 100 metafile with no sample plot, so the output holds only what the two TextRect
  // calls write.
  plat::EmfCanvas canvas(reference, 100, 100, "Morvapc", "saved plot");
  canvas.SetBrush({plat::clBlack, plat::BrushStyle::Clear});
  // With no clip set, the text rectangle becomes the clip and is removed afterwards: Clip
  // 0,0,30,10, the text, then NoClip.
  canvas.TextRect({0, 0, 30, 10}, 2, 1, "cut");
  canvas.SetClipRect({5, 5, 60, 60});
  // Inside the clip 5,5,60,60, the text rectangle 20,20,90,30 is intersected with it, giving
  // 20,20,60,30, and the outer clip is set again after the text.
  canvas.TextRect({20, 20, 90, 30}, 21, 21, "inner");
  EXPECT_EQ(Drawn(Kept(canvas.Finish(), path)),
            (std::vector<std::string>{"Clip 0,0,30,10", "Text 2,1 cut", "NoClip", "Clip 5,5,60,60", "Clip 20,20,60,30",
                                      "Text 21,21 inner", "Clip 5,5,60,60"}));
}

// A metafile ends once: drawing after Finish draws nothing, and a second
// Finish gives nothing.
TEST(PlotMetafile, EndsOnce) {
  plat::RecordingCanvas reference;
  plat::EmfCanvas canvas(reference, 10, 10, "Morvapc", "saved plot");
  canvas.Line(0, 0, 5, 5);
  const emf::Metafile m = emf::Parse(canvas.Finish());
  ASSERT_TRUE(m.wellFormed);
  canvas.Line(5, 5, 9, 9);
  EXPECT_EQ(canvas.Finish(), "");
  EXPECT_EQ(Drawn(m), std::vector<std::string>{"Line 0,0 5,5"});
}

TEST(PlotMetafile, OpensInAnOfficeSuite) {
  // command -v fails when the program is not on the path, and the test then skips instead of
  // failing.
  if (std::system("command -v libreoffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "libreoffice is not installed";
  const std::string path = ArtefactPath("converted.emf");
  WriteSample(path);
  const std::string outDir = ArtefactPath("converted");
  // Removes the output of an earlier run, so the exists check below can only see this run's
  // picture.
  fs::remove_all(outDir);
  // The separate user installation lives in a folder named after the output folder with -profile
  // added, and timeout stops a conversion that runs longer than 120 seconds.
  const std::string command = "timeout 120 libreoffice -env:UserInstallation=file://" + outDir +
                              "-profile --headless --convert-to png --outdir " + outDir + " " + path +
                              " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // The converter names its output after the input file, so converted.emf becomes converted.png.
  const fs::path png = fs::path(outDir) / "converted.png";
  ASSERT_TRUE(fs::exists(png));
  // The picture must be larger than 2000 bytes, not merely present.
  EXPECT_GT(fs::file_size(png), 2000u);
}

}  // namespace
