// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

struct SpeedRow {
    int baud;
    speed_t code;
};

constexpr SpeedRow kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},         {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000},
};

int BaudOfCode(speed_t code) {
    for (const SpeedRow& row : kSpeeds)
        if (row.code == code)
            return row.baud;
    return 0;
}

std::string ErrorText(const std::string& device, const char* step) {
    return device + ": " + step + ": " + std::strerror(errno);
}

bool ModemLine(int fd, int line, bool on) {
    if (fd < 0)
        return false;
    return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}

} // namespace

unsigned SpeedCodeOf(int baud) {
    for (const SpeedRow& row : kSpeeds)
        if (row.baud == baud)
            return row.code;
    return 0;
}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string& device, int baud) {
    Close();
    m_error.clear();
    const speed_t speed = SpeedCodeOf(baud);
    if (speed == 0) {
        m_error = device + ": no line speed of " + std::to_string(baud) + " baud";
        return false;
    }
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_error = ErrorText(device, "open");
        return false;
    }
    // Every failure from here on closes the descriptor again: a port whose set-up failed must
    // not stay held, or the next attempt (at another rate) would find it busy.
    auto fail = [&](const char* step) {
        m_error = ErrorText(device, step);
        ::close(fd);
        return false;
    };
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return fail("stat");
    if (!S_ISCHR(info.st_mode) || !isatty(fd)) {
        errno = ENOTTY;
        return fail("not a serial device");
    }
    // No sharing: a second opener of this program gets "busy", as does any other program that
    // honours the terminal's exclusive mode.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail("in use");
    ioctl(fd, TIOCEXCL);

    termios settings {};
    if (tcgetattr(fd, &settings) != 0)
        return fail("read line settings");
    cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0)
        return fail("set line speed");
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        return fail("apply line settings");
    // tcsetattr succeeds when any one change took; read the settings back to be sure the rate
    // is the one asked for.
    termios applied {};
    if (tcgetattr(fd, &applied) != 0)
        return fail("read line settings back");
    if (cfgetispeed(&applied) != speed || cfgetospeed(&applied) != speed) {
        errno = EINVAL;
        return fail("line speed refused");
    }
    ModemLine(fd, TIOCM_DTR, true);
    m_fd = fd;
    m_device = device;
    return true;
}

void SerialPort::Close() {
    if (m_fd >= 0) {
        // The exclusive mode belongs to the terminal, not to this descriptor: give it back, or
        // the next opener would find the device busy after we are gone.
        ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
}

long SerialPort::Read(uint8_t* buffer, size_t size) {
    if (m_fd < 0)
        return -1;
    if (size == 0)
        return 0;
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, size);
        if (count >= 0)
            return static_cast<long>(count);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        m_error = ErrorText(m_device, "read");
        return -1;
    }
}

long SerialPort::Write(const uint8_t* bytes, size_t count) {
    if (m_fd < 0)
        return 0;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(2 * static_cast<long>(count) + 2);
    size_t written = 0;
    while (written < count) {
        const ssize_t step = ::write(m_fd, bytes + written, count - written);
        if (step > 0) {
            written += static_cast<size_t>(step);
            continue;
        }
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            m_error = ErrorText(m_device, "write");
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd watch {m_fd, POLLOUT, 0};
        if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0)
            break;
    }
    return static_cast<long>(written);
}

int SerialPort::Baud() const {
    termios settings {};
    if (m_fd < 0 || tcgetattr(m_fd, &settings) != 0)
        return 0;
    return BaudOfCode(cfgetispeed(&settings));
}

bool SerialPort::SetRts(bool on) { return ModemLine(m_fd, TIOCM_RTS, on); }
bool SerialPort::SetDtr(bool on) { return ModemLine(m_fd, TIOCM_DTR, on); }

int BaudOfDevice(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    termios settings {};
    int baud = 0;
    if (isatty(fd) && tcgetattr(fd, &settings) == 0)
        baud = BaudOfCode(cfgetispeed(&settings));
    ::close(fd);
    return baud;
}

std::vector<std::string> SerialDevices() {
    namespace fs = std::filesystem;
    std::vector<std::string> devices;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/sys/class/tty", error)) {
        const std::string name = entry.path().filename().string();
        // Virtual terminals and pseudo-terminals have no device behind them.
        if (!fs::exists(entry.path() / "device" / "driver", error))
            continue;
        // The kernel makes a ttyS node for every possible UART; only those with a chip behind
        // them report a type other than 0.
        if (name.rfind("ttyS", 0) == 0) {
            std::ifstream typeFile(entry.path() / "type");
            int type = 0;
            if (!(typeFile >> type) || type == 0)
                continue;
        }
        const std::string path = "/dev/" + name;
        if (fs::exists(path, error))
            devices.push_back(path);
    }
    std::sort(devices.begin(), devices.end());
    return devices;
}

} // namespace platform
