// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/GarminData.h"

#include "base/DateTime.h"
#include "gps/af_Comm.h"
#include "platform/Process.h"
#include "tests/gps/GarminSimulator.h"
#include "tests/support/QtTestApp.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <regex>
#include <tuple>
#include <stdexcept>

namespace {

// Packs entries as a protocol array is laid out on the line: the tag character, then the number as
// two bytes, low byte first. {'D', 108} becomes 68, 108, 0, and a number above 255 puts its upper
// part in the third byte.
std::vector<uint8_t> Array(const std::vector<std::pair<char, uint16_t>>& entries) {
    std::vector<uint8_t> bytes;
    for (auto [tag, number] : entries) {
        bytes.push_back(static_cast<uint8_t>(tag));
        bytes.push_back(static_cast<uint8_t>(number));
        bytes.push_back(static_cast<uint8_t>(number >> 8));
    }
    return bytes;
}

// Cuts the stream into pieces of chunk bytes, the last one shorter if need be, and feeds them to
// one reader, so that a frame split between pieces tests the state the reader keeps. chunk must be
// above zero, or the loop would not advance. Pass bad to get the count of frames the reader
// refused.
std::vector<TGarminPacket> ReadFrames(const std::vector<uint8_t>& stream, size_t chunk, int* bad = nullptr) {
    TGarminFrameReader reader;
    std::vector<TGarminPacket> packets;
    reader.OnPacket = [&packets](const TGarminPacket& packet) { packets.push_back(packet); };
    for (size_t at = 0; at < stream.size(); at += chunk)
        reader.Feed(stream.data() + at, std::min(chunk, stream.size() - at));
    if (bad)
        *bad = reader.badFrames;
    return packets;
}

} // namespace

TEST(GarminFrame, DoublesEveryDleButThePacketId) {
    // The value 16 stands here as packet id, twice as data, and 3 is the size, so one frame shows
    // both the doubled places and the id that stays single.
    const std::vector<uint8_t> data{16, 1, 16};
    const std::vector<uint8_t> frame = GarminFrame(16, data);
    // checksum: -(16 + 3 + 16 + 1 + 16) = -52 = 204
    EXPECT_EQ(frame, (std::vector<uint8_t>{16, 16, 3, 16, 16, 1, 16, 16, 204, 16, 3}));
    // The checksum is the negated sum modulo 256: 256 - 6 = 250 for id 6 without data, and a sum
    // of 0 gives 0, not 256.
    EXPECT_EQ(GarminChecksum(6, {}), 250);
    EXPECT_EQ(GarminChecksum(0, {}), 0);
    // The size travels in one byte, so 256 data bytes cannot be framed and the result is an empty
    // vector rather than a frame with a wrapped size.
    EXPECT_EQ(GarminFrame(35, std::vector<uint8_t>(256)), std::vector<uint8_t>{});
    // The acknowledged id goes out as a two-byte word. 6 + 2 + 254 = 262, which is 6 modulo 256,
    // so the checksum byte is 250.
    EXPECT_EQ(GarminAckFrame(254), (std::vector<uint8_t>{16, 6, 2, 254, 0, static_cast<uint8_t>(-(6 + 2 + 254)), 16, 3}));
    EXPECT_EQ(GarminCommandFrame(7), (std::vector<uint8_t>{16, 10, 2, 7, 0, static_cast<uint8_t>(-(10 + 2 + 7)), 16, 3}));
}

