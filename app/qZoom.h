// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QToolButton;

// A vertical zoom control: a plus button on top, a minus button at the bottom and a track with a
// thumb between them. Hovering over the track shows a readout beside the control ("Zoom in 3 x")
// with the factor a click there zooms by: integer factors growing towards the ends of the track,
// up to 7 x range + 1 at the very ends. Dragging the thumb gives a factor with two decimals. The
// plus and minus buttons zoom by 2 and 0.5. Each click calls `OnZoom` once, then the thumb goes
// back to the centre.
//
// Sizes are scaled pixels; the buttons are one standard row high. The readout is a panel on the
// control's owner, left of the control; a control without an owner shows none.
class Tzoom : public QWidget {
public:
    explicit Tzoom(QWidget* owner);
    ~Tzoom() override;

    // range = (largest factor - 1) / 7, so that the ends of the track give that factor.
    void SetRange(double largest);
    double Range() const { return m_range; }
    // The factor of the last hover, drag or click, clamped to 0.1 to 10.
    double Factor() const;
    void SetFactor(double factor) { m_factor = factor; }
    // The thumb position, 0 to 100 (50 the centre).
    int Position() const { return m_position; }
    bool Dragging() const { return m_dragging; }

    // The factor of a hover at the client row (1 on the thumb), as the readout shows it.
    double HoverFactorAt(int row) const;
    // The thumb position and the factor of a drag to the client row, with the drag offset of the
    // press on the thumb.
    int DragPositionAt(int row) const;
    static double DragFactorOf(int position);
    // "Zoom in 3 x", "Zoom out 1.50 x"; empty for factor 1.
    static std::string ReadoutText(double factor, int decimals);
    std::string Readout() const;
    bool ReadoutShown() const;

    QToolButton* upbut = nullptr;
    QToolButton* downbut = nullptr;
    std::function<void(Tzoom&)> OnZoom;
    std::function<void(Tzoom&)> OnDrag;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The top of the thumb at rest, in client rows.
    int RestingThumbTop() const;
    bool InTrack(int column, int row) const;
    void ShowReadout(int decimals, int row);
    void HideReadout();
    // The common end of the three clicks: the factor is set by the caller.
    void Click();

    int m_position = 50;
    int m_dragOffset = 0;
    bool m_dragging = false;
    double m_range = 1;
    double m_factor = 1;
    QLabel* m_readout = nullptr; // on the owner; deleted with this control
};
