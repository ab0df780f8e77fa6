// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class TInformant;
class ThitManager;

// The cursor-over panel: a small window without a caption, always on top, at the top right of the
// screen, that hosts the informant's rows. It paints a yellow border and is moved by dragging it
// with any mouse button.
class TCursorOver : public QWidget {
public:
    explicit TCursorOver(ThitManager& hitManager);
    ~TCursorOver() override;

    TInformant& Informant() { return *m_informant; }
    // Sizes the window for the rows (the standard row height each, plus 6) and shows it only when
    // there is one.
    void FitRows(int rows);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TInformant* m_informant = nullptr;
    bool m_dragging = false;
    QPoint m_dragFrom;
};
