// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/gps/PtyPair.h"

#include <cstdint>
#include <string>
#include <vector>

// A Garmin receiver on the master side of a pty pair, written from the published serial
// protocol and independent of the program's own codec: it acknowledges every packet the host
// sends (a frame with a wrong checksum gets a NAK), answers the product request with product
// data and a protocol array, and the waypoint and track commands with a records packet, the
// records and a transfer-complete packet.
class GarminSimulator {
public:
    // DLE opens a frame, and together with ETX closes it; a 16 inside a frame is sent twice to
    // tell it from these.
    static constexpr uint8_t kDle = 16, kEtx = 3, kAck = 6, kNak = 21;

    // Keeps a reference, so the pty pair must outlive the simulator.
    explicit GarminSimulator(const PtyPair& pty) : m_pty(pty) {}

    // Builds DLE, id, size, data, checksum, DLE, ETX. The id is written once even if it is 16;
    // size, data and checksum go through put. The checksum covers the bytes before doubling: for
    // id 12 with {7, 0} the sum is 12 + 2 + 7 = 21 and the checksum 235. The data must not exceed
    // 255 bytes, as the size has one byte.
    static std::vector<uint8_t> Frame(uint8_t id, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> frame{kDle, id};
        unsigned sum = id + static_cast<unsigned>(data.size());
        // Doubling keeps a data pair 16, 3 from reading as the end of the frame: it goes out as
        // 16, 16, 3.
        auto put = [&frame](uint8_t byte) {
            frame.push_back(byte);
            if (byte == kDle)
                frame.push_back(byte);
        };
        put(static_cast<uint8_t>(data.size()));
        for (uint8_t byte : data) {
            put(byte);
            sum += byte;
        }
        // The outer mask matters when the low byte of the sum is 0: 256 - 0 has to become 0.
        put(static_cast<uint8_t>((256 - (sum & 0xFF)) & 0xFF));
        // Pushed directly and not through put, because the closing DLE must stay single.
        frame.push_back(kDle);
        frame.push_back(kEtx);
        return frame;
    }

