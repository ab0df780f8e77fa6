// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/nGPS.h"

#include <gtest/gtest.h>

// Checks the way from a receiver's bytes to positions, along with the ellipsoid constants and the
// date and name helpers around it. Tgps cuts a byte stream into records and hands them to
// OnRecord, whose handler passes sender.record to TgpsData::Parse; the tests try the framer alone,
// then both over a pseudo-terminal. Two further tests run the same sentences through gpsbabel and
// gpsd and compare the results, and are skipped where those programs are not installed. Tests that
// read from a line must keep the event loop running, or no bytes reach the framer.
TEST(InitWgs84, FillsTheStoredConstantsAndNoShift) {
    TDatumRec record{};
    // Filled with other values first, so the zeros checked below must have been written by
    // InitWgs84.
    record.p.fill(3);
    record.transform = 1;
    InitWgs84(record);
    EXPECT_EQ(record.a, 6378137.0);
    EXPECT_EQ(record.b, 6356752.3141);
    EXPECT_EQ(record.e2, 0.00669438);
    EXPECT_EQ(record.n, 0.0016792204);
    for (long double parameter : record.p)
        EXPECT_EQ(parameter, 0);
    EXPECT_EQ(record.transform, 0);
}

// Scaling WGS84 by the National Grid's 0.9996012717 gives the grid's ellipsoid; e2 and n are
// then derived from the axes and no longer the rounded constants.
TEST(ScaleEllipsoid, ScalesTheAxesAndDerivesTheShape) {
    TDatumRec record{};
    InitWgs84(record);
    record.p[0] = 5;
    ScaleEllipsoid(record, 0.9996012717L);
    EXPECT_EQ(record.a, static_cast<double>(6378137.0L * 0.9996012717L));
    EXPECT_EQ(record.b, static_cast<double>(6356752.3141L * 0.9996012717L));
    EXPECT_NEAR(record.a, 6375593.856, 1e-3);
    EXPECT_NEAR(record.b, 6354217.697, 1e-3);
    const long double a = 6378137.0L, b = 6356752.3141L;
    // The common factor cancels in e2 and n, so the unscaled axes give the expected values.
    EXPECT_NEAR(record.e2, static_cast<double>((a * a - b * b) / (a * a)), 1e-15);
    EXPECT_NE(record.e2, 0.00669438);
    EXPECT_NEAR(record.n, static_cast<double>((a - b) / (a + b)), 1e-15);
    EXPECT_EQ(record.p[0], 5);
}

#include "base/nKTdlg.h"
#include "platform/Process.h"
#include "tests/gps/NmeaText.h"
#include "tests/gps/PtyPair.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QCalendarWidget>
#include <QProcess>
#include <QPushButton>

#include <cmath>
#include <regex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Installs a handler that gathers finished records, then feeds the bytes. Unfinished bytes stay in
// gps, so a later call can complete a record begun in this one.
std::vector<std::string> FrameAll(Tgps& gps, const std::string& bytes) {
    std::vector<std::string> records;
    gps.OnRecord = [&records](Tgps& sender) { records.push_back(sender.record); };
    gps.Frame(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    return records;
}

} // namespace

// Framing needs no open port: the stream is fed as the port hands it on.
TEST(Tgps, StartDelimitedRecordsDropLeadingNoiseAndWaitForTheNextDelimiter) {
    testsupport::QtTestApp();
    Tgps gps('$', "/dev/null-port", 4800, 0, 500);
    const std::string first = "$GPGGA,1*00\r\n";
    const std::string second = "$GPGGA,2*00\r\n";
    // The $ of the second sentence is what ends the first; the second is held until the lone $
    // below. The xy before the first $ is thrown away.
    const std::vector<std::string> records = FrameAll(gps, "xy" + first + second);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], first);
    EXPECT_EQ(FrameAll(gps, "$"), std::vector<std::string>{second});
}

