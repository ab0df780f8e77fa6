// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QPointer>

#include <string>

class QLabel;
class TMapPanel;

// The narrow vertical zoom control at the right edge of the map frame. The bar holds a value in
// metres per pixel; every value it sets itself is handed to the main window as internal command
// 1141 (which applies it to the map), while `ShowValue` only follows the map and posts nothing,
// so the map frame and the bar never call each other in a loop.
//
// A click above the knob zooms in, below it zooms out, by 2, 4, 8 or 16 as the click lies
// further from the knob; dragging the knob previews the zoom on the map panel by stretching its
// picture and applies it on release (downwards zooms out up to about 7 times).

// The program-wide zoom value: the last value the bar set.
extern long double ZoomBarValue;

// Knob geometry of a bar of the given client size, the knob centred on `centre`.
int ZoomKnobHalf(int clientWidth);
// The zoom step of a click at the row: negative zooms in by its magnitude, positive zooms out.
int ZoomStepAt(int clientWidth, int clientHeight, int centre, int row);
// The factor of a drag by `offset` rows between the knob's two limits: 1 at rest, about 7 at
// the full travel downwards and about 1/7 upwards.
double ZoomDragFactor(int offset, int topLimit, int bottomLimit);
// Metres per pixel for the scale denominator a user enters, at the screen's pixels per
// millimetre and the magnification of text and furniture in percent.
double EnteredScaleMetresPerPixel(double scale, double pixelsPerMM, double magnification);

class TzoomBar : public QFrame {
public:
    explicit TzoomBar(QWidget* owner);

    // Clamps to the bounds, stores, sets the program-wide zoom value and posts command 1141.
    void SetValue(long double metresPerPixel);
    // Stores the value only.
    void ShowValue(long double metresPerPixel);
    long double Value() const { return m_value; }
    void SetRange(long double highest, long double lowest);
    long double Lowest() const { return m_lowest; }
    long double Highest() const { return m_highest; }
    // Keeps the part of the text after its first blank ("Metres per pixel" gives "per pixel").
    void SetUnitWords(const std::string& text);
    void SetZoomWords(const std::string& zoomIn, const std::string& zoomOut);
    void SetMapPanel(TMapPanel* panel);
    // The value with 3 decimals, a blank and the unit words.
    std::string ValueText(long double metresPerPixel) const;
    int StepAt(int row) const;
    // Shows the tip left of the bar at the row of the bar's parent.
    void ShowTip(int row, const std::string& text);
    // What the scale question's OK does with the number entered.
    void ApplyEnteredScale(double scale);

    bool Dragging() const { return m_dragging; }
    double DragFactor() const { return m_dragFactor; }
    int KnobCentre() const;
    int TopLimit() const { return m_topLimit; }
    int BottomLimit() const { return m_bottomLimit; }
    QLabel* Tip() const { return m_tip; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void UpdateLimits();
    void MoveTo(int column, int row);
    void HideTip();

    long double m_value = 1;
    long double m_lowest = 5e-14L;
    long double m_highest = 5e9L;
    bool m_dragging = false;
    int m_dragStart = 0;
    int m_dragOffset = 0;
    int m_topLimit = 0;
    int m_bottomLimit = 0;
    double m_dragFactor = 1;
    long double m_dragLow = 0;
    long double m_dragHigh = 0;
    std::string m_unitWords;
    std::string m_zoomInWord = "Zoom in";
    std::string m_zoomOutWord = "Zoom out";
    QLabel* m_tip = nullptr;
    QPointer<TMapPanel> m_panel;
};
