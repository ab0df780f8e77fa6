// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SerialPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QSocketNotifier;
class QTimer;

// The device that port n of older projects and settings ("COM" n) stands for: the key
// "port n" of [gps] in the main configuration file when set (for example
// "port 1=/dev/ttyUSB0"), otherwise the n-th real UART, "/dev/ttyS" followed by n - 1.
// Port 0 and a text that already is a device path are handled by `ComPortDevice(text)`.
std::string ComPortDevice(int port);
// A stored port: a device path ("/dev/...") as it stands, "COM" n or a bare number n through
// the setting above.
std::string ComPortDevice(const std::string& stored);

// A serial port that hands each chunk of received bytes to its owner. Reading is driven by the
// device: a readiness watch on the descriptor reads as soon as bytes arrive and calls OnData;
// the interval timer is the time-out, so OnIdle is called when a whole interval passed without
// a byte. Nothing ever waits on the device: reads take only what is there.
//
// The owner reads `buffer` and `bytesRead` inside OnData; the bytes are valid until the next
// read. An exception thrown by a handler (or by the read) is swallowed and reading goes on.
// Sender of both events is the timer.
class Tcomm {
public:
    // Opens the device of port n (`ComPortDevice`) or the device path given, with a 1024-byte
    // buffer, and starts the timer at once, also when the port could not be opened (an owner of
    // a port that failed sees only OnIdle).
    Tcomm(uint16_t port, int interval, int baud);
    Tcomm(const std::string& device, int interval, int baud);
    virtual ~Tcomm();
    Tcomm(const Tcomm&) = delete;
    Tcomm& operator=(const Tcomm&) = delete;

    // Closes an open device (leaving the timer alone) and opens it again at the rate: raw, 8
    // data bits, no parity, one stop bit, no flow control, DTR on. The queue sizes are the
    // driver's business here and only kept for callers. True when the port is open and set up.
    bool Open(uint32_t inputQueue, uint32_t outputQueue, int baud);
    // The timer's event: stops the timer, reads what is waiting, calls OnData (some bytes) or
    // OnIdle (none), and starts the timer again. Does nothing once Close has freed the timer.
    void Poll();
    // Writes the bytes with the timer stopped and answers how many went out; 0 on failure and
    // once Close has freed the timer.
    int32_t Write(const uint8_t* bytes, uint32_t count);
    int32_t Write(const std::string& text);
    // When the device is open: closes it, stops and frees the timer and empties the buffer.
    // Harmless when nothing is open.
    void Close();

    bool IsOpen() const { return m_port.IsOpen(); }
    // The rate the device is set to now; 0 when closed.
    int Baud() const { return m_port.Baud(); }
    // Best effort: a port without the line answers false and nothing else happens.
    bool SetRts(bool on) { return m_port.SetRts(on); }
    const std::string& LastError() const { return m_port.LastError(); }
    QTimer* Timer() const { return m_timer.get(); }

    uint16_t port = 0;
    std::string device;
    std::vector<uint8_t> buffer;
    uint32_t bytesRead = 0;
    uint16_t bufferSize = 1024;
    std::function<void(QObject* sender)> OnData;
    std::function<void(QObject* sender)> OnIdle;

protected:
    // For the second class, which opens and starts the port itself: names the device only.
    Tcomm(uint16_t port, std::string device);
    // Open(1024, 1024, baud), the buffer, and the timer started at once; the Open result goes
    // to `opened` when given.
    void Start(int interval, int baud, bool* opened);

private:
    void ReadReady();
    void Hand(bool withData);
    void Watch();

    platform::SerialPort m_port;
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_readSinceTick = false;
    bool m_inRead = false;
    bool m_inTick = false;
};
