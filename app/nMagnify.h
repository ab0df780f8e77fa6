// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

class TMapPanel;
class TemfFrame;

// The magnifier's frame: the neighbourhood of a ground point of the map rendered at a finer
// scale into "magnify.emf" of the temporary folder, 8 times the frame's size in pixels, over the
// ground box centred on the point whose half-width is 4 x frame width x the magnified metres per
// pixel (half-height likewise), and shown in the metafile viewer that fills the frame, zoomed by 4
// about its centre. The file goes with the frame.
class TMagnify : public QWidget {
public:
    static constexpr int kDesignWidth = 359;
    static constexpr int kDesignHeight = 335;
    static constexpr int kOversize = 8;

    TMagnify(QWidget* owner, TMapPanel* panel, double magnifiedMetresPerPixel, double x, double y);
    ~TMagnify() override;

    // Renders the project into the metafile for the frame's present size (wait cursor).
    void RenderMetafile(const std::string& projectFile);
    // The ground box the metafile covers.
    void GroundBox(double& x1, double& y1, double& x2, double& y2) const;
    static std::string MetafilePath();

    // The viewer that shows the metafile, filling the frame.
    TemfFrame* Viewer = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<TMapPanel> m_panel;
    double m_metresPerPixel;
    double m_x;
    double m_y;
};

// The modal dialog "Magnify" (one button, "Close") with the magnifier of the project at the
// ground point; the map panel is refreshed after it closes.
void ShowMagnifier(const std::string& projectFile, TMapPanel* panel, double magnifiedMetresPerPixel, double x,
                   double y);
