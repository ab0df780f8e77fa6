// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Arrival and removal of USB devices, heard through libusb's hot-plug events on the event loop
// of the user-interface thread (libusb's descriptors are watched; nothing waits or spins).
// Every live watch hears every change. Where libusb cannot watch (no USB subsystem, no hot-plug
// support) a watch still exists and `Watching` answers false: owners then look for devices
// again when they open one.
namespace platform {

enum class UsbChange { Arrived, Removed };

class UsbArrivalWatch {
public:
    explicit UsbArrivalWatch(std::function<void(UsbChange)> onChange);
    ~UsbArrivalWatch();
    UsbArrivalWatch(const UsbArrivalWatch&) = delete;
    UsbArrivalWatch& operator=(const UsbArrivalWatch&) = delete;

    // True when libusb delivers hot-plug events on this machine.
    static bool Watching();

private:
    std::function<void(UsbChange)> m_onChange;
    friend void AnnounceUsbChange(UsbChange change);
};

// Hands a change to every live watch, in the order they were made; the hot-plug event handler
// calls this.
void AnnounceUsbChange(UsbChange change);

} // namespace platform
