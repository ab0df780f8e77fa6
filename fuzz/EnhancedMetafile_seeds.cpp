// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of EnhancedMetafile_fuzz into the folder given: metafiles made by our
// recording and page metafiles with every kind of record they write, tags and a picture.
#include "platform/EmfRecords.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafileCanvas.h"
#include "styles/nEmf.h"
#include "styles/nEmfTag.h"
#include "styles/nMeta.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <iostream>

namespace {

// Both the recording and the page canvases in main run through this one sequence, so each seed
// holds the same drawing. Order matters: a selected pen, brush, font or mix mode stays in force
// for the calls after it.
void DrawAll(platform::DeviceContext& canvas) {
    WriteEmfTag(canvas, "id=12,box=0,0,100,80");
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Dash, 4, platform::RgbColour(0, 0, 255)});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Hatched, platform::RgbColour(0, 128, 0),
                                           platform::HatchStyle::Cross});
    canvas.Rectangle(10, 10, 200, 120);
    canvas.Ellipse(220, 10, 400, 120);
    // The rings lie end to end in one array and counts splits them: points 0 to 2 form the first,
    // 3 to 6 the second. The counts must add up to the array's 7 points.
    const platform::CanvasPoint rings[7] = {{0, 0},   {90, 0},  {45, 80}, {30, 20},
                                            {60, 20}, {45, 50}, {40, 40}};
    const int counts[2] = {3, 4};
    canvas.SelectPen(
        platform::PenSpec{platform::PenStyle::Solid, 9, 0, platform::PenCap::Flat, platform::PenJoin::Miter});
    canvas.PolyPolygon(rings, counts, 2);
    // The x values lie outside -32768 to 32767, so a record with 16-bit points cannot hold this
    // line.
    const platform::CanvasPoint far[2] = {{-70000, 5}, {70000, 5}};
    canvas.Polyline(far, 2);
    WriteEmfTag(canvas, "end");
    platform::FontSpec font;
    font.height = -30;
    font.escapement = 450;
    font.face = "Arial";
    canvas.SelectFont(font);
    canvas.SetTextAlign(platform::AlignCentre | platform::AlignBaseline | platform::AlignUpdatePosition);
    canvas.TextOut(100, 200, "Ring road");
    // Pairs with RestoreState(-1) below, which goes back to the latest saved state and so drops
    // the clip and the transform set in between.
    canvas.SaveState();
    canvas.BeginPath();
    canvas.MoveTo(0, 0);
    canvas.LineTo(300, 0);
    canvas.LineTo(150, 300);
    canvas.CloseFigure();
    canvas.EndPath();
    canvas.SelectClipPath(platform::ClipCombine::And);
    canvas.IntersectClipRect(0, 0, 250, 250);
    // A quarter turn with a shift of 100, 100. It comes after the clipping calls and before the
    // picture, so it turns only the picture.
    canvas.ModifyWorldTransform(platform::WorldTransform{0, 1, -1, 0, 100, 100},
                                platform::TransformCombine::LeftMultiply);
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(200, 10, 10));
    // Each of the 3 x 2 pixels is stretched to 20 x 20 units.
    canvas.StretchImage(0, 0, 60, 40, picture);
    canvas.RestoreState(-1);
    canvas.RemoveClip();
    canvas.SetMixMode(platform::MixNot);
    canvas.BeginPath();
    canvas.Rectangle(300, 150, 380, 220);
    canvas.EndPath();
    canvas.StrokeAndFillPath();
    // Written directly as a comment, not through WriteEmfTag; size() leaves out the terminating
    // zero.
    const std::string pen = "VALID PEN";
    canvas.Comment(reinterpret_cast<const uint8_t*>(pen.data()), pen.size());
}

