// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's side of the tracker of moving points: keeping the tracked points in view and
// redrawing them over the map.
#include "app/nMapFrame.h"

#include "app/nMapPanel.h"
#include "app/nTracker.h"
#include "base/nUtils.h"

namespace {

constexpr int32_t kRefit = 0;
constexpr int32_t kRedrawPoints = 1;
constexpr int32_t kFollow = 2;

} // namespace

void TMapFrame::TrackerView(int32_t argument) {
    if (argument == kRedrawPoints) {
        RefreshLive();
        return;
    }
    if (argument != kRefit && argument != kFollow)
        return;
    // Following needs no reading: the receiver's position is the whole tracked extent.
    if (argument == kRefit)
        ReadTrackerSettings();
    double x = CentreX();
    double y = CentreY();
    double m = MetresPerPixel();
    const double scale = m * PixelsPerMM() * 1000;
    if (FitTrackedPoints(PanelWidth(), PanelHeight(), x, y, m, scale)) {
        SetCentreX(x);
        SetCentreY(y);
        if (argument == kRefit)
            SetMetresPerPixel(m);
        UpdateViewExtent();
        Redraw();
        RefreshLive();
    } else if (argument == kFollow && m_panel) {
        m_panel->Paint();
    }
}