// The reader must give back exactly the data of the simulator's independent encoding, however
// the stream is cut, and drop a frame whose checksum is wrong.
TEST(GarminFrame, ReaderUndoublesAndChecksFramesAcrossAnyChunking) {
    // Noise, then a stray DLE directly before the DLE that opens the first frame. The reader has
    // to take the second DLE as a possible start instead of reading the pair as data, and must not
    // count this as a bad frame.
    std::vector<uint8_t> stream{0x55, 0x10};
    // Undoubled, the 16 followed by 3 would look like the end of the frame, so this data comes
    // back whole only if doubled DLEs are resolved before the end is looked for.
    const std::vector<uint8_t> withDle{16, 16, 3, 16, 200};
    for (const auto& frame : {GarminSimulator::Frame(35, withDle), GarminSimulator::Frame(12, {7, 0})})
        stream.insert(stream.end(), frame.begin(), frame.end());
    std::vector<uint8_t> broken = GarminSimulator::Frame(34, {1, 2, 3});
    // The checksum is the third byte from the end, before DLE and ETX. Here it is 213 (34 + 3 + 1
    // + 2 + 3 = 43, and 256 - 43), and flipping the lowest bit makes it 212.
    broken[broken.size() - 3] ^= 1;
    stream.insert(stream.end(), broken.begin(), broken.end());
    // A good frame after the broken one shows that the reader finds its place again once it has
    // dropped a frame.
    const auto last = GarminFrame(253, {16});
    stream.insert(stream.end(), last.begin(), last.end());
    // Pieces of one byte split each DLE pair, the middle sizes cut at changing places, and the
    // last size hands over the stream in one call.
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, stream.size()}) {
        int bad = 0;
        const std::vector<TGarminPacket> packets = ReadFrames(stream, chunk, &bad);
        ASSERT_EQ(packets.size(), 3u) << chunk;
        EXPECT_EQ(packets[0].id, 35);
        EXPECT_EQ(packets[0].data, withDle);
        EXPECT_EQ(packets[1].id, 12);
        EXPECT_EQ(packets[2].data, std::vector<uint8_t>{16});
        EXPECT_EQ(bad, 1);
    }
}

TEST(GarminUsbPacket, RoundTripsAndRefusesASizePastTheBytes) {
    // Twelve header bytes and three of data make 15. The id stands low byte first at offset 4 and
    // the size at offset 8.
    const std::vector<uint8_t> packet = GarminUsbPacket(20, 0x1234, {1, 2, 3});
    ASSERT_EQ(packet.size(), 15u);
    EXPECT_EQ(packet[4], 0x34);
    EXPECT_EQ(packet[5], 0x12);
    EXPECT_EQ(packet[8], 3);
    uint8_t type = 0;
    uint16_t id = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(ParseGarminUsbPacket(packet.data(), packet.size(), type, id, data));
    EXPECT_EQ(type, 20);
    EXPECT_EQ(id, 0x1234);
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3}));
    // One byte short, the header still announces three data bytes while two are left. The next
    // call gives 11 bytes, less than the header itself.
    EXPECT_FALSE(ParseGarminUsbPacket(packet.data(), packet.size() - 1, type, id, data));
    EXPECT_FALSE(ParseGarminUsbPacket(packet.data(), 11, type, id, data));
}

TEST(TGarminData, TakesTheDataTypesFromTheProtocolArray) {
    TGarminData data;
    // A value left from before must give way to what the array announces.
    data.routeLinkType = 999;
    // A D entry gets its meaning from the A entry before it and its place after that. D108 is the
    // waypoint type after A100 and the route waypoint type as second entry after A201, whose first
    // and third entries are the route header and link. After A301 come track header and track
    // point.
    data.ReadProtocolArray(Array({{'A', 100}, {'D', 108}, {'A', 201}, {'D', 202}, {'D', 108}, {'D', 210},
                                  {'A', 301}, {'D', 310}, {'D', 301}}));
    EXPECT_EQ(data.waypointType, 108);
    EXPECT_EQ(data.routeHeaderType, 202);
    EXPECT_EQ(data.routeWaypointType, 108);
    EXPECT_EQ(data.routeLinkType, 210);
    EXPECT_EQ(data.trackHeaderType, 310);
    EXPECT_EQ(data.trackPointType, 301);
}

