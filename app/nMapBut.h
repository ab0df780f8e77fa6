// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

// A square tool button painted from the bitmap of the internal command it stands for. A push
// button (mode 0) is pressed while the mouse is down and fires on release; a tool button
// (mode 1, tag 999) fires on press and stays down until another tool button of the same parent
// is chosen. Firing calls the click handler, or without one posts the command.
//
// The bitmaps are pictures of our own, named as the commands' resources ("zoomtool" for 1 ...);
// a command without one keeps an empty silver face. The hint is the interface text of the
// command number.
class TmapBut : public QWidget {
public:
    static constexpr int ToolTag = 999;

    explicit TmapBut(QWidget* parent);

    // Command, hint, hand cursor, empty caption and bitmap.
    void SetCommand(int32_t number);
    void SetMode(int newMode);
    // The short text at the bottom left (at most 15 characters; the custom tool box sets it).
    void SetCaption(const std::string& text);

    // Pressed look; a tool button fires, then releases the other tool buttons.
    void Press();
    // Pressed look; a tool button releases the others without firing.
    void PressQuietly();
    void Release();
    void Fire();
    // Every tool button of the same parent other than this one is released.
    void ReleaseOthers();

    // The face as it is painted at the widget's present size and state.
    QImage Picture() const;

    int32_t command = 0;
    int mode = 0;
    int pressedOffset = 0;
    int tag = 0;
    std::function<void(TmapBut&)> onClick;
    std::string caption;
    QImage bitmap;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The bitmap resource name of a command ("zoomtool" for 1, "left80" for 1112 ...); empty for a
// command that has none.
std::string BitmapNameOfCommand(int32_t command);

// The button pictures of the program, drawn when asked for: the tool and command bitmaps above
// and the map frame's "PLUS", "MINUS" and "EXTENT" glyphs. Names are matched without regard to
// case; an unknown name gives a null image.
QImage ButtonBitmap(const std::string& name);
