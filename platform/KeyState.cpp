// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <array>
#include <atomic>

namespace platform {
namespace {

struct KeyRecord {
    std::atomic<bool> down{false};
    std::atomic<bool> pressed{false};
};

std::array<KeyRecord, 256>& Keys() {
    static std::array<KeyRecord, 256> keys;
    return keys;
}

bool Tracked(int key) {
    return key >= 0 && key < 256;
}

// Our code of a key of the desktop; -1 for keys nobody asks about.
int CodeOfKey(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same codes as the upper-case letters and digits
    switch (qtKey) {
    case Qt::Key_Escape:
        return KeyEscape;
    case Qt::Key_Shift:
        return KeyShift;
    case Qt::Key_Control:
        return KeyControl;
    case Qt::Key_Alt:
        return KeyAlt;
    default:
        return -1;
    }
}

// Watches every event of the application; it only reads them, every event goes on as before.
class KeyStateFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* keyEvent = static_cast<QKeyEvent*>(event);
            // Held keys repeat as release and press pairs: the key stays down meanwhile.
            if (keyEvent->isAutoRepeat())
                break;
            const int code = CodeOfKey(keyEvent->key());
            if (code >= 0)
                SetKeyDown(code, event->type() == QEvent::KeyPress);
            break;
        }
        case QEvent::ApplicationDeactivate:
            // Keys let go in another program's window never reach us.
            for (KeyRecord& key : Keys())
                key.down.store(false);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void InstallKeyStateFilter() {
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new KeyStateFilter(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallKeyStateFilter)

bool IsKeyDown(int key) {
    return Tracked(key) && Keys()[static_cast<size_t>(key)].down.load();
}

bool KeyPressedSinceLastAsk(int key) {
    if (!Tracked(key))
        return false;
    KeyRecord& record = Keys()[static_cast<size_t>(key)];
    // Asked on every poll of long loops: the flag is read first and only cleared when set, as
    // an exchange on every ask costs a locked write. A press that lands between the two is kept
    // for the next ask.
    const bool pressed = record.pressed.load(std::memory_order_relaxed) && record.pressed.exchange(false);
    return record.down.load() || pressed;
}

void SetKeyDown(int key, bool down) {
    if (!Tracked(key))
        return;
    KeyRecord& record = Keys()[static_cast<size_t>(key)];
    record.down.store(down);
    if (down)
        record.pressed.store(true);
}

void ReleaseAllKeys() {
    for (KeyRecord& key : Keys()) {
        key.down.store(false);
        key.pressed.store(false);
    }
}

} // namespace platform