TEST(TGarminData, KeepsTheProductDescription) {
    TGarminData data;
    // The text starts after two 16-bit words and ends at the first NUL, so the trailing 'x' is not
    // part of it. Two bytes alone are too short to hold a description and are refused.
    EXPECT_TRUE(data.SetProduct({1, 0, 2, 0, 'e', 'T', 'r', 0, 'x'}));
    EXPECT_EQ(data.product, "eTr");
    EXPECT_FALSE(data.SetProduct({1, 0}));
}

// A D108 record read with the D103 layout would take its ident from byte 0 and its position
// from byte 6: the type announced decides.
TEST(TGarminData, DecodesWaypointsByTheAnnouncedType) {
    TGarminData data;
    data.waypointType = 108;
    TwayPtRec point;
    ASSERT_TRUE(data.DecodeWaypoint(GarminSimulator::D108("HOME", "Front gate", 51.5, -0.25, 18), point));
    EXPECT_EQ(point.ident, "HOME");
    EXPECT_EQ(point.comment, "Front gate");
    EXPECT_EQ(point.symbol, 18);
    // One semicircle is 180 / 2^31, about 8.4e-8 degrees, so a position cut to whole semicircles
    // stays within 1e-7.
    EXPECT_NEAR(point.Y, 51.5, 1e-7);
    EXPECT_NEAR(point.X, -0.25, 1e-7);
    // The decoder leaves the position in its own X as well, which is where an OnPosition handler
    // can change it.
    EXPECT_EQ(data.X, point.X);

    // A D103 record has fixed places: six ident characters at 0, latitude at 6, longitude at 10,
    // the comment at 18 and the symbol at 58. The ident fills its six places, so its trailing
    // spaces are kept, while the comment ends at the first zero byte.
    std::vector<uint8_t> d103(60, 0);
    const std::string ident = "WP 1  ";
    std::copy(ident.begin(), ident.end(), d103.begin());
    GarminSimulator::PutLong(d103, 6, GarminSimulator::Semicircles(-33.5));
    GarminSimulator::PutLong(d103, 10, GarminSimulator::Semicircles(151.25));
    const std::string comment = "Harbour";
    std::copy(comment.begin(), comment.end(), d103.begin() + 18);
    d103[58] = 7;
    data.waypointType = 103;
    // The same point is decoded into again, so the checks below also show that nothing of the D108
    // record remains in these fields.
    ASSERT_TRUE(data.DecodeWaypoint(d103, point));
    EXPECT_EQ(point.ident, "WP 1  ");
    EXPECT_EQ(point.comment, "Harbour");
    EXPECT_EQ(point.symbol, 7);
    EXPECT_NEAR(point.Y, -33.5, 1e-7);
    EXPECT_NEAR(point.X, 151.25, 1e-7);
}

// A record too short for its type, one of an unknown type and one whose position the handler
// refuses give no point, are counted, and leave the point as it was.
TEST(TGarminData, SkipsRecordsThatDoNotDecode) {
    TGarminData data;
    data.waypointType = 108;
    TwayPtRec point;
    point.ident = "kept";
    EXPECT_FALSE(data.DecodeWaypoint(std::vector<uint8_t>(30, 0), point));
    // The 80 bytes would be long enough for a D108 record, so here the unknown type is the reason
    // for the refusal.
    data.waypointType = 150;
    EXPECT_FALSE(data.DecodeWaypoint(std::vector<uint8_t>(80, 0), point));
    data.waypointType = 108;
    // The record itself is sound; the exception from the handler has to be caught in the decoder
    // and turned into false, before anything is written to the point.
    data.OnPosition = [](QObject*) { throw std::runtime_error("refused"); };
    EXPECT_FALSE(data.DecodeWaypoint(GarminSimulator::D108("A", "", 1, 1, 0), point));
    EXPECT_EQ(point.ident, "kept");
    EXPECT_EQ(data.skipped, 3);
}

