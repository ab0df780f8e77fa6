// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UsbArrival.h"

#include <QSocketNotifier>

#include <libusb.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Turns libusb hot-plug callbacks into calls of the handlers held by the live watches. The first
// watch creates the one hot-plug source of the process and the last one to go destroys it, while a
// watch stays in a shared list from its constructor to its destructor. Activity on a libusb
// descriptor wakes a Qt notifier, which lets libusb process its events; libusb then calls back,
// and the change is handed to the listed watches. Function-local statics hold the list and the
// source, so both are built on first use.
std::vector<UsbArrivalWatch*>& Watches() {
    static std::vector<UsbArrivalWatch*> watches;
    return watches;
}

int OnHotplug(libusb_context*, libusb_device*, libusb_hotplug_event event, void*) {
    AnnounceUsbChange(event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED ? UsbChange::Arrived : UsbChange::Removed);
    return 0; // stay registered
}

// The libusb context of the process, made with the first watch and kept while any lives.
class HotplugSource {
public:
    HotplugSource() {
        if (libusb_init(&m_context) != 0) {
            m_context = nullptr;
            return;
        }
        // Either failure ends in the same branch: the context is given back and left null, which
        // is what makes Active answer false.
        if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) ||
            libusb_hotplug_register_callback(
                m_context,
                static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                LIBUSB_HOTPLUG_MATCH_ANY, OnHotplug, nullptr, &m_handle) != LIBUSB_SUCCESS) {
            libusb_exit(m_context);
            m_context = nullptr;
            return;
        }
        const libusb_pollfd** descriptors = libusb_get_pollfds(m_context);
        // The array ends with a null entry and is itself null when libusb has none to give; no
        // notifier is made then.
        for (const libusb_pollfd** entry = descriptors; entry && *entry; ++entry) {
            auto notifier = std::make_unique<QSocketNotifier>((*entry)->fd, QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { HandleEvents(); });
            m_notifiers.push_back(std::move(notifier));
        }
        libusb_free_pollfds(descriptors);
    }
    ~HotplugSource() {
        // The notifiers must go before libusb_exit closes the descriptors they watch.
        m_notifiers.clear();
        if (m_context) {
            libusb_hotplug_deregister_callback(m_context, m_handle);
            libusb_exit(m_context);
        }
    }
    bool Active() const { return m_context != nullptr; }

private:
    void HandleEvents() {
        // A zero timeout handles what is pending and returns at once, so the event loop is not
        // held up.
        timeval zero{0, 0};
        libusb_handle_events_timeout_completed(m_context, &zero, nullptr);
    }

    libusb_context* m_context = nullptr;
    libusb_hotplug_callback_handle m_handle = 0;
    std::vector<std::unique_ptr<QSocketNotifier>> m_notifiers;
};

std::unique_ptr<HotplugSource>& Source() {
    static std::unique_ptr<HotplugSource> source;
    return source;
}

} // namespace

UsbArrivalWatch::UsbArrivalWatch(std::function<void(UsbChange)> onChange) : m_onChange(std::move(onChange)) {
    Watches().push_back(this);
    if (!Source())
        Source() = std::make_unique<HotplugSource>();
}

UsbArrivalWatch::~UsbArrivalWatch() {
    auto& watches = Watches();
    watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
    if (watches.empty())
        Source().reset();
}

bool UsbArrivalWatch::Watching() { return Source() && Source()->Active(); }

void AnnounceUsbChange(UsbChange change) {
    // A handler may make or drop watches: hand the change to a copy of the list, skipping any
    // watch dropped meanwhile.
    const std::vector<UsbArrivalWatch*> watches = Watches();
    for (UsbArrivalWatch* watch : watches) {
        const auto& live = Watches();
        if (std::find(live.begin(), live.end(), watch) != live.end() && watch->m_onChange)
            watch->m_onChange(change);
    }
}

} // namespace platform
