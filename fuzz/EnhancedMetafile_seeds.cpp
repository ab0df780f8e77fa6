// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of EnhancedMetafile_fuzz into the folder given: metafiles made by our
// recording and page metafiles with every kind of record they write, tags and a picture.
#include "platform/MetafileCanvas.h"
#include "styles/nEmf.h"
#include "styles/nEmfTag.h"
#include "styles/nMeta.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <iostream>

namespace {

void DrawAll(platform::DeviceContext& canvas) {
    WriteEmfTag(canvas, "id=12,box=0,0,100,80");
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Dash, 4, platform::RgbColour(0, 0, 255)});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Hatched, platform::RgbColour(0, 128, 0),
                                           platform::HatchStyle::Cross});
    canvas.Rectangle(10, 10, 200, 120);
    canvas.Ellipse(220, 10, 400, 120);
    const platform::CanvasPoint rings[7] = {{0, 0},   {90, 0},  {45, 80}, {30, 20},
                                            {60, 20}, {45, 50}, {40, 40}};
    const int counts[2] = {3, 4};
    canvas.SelectPen(
        platform::PenSpec{platform::PenStyle::Solid, 9, 0, platform::PenCap::Flat, platform::PenJoin::Miter});
    canvas.PolyPolygon(rings, counts, 2);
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
    canvas.SaveState();
    canvas.BeginPath();
    canvas.MoveTo(0, 0);
    canvas.LineTo(300, 0);
    canvas.LineTo(150, 300);
    canvas.CloseFigure();
    canvas.EndPath();
    canvas.SelectClipPath(platform::ClipCombine::And);
    canvas.IntersectClipRect(0, 0, 250, 250);
    canvas.ModifyWorldTransform(platform::WorldTransform{0, 1, -1, 0, 100, 100},
                                platform::TransformCombine::LeftMultiply);
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(200, 10, 10));
    canvas.StretchImage(0, 0, 60, 40, picture);
    canvas.RestoreState(-1);
    canvas.RemoveClip();
    canvas.SetMixMode(platform::MixNot);
    canvas.BeginPath();
    canvas.Rectangle(300, 150, 380, 220);
    canvas.EndPath();
    canvas.StrokeAndFillPath();
    const std::string pen = "VALID PEN";
    canvas.Comment(reinterpret_cast<const uint8_t*>(pen.data()), pen.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: EnhancedMetafile_seeds <corpus folder>\n";
        return 2;
    }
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
    return written ? 0 : 1;
}
