// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>

// A thin panel that the user drags sideways to share the room of two controls between them
// (the picker forms' splitters). It shows the west-east sizing cursor; pressing it with the
// left button captures the mouse until the button is let go.
class TSizingBar : public QWidget {
public:
    explicit TSizingBar(QWidget* parent = nullptr);

    // While dragging: the mouse's x in the bar (so the bar's new left is its left plus it).
    std::function<void(int x)> OnDrag;
    // The button let go after a press on the bar.
    std::function<void()> OnRelease;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