TEST(TGarminData, ReadsTrackSegmentsAndRouteHeaders) {
    TGarminData data;
    data.trackHeaderType = 310;
    data.trackPointType = 301;
    // Two bytes precede the name, which ends at the NUL. The name is kept in the decoder for the
    // track points that follow, so a header has to be decoded before its points.
    ASSERT_TRUE(data.DecodeTrackHeader({1, 0xFF, 'R', 'u', 'n', 0}));
    EXPECT_EQ(data.groupName, "Run");
    TwayPtRec first;
    TwayPtRec second;
    ASSERT_TRUE(data.DecodeTrackPoint(GarminSimulator::D301(10, 20, true), first));
    ASSERT_TRUE(data.DecodeTrackPoint(GarminSimulator::D301(10.5, 20.5, false), second));
    EXPECT_TRUE(first.newGroup);
    // A point that opens a segment carries the track's name as its ident, and one that continues a
    // segment has an empty ident.
    EXPECT_EQ(first.ident, "Run");
    EXPECT_FALSE(second.newGroup);
    EXPECT_EQ(second.ident, "");
    data.trackHeaderType = 311;
    // A D311 header holds a number instead of a name: 0x2C, 0x01 is 0x012C, low byte first, and
    // becomes the text "300".
    ASSERT_TRUE(data.DecodeTrackHeader({0x2C, 0x01}));
    EXPECT_EQ(data.groupName, "300");

    data.routeHeaderType = 201;
    // A D201 header is a route number in byte 0 and twenty comment characters. "Coast path" fills
    // ten of them, and the ten padding spaces stay in the decoded comment.
    std::vector<uint8_t> header(21, ' ');
    header[0] = 4;
    const std::string comment = "Coast path";
    std::copy(comment.begin(), comment.end(), header.begin() + 1);
    ASSERT_TRUE(data.DecodeRouteHeader(header));
    EXPECT_EQ(data.groupName, "4");
    EXPECT_EQ(data.routeComment, "Coast path          ");
    data.routeWaypointType = 108;
    TwayPtRec routePoint;
    // With newGroup set before the call, the point takes the number and comment of the route
    // header decoded above, and the record's own comment "own" gives way.
    routePoint.newGroup = true;
    ASSERT_TRUE(data.DecodeRouteWaypoint(GarminSimulator::D108("R1", "own", 1, 2, 0), routePoint));
    EXPECT_EQ(routePoint.groupName, "4");
    EXPECT_EQ(routePoint.comment, "Coast path          ");
}

TEST(TGarminData, ReadsTimeAndPosition) {
    TGarminData data;
    // The bytes are month, day, year (0x07E8 = 2024, low byte first), hour as a word, minute and
    // second. The leap day must come through as a valid date.
    ASSERT_TRUE(data.DecodeTime({2, 29, 0xE8, 0x07, 13, 0, 45, 30}));
    EXPECT_NEAR(data.time, EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30), 1e-9);
    // Month 13 is no date. The call still succeeds and the time becomes the first of January 2000.
    ASSERT_TRUE(data.DecodeTime({13, 1, 0xE8, 0x07, 0, 0, 0, 0}));
    EXPECT_EQ(data.time, EncodeDate(2000, 1, 1));

    std::vector<uint8_t> record(16);
    const double latitude = 0.5;
    const double longitude = -1.25;
    for (int i = 0; i < 8; ++i) {
        // Writes the bits of each double low byte first, latitude in bytes 0 to 7 and longitude in
        // 8 to 15. Both are in radians.
        record[static_cast<size_t>(i)] = static_cast<uint8_t>(std::bit_cast<uint64_t>(latitude) >> (8 * i));
        record[8 + static_cast<size_t>(i)] = static_cast<uint8_t>(std::bit_cast<uint64_t>(longitude) >> (8 * i));
    }
    double x = 0;
    double y = 0;
    // The handler runs after the conversion to degrees and before the result is handed out, so its
    // change reaches x: -71.62 becomes about -70.62, while y is untouched.
    data.OnPosition = [&data](QObject*) { data.X += 1; };
    ASSERT_TRUE(data.DecodePosition(record, x, y));
    EXPECT_NEAR(y, 0.5 * 180 / std::numbers::pi, 1e-12);
    EXPECT_NEAR(x, -1.25 * 180 / std::numbers::pi + 1, 1e-12);
}