// The fourth constructor argument chooses the framing: 4 ends records at a line feed and 3 at a
// carriage return, both overriding the delimiter passed in; 2 cuts blocks of recordSize bytes. An
// end delimiter stays in its record, and a rest such as ef or ij is not handed on.
TEST(Tgps, EndDelimitedAndFixedLengthRecords) {
    testsupport::QtTestApp();
    Tgps lines('x', "/dev/null-port", 4800, 4, 500);
    EXPECT_EQ(lines.kind, 1);
    EXPECT_EQ(lines.delimiter, '\n');
    EXPECT_EQ(FrameAll(lines, "ab\ncd\nef"), (std::vector<std::string>{"ab\n", "cd\n"}));
    Tgps returns('x', "/dev/null-port", 4800, 3, 500);
    EXPECT_EQ(returns.delimiter, '\r');
    Tgps blocks('$', "/dev/null-port", 4800, 2, 500);
    blocks.recordSize = 4;
    EXPECT_EQ(FrameAll(blocks, "abcdefghij"), (std::vector<std::string>{"abcd", "efgh"}));
}

// The whole path of a receiver: bytes on the line, the port, the framer, the parser. The first
// sentence arrives in two pieces.
TEST(Tgps, ReadsFixesFromAReceiverOnALine) {
    testsupport::QtTestApp();
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    Tgps gps('$', pty.SlavePath(), 4800, 0, 500);
    ASSERT_TRUE(gps.Port().IsOpen());
    TgpsData data;
    std::vector<std::pair<double, double>> fixes;
    gps.OnRecord = [&](Tgps& sender) {
        long double x = 0;
        long double y = 0;
        if (data.Parse(x, y, sender.record))
            fixes.emplace_back(static_cast<double>(x), static_cast<double>(y));
    };
    const std::string fix = NmeaSentence("GPGGA,101500,5130.250,N,00012.500,W,1,07,1.1,30.0,M,47.0,M,,");
    pty.Send(fix.substr(0, 20));
    // gps.record holds the part received so far. Waiting for 20 bytes lets the framer meet the cut
    // before the rest follows.
    RunEventsUntil([&] { return gps.record.size() == 20; }, 1000);
    pty.Send(fix.substr(20));
    pty.Send(NmeaSentence("GPGGA,101501,5130.250,N,00012.500,W,0,00,,,M,,M,,"));
    pty.Send("$GPGGA,101502,5130.250,N,00012.500,W,1,07,1.1,30.0,M,47.0,M,,*00\r\n");
    pty.Send(NmeaSentence("GPGGA,101503,3352.000,S,15112.000,E,1,07,1.1,30.0,M,47.0,M,,"));
    pty.Send("$");
    ASSERT_TRUE(RunEventsUntil([&] { return fixes.size() == 2; }, 3000));
    EXPECT_NEAR(fixes[0].first, -12.5 / 60, 1e-12);
    EXPECT_NEAR(fixes[0].second, 51 + 30.25 / 60, 1e-12);
    EXPECT_NEAR(fixes[1].first, 151 + 12.0 / 60, 1e-12);
    EXPECT_NEAR(fixes[1].second, -(33 + 52.0 / 60), 1e-12);
    // Records come in order, so by the second fix the two between have been parsed. The no-fix
    // sentence is not counted; the one ending in *00 is.
    EXPECT_EQ(data.dropped, 1);
}

TEST(GpsHelpers, StreamNamesAndDateTexts) {
    std::string name = "unchanged";
    GpsStreamName(5, name);
    EXPECT_EQ(name, "unchanged");
    GpsStreamName(0, name);
    EXPECT_EQ(name, "Garmin");
    GpsStreamName(20, name);
    EXPECT_EQ(name, "NMEA 0183 data stream");

    EXPECT_EQ(GpsDateText("23-MAR-05 14:02"), "23/03/2005 14:02:00");
    EXPECT_EQ(GpsDateText("23-mar-05 14:02:07"), "23/03/2005 14:02:07");
    // Digits are read day first, and 98 falls in the 1900s while 05 falls in the 2000s.
    EXPECT_EQ(GpsDateText("01-12-98 00:10"), "01/12/1998 00:10:00");
    // A text that does not fit, here for want of a time, comes back unchanged.
    EXPECT_EQ(GpsDateText("23-MAR-05"), "23-MAR-05");
    EXPECT_EQ(SwapDayMonth("12-25-2004"), "25/12/2004");
    EXPECT_EQ(SwapDayMonth("2004"), "2004");
}

