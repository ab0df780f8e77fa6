// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/nComm.h"

#include "base/nDefault.h"
#include "gps/af_Comm.h"
#include "platform/Profile.h"
#include "tests/gps/PtyPair.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdexcept>

namespace {

// Counts the entries of the process's descriptor folder. The result includes "." and ".." and the
// descriptor opendir itself holds, the same surplus on both calls, so compare two results and do
// not read one as an exact number.
int OpenDescriptors() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder))
            ++count;
        closedir(folder);
    }
    return count;
}

// A rate as the port takes it, beside the termios constant the terminal must report for it.
struct RateCase {
    int baud;
    speed_t code;
};

// Googletest finds this by argument-dependent lookup and prints the parameter as "4800 baud"
// instead of raw bytes.
void PrintTo(const RateCase& row, std::ostream* out) { *out << row.baud << " baud"; }

class SerialRate : public ::testing::TestWithParam<RateCase> {};

} // namespace

// The settings are read back from the master side: they are the terminal's, not what our port
// object remembers.
TEST_P(SerialRate, OpensRawEightNoneOneAtTheRateAsked) {
    testsupport::QtTestApp();
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    termios cooked {};
    tcgetattr(pty.Master(), &cooked);
    // PtyPair has already made the line raw. It is put back to line editing, echo, parity, two
    // stop bits and flow control, so that the checks below can pass only if opening the port
    // changes the settings.
    cooked.c_lflag |= ICANON | ECHO;
    cooked.c_cflag |= PARENB | CSTOPB;
    cooked.c_iflag |= IXON;
    tcsetattr(pty.Master(), TCSANOW, &cooked);

    Tcomm port(pty.SlavePath(), 500, GetParam().baud);
    ASSERT_TRUE(port.IsOpen()) << port.LastError();
    termios settings {};
    ASSERT_EQ(tcgetattr(pty.Master(), &settings), 0);
    EXPECT_EQ(cfgetispeed(&settings), GetParam().code);
    EXPECT_EQ(cfgetospeed(&settings), GetParam().code);
    // The character size is a field of several bits, so it is masked with CSIZE and compared
    // whole; testing CS8 as a flag would not tell the sizes apart.
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(port.Baud(), GetParam().baud);
}

INSTANTIATE_TEST_SUITE_P(Rates, SerialRate,
                         ::testing::Values(RateCase{4800, B4800}, RateCase{9600, B9600}, RateCase{115200, B115200}));

TEST(Tcomm, AFailedSetUpLeavesNoDescriptorOpen) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    // The file can be opened but is no terminal, so this attempt fails after a descriptor exists,
    // as does the rate 12345 on a real terminal. The missing path fails at the opening itself.
    const std::string plainFile = folder.write("not-a-port", "x");
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // Taken after the folder and the pty exist, so that their descriptors are in both counts.
    const int before = OpenDescriptors();
    {
        Tcomm notATerminal(plainFile, 500, 4800);
        EXPECT_FALSE(notATerminal.IsOpen());
        Tcomm badRate(pty.SlavePath(), 500, 12345);
        EXPECT_FALSE(badRate.IsOpen());
        Tcomm missing(folder.file("missing"), 500, 4800);
        EXPECT_FALSE(missing.IsOpen());
        // The timer runs although the port failed: the owner sees idle ticks only.
        ASSERT_NE(missing.Timer(), nullptr);
        EXPECT_TRUE(missing.Timer()->isActive());
        // The three failed ports are still alive here: the descriptors were closed by the failure
        // itself, not by a destructor.
        EXPECT_EQ(OpenDescriptors(), before);
    }
    // The pty was not left held by the failed attempt.
    Tcomm good(pty.SlavePath(), 500, 4800);
    EXPECT_TRUE(good.IsOpen());
}

TEST(Tcomm, ASecondOpenerOfTheDeviceIsRefused) {
    testsupport::QtTestApp();
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    Tcomm first(pty.SlavePath(), 500, 9600);
    ASSERT_TRUE(first.IsOpen());
    Tcomm second(pty.SlavePath(), 500, 9600);
    EXPECT_FALSE(second.IsOpen());
    // Closing the first port releases the device, and the refused object can then be opened
    // without being made anew.
    first.Close();
    EXPECT_TRUE(second.Open(1024, 1024, 9600));
}

