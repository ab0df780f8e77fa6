// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowMessages.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

// The flat 3D button of the menu strip: silver with a two-line bevel, a small glyph drawn for
// a few commands (1001 exit, 1109 to 1111 spot marks, 1133 fold, 8624 minimise, 9150 "menu").
// It is pressed from mouse down to mouse up; at release it runs its click handler, or without
// one posts `WM_COMMAND` with its command to `window`. Buttons of one group and owner show one
// of them pressed while the mouse is down on it (`SetGroupPressed`).
class TmyButton : public QWidget {
public:
    explicit TmyButton(QWidget* parent = nullptr);
    // Buttons are listed in creation order for grouping; freeing one empties the list, as the
    // buttons of one strip go together.
    ~TmyButton() override;

    // Command and tag.
    void SetCommand(int32_t number);
    // The button of the group and owner whose command is given is pressed (0: none) and every
    // other raised.
    static void SetGroupPressed(int group, int32_t command, const QWidget* owner);

    // The face as painted at the present size and state.
    QImage Picture() const;

    int32_t command = 0;
    int tag = 0;
    std::function<void(TmyButton&)> onChange;
    std::function<void(TmyButton&)> onClick;
    bool sticky = false;
    bool pressed = false;
    int group = 0;
    // The window a button without click handler sends its command to.
    platform::WindowId window = 0;
    QImage glyph;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