    // Writes low byte first into space that must already exist: the record needs at least at + 2
    // bytes, and PutLong needs at + 4.
    static void PutWord(std::vector<uint8_t>& record, size_t at, uint16_t value) {
        record[at] = static_cast<uint8_t>(value);
        record[at + 1] = static_cast<uint8_t>(value >> 8);
    }
    static void PutLong(std::vector<uint8_t>& record, size_t at, int32_t value) {
        for (int i = 0; i < 4; ++i)
            record[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
    // Half a turn is 2^31 semicircles, so 90 degrees is 1073741824 and -45 is -536870912. The
    // fraction is cut towards zero. The argument must lie from -180 to below 180, since +180 would
    // not fit the signed 32 bits.
    static int32_t Semicircles(double degrees) { return static_cast<int32_t>(degrees / 180.0 * 2147483648.0); }

    // A D108 waypoint: ident and comment as NUL-terminated texts from byte 48.
    static std::vector<uint8_t> D108(const std::string& ident, const std::string& comment, double latitude,
                                     double longitude, uint16_t symbol) {
        std::vector<uint8_t> record(48, 0);
        record[0] = 0;
        record[1] = 0xFF;
        PutWord(record, 4, symbol);
        PutLong(record, 24, Semicircles(latitude));
        PutLong(record, 28, Semicircles(longitude));
        for (size_t at = 32; at < 44; ++at)
            record[at] = 0; // altitude, depth and distance left 0
        // Six NUL-terminated texts follow the fixed 48 bytes. The empty ones still need their NUL,
        // or a reader would run past the end looking for them. "HOME" with "House" gives 48 + 5 +
        // 6 + 4 = 63 bytes.
        record.insert(record.end(), ident.begin(), ident.end());
        record.push_back(0);
        record.insert(record.end(), comment.begin(), comment.end());
        record.push_back(0);
        record.push_back(0); // facility
        record.push_back(0); // city
        record.push_back(0); // address
        record.push_back(0); // cross road
        return record;
    }

    // A D301 track point: position, time, altitude, depth and the new-segment flag.
    static std::vector<uint8_t> D301(double latitude, double longitude, bool newSegment) {
        // Latitude takes bytes 0 to 3, longitude 4 to 7, and the flag byte 20. The twelve bytes
        // between, for time, altitude and depth, stay zero.
        std::vector<uint8_t> record(21, 0);
        PutLong(record, 0, Semicircles(latitude));
        PutLong(record, 4, Semicircles(longitude));
        record[20] = newSegment ? 1 : 0;
        return record;
    }

    // Positions are in degrees here and in TrackPoint; they become semicircles when the record is
    // built.
    struct Waypoint {
        std::string ident, comment;
        double latitude, longitude;
        uint16_t symbol;
    };
    struct TrackPoint {
        double latitude, longitude;
        bool newSegment;
    };

    // What the receiver holds. It is read when a transfer command arrives, so a test fills it
    // before sending the command.
    std::vector<Waypoint> waypoints;
    std::string trackName = "TRK";
    std::vector<TrackPoint> track;
    // Ids of the frames whose size and checksum were right, acknowledgements included, in order of
    // arrival.
    std::vector<uint8_t> hostPacketIds;
    // Counts frames with a wrong size as well as those with a wrong checksum, though just the
    // latter get a NAK.
    int badFramesFromHost = 0;

    // Reads what the host sent and answers it; call repeatedly while the host runs.
    void Serve() {
        uint8_t chunk[512];
        for (;;) {
            // The master is non-blocking, so an empty line gives a negative count and ends the
            // loop. A blocking read would hang the thread that also runs the host.
            const ssize_t count = ::read(m_pty.Master(), chunk, sizeof chunk);
            if (count <= 0)
                return;
            for (ssize_t i = 0; i < count; ++i)
                Take(chunk[i]);
        }
    }

private:
    void Send(uint8_t id, const std::vector<uint8_t>& data) { m_pty.SendBytes(Frame(id, data)); }

    // Takes the line byte by byte and keeps its state in members, so a frame may be spread over
    // several Serve calls. Outside a frame, DLE followed by something other than DLE or ETX opens
    // one, and that byte is the id. Inside, DLE DLE stands for one 16, DLE ETX hands the frame to
    // Answer, and DLE before another byte drops the frame unanswered.
    void Take(uint8_t byte) {
        if (!m_inFrame) {
            if (m_afterDle && byte != kEtx && byte != kDle) {
                m_inFrame = true;
                m_afterDle = false;
                m_frame.assign(1, byte);
                return;
            }
            // A second DLE outside a frame leaves the flag set, so a stray DLE before a real frame
            // start does no harm.
            m_afterDle = byte == kDle;
            return;
        }
        if (m_afterDle) {
            m_afterDle = false;
            if (byte == kDle) {
                m_frame.push_back(byte);
                return;
            }
            m_inFrame = false;
            if (byte == kEtx)
                Answer();
            return;
        }
        if (byte == kDle)
            m_afterDle = true;
        else
            m_frame.push_back(byte);
    }

    // m_frame holds id, size, data and checksum, undoubled and without the frame marks. The
    // transfer command 7 is {10, 2, 7, 0, 237}: the size is 5 - 3 = 2, and the bytes sum to 256,
    // which is 0 modulo 256.
    void Answer() {
        // The length test comes first: it guarantees that the size byte exists and keeps the
        // subtraction from wrapping below zero.
        if (m_frame.size() < 3 || m_frame[1] != m_frame.size() - 3) {
            ++badFramesFromHost;
            return;
        }
        const uint8_t id = m_frame[0];
        unsigned sum = 0;
        for (size_t i = 0; i + 1 < m_frame.size(); ++i)
            sum += m_frame[i];
        const std::vector<uint8_t> data(m_frame.begin() + 2, m_frame.end() - 1);
        if (((sum + m_frame.back()) & 0xFF) != 0) {
            ++badFramesFromHost;
            Send(kNak, {id, 0});
            return;
        }
        hostPacketIds.push_back(id);
        // Acknowledgements are not acknowledged, or the two sides would answer each other without
        // end.
        if (id == kAck || id == kNak)
            return;
        // The acknowledgement goes ahead of the answer. The packets after it are sent in one go,
        // without waiting for the host to acknowledge them.
        Send(kAck, {id, 0});
        if (id == 254) {
            std::vector<uint8_t> product{0x23, 0x01, 0xFA, 0x00};
            for (char c : std::string("Trail Sim 1.0"))
                product.push_back(static_cast<uint8_t>(c));
            product.push_back(0);
            Send(255, product);
            std::vector<uint8_t> protocols;
            // The order carries the meaning: the D entries after an A entry are the data types of
            // that protocol, here D108 for waypoints and D310 with D301 for tracks.
            for (auto [tag, number] : std::vector<std::pair<char, uint16_t>>{
                     {'P', 0}, {'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}, {'A', 201}, {'D', 202}, {'D', 108},
                     {'D', 210}, {'A', 301}, {'D', 310}, {'D', 301}}) {
                protocols.push_back(static_cast<uint8_t>(tag));
                protocols.push_back(static_cast<uint8_t>(number));
                protocols.push_back(static_cast<uint8_t>(number >> 8));
            }
            Send(253, protocols);
        } else if (id == 10 && !data.empty() && data[0] == 7) {
            // The count is a word with its high byte fixed at 0, which holds for up to 255
            // records.
            Send(27, {static_cast<uint8_t>(waypoints.size()), 0});
            for (const Waypoint& point : waypoints)
                Send(35, D108(point.ident, point.comment, point.latitude, point.longitude, point.symbol));
            Send(12, {7, 0});
        } else if (id == 10 && !data.empty() && data[0] == 6) {
            // The track header counts as a record too: three points are announced as 4.
            Send(27, {static_cast<uint8_t>(track.size() + 1), 0});
            std::vector<uint8_t> header{1, 0xFF};
            header.insert(header.end(), trackName.begin(), trackName.end());
            header.push_back(0);
            Send(99, header);
            for (const TrackPoint& point : track)
                Send(34, D301(point.latitude, point.longitude, point.newSegment));
            Send(12, {6, 0});
        }
    }

    const PtyPair& m_pty;
    std::vector<uint8_t> m_frame;
    bool m_inFrame = false;
    bool m_afterDle = false;
};