TEST(Tcomm, APollWithNothingWaitingIsIdleNotTheEndOfTheStream) {
    testsupport::QtTestApp();
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // With an interval of ten seconds the timer stays out of the way, and the idle count comes
    // from the explicit Poll calls.
    Tcomm port(pty.SlavePath(), 10000, 4800);
    ASSERT_TRUE(port.IsOpen());
    int data = 0;
    int idle = 0;
    std::string received;
    port.OnData = [&](QObject* sender) {
        // The events name the port's timer as sender, not the port, even for bytes that came
        // between ticks.
        EXPECT_EQ(sender, port.Timer());
        ++data;
        received.append(reinterpret_cast<const char*>(port.buffer.data()), port.bytesRead);
    };
    port.OnIdle = [&](QObject*) { ++idle; };
    port.Poll();
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(data, 0);
    EXPECT_TRUE(port.IsOpen());

    pty.Send("$GPGGA");
    RunEventsUntil([&] { return received.size() >= 6; }, 1000);
    // The bytes have been read already. This Poll must not deliver them again, and the idle count
    // stays at 1.
    port.Poll();
    EXPECT_EQ(received, "$GPGGA");
    EXPECT_EQ(idle, 1);
    EXPECT_TRUE(port.IsOpen());
}

// The interval is ten seconds: the bytes can only have come through the descriptor's watch.
TEST(Tcomm, BytesArriveWithoutWaitingForTheTimer) {
    testsupport::QtTestApp();
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    Tcomm port(pty.SlavePath(), 10000, 4800);
    std::string received;
    port.OnData = [&](QObject*) { received.append(reinterpret_cast<const char*>(port.buffer.data()), port.bytesRead); };
    pty.Send("hello");
    EXPECT_TRUE(RunEventsUntil([&] { return received == "hello"; }, 2000));
}

TEST(Tcomm, AHandlerThatThrowsDoesNotStopTheReading) {
    testsupport::QtTestApp();
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    Tcomm port(pty.SlavePath(), 20, 4800);
    int calls = 0;
    port.OnData = [&](QObject*) {
        ++calls;
        // The port has to catch this, since Qt does not support exceptions passing through its
        // event loop.
        throw std::runtime_error("owner failed");
    };
    pty.Send("a");
    // The second byte is sent after the first was handled; sent together, both could arrive in a
    // single call and the count would stay at 1.
    ASSERT_TRUE(RunEventsUntil([&] { return calls == 1; }, 2000));
    pty.Send("b");
    EXPECT_TRUE(RunEventsUntil([&] { return calls == 2; }, 2000));
    ASSERT_NE(port.Timer(), nullptr);
    EXPECT_TRUE(port.Timer()->isActive());
}

// A receiver pulled out: the slave of a closed master stays readable with nothing to read. The
// port must neither report data nor spin; it goes on ticking idle.
TEST(Tcomm, AHungUpLineGoesIdle) {
    testsupport::QtTestApp();
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    Tcomm port(pty.SlavePath(), 20, 4800);
    int data = 0;
    int idle = 0;
    port.OnData = [&](QObject*) { ++data; };
    port.OnIdle = [&](QObject*) { ++idle; };
    pty.CloseMaster();
    // Three ticks and not one: the port must go on ticking after it has first met the hung-up
    // line.
    EXPECT_TRUE(RunEventsUntil([&] { return idle >= 3; }, 3000));
    EXPECT_EQ(data, 0);
}

