// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "layout/nFurniture.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class DeviceContext;
}

// The furniture boxes of the project shown in a map view, held as `Tfurniture` controls on the
// map panel. Box N of the furniture file ([Map-box N]) is item N - 1. The stack loads the boxes,
// keeps them from painting until 100 ms after a load (the ready timer), paints them over the map,
// follows the view and writes every finished edit into the furniture file at once.
//
// The panel owns the stack and sets `panel`, `onChange` (repaints the panel) and the tool and
// clicked-point hooks the boxes use before the first `Load`.
class TfurnitureStack {
public:
    TfurnitureStack() = default;
    ~TfurnitureStack();
    TfurnitureStack(const TfurnitureStack&) = delete;
    TfurnitureStack& operator=(const TfurnitureStack&) = delete;

    // Reads the boxes of the file; a box that fails to load shows "Furniture load failed" and
    // stays with what it read. The boxes become ready 100 ms later.
    void Load(const std::string& file);
    void Clear();
    // Shows or hides every box (and its location box); marks them ready.
    void SetHidden(bool hidden);
    bool Hidden() const { return m_hidden; }
    // Places the boxes on the page sheet again (page files only).
    void ShowOnPage();
    // Zoom links, then every visible box, on the panel's canvas; `underneath` is the picture
    // the panel painted below them.
    void Paint(platform::DeviceContext& canvas, const QImage* underneath);
    void DrawDragFrames(platform::DeviceContext& canvas, int dx, int dy);
    // Moves every box by a pixel offset (the panel's drag preview).
    void MoveBy(int dx, int dy);
    void SetView(double centreY, double centreX, double metresPerPixel);
    // Scale = screen pixels per mm x metres per pixel x 1000.
    void SetScale(double scale);
    // Ratio = new metres per pixel / old.
    void ScaleZoomBoxes(double ratio);
    // Takes a box the panel made (its dialog result left in [Map-box 0] of the current
    // furniture file): numbers it, writes its section and the count.
    void AddBox(std::unique_ptr<Tfurniture> box);
    // Lets the boxes take the mouse (the furniture tool) or pass it to the map.
    void EnableBoxes(bool enabled);

    const std::vector<std::unique_ptr<Tfurniture>>& Boxes() const { return m_boxes; }
    const std::string& FurnitureFile() const { return m_file; }
    bool Page() const { return m_page; }
    bool TimerActive() const { return m_timer && m_timer->isActive(); }

    QWidget* panel = nullptr;
    std::function<void()> onChange;
    std::function<int()> currentTool;
    std::function<void(double x, double y)> setClickedPoint;

private:
    void SetViewFromFile();
    void Bind(Tfurniture& box, int number);
    void DeleteBox(Tfurniture* box);
    void MarkReady();

    std::unique_ptr<QTimer> m_timer;
    bool m_hidden = false;
    std::string m_file;
    bool m_page = false;
    bool m_boxesEnabled = false;
    std::vector<std::unique_ptr<Tfurniture>> m_boxes;
};
