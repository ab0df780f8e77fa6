// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QObject;

// The records and packets of the Garmin device protocol: the serial frame and USB packet
// codecs, and `TGarminData`, which decodes product data, the protocol array and the waypoint,
// route, track, position and date/time records into points. Positions are degrees, east and
// north positive; records hold semicircles (2^31 = 180 degrees) or radians as the data type
// says. Texts of records are Windows-1252 on the wire and UTF-8 here.
//
// Every record is checked against its length before a field is read. A record that cannot be
// decoded (too short for its type, an unknown type, or a position its handler refused) gives
// no point: the decoder answers false and counts it in `skipped`.

// Packet ids of the link and application protocols.
enum TGarminPacketId : uint8_t {
    gpDataAvailable = 2,
    gpStartSession = 5,
    gpSessionStarted = 6,
    gpAcknowledge = 6,
    gpCommandData = 10,
    gpTransferComplete = 12,
    gpDateTimeData = 14,
    gpPositionData = 17,
    gpRecords = 27,
    gpRouteHeader = 29,
    gpRouteWaypoint = 30,
    gpTrackPoint = 34,
    gpWaypoint = 35,
    gpTrackHeader = 99,
    gpProtocolArray = 253,
    gpProductRequest = 254,
    gpProductData = 255,
};

// Command numbers sent with packet id 10.
enum TGarminCommand : uint8_t {
    gcTransferPosition = 2,
    gcTransferRoutes = 4,
    gcTransferTime = 5,
    gcTransferTracks = 6,
    gcTransferWaypoints = 7,
};

constexpr uint8_t kGarminDle = 16;
constexpr uint8_t kGarminEtx = 3;

// The checksum of a serial frame: two's complement of the low byte of the sum of id, size and
// data.
uint8_t GarminChecksum(uint8_t id, const std::vector<uint8_t>& data);
// A serial frame: DLE, id, size, data, checksum, DLE, ETX, with every DLE among size, data and
// checksum doubled. At most 255 data bytes (more gives an empty frame).
std::vector<uint8_t> GarminFrame(uint8_t id, const std::vector<uint8_t>& data);
// The fixed eight-byte acknowledgement and command frames (never doubled).
std::vector<uint8_t> GarminAckFrame(uint8_t acknowledgedId);
std::vector<uint8_t> GarminCommandFrame(uint8_t command);

struct TGarminPacket {
    uint8_t id = 0;
    std::vector<uint8_t> data;
};

// Collects serial frames from a byte stream of any chunking: undoubles DLE, checks the size and
// the checksum, and hands each good packet on. Bytes outside a frame are skipped; a frame whose
// size or checksum is wrong is dropped and counted in `badFrames`.
class TGarminFrameReader {
public:
    void Feed(const uint8_t* bytes, size_t count);
    std::function<void(const TGarminPacket&)> OnPacket;
    int32_t badFrames = 0;

private:
    void Finish();

    std::vector<uint8_t> m_frame;
    bool m_inFrame = false;
    bool m_afterDle = false;
};

// A USB packet: type, 3 reserved bytes, 16-bit id, 2 reserved bytes, 32-bit size, data
// (little-endian). `ParseGarminUsbPacket` checks the size against the bytes given.
std::vector<uint8_t> GarminUsbPacket(uint8_t type, uint16_t id, const std::vector<uint8_t>& data);
bool ParseGarminUsbPacket(const uint8_t* bytes, size_t count, uint8_t& type, uint16_t& id,
                          std::vector<uint8_t>& data);

// One downloaded point.
struct TwayPtRec {
    bool newGroup = false;
    double X = 0;
    double Y = 0;
    std::string ident;
    std::string comment;
    std::string groupName;
    uint16_t symbol = 0;
};

// The downloaded points and the Garmin data type they came from.
class TwayPtArray {
public:
    int32_t Count() const { return static_cast<int32_t>(m_points.size()); }
    TwayPtRec& Item(int32_t index) { return m_points.at(static_cast<size_t>(index)); }
    const TwayPtRec& Item(int32_t index) const { return m_points.at(static_cast<size_t>(index)); }
    // Appends empty points or frees the surplus from the end.
    void SetLength(int32_t count) { m_points.resize(count > 0 ? static_cast<size_t>(count) : 0); }
    void Clear() { m_points.clear(); }

    uint16_t recordType = 0;

private:
    std::vector<TwayPtRec> m_points;
};

class TGarminData {
public:
    using Record = std::vector<uint8_t>;

    // Keeps the description of product data (id 255); false for a record shorter than its
    // fixed part.
    bool SetProduct(const Record& record);
    // Reads the capability list (id 253) into the data-type numbers.
    void ReadProtocolArray(const Record& record);
    bool DecodeWaypoint(const Record& record, TwayPtRec& point);
    bool DecodeRouteWaypoint(const Record& record, TwayPtRec& point);
    bool DecodeTrackPoint(const Record& record, TwayPtRec& point);
    bool DecodeTrackHeader(const Record& record);
    bool DecodeRouteHeader(const Record& record);
    // Type 600; a date and time that do not exist give 1 January 2000.
    bool DecodeTime(const Record& record);
    // Type 700: X and Y from radians, then OnPosition; answers what the handler left in X, Y.
    bool DecodePosition(const Record& record, double& x, double& y);
    void Clear();
    int32_t Count() const { return points.Count(); }
    TwayPtRec& Point(int32_t index) { return points.Item(index); }

    std::string product;
    uint16_t waypointType = 0;
    uint16_t routeWaypointType = 0;
    uint16_t trackPointType = 0;
    uint16_t trackHeaderType = 0;
    uint16_t routeHeaderType = 0;
    uint16_t routeLinkType = 210;
    std::string groupName;
    std::string routeComment;
    double X = 0;
    double Y = 0;
    double time = 0;
    TwayPtArray points;
    int32_t pointIndex = 0;
    // Records that gave no point or value.
    int32_t skipped = 0;
    // Called after every decoded position; Sender is null here. A handler that throws refuses
    // the position.
    std::function<void(QObject* sender)> OnPosition;

private:
    bool DecodeWaypointOfType(uint16_t type, const Record& record, TwayPtRec& point);
    bool TakePosition(const Record& record, size_t at, TwayPtRec& point);
    bool Skip();
};
