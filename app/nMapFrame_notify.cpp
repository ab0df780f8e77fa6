// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's view from the notify file: another program writes [Kartolo] "x", "y" and
// "scale" there and sends the command that reads them.
#include "app/nAnimate.h"
#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "base/nUtils.h"
#include "platform/Profile.h"
#include "prefs/nInstance.h"

#include <string>

namespace {

// Turns the values another program wrote into a tracked point, a new centre, a new scale or centre
// and scale together, the argument choosing which. A view change ends with UpdateViewExtent and
// then Redraw, while the tracking case returns before them, and an argument outside these four
// changes nothing.
enum NotifyView : int32_t { kTrackPoint = 0, kCentre = 1, kScale = 2, kCentreAndScale = 3 };

} // namespace

void TMapFrame::ViewFromNotifyFile(int32_t argument) {
    const std::string file = NotifyFileName();
    const auto text = [&file](const char* key, const char* fallback) {
        return platform::GetPrivateProfileString("Kartolo", key, fallback, file);
    };
    const auto real = [&text](const char* key, const char* fallback) {
        return ParseReal(text(key, fallback));
    };
    switch (argument) {
    case kTrackPoint: {
        // "none" stands for a missing x, so that 0 stays usable as a coordinate.
        const std::string x = text("x", "none");
        if (x == "none") {
            if (m_panel) {
                m_panel->Animation().ringShown = false;
                m_panel->update();
            }
            return;
        }
        TrackPoint(ParseReal(x), real("y", "0"));
        return;
    }
    case kCentre:
    case kScale:
    case kCentreAndScale:
        if (argument != kScale) {
            SetCentreX(real("x", "0"));
            SetCentreY(real("y", "0"));
        }
        // PixelsPerMM() * 1000 is the pixels in a metre of screen: at 4 pixels per mm, a scale of
        // 10000 gives 10000 / 4000 = 2.5 metres per pixel.
        if (argument != kCentre)
            SetMetresPerPixel(real("scale", "1") / (PixelsPerMM() * 1000));
        UpdateViewExtent();
        Redraw();
        return;
    default:
        return;
    }
}
