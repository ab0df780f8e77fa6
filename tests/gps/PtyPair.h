// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal pair standing in for a receiver on a serial line: the code under test opens
// the slave's device path, the test writes what the receiver sends into the master and reads
// what the code sent from it.
class PtyPair {
public:
    // With keepSlaveOpen the test holds the slave open as well, as a line with a receiver
    // attached stays open whoever else opens it.
    explicit PtyPair(bool keepSlaveOpen = false) {
        int slave = -1;
        char name[128] = {};
        if (openpty(&m_master, &slave, name, nullptr, nullptr) == 0) {
            m_path = name;
            // The master stays raw too, so that nothing is echoed or translated on the way back.
            termios settings {};
            tcgetattr(slave, &settings);
            cfmakeraw(&settings);
            tcsetattr(slave, TCSANOW, &settings);
            if (keepSlaveOpen)
                m_slave = slave;
            else
                ::close(slave);
            fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PtyPair() {
        CloseMaster();
        if (m_slave >= 0)
            ::close(m_slave);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return m_master >= 0 && !m_path.empty(); }
    const std::string& SlavePath() const { return m_path; }
    int Master() const { return m_master; }
    void CloseMaster() {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    void Send(const std::string& bytes) const { SendBytes(std::vector<uint8_t>(bytes.begin(), bytes.end())); }
    void SendBytes(const std::vector<uint8_t>& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t step = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (step > 0)
                done += static_cast<size_t>(step);
            else {
                pollfd watch{m_master, POLLOUT, 0};
                ::poll(&watch, 1, 100);
            }
        }
    }
    // What the code wrote, read for at most timeoutMs or until `enough` says so.
    std::string Receive(int timeoutMs, const std::function<bool(const std::string&)>& enough = {}) const {
        std::string got;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            char chunk[512];
            const ssize_t count = ::read(m_master, chunk, sizeof chunk);
            if (count > 0) {
                got.append(chunk, static_cast<size_t>(count));
                if (enough && enough(got))
                    break;
                continue;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pollfd watch{m_master, POLLIN, 0};
            ::poll(&watch, 1, 5);
        }
        return got;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

// Spins the event loop until the condition holds or the time is up.
inline bool RunEventsUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ::usleep(1000);
    }
    return true;
}
