// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gps/nComm.h"

// The serial port of the Garmin serial link: the port of gps/nComm with the result of its
// opening kept, a rate taken from the device when none is given, and a reopen at another rate
// that keeps the timer running.
namespace af_Comm {

class Tcomm : public ::Tcomm {
public:
    // With baud 0 or below the port is opened at the rate the device is set to already
    // (`DetectBaud`); a device that does not exist then opens at rate 0 and `opened` is false.
    Tcomm(uint16_t port, int interval, int baud);
    Tcomm(const std::string& device, int interval, int baud);

    // The rate of port n's device as it is set now, without changing it; 0 when the device
    // cannot be opened or read.
    static int DetectBaud(uint16_t port);
    static int DetectBaud(const std::string& device);
    // The same device at another rate; the timer keeps running and `opened` stays as it was.
    bool Reopen(int baud);

    bool opened = false;
};

} // namespace af_Comm
