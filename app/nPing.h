// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QImage;
class QWidget;

// The ping marker: a circle about a point of the map panel that shrinks one pixel per tick of an
// 8 ms timer, from radius 49 down to 3, each circle drawn and erased again by inverting the
// picture's pixels, so that the picture is as it was once the marker has gone. The marker lives
// as a child of the widget that shows the picture (`owner`, repainted after every tick) and frees
// itself when done, or goes with its owner. Several may run at once on the same picture.
class Tping : public QObject {
public:
    static constexpr int kInterval = 8;
    static constexpr int kStartRadius = 50;

    Tping(QWidget* owner, QImage* picture, int column, int row);

    // One tick: the circle of the current radius is erased (unless it is the first tick), the
    // radius drops by one and the next circle is drawn. Answers false once the marker is done;
    // it then stops its timer and frees itself.
    bool Tick();
    int Radius() const { return m_radius; }

private:
    void Invert(int radius);

    QPointer<QWidget> m_owner;
    QImage* m_picture;
    int m_column;
    int m_row;
    int m_radius = kStartRadius;
    QTimer m_timer;
};

// Starts a ping marker on the picture the widget shows; returns at once.
void StartPing(QWidget* owner, QImage* picture, int column, int row);