TEST(PickDate, GivesTheChosenDayOnOkAndNothingOnCancel) {
    testsupport::QtTestApp();
    std::string text = "old";
    // PickDate blocks until its dialog closes, so the answer has to be prepared beforehand.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* calendar = modal->findChild<QCalendarWidget*>("Calender");
        ASSERT_NE(calendar, nullptr);
        calendar->setSelectedDate(QDate(2024, 2, 29));
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    PickDate(text);
    EXPECT_EQ(text, "29/02/2024");
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    PickDate(text);
    EXPECT_EQ(text, "");
}

// gpsbabel reads the same log; every position both accept must agree to 1e-7 degrees, and both
// must refuse the same sentences. Its "gpx" output is used because "unicsv" prints only six
// decimals.
TEST(TgpsDataOracle, AgreesWithGpsbabelOnALog) {
    const std::string gpsbabel = platform::ResolveProgram("gpsbabel");
    if (gpsbabel.empty())
        GTEST_SKIP() << "gpsbabel is not installed";
    // The values press on the edges: seven decimals of a minute, the equator, the 180th meridian,
    // the pole and the prime meridian.
    const std::vector<std::string> lines = {
        NmeaSentence("GPGGA,080000,5130.2500,N,00012.5000,W,1,07,1.1,30.0,M,47.0,M,,"),
        NmeaSentence("GPGGA,080001,3352.1284567,S,15112.5581234,E,1,07,1.1,30.0,M,47.0,M,,"),
        NmeaSentence("GPGGA,080002,0000.0001,N,17959.9999,W,2,07,1.1,30.0,M,47.0,M,,"),
        NmeaSentence("GPGGA,080003,4807.038,N,01131.000,E,0,00,,,M,,M,,"),
        "$GPGGA,080004,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n",
        NmeaSentence("GPGGA,080005,8959.9999,N,00000.0001,E,1,05,1.0,1.0,M,,M,,"),
    };
    testsupport::TempFolder folder;
    std::string log;
    for (const std::string& line : lines)
        log += line;
    const std::string path = folder.write("fix.nmea", log);
    // GGA carries a time but no date, so gpsbabel is given one; the last two arguments send the
    // result to standard output.
    const auto output =
        platform::RunAndRead(gpsbabel, {"-i", "nmea,date=20240101", "-f", path, "-o", "gpx", "-F", "-"}, 20000);
    ASSERT_TRUE(output.has_value());
    std::vector<std::pair<double, double>> theirs;
    // Latitude comes first in the output, so the groups are swapped below to match our pairs of
    // longitude and latitude.
    const std::regex point(R"re(<trkpt lat="([-0-9.]+)" lon="([-0-9.]+)")re");
    for (auto it = std::sregex_iterator(output->begin(), output->end(), point); it != std::sregex_iterator(); ++it)
        theirs.emplace_back(std::stod((*it)[2]), std::stod((*it)[1]));

    TgpsData data;
    std::vector<std::pair<double, double>> ours;
    for (const std::string& line : lines) {
        long double x = 0;
        long double y = 0;
        if (data.Parse(x, y, line))
            ours.emplace_back(static_cast<double>(x), static_cast<double>(y));
    }
    // Six lines less the no-fix and the bad checksum leave four. The counts must agree before the
    // lists are compared by index.
    ASSERT_EQ(ours.size(), 4u);
    ASSERT_EQ(theirs.size(), ours.size()) << *output;
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR(ours[i].first, theirs[i].first, 1e-7) << i;
        EXPECT_NEAR(ours[i].second, theirs[i].second, 1e-7) << i;
    }
}

