// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/af_Comm.h"

#include <QRandomGenerator>
#include <QTimer>

namespace af_Comm {

namespace {

// Opens the port from the constructor body, keeps the result and names the timer. Start runs after
// the initialiser of opened, so the result it stores there is not overwritten.
int RateToUse(const std::string& device, int baud) {
    return baud > 0 ? baud : Tcomm::DetectBaud(device);
}

void NameTimer(QTimer* timer) {
    // bounded(999) yields 0 to 998, so two ports can share a name.
    if (timer)
        timer->setObjectName(QStringLiteral("time%1").arg(QRandomGenerator::global()->bounded(999)));
}

} // namespace

Tcomm::Tcomm(uint16_t portNumber, int interval, int baud) : ::Tcomm(portNumber, ComPortDevice(portNumber)) {
    Start(interval, RateToUse(device, baud), &opened);
    NameTimer(Timer());
}

Tcomm::Tcomm(const std::string& path, int interval, int baud) : ::Tcomm(0, ComPortDevice(path)) {
    Start(interval, RateToUse(device, baud), &opened);
    NameTimer(Timer());
}

int Tcomm::DetectBaud(uint16_t portNumber) { return platform::BaudOfDevice(ComPortDevice(portNumber)); }

int Tcomm::DetectBaud(const std::string& path) { return platform::BaudOfDevice(ComPortDevice(path)); }

bool Tcomm::Reopen(int baud) {
    if (!Timer())
        return false;
    // The rate goes on as given; 0 is not replaced by a detected one here.
    return Open(1024, 50, baud);
}

} // namespace af_Comm