TEST(Tcomm, WritesReachTheLineAndClosingTwiceIsHarmless) {
    testsupport::QtTestApp();
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    Tcomm port(pty.SlavePath(), 500, 4800);
    EXPECT_EQ(port.Write("$PMGNCMD"), 8);
    EXPECT_EQ(pty.Receive(1000, [](const std::string& got) { return got.size() >= 8; }), "$PMGNCMD");
    // A pseudo-terminal has no modem lines: refusing RTS is no error and the port stays usable.
    EXPECT_FALSE(port.SetRts(true));
    EXPECT_TRUE(port.IsOpen());
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    // Close removes the timer and empties the buffer, so an owner must not keep the timer pointer
    // across it. Closing or polling again then does nothing, and Write reports 0 bytes.
    EXPECT_EQ(port.Timer(), nullptr);
    EXPECT_TRUE(port.buffer.empty());
    port.Close();
    port.Poll();
    EXPECT_EQ(port.Write("x"), 0);
}

TEST(TcommSecondClass, TakesTheRateTheDeviceHasWhenGivenNone) {
    testsupport::QtTestApp();
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    termios settings {};
    // Both ends of a pty share one set of terminal settings, so a rate set through the master is
    // what the port finds on the slave.
    tcgetattr(pty.Master(), &settings);
    cfsetispeed(&settings, B19200);
    cfsetospeed(&settings, B19200);
    tcsetattr(pty.Master(), TCSANOW, &settings);
    EXPECT_EQ(af_Comm::Tcomm::DetectBaud(pty.SlavePath()), 19200);

    // A rate of 0 asks for the rate the device has, 19200 here.
    af_Comm::Tcomm port(pty.SlavePath(), 50, 0);
    EXPECT_TRUE(port.opened);
    EXPECT_EQ(port.Baud(), 19200);
    ASSERT_NE(port.Timer(), nullptr);
    EXPECT_TRUE(port.Timer()->objectName().startsWith("time"));

    // Reopen changes the rate of a port in use and leaves its timer running. After Close it
    // refuses.
    EXPECT_TRUE(port.Reopen(9600));
    EXPECT_EQ(port.Baud(), 9600);
    EXPECT_TRUE(port.Timer()->isActive());

    port.Close();
    EXPECT_EQ(port.Write("x"), 0);
    EXPECT_FALSE(port.Reopen(4800));

    testsupport::TempFolder folder;
    af_Comm::Tcomm missing(folder.file("ttyNone"), 50, 0);
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(af_Comm::Tcomm::DetectBaud(folder.file("ttyNone")), 0);
}

TEST(ComPortDevice, MapsOldPortNumbersThroughTheSetting) {
    testsupport::TempFolder folder;
    // The override is a global variable. It is put back at the end, or later tests would read
    // settings from a folder that no longer exists.
    const std::string saved = ConfigFileOverride;
    ConfigFileOverride = folder.file("ktd.ini");
    platform::WritePrivateProfileString("gps", "port 3", "/dev/ttyACM0", ConfigFileOverride);
    // The number 3 has a setting, and the plain number, "COM3" and "com 3" lead to the same entry.
    // Without a setting, port n becomes ttyS followed by n - 1, so 2 gives /dev/ttyS1. A device
    // path passes unchanged, and a name of another kind gives an empty string.
    EXPECT_EQ(ComPortDevice(3), "/dev/ttyACM0");
    EXPECT_EQ(ComPortDevice("COM3"), "/dev/ttyACM0");
    EXPECT_EQ(ComPortDevice("com 3"), "/dev/ttyACM0");
    EXPECT_EQ(ComPortDevice(2), "/dev/ttyS1");
    EXPECT_EQ(ComPortDevice("2"), "/dev/ttyS1");
    EXPECT_EQ(ComPortDevice("/dev/ttyUSB4"), "/dev/ttyUSB4");
    EXPECT_EQ(ComPortDevice("LPT1"), "");
    ConfigFileOverride = saved;
}

TEST(SerialDevices, ListsOnlyDevicePathsInOrder) {
    // The list depends on the machine and may be empty, in which case the loop has nothing to
    // check.
    const std::vector<std::string> devices = platform::SerialDevices();
    for (size_t i = 0; i < devices.size(); ++i) {
        // rfind with position 0 can match at the very start alone, which makes it a test for the
        // prefix.
        EXPECT_EQ(devices[i].rfind("/dev/tty", 0), 0u) << devices[i];
        // Strictly ascending order also rules out duplicates.
        if (i > 0)
            EXPECT_LT(devices[i - 1], devices[i]);
    }
}
