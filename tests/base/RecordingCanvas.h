// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <QImage>

#include <string>
#include <vector>

namespace testsupport {

// A device context that records its drawing calls with the state they were made in. Text is
// 10 units wide per character.
class RecordingCanvas : public platform::DeviceContext {
public:
    // One recorded call, with the drawing state copied by value, so later changes to the canvas
    // leave it as it was. Steps without coordinates have empty points, and shapes given as a box
    // have two.
    struct Call {
        std::string kind; // "polyline", "polygon", "ellipse", "rectangle", "text", "stroke", ...
        std::vector<platform::CanvasPoint> points;
        std::string text;
        platform::PenSpec pen;
        platform::BrushSpec brush;
        platform::ColourRef textColour = 0;
        int mix = 0;
        bool inPath = false;
        platform::FontSpec font;
        unsigned textAlign = 0;
    };

    void Polyline(const platform::CanvasPoint* points, int count) override { Add("polyline", points, count); }
    void Polygon(const platform::CanvasPoint* points, int count) override { Add("polygon", points, count); }
    // The rings are stored end to end and their lengths are not kept: counts of 4 and 3 give one
    // record of 7 points.
    void PolyPolygon(const platform::CanvasPoint* points, const int* counts, int rings) override {
        int total = 0;
        for (int ring = 0; ring < rings; ++ring)
            total += counts[ring];
        Add("polypolygon", points, total);
    }
    void Ellipse(int x1, int y1, int x2, int y2) override { AddBox("ellipse", x1, y1, x2, y2); }
    void Rectangle(int x1, int y1, int x2, int y2) override { AddBox("rectangle", x1, y1, x2, y2); }
    // Add makes the record first, and the text is then filled in on that newest entry.
    void TextOut(int x, int y, const std::string& text) override {
        const platform::CanvasPoint at{x, y};
        Add("text", &at, 1);
        calls.back().text = text;
    }
    // Counts the bytes of the string, so a letter that takes two bytes in UTF-8 adds 20.
    int TextWidth(const std::string& text) override { return 10 * static_cast<int>(text.size()); }
    platform::CanvasSize TextExtent(const std::string& text) override { return {TextWidth(text), 12}; }
    // Records where the image goes. The image itself is not kept.
    void StretchImage(int x1, int y1, int x2, int y2, const QImage&) override {
        AddBox("image", x1, y1, x2, y2);
    }
    void AlphaBlendImage(int x1, int y1, int x2, int y2, const QImage&, int) override {
        AddBox("alpha image", x1, y1, x2, y2);
    }
    // The base runs first, so the record carries the path state it leaves behind.
    void BeginPath() override {
        DeviceContext::BeginPath();
        Add("begin path", nullptr, 0);
    }
    void EndPath() override {
        DeviceContext::EndPath();
        Add("end path", nullptr, 0);
    }
    void CloseFigure() override { Add("close figure", nullptr, 0); }
    // Ends the path before recording, so this record and the drawing after it show inPath as
    // false. The combine mode is not kept.
    void SelectClipPath(platform::ClipCombine) override {
        m_inPath = false;
        Add("clip path", nullptr, 0);
    }
    void IntersectClipRect(int left, int top, int right, int bottom) override {
        AddBox("clip rect", left, top, right, bottom);
    }
    void RemoveClip() override { Add("remove clip", nullptr, 0); }
    void SetMetaRegion() override { Add("meta region", nullptr, 0); }
    void StrokePath() override { Add("stroke path", nullptr, 0); }
    void FillPath() override { Add("fill path", nullptr, 0); }
    void StrokeAndFillPath() override { Add("stroke and fill path", nullptr, 0); }
    void WidenPath() override { Add("widen path", nullptr, 0); }
    int BitsPerPixel() const override { return 24; }
    // A fixed resolution keeps font sizes the same on every machine: 9 points give 9 x 96 / 72 =
    // 12 pixels.
    int LogicalPixelsPerInchY() const override { return 96; }

    // Returns copies in drawing order, which stay valid after calls is cleared.
    std::vector<Call> OfKind(const std::string& kind) const {
        std::vector<Call> found;
        for (const auto& call : calls) {
            if (call.kind == kind)
                found.push_back(call);
        }
        return found;
    }

    // Grows in drawing order until a test clears it. Clearing leaves the current pen, brush and
    // font alone.
    std::vector<Call> calls;

private:
    // Every recorded call passes through here. A null pointer with a count of 0 is an empty range
    // and gives no points.
    void Add(const std::string& kind, const platform::CanvasPoint* points, int count) {
        Call call;
        call.kind = kind;
        call.points.assign(points, points + count);
        call.pen = m_pen;
        call.brush = m_brush;
        call.textColour = m_textColour;
        call.mix = m_mix;
        call.inPath = m_inPath;
        call.font = m_font;
        call.textAlign = m_textAlign;
        calls.push_back(call);
    }
    // Keeps the corners as passed, without sorting them.
    void AddBox(const std::string& kind, int x1, int y1, int x2, int y2) {
        const platform::CanvasPoint box[2] = {{x1, y1}, {x2, y2}};
        Add(kind, box, 2);
    }
};

} // namespace testsupport