namespace {

// A TCP port nobody listens on now, for a daemon of the test's own.
int FreePort() {
    // The port in address is left at 0, so the system picks a free one and getsockname tells
    // which. A failed bind gives 0, which the caller checks for.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

// Asks the process to end and kills it if it has not done so within two seconds.
void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace

// gpsd reads the same stream on a line of its own while our reader reads its copy. Every fix
// gpsd reports must be one of ours to 1e-7 degrees; the no-fix and the garbled cycles give
// neither of us a position.
TEST(TgpsDataOracle, AgreesWithGpsdOnALiveStream) {
    const std::string gpsd = platform::ResolveProgram("gpsd");
    const std::string gpspipe = platform::ResolveProgram("gpspipe");
    if (gpsd.empty() || gpspipe.empty())
        GTEST_SKIP() << "gpsd or gpspipe is not installed";
    testsupport::QtTestApp();
    PtyPair theirs(true);
    PtyPair ours;
    ASSERT_TRUE(theirs.Ok() && ours.Ok());
    const int port = FreePort();
    ASSERT_GT(port, 0);
    testsupport::TempFolder folder;

    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    // -N keeps gpsd in the foreground, so that Stop reaches it, and -n makes it read the line
    // without waiting for a client.
    daemon.start(QString::fromStdString(gpsd),
                 {"-N", "-n", "-S", QString::number(port), "-F", QString::fromStdString(folder.file("gpsd.sock")),
                  QString::fromStdString(theirs.SlavePath())});
    ASSERT_TRUE(daemon.waitForStarted(3000));
    // A condition that is never true makes this a plain pause with events still running. It gives
    // gpsd time to open its port before gpspipe connects.
    RunEventsUntil([] { return false; }, 800);
    QProcess pipe;
    pipe.start(QString::fromStdString(gpspipe), {"-w", QString("localhost:%1").arg(port)});
    ASSERT_TRUE(pipe.waitForStarted(3000));
    RunEventsUntil([] { return false; }, 400);

    Tgps gps('$', ours.SlavePath(), 4800, 0, 500);
    TgpsData data;
    std::vector<std::pair<double, double>> fixes;
    gps.OnRecord = [&](Tgps& sender) {
        long double x = 0;
        long double y = 0;
        if (data.Parse(x, y, sender.record))
            fixes.emplace_back(static_cast<double>(x), static_cast<double>(y));
    };
    for (int cycle = 0; cycle < 14; ++cycle) {
        char latitude[16];
        char longitude[16];
        // Cycle 1 gives 5130.26234 and 0012.54321. Both steps exceed 1e-4 degrees, far above the
        // 1e-7 tolerance, so a report cannot match a neighbouring cycle.
        std::snprintf(latitude, sizeof latitude, "%09.5f", 5130.25 + cycle * 0.01234);
        std::snprintf(longitude, sizeof longitude, "%010.5f", 12.5 + cycle * 0.04321);
        char clock[8];
        std::snprintf(clock, sizeof clock, "0800%02d", cycle);
        const bool noFix = cycle == 6;
        std::string gga = NmeaSentence(std::string("GPGGA,") + clock + "," + latitude + ",N," + longitude + ",W," +
                                       (noFix ? "0" : "1") + ",07,1.1,30.0,M,47.0,M,,");
        // The RMC sentence gives gpsd the date. TgpsData passes it over without counting it.
        std::string rmc = NmeaSentence(std::string("GPRMC,") + clock + "," + (noFix ? "V" : "A") + "," + latitude +
                                       ",N," + longitude + ",W,0.0,0.0,010124,,");
        if (cycle == 9) {
            // Flipping a bit after the checksum is made turns the second decimal of the GGA
            // latitude from 6 to 7: still a number, so the checksum alone betrays it.
            gga[20] ^= 1;
            rmc[20] ^= 1;
        }
        for (PtyPair* line : {&theirs, &ours})
            line->Send(gga + rmc);
        RunEventsUntil([] { return false; }, 150);
    }
    ours.Send("$");
    RunEventsUntil([] { return false; }, 1200);
    Stop(pipe);
    Stop(daemon);
    const std::string report = pipe.readAllStandardOutput().toStdString();

    ASSERT_EQ(fixes.size(), 12u);
    // The dot does not cross a line end, so a TPV report without a position cannot borrow the
    // coordinates of a later line.
    const std::regex fix(R"re("class":"TPV".*?"lat":([-0-9.]+),"lon":([-0-9.]+))re");
    int matched = 0;
    for (auto it = std::sregex_iterator(report.begin(), report.end(), fix); it != std::sregex_iterator(); ++it) {
        const double latitude = std::stod((*it)[1]);
        const double longitude = std::stod((*it)[2]);
        bool found = false;
        for (const auto& [x, y] : fixes)
            found = found || (std::fabs(x - longitude) < 1e-7 && std::fabs(y - latitude) < 1e-7);
        EXPECT_TRUE(found) << "gpsd reported " << latitude << " " << longitude;
        ++matched;
    }
    // The loop above would also pass with no reports at all. The bound stays well below 12 so that
    // gpsd may leave cycles out.
    EXPECT_GE(matched, 3) << report;
}
