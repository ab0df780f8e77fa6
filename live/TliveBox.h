// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <cstdint>
#include <functional>

class QMenu;
class TMapPanel;
class TliveLay;
namespace platform {
class DeviceContext;
}

// Edit box modes: the handle under the cursor. The numbers are also those of the interface
// texts the hint shows.
enum TliveBoxMode : int {
    BoxNone = 0,
    BoxLabelPoint = 8001,
    BoxRevolveLabel = 8002,
    BoxStretchTopRight = 8003,
    BoxStretchBottomLeft = 8004,
    BoxRevolveObject = 8005,
    BoxDragObject = 8006,
    BoxLabelSize = 8007,
    BoxLabelJustification = 8008,
    BoxInformation = 8009,
    BoxRotateSymbol = 8010,
};

// The handles round the live object in edit with the tool "Edit object": a dotted box with
// corner handles for lines and polygons (stretch, revolve, drag), a rotation handle for a
// symbol, the label handles when label locators are shown, and an information button. It finds
// the handle under the cursor and names it in a hint beside the cursor. The hint and the button
// are children of the map panel; everything here is in panel pixels (y down).
//
// A cursor is within s of a handle point p when p.x - s <= x < p.x + s and p.y - s <= y < p.y + s.
class TliveBox {
public:
    TliveBox();
    ~TliveBox();
    TliveBox(const TliveBox&) = delete;
    TliveBox& operator=(const TliveBox&) = delete;

    // Makes the hint and the button on the panel, both hidden.
    void Init(TMapPanel* panel);
    void ShowHintAt(int x, int y);
    void SetMode(int mode);
    int Mode() const { return m_mode; }
    bool HitTest(int x, int y);
    // Draws the handles for the object kind and the box (ground extents), then the label
    // handles, then shows the button.
    void Draw(platform::DeviceContext& canvas, int panelWidth, int panelHeight, int kind, double viewLeft,
              double viewTop, double metresPerPixel, double minX, double minY, double maxX, double maxY,
              double angleDegrees, double labelX, double labelY);
    void DrawLabelHandles(platform::DeviceContext& canvas);
    int16_t LabelAngleAt(int x, int y) const;
    // 0 right of the label point, 2 left of it, 1 within 2 pixels; written into the object in
    // edit.
    int SetJustificationAt(int x);
    void ShowLabelMenu();
    // The menu `ShowLabelMenu` shows, built for the object in edit (for tests and the frame).
    QMenu* BuildLabelMenu();
    void Hide();

    QLabel* Hint() const { return m_hint; }
    QToolButton* Button() const { return m_button; }

    // Whether label locators are shown ([editing] "show label locators").
    bool labelLocators = true;
    bool lockX = false;
    bool lockY = false;
    int kind = 0;
    int labelRadius = 12;
    // Handle points in pixels, from the last draw.
    int labelX = 0, labelY = 0;
    int bottomLeftX = 0, bottomLeftY = 0;
    int topRightX = 0, topRightY = 0;
    int rotationX = 0, rotationY = 0; // the label's rotation handle
    int symbolX = 0, symbolY = 0;     // a symbol's rotation handle
    double viewLeft = 0, viewTop = 0, metresPerPixel = 1;
    QPointer<TMapPanel> panel;
    TliveLay* live = nullptr;
    std::function<void()> onInformation;

private:
    int16_t LabelAngleOfObject() const;
    int JustificationOfObject() const;

    int m_mode = BoxNone;
    QPointer<QLabel> m_hint;
    QPointer<QToolButton> m_button;
};
