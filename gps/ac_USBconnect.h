// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/UsbArrival.h"

#include <QObject>

#include <functional>
#include <memory>

// Reports the arrival and removal of USB devices to its owner, the Garmin USB link, which
// connects again when a receiver is plugged in or pulled out. Any USB device raises the events
// (the owner looks for its receiver itself); nothing that is not a USB device does. Sender is
// the component. Where the machine gives no hot-plug events (`Watching` false) the events never
// come and the owner looks for its receiver when it opens.
class TUSBconnect : public QObject {
public:
    explicit TUSBconnect(QObject* owner = nullptr);
    ~TUSBconnect() override;

    bool Watching() const { return platform::UsbArrivalWatch::Watching(); }

    std::function<void(QObject* sender)> OnUSBArrival;
    std::function<void(QObject* sender)> OnUSBRemove;

private:
    void DeviceChange(platform::UsbChange change);

    std::unique_ptr<platform::UsbArrivalWatch> m_watch;
};