// Records of other writers that our recording never makes: arcs, rounded rectangles, regions,
// poly-draw figures, a user-style pen and a run-length coded bitmap.
bool WriteForeignRecords(const std::string& path) {
    using namespace platform;
    // The records are gathered here first because the header, which precedes them in the file,
    // must state their number.
    ByteWriter body;
    uint32_t records = 0;
    const auto add = [&](const auto& record) {
        record.Write(body);
        ++records;
    };
    add(EmrCreateBrushRecord{1, EmfBrushSolid, RgbColour(255, 0, 0), 0});
    add(EmrValue{EmrSelectObject, 1});
    EmrExtCreatePenRecord pen;
    pen.handle = 2;
    pen.style = EmfPenGeometric | EmfPenUserStyle;
    pen.width = 10;
    // Lengths alternate between dash and gap: 40 drawn, 20 left out, 10 drawn, 20 left out.
    pen.dashes = {40, 20, 10, 20};
    add(pen);
    add(EmrValue{EmrSelectObject, 2});
    add(EmrArcRecord{EmrPie, {0, 0, 400, 400}, {400, 200}, {200, 0}});
    // The direction is drawing state: the pie above is drawn with the default one, the chord and
    // the arc below with this one.
    add(EmrValue{EmrSetArcDirection, 2});
    add(EmrArcRecord{EmrChord, {500, 0, 900, 400}, {900, 200}, {500, 200}});
    add(EmrArcRecord{EmrArcTo, {0, 500, 400, 900}, {400, 700}, {0, 700}});
    add(EmrAngleArcRecord{{700, 700}, 150, 30, 270});
    add(EmrRoundRectRecord{{500, 500, 900, 900}, {100, 80}});
    // The fill and the frame name brush handle 1, created above; the invert and paint records that
    // follow need no handle and pass 0.
    add(EmrRegionRecord{EmrFillRgn, {}, 1, {}, {{0, 0, 100, 100}, {100, 0, 150, 50}}});
    add(EmrRegionRecord{EmrFrameRgn, {}, 1, {20, 20}, {{200, 200, 400, 400}}});
    add(EmrRegionRecord{EmrInvertRgn, {}, 0, {}, {{300, 300, 500, 500}}});
    add(EmrRegionRecord{EmrPaintRgn, {}, 0, {}, {{600, 600, 700, 700}}});
    // Points and types run in parallel, seven of each: a closed triangle, then a move and one
    // Bezier curve, which takes three points.
    add(EmrPolyDrawRecord{EmrPolyDraw16,
                          {},
                          {{10, 10}, {90, 10}, {90, 90}, {100, 100}, {150, 50}, {200, 150}, {250, 100}},
                          {EmrPolyDrawRecord::kMoveTo, EmrPolyDrawRecord::kLineTo,
                           EmrPolyDrawRecord::kLineTo | EmrPolyDrawRecord::kCloseFigure,
                           EmrPolyDrawRecord::kMoveTo, EmrPolyDrawRecord::kBezierTo,
                           EmrPolyDrawRecord::kBezierTo, EmrPolyDrawRecord::kBezierTo}});
    {
        // A 4 x 2 run-length coded bitmap of 8 bits per pixel with a palette of two colours.
        const uint8_t codes[] = {2, 1, 2, 0, 0, 0, 0, 4, 1, 0, 1, 0, 0, 1};
        // 40 bytes of bitmap header plus two palette entries of 4 bytes.
        const uint32_t infoSize = 48;
        EmfRecordWriter record(body, EmrStretchDIBits);
        for (const int32_t value : {0, 0, 400, 200, 0, 0, 0, 0, 4, 2})
            body.I32(value);
        // The fixed part of the record: 8 bytes of type and size, then 18 values of 4 bytes. The
        // bitmap header starts there, and the pixel codes at 80 + 48 = 128.
        body.U32(80);
        body.U32(infoSize);
        body.U32(80 + infoSize);
        body.U32(sizeof codes);
        body.U32(0);
        body.U32(0x00CC0020);
        body.I32(400);
        body.I32(200);
        for (const uint32_t value : {40u, 4u, 2u})
            body.U32(value);
        body.U16(1);
        body.U16(8);
        // The used-colour count of 2 must match the palette closing this list; left at 0, it would
        // mean 256 entries at 8 bits. Palette entries keep blue in the lowest byte, so 0x000000FF
        // is blue, not red.
        for (const uint32_t value :
             {1u, static_cast<uint32_t>(sizeof codes), 0u, 0u, 2u, 0u, 0x00FFFFFFu, 0x000000FFu})
            body.U32(value);
        body.Raw(codes, sizeof codes);
        // This record bypasses add, so it is counted by hand.
        ++records;
    }
    EmfHeader header;
    // The frame is in hundredths of a millimetre: 10000 is 100 mm, the full width of the
    // 1000-pixel device below, at 10 pixels per millimetre.
    header.frame = {0, 0, 10000, 10000};
    header.device = {1000, 1000};
    header.millimetres = {100, 100};
    // Handles 1 and 2 plus slot 0, which the format reserves.
    header.handles = 3;
    // The two extra are the header itself and the end-of-file record.
    header.records = records + 2;
    ByteWriter out;
    header.Write(out);
    out.Raw(body.Bytes().data(), body.Size());
    EmrEndOfFile().Write(out);
    // Offset 48 of the header holds the file's size in bytes, known only once the last record is
    // written.
    out.PatchU32(48, static_cast<uint32_t>(out.Size()));
    EnhancedMetafile metafile;
    std::string message;
    // Nothing is saved unless our own reader accepts the bytes.
    return metafile.LoadFromBytes(out.Bytes().data(), out.Size(), path, message) &&
           metafile.SaveToFile(path, message);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: EnhancedMetafile_seeds <corpus folder>\n";
        return 2;
    }
    // Must come before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    const std::string folder = std::string(argv[1]) + "/";
    bool written = true;
    for (const bool yUp : {false, true}) {
        Temf metafile;
        metafile.YAxisUp = yUp;
        metafile.SetWidthMm(50);
        metafile.SetHeightMm(30);
        DrawAll(metafile.Canvas());
        // The save stands left of && so that it still runs after an earlier one has failed.
        written = metafile.SaveToFile(folder + (yUp ? "recording-up.emf" : "recording.emf")) && written;
    }
    for (const int kind : {0, 1, 2}) {
        auto page = Tmeta::CreateForScreen();
        page->Scale = 10;
        page->Width = 40;
        page->Height = 30;
        page->MappingKind = kind;
        DrawAll(page->PageCanvas());
        written = page->SavePage(folder + "page-kind" + std::to_string(kind) + ".emf") && written;
    }
    written = SaveBlankEmf(folder + "blank.emf", 10, 10) && written;
    written = WriteForeignRecords(folder + "foreign-records.emf") && written;
    return written ? 0 : 1;
}
