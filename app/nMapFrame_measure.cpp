// SPDX-License-Identifier: GPL-3.0-or-later
// The measuring labels of the map frame: while the tape measure, the angle measurer, the line,
// text and snap tools (and the edit tool on texts and symbols) have digitised points, the length
// or bearing up to the pointer is written beside it on the panel, over the rubber band. The
// labels go onto the band picture, so that the next rubber band or repaint takes them away.
#include "app/nMapFrame.h"

#include "app/nMapPanel.h"
#include "base/nDefault.h"
#include "base/nUnits.h"
#include "live/Tlive.h"
#include "live/TliveBox.h"
#include "live/TliveLay.h"
#include "platform/Canvas.h"

#include <QImage>

#include <cmath>

namespace {

constexpr int kTapeMeasureTool = 5;
constexpr int kAngleMeasurerTool = 7;
constexpr int kTextObject = 4;
constexpr int kSymbolObject = 3;
// The label's base line lies this far above the point it belongs to; a second label sits
// higher by the line step.
constexpr int kLabelRise = 20;
constexpr int kLabelStep = 16;
constexpr double kDegreesPerRadian = 57.295779513082320877;
// A text whose placement code is below this is turned by the drag, so its bearing is shown.
constexpr int kTurnableTextPlacement = 4;


std::string MeasuringBearingText(double fromX, double fromY, double toX, double toY) {
    // Bearings run clockwise from grid north: the angle of the x difference over the y
    // difference, taken in the quadrant the two differences give.
    const double degrees = std::atan2(toX - fromX, toY - fromY) * kDegreesPerRadian;
    return BearingText(0, degrees);
}

} // namespace

std::vector<TmeasureLabel> TMapFrame::MeasuringLabels() const {
    std::vector<TmeasureLabel> labels;
    const Tlive* editing = m_editing.get();
    if (!m_panel || !editing || !editing->HasPoints())
        return labels;
    const TlivePoint& first = editing->points.front();
    const TlivePoint& last = editing->points.back();
    switch (m_panel->toolAtEvent) {
    case kTapeMeasureTool:
    case LiveToolSnap:
        labels.push_back({cursorX, cursorY, kLabelRise, GroundLengthTextWithUnit(editing->PathLength(cursorX, cursorY))});
        break;
    case kAngleMeasurerTool:
        labels.push_back({cursorX, cursorY, kLabelRise, MeasuringBearingText(first.x, first.y, cursorX, cursorY)});
        labels.push_back({cursorX, cursorY, kLabelRise + kLabelStep,
                          GroundLengthTextWithUnit(editing->PathLength(cursorX, cursorY))});
        break;
    case LiveToolLine:
        if (!PreferenceSwitches.showLineLengthAndAngle)
            break;
        labels.push_back({cursorX, cursorY, kLabelRise, MeasuringBearingText(last.x, last.y, cursorX, cursorY)});
        labels.push_back({cursorX, cursorY, kLabelRise + kLabelStep,
                          GroundLengthTextWithUnit(editing->PathLength(cursorX, cursorY)) + "  (" +
                              GroundLengthTextWithUnit(editing->DistanceFromLast(cursorX, cursorY)) + ")"});
        break;
    case LiveToolText:
        labels.push_back({first.x, first.y, kLabelRise, MeasuringBearingText(first.x, first.y, cursorX, cursorY)});
        break;
    case LiveToolEditObject: {
        const gobRec* edited = m_live ? m_live->current.get() : nullptr;
        if (!m_panel->leftDown || !edited)
            break;
        if (edited->kind == kTextObject && edited->placement < kTurnableTextPlacement)
            labels.push_back(
                {first.x, first.y, kLabelRise, MeasuringBearingText(first.x, first.y, cursorX, cursorY)});
        else if (edited->kind == kSymbolObject && m_editBox && m_editBox->Mode() == BoxRotateSymbol)
            labels.push_back(
                {cursorX, cursorY, kLabelRise, MeasuringBearingText(first.x, first.y, cursorX, cursorY)});
        break;
    }
    default:
        break;
    }
    return labels;
}

void TMapFrame::DrawMeasuringLabels() {
    const std::vector<TmeasureLabel> labels = MeasuringLabels();
    if (labels.empty())
        return;
    const Tlive* editing = m_editing.get();

    QImage& band = m_panel->BandPicture();
    const QImage* shown = m_panel->ShownPicture();
    if (shown != &band) {
        band = shown ? shown->copy() : m_panel->DisplayPicture().copy();
        m_panel->SetShownPicture(&band);
    }
    {
        platform::PainterCanvas canvas(&band);
        const unsigned align = canvas.SetTextAlign(platform::AlignCentre | platform::AlignBaseline);
        const platform::BackgroundMode background = canvas.SetBackgroundMode(platform::BackgroundMode::Opaque);
        canvas.SetBackgroundColour(platform::RgbColour(255, 255, 255));
        canvas.SetTextColour(platform::RgbColour(0, 0, 0));
        const double m = editing->metresPerPixel > 0 ? editing->metresPerPixel : 1;
        for (const TmeasureLabel& label : labels) {
            const int px = static_cast<int>(std::lround((label.x - editing->viewLeft) / m));
            const int py = static_cast<int>(std::lround((editing->viewTop - label.y) / m));
            canvas.TextOut(px, py - label.rise, label.text);
        }
        canvas.SetBackgroundMode(background);
        canvas.SetTextAlign(align);
    }
    m_panel->Paint();
}