TEST(TwayPtArray, GrowsAndShrinksFromTheEnd) {
    TwayPtArray points;
    points.SetLength(3);
    points.Item(2).ident = "last";
    // Growing must keep the elements already there, and shrinking below drops them from the end.
    points.SetLength(5);
    EXPECT_EQ(points.Count(), 5);
    EXPECT_EQ(points.Item(2).ident, "last");
    points.SetLength(2);
    EXPECT_EQ(points.Count(), 2);
    points.Clear();
    EXPECT_EQ(points.Count(), 0);
}

// A host built of the program's parts (the port, the frame reader, the decoder) against the
// simulator on a line: product request, waypoint transfer and a track of two segments.
TEST(TGarminData, DownloadsFromASimulatedReceiver) {
    testsupport::QtTestApp();
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    GarminSimulator receiver(pty);
    receiver.waypoints = {{"HOME", "House", 51.5, -0.125, 10}, {"PUB", "", 51.25, 0.5, 13}};
    receiver.trackName = "Walk";
    // The first and third points open a segment, which gives the two segments counted below.
    receiver.track = {{51.0, -1.0, true}, {51.001, -1.001, false}, {51.1, -1.1, true}};

    af_Comm::Tcomm port(pty.SlavePath(), 50, 9600);
    ASSERT_TRUE(port.opened);
    TGarminFrameReader reader;
    std::vector<TGarminPacket> packets;
    reader.OnPacket = [&packets](const TGarminPacket& packet) { packets.push_back(packet); };
    // Just the first bytesRead bytes of the buffer belong to this call. A packet may be spread
    // over several calls; the reader joins the parts.
    port.OnData = [&](QObject*) { reader.Feed(port.buffer.data(), port.bytesRead); };
    // Sends one frame and runs the event loop until the packet that closes the answer is the last
    // received, or three seconds pass. The simulator lives in this same thread, so the condition
    // itself has to call Serve. packets is cleared first, since an old closing packet would end
    // the wait at once.
    auto exchange = [&](const std::vector<uint8_t>& frame, uint8_t lastId) {
        packets.clear();
        port.Write(frame.data(), static_cast<uint32_t>(frame.size()));
        return RunEventsUntil(
            [&] {
                receiver.Serve();
                return !packets.empty() && packets.back().id == lastId;
            },
            3000);
    };

    TGarminData data;
    ASSERT_TRUE(exchange(GarminFrame(gpProductRequest, {}), gpProtocolArray));
    // The acknowledgement, the product data and the protocol array, in this order. The indexes
    // below rely on it.
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].id, gpAcknowledge);
    ASSERT_TRUE(data.SetProduct(packets[1].data));
    EXPECT_EQ(data.product, "Trail Sim 1.0");
    data.ReadProtocolArray(packets[2].data);
    EXPECT_EQ(data.waypointType, 108);

    ASSERT_TRUE(exchange(GarminCommandFrame(gcTransferWaypoints), gpTransferComplete));
    for (const TGarminPacket& packet : packets)
        if (packet.id == gpWaypoint) {
            // The array has to grow before decoding, because the record is written straight into
            // its last element. Acknowledgement, record count and completion packets are passed
            // over by the id test.
            data.points.SetLength(data.Count() + 1);
            ASSERT_TRUE(data.DecodeWaypoint(packet.data, data.Point(data.Count() - 1)));
        }
    ASSERT_EQ(data.Count(), 2);
    EXPECT_EQ(data.Point(0).ident, "HOME");
    EXPECT_EQ(data.Point(0).symbol, 10);
    EXPECT_NEAR(data.Point(1).X, 0.5, 1e-7);

    // Drops the two waypoints, so that the count below is of track points alone.
    data.Clear();
    ASSERT_TRUE(exchange(GarminCommandFrame(gcTransferTracks), gpTransferComplete));
    int segments = 0;
    for (const TGarminPacket& packet : packets) {
        if (packet.id == gpTrackHeader)
            ASSERT_TRUE(data.DecodeTrackHeader(packet.data));
        if (packet.id == gpTrackPoint) {
            TwayPtRec point;
            ASSERT_TRUE(data.DecodeTrackPoint(packet.data, point));
            segments += point.newGroup ? 1 : 0;
            data.points.SetLength(data.Count() + 1);
            data.Point(data.Count() - 1) = point;
        }
    }
    EXPECT_EQ(segments, 2);
    ASSERT_EQ(data.Count(), 3);
    EXPECT_EQ(data.Point(2).ident, "Walk");
    EXPECT_NEAR(data.Point(2).Y, 51.1, 1e-7);

    // A frame the line garbled gets a NAK naming its packet id.
    std::vector<uint8_t> garbled = GarminFrame(gpProductRequest, {});
    // With no data the frame is DLE, 254, size 0, checksum 2, DLE, ETX, so index 3 is the checksum
    // and the packet id remains readable for the NAK.
    garbled[3] ^= 0x40;
    ASSERT_TRUE(exchange(garbled, 21));
    EXPECT_EQ(packets.back().data.at(0), gpProductRequest);
    EXPECT_EQ(receiver.badFramesFromHost, 1);
}

