// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Serial devices for GPS receivers, over termios. A port is opened raw: 8 data bits, no parity,
// one stop bit, no flow control of any kind, the modem lines ignored for carrier (CLOCAL), DTR
// raised, reads and writes that never block. Adapters and pseudo-terminals that cannot drive DTR
// or RTS are not an error: the modem lines are set on a best-effort basis.
namespace platform {

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens an existing character device for reading and writing, exclusively, and applies the
    // line settings at the rate given. A device that is missing, not a terminal, already held
    // by another opener of this kind, or refuses the rate leaves the port closed (any half-open
    // descriptor is closed again) and `LastError` says why. An open port is closed first.
    bool Open(const std::string& device, int baud);
    // Closes the device; harmless when closed.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor for a readiness watch; -1 when closed.
    int Descriptor() const { return m_fd; }
    const std::string& Device() const { return m_device; }
    const std::string& LastError() const { return m_error; }

    // Reads what is waiting, up to size bytes, without waiting. Answers the count (0 when
    // nothing is waiting: that is not the end of the stream), or -1 when the device failed or
    // hung up (a closed port answers -1 too).
    long Read(uint8_t* buffer, size_t size);
    // Writes the bytes, waiting at most 2 ms per byte plus 2 ms for the line to take them, and
    // answers the number written (0 on failure or a closed port).
    long Write(const uint8_t* bytes, size_t count);

    // The input rate the device is set to now (read back from the terminal settings); 0 when
    // closed or unreadable.
    int Baud() const;
    // Raises or drops a modem line; false when the device has no such line (not an error).
    bool SetRts(bool on);
    bool SetDtr(bool on);

private:
    int m_fd = -1;
    std::string m_device;
    std::string m_error;
};

// The termios speed code of a rate in bits per second; 0 when termios has no such rate.
unsigned SpeedCodeOf(int baud);
// The rate a device is set to, opened briefly without changing anything; 0 when it cannot be
// opened or is not a terminal.
int BaudOfDevice(const std::string& device);

// The serial devices of the machine a receiver may sit on: USB serial adapters, USB modems and
// the real UARTs the kernel found, as device paths in sorted order. Read afresh at every call,
// so a receiver plugged in since the last call is listed; empty when there are none.
std::vector<std::string> SerialDevices();

} // namespace platform
