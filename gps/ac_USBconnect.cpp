// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/ac_USBconnect.h"

#include "platform/MessageService.h"

#include <exception>

// Turns each change reported by the platform watch into a call of the owner's matching handler.
// The watch calls back into this object and is owned by it, so it goes when the component does.
TUSBconnect::TUSBconnect(QObject* owner) : QObject(owner) {
    m_watch = std::make_unique<platform::UsbArrivalWatch>([this](platform::UsbChange change) { DeviceChange(change); });
}

TUSBconnect::~TUSBconnect() = default;

void TUSBconnect::DeviceChange(platform::UsbChange change) {
    // A fault in the owner's handler is shown and the watch goes on.
    try {
        if (change == platform::UsbChange::Arrived) {
            // Tested inside the branch, so that an arrival without a handler is not passed on as a
            // removal.
            if (OnUSBArrival)
                OnUSBArrival(this);
        } else if (OnUSBRemove) {
            OnUSBRemove(this);
        }
    } catch (const std::exception& error) {
        platform::MessageBoxRequest request;
        request.caption = "Error";
        request.text = error.what();
        request.icon = platform::MessageIcon::Error;
        platform::ShowMessageBox(request);
    }
}
