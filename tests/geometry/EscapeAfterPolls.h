// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace geometrytest {

// Holds Escape down once the pending messages have been handled the given number of times (the
// progress window handles them on every percentage it is given), so that a long run is aborted
// part way through. Its event posts itself again each time it is handled, and an event posted
// while messages are handled waits for the next round.
class EscapeAfterPolls : public QObject {
public:
    explicit EscapeAfterPolls(int polls) : m_left(polls) { Post(); }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (--m_left <= 0)
            platform::SetKeyDown(platform::KeyEscape, true);
        else
            Post();
        return true;
    }

private:
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    int m_left;
};

} // namespace geometrytest
