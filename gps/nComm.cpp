// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/nComm.h"

#include "base/nDefault.h"
#include "platform/Profile.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cctype>
#include <utility>

// Maps stored port names to device paths and runs a serial port from the Qt event loop. ReadReady,
// when the descriptor has bytes, and Poll, at a timer tick, read into the same buffer and pass the
// chunk on through Hand. m_readSinceTick tells Poll that ReadReady delivered something, while
// m_inRead and m_inTick tell Open and Close which object is in the middle of its own signal. Close
// leaves the timer null, so Poll tests it again after a handler ran.
std::string ComPortDevice(int port) {
    const std::string key = "port " + std::to_string(port);
    const std::string mapped = platform::GetPrivateProfileString("gps", key, "", PathOfConfigFile());
    if (!mapped.empty())
        return mapped;
    return "/dev/ttyS" + std::to_string(port > 0 ? port - 1 : 0);
}

// "COM3", "com 3" and "3" all mean port 3; a text that is neither a path nor a number gives an
// empty path.
std::string ComPortDevice(const std::string& stored) {
    if (stored.find('/') != std::string::npos)
        return stored;
    std::string digits = stored;
    if (digits.size() >= 3 && std::toupper(static_cast<unsigned char>(digits[0])) == 'C' &&
        std::toupper(static_cast<unsigned char>(digits[1])) == 'O' &&
        std::toupper(static_cast<unsigned char>(digits[2])) == 'M')
        digits.erase(0, 3);
    while (!digits.empty() && digits.front() == ' ')
        digits.erase(0, 1);
    // At most five digits reach stoi, so the number, up to 99999, fits an int.
    if (digits.empty() || digits.size() > 5)
        return "";
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return "";
    return ComPortDevice(std::stoi(digits));
}

namespace {

// Frees a Qt object now, or after the running event when the object is the one whose signal is
// being delivered (a handler that closes the port from inside its own event).
template <typename T> void Dispose(std::unique_ptr<T>& object, bool inItsEvent) {
    if (!object)
        return;
    // release empties the pointer at once, so later null tests see the object as gone although Qt
    // deletes it afterwards.
    if (inItsEvent)
        object.release()->deleteLater();
    else
        object.reset();
}

} // namespace

Tcomm::Tcomm(uint16_t portNumber, int interval, int baud) : port(portNumber), device(ComPortDevice(portNumber)) {
    Start(interval, baud, nullptr);
}

Tcomm::Tcomm(const std::string& path, int interval, int baud) : device(ComPortDevice(path)) {
    Start(interval, baud, nullptr);
}

Tcomm::Tcomm(uint16_t portNumber, std::string path) : port(portNumber), device(std::move(path)) {}

Tcomm::~Tcomm() {
    Close();
    // Close returns early when the port is not open, and the timer can still be running then.
    m_notifier.reset();
    m_timer.reset();
}

void Tcomm::Start(int interval, int baud, bool* opened) {
    bufferSize = 1024;
    const bool result = Open(1024, 1024, baud);
    if (opened)
        *opened = result;
    buffer.assign(bufferSize, 0);
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(interval);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        m_inTick = true;
        Poll();
        m_inTick = false;
    });
    m_timer->start();
}

bool Tcomm::Open(uint32_t, uint32_t, int baud) {
    // The notifier watches the old descriptor and must go before that is closed.
    Dispose(m_notifier, m_inRead);
    m_port.Close();
    if (!m_port.Open(device, baud))
        return false;
    Watch();
    return true;
}

void Tcomm::Watch() {
    m_notifier = std::make_unique<QSocketNotifier>(m_port.Descriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { ReadReady(); });
}

void Tcomm::Hand(bool withData) {
    try {
        if (withData) {
            if (OnData)
                OnData(m_timer.get());
        } else if (OnIdle) {
            OnIdle(m_timer.get());
        }
    } catch (...) {
        // A fault in the owner's handler must not stop the reading.
    }
}

void Tcomm::ReadReady() {
    if (!m_timer || buffer.empty())
        return;
    m_inRead = true;
    const long count = m_port.Read(buffer.data(), buffer.size());
    if (count > 0) {
        bytesRead = static_cast<uint32_t>(count);
        m_readSinceTick = true;
        Hand(true);
    } else if (m_notifier) {
        // Readable but nothing to read: the other end hung up (a pseudo-terminal whose master
        // closed stays readable for ever). Stop watching until the next tick, or this would
        // spin; the tick looks again.
        m_notifier->setEnabled(false);
    }
    m_inRead = false;
}

void Tcomm::Poll() {
    if (!m_timer)
        return;
    // Stopped so that a handler running its own event loop cannot start a second tick inside this
    // one.
    m_timer->stop();
    long count = 0;
    if (!buffer.empty() && m_port.IsOpen())
        count = m_port.Read(buffer.data(), buffer.size());
    // Taken and cleared before the handler runs, so bytes that arrive while it runs count for the
    // next interval.
    const bool dataInInterval = m_readSinceTick;
    m_readSinceTick = false;
    if (count > 0) {
        bytesRead = static_cast<uint32_t>(count);
        Hand(true);
    } else {
        bytesRead = 0;
        // Data handed on by the watch during the interval means the line was not idle.
        if (!dataInInterval)
            Hand(false);
    }
    // A watch that ReadReady switched off comes back on here, except after a negative count.
    if (count >= 0 && m_notifier && !m_notifier->isEnabled())
        m_notifier->setEnabled(true);
    if (m_timer)
        m_timer->start();
}

int32_t Tcomm::Write(const uint8_t* bytes, uint32_t count) {
    if (!m_timer)
        return 0;
    // Inside a tick the timer is already stopped and Poll starts it again itself, so a write from
    // a handler must leave it stopped.
    const bool running = m_timer->isActive();
    m_timer->stop();
    long written = 0;
    try {
        written = m_port.Write(bytes, count);
    } catch (...) {
        written = 0;
    }
    if (m_timer && running)
        m_timer->start();
    return static_cast<int32_t>(written);
}

int32_t Tcomm::Write(const std::string& text) {
    return Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

void Tcomm::Close() {
    if (!m_port.IsOpen())
        return;
    Dispose(m_notifier, m_inRead);
    m_port.Close();
    // Stopped first, because a timer left to deleteLater would otherwise stay active until it is
    // deleted.
    if (m_timer)
        m_timer->stop();
    Dispose(m_timer, m_inTick);
    buffer.clear();
    bytesRead = 0;
}