// gpsbabel as the host against the simulator: what it downloads must be the simulator's
// waypoints, which shows the simulator (and so the streams the tests above read) speaks the
// protocol as a receiver does.
TEST(GarminSimulatorOracle, GpsbabelDownloadsItsWaypoints) {
    const std::string gpsbabel = platform::ResolveProgram("gpsbabel");
    if (gpsbabel.empty())
        GTEST_SKIP() << "gpsbabel is not installed";
    testsupport::QtTestApp();
    // The slave is held open here so that the line does not hang up before gpsbabel opens it or
    // after it closes it.
    PtyPair pty(true);
    ASSERT_TRUE(pty.Ok());
    GarminSimulator receiver(pty);
    receiver.waypoints = {{"HOME", "House", 51.5, -0.125, 10}, {"PUB", "Corner", -33.75, 151.25, 13}};
    QProcess host;
    host.start(QString::fromStdString(gpsbabel),
               {"-i", "garmin", "-f", QString::fromStdString(pty.SlavePath()), "-o", "gpx", "-F", "-"});
    ASSERT_TRUE(host.waitForStarted(3000));
    const bool finished = RunEventsUntil(
        [&] {
            receiver.Serve();
            return host.state() == QProcess::NotRunning;
        },
        15000);
    // A failed ASSERT leaves the test at once, so the process is stopped and waited for before the
    // check.
    if (!finished) {
        host.kill();
        host.waitForFinished(2000);
    }
    ASSERT_TRUE(finished);
    const std::string gpx = host.readAllStandardOutput().toStdString();
    // Captures latitude, longitude and name. The class [\s\S] also matches line breaks, which a
    // dot would not, and the lazy repeat stops at the first name after the position.
    const std::regex waypoint(R"re(<wpt lat="([-0-9.]+)" lon="([-0-9.]+)">[\s\S]*?<name>([^<]*)</name>)re");
    std::vector<std::tuple<double, double, std::string>> got;
    for (auto it = std::sregex_iterator(gpx.begin(), gpx.end(), waypoint); it != std::sregex_iterator(); ++it)
        got.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]);
    // The comparison below goes by index: the waypoints must come out in the order the simulator
    // sent them.
    ASSERT_EQ(got.size(), 2u) << gpx;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(std::get<0>(got[i]), receiver.waypoints[i].latitude, 1e-6);
        EXPECT_NEAR(std::get<1>(got[i]), receiver.waypoints[i].longitude, 1e-6);
        EXPECT_EQ(std::get<2>(got[i]), receiver.waypoints[i].ident);
    }
    // Gpsbabel's own frames also passed the simulator's size and checksum tests, so its receiving
    // side is checked too.
    EXPECT_EQ(receiver.badFramesFromHost, 0);
}
