// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/GarminData.h"

#include "base/DateTime.h"
#include "platform/TextCodec.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace {

// Low byte first: bytes 0x39 0x30 give 0x3039 = 12345. Reads two bytes without a bounds check, so
// callers test the record length first.
uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

int32_t Long(const std::vector<uint8_t>& bytes, size_t at) {
    // The bytes are joined as unsigned, and the sign appears only in the final cast: FF FF FF FF
    // gives -1. That is how southern and western positions come out negative.
    const uint32_t value = static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
                           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    return static_cast<int32_t>(value);
}

double Double(const std::vector<uint8_t>& bytes, size_t at) {
    uint64_t value = 0;
    // Walks from the last byte down, so the byte at `at` ends in the lowest bits, and the result
    // does not depend on the byte order of the host. Eight bytes must be present.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return std::bit_cast<double>(value);
}

// A fixed-width text: the whole field, blanks kept, cut at its first NUL.
std::string FixedText(const std::vector<uint8_t>& bytes, size_t at, size_t width) {
    std::string text;
    // The end of the record also ends the text, so a field that is cut short gives a shorter text
    // instead of a read past the end.
    for (size_t i = at; i < at + width && i < bytes.size() && bytes[i] != 0; ++i)
        text.push_back(static_cast<char>(bytes[i]));
    return platform::Windows1252ToUtf8(text);
}

// The NUL-terminated text starting at `at`; `at` moves past its NUL (or to the end).
std::string TextUpToNul(const std::vector<uint8_t>& bytes, size_t& at) {
    std::string text;
    while (at < bytes.size() && bytes[at] != 0)
        text.push_back(static_cast<char>(bytes[at++]));
    // Without a NUL, `at` stays at the record size, and a second call from there gives an empty
    // text.
    if (at < bytes.size())
        ++at;
    return platform::Windows1252ToUtf8(text);
}

// The factor is a double, so the product cannot overflow: 2^30 gives 90 degrees and -2^31 gives
// -180.
double SemicirclesToDegrees(int32_t semicircles) { return semicircles * (180.0 / 2147483648.0); }

// Doubling lets the receiver tell a data byte 16 from the DLE that leads the closing ETX; `Feed`
// takes the second one out again.
void PushEscaped(std::vector<uint8_t>& frame, uint8_t byte) {
    frame.push_back(byte);
    if (byte == kGarminDle)
        frame.push_back(byte);
}

// The data is the value as a 16-bit number with a zero high byte, hence size 2. Acknowledging id
// 35 sums 6 + 2 + 35 = 43, so the checksum is 256 - 43 = 213.
std::vector<uint8_t> FixedFrame(uint8_t id, uint8_t value) {
    const uint8_t checksum = GarminChecksum(id, {value, 0});
    return {kGarminDle, id, 2, value, 0, checksum, kGarminDle, kGarminEtx};
}

} // namespace

uint8_t GarminChecksum(uint8_t id, const std::vector<uint8_t>& data) {
    unsigned sum = id + static_cast<unsigned>(data.size());
    for (uint8_t byte : data)
        sum += byte;
    // Chosen so that id, size, data and checksum add up to 0 modulo 256. Id 10 with data 2, 0 sums
    // to 14 and gives 242; a low byte of 0 gives 0.
    return static_cast<uint8_t>(-static_cast<int>(sum & 0xFF));
}

std::vector<uint8_t> GarminFrame(uint8_t id, const std::vector<uint8_t>& data) {
    // The size travels in a single byte, so longer data cannot be described.
    if (data.size() > 255)
        return {};
    std::vector<uint8_t> frame{kGarminDle, id};
    PushEscaped(frame, static_cast<uint8_t>(data.size()));
    for (uint8_t byte : data)
        PushEscaped(frame, byte);
    // Size and checksum are taken over the data before doubling, which matches `Finish`, as it
    // checks them after undoubling.
    PushEscaped(frame, GarminChecksum(id, data));
    frame.push_back(kGarminDle);
    frame.push_back(kGarminEtx);
    return frame;
}

std::vector<uint8_t> GarminAckFrame(uint8_t acknowledgedId) { return FixedFrame(gpAcknowledge, acknowledgedId); }

std::vector<uint8_t> GarminCommandFrame(uint8_t command) { return FixedFrame(gpCommandData, command); }

// A frame is collected undoubled from the packet id on: DLE DLE inside it is one data byte, DLE
// ETX ends it. A lone DLE followed by anything else starts a new frame (the old one was cut).
void TGarminFrameReader::Feed(const uint8_t* bytes, size_t count) {
    // `m_inFrame`, `m_afterDle` and `m_frame` outlive the call, so a frame, or even a DLE pair,
    // may be split between two chunks.
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        if (!m_inFrame) {
            if (m_afterDle) {
                m_afterDle = false;
                // Outside a frame, DLE ETX is the tail of a frame joined midway and DLE DLE is a
                // doubled data byte, so neither opens a frame. Any other byte after a DLE is taken
                // as the packet id.
                if (byte != kGarminDle && byte != kGarminEtx) {
                    m_inFrame = true;
                    m_frame.assign(1, byte);
                    continue;
                }
            }
            // Also reached by the second DLE of a pair, which may itself lead a frame: in 16 16 35
            // the second 16 opens it and 35 becomes the id.
            if (byte == kGarminDle)
                m_afterDle = true;
            continue;
        }
        if (m_afterDle) {
            m_afterDle = false;
            if (byte == kGarminDle) {
                m_frame.push_back(byte);
            } else if (byte == kGarminEtx) {
                Finish();
            } else {
                // The cut frame is counted, and the byte at hand becomes the id of the new one, so
                // the reader stays inside a frame.
                ++badFrames;
                m_frame.assign(1, byte);
            }
            continue;
        }
        if (byte == kGarminDle)
            m_afterDle = true;
        else
            m_frame.push_back(byte);
    }
}

void TGarminFrameReader::Finish() {
    // Left before the checks, so a rejected frame also sends the reader back to looking for a
    // start.
    m_inFrame = false;
    // id, size, data, checksum
    if (m_frame.size() < 3 || m_frame[1] != m_frame.size() - 3) {
        // Three bytes are the least, a packet without data. An acknowledgement collects 6, 2, 35,
        // 0, 213: five bytes, less 3 is 2, equal to its size byte. The length test comes first
        // because it guards the read of the size byte.
        ++badFrames;
        return;
    }
    TGarminPacket packet;
    packet.id = m_frame[0];
    packet.data.assign(m_frame.begin() + 2, m_frame.end() - 1);
    if (GarminChecksum(packet.id, packet.data) != m_frame.back()) {
        ++badFrames;
        return;
    }
    if (OnPacket)
        OnPacket(packet);
}

std::vector<uint8_t> GarminUsbPacket(uint8_t type, uint16_t id, const std::vector<uint8_t>& data) {
    // Zero filling also sets the reserved bytes; only type, id and size are written over it.
    std::vector<uint8_t> packet(12, 0);
    packet[0] = type;
    packet[4] = static_cast<uint8_t>(id & 0xFF);
    packet[5] = static_cast<uint8_t>(id >> 8);
    const uint32_t size = static_cast<uint32_t>(data.size());
    // Lowest byte first: a size of 300 is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        packet[8 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

bool ParseGarminUsbPacket(const uint8_t* bytes, size_t count, uint8_t& type, uint16_t& id, std::vector<uint8_t>& data) {
    if (count < 12)
        return false;
    const uint32_t size = static_cast<uint32_t>(bytes[8]) | (static_cast<uint32_t>(bytes[9]) << 8) |
                          (static_cast<uint32_t>(bytes[10]) << 16) | (static_cast<uint32_t>(bytes[11]) << 24);
    // Subtracting from `count`, known to be at least 12, avoids the overflow that adding 12 to a
    // huge size could cause. Bytes beyond the stated size are ignored, and the outputs are
    // untouched on failure.
    if (size > count - 12)
        return false;
    type = bytes[0];
    id = static_cast<uint16_t>(bytes[4] | (bytes[5] << 8));
    data.assign(bytes + 12, bytes + 12 + size);
    return true;
}

// Answers false so that a decoder can count and leave in one statement.
bool TGarminData::Skip() {
    ++skipped;
    return false;
}

bool TGarminData::SetProduct(const Record& record) {
    if (record.size() < 4)
        return Skip();
    size_t at = 4;
    product = TextUpToNul(record, at);
    return true;
}

void TGarminData::ReadProtocolArray(const Record& record) {
    routeLinkType = 210;
    int family = 0;
    // Each entry is a tag letter and a 16-bit number; an incomplete entry at the end is ignored.
    for (size_t at = 0; at + 3 <= record.size(); at += 3) {
        const char tag = static_cast<char>(record[at]);
        const uint16_t number = Word(record, at + 1);
        if (tag == 'A') {
            // An A entry decides how the D entries after it are read, so order matters. A301,
            // D310, D301 sets family 3, then track header type 310 and track point type 301. D
            // entries before the first A entry are ignored.
            family = number / 100;
        } else if (tag == 'D') {
            if (family == 1) {
                waypointType = number;
            } else if (family == 2) {
                // Within the route family the number alone tells the role: below 200 the waypoint,
                // 200 to 209 the header, from 210 the link.
                if (number < 200)
                    routeWaypointType = number;
                else if (number >= 210)
                    routeLinkType = number;
                else
                    routeHeaderType = number;
            } else if (family == 3) {
                if (number >= 310)
                    trackHeaderType = number;
                else
                    trackPointType = number;
            }
        }
    }
}

// Needs eight bytes from `at`, latitude first. `X` and `Y` are set before the handler runs so that
// it can read the position there; `point` changes only once the handler has returned normally.
bool TGarminData::TakePosition(const Record& record, size_t at, TwayPtRec& point) {
    const double latitude = SemicirclesToDegrees(Long(record, at));
    const double longitude = SemicirclesToDegrees(Long(record, at + 4));
    X = longitude;
    Y = latitude;
    try {
        if (OnPosition)
            OnPosition(nullptr);
    } catch (...) {
        // A refused position is no point: the caller leaves it out rather than keeping a point
        // at latitude and longitude zero.
        return false;
    }
    point.X = longitude;
    point.Y = latitude;
    return true;
}

bool TGarminData::DecodeWaypointOfType(uint16_t type, const Record& record, TwayPtRec& point) {
    struct Layout {
        size_t position;
        size_t textStart;  // the two NUL-terminated texts; 0 for the fixed-width kinds
        size_t symbolAt;   // 0 with symbolWidth 0: no symbol
        size_t symbolWidth;
        // Reaches the end of the last fixed field that is read: type 102 has a two-byte symbol at
        // 62, hence 64. For kinds with NUL-terminated texts it equals `textStart`, so both texts
        // may be missing.
        size_t minimum;
    };
    Layout layout{};
    switch (type) {
    case 100:
        layout = {6, 0, 0, 0, 58};
        break;
    case 101:
        layout = {6, 0, 62, 1, 63};
        break;
    case 102:
    case 104:
        layout = {6, 0, 62, 2, 64};
        break;
    case 103:
    case 107:
        layout = {6, 0, 58, 1, 60};
        break;
    case 105:
        layout = {0, 10, 8, 2, 10};
        break;
    case 106:
        layout = {14, 24, 22, 2, 24};
        break;
    case 108:
        layout = {24, 48, 4, 2, 48};
        break;
    case 109:
        layout = {24, 52, 4, 2, 52};
        break;
    case 110:
        layout = {24, 62, 4, 2, 62};
        break;
    default:
        return Skip();
    }
    // The one length check for all the reads below; `Word` and `Long` rely on it.
    if (record.size() < layout.minimum)
        return Skip();
    // Decoding goes into a copy, so a refused position leaves `point` as it was, while `newGroup`
    // and `groupName` set by the caller carry over.
    TwayPtRec decoded = point;
    if (layout.textStart == 0) {
        decoded.ident = FixedText(record, 0, 6);
        decoded.comment = FixedText(record, 18, 40);
    } else {
        size_t at = layout.textStart;
        // The two texts lie back to back, so the identifier must be read first to move `at` to the
        // comment.
        decoded.ident = TextUpToNul(record, at);
        decoded.comment = TextUpToNul(record, at);
    }
    if (layout.symbolWidth == 1)
        decoded.symbol = record[layout.symbolAt];
    else if (layout.symbolWidth == 2)
        decoded.symbol = Word(record, layout.symbolAt);
    else
        decoded.symbol = 0;
    if (!TakePosition(record, layout.position, decoded))
        return Skip();
    point = decoded;
    return true;
}

bool TGarminData::DecodeWaypoint(const Record& record, TwayPtRec& point) {
    return DecodeWaypointOfType(waypointType, record, point);
}

bool TGarminData::DecodeRouteWaypoint(const Record& record, TwayPtRec& point) {
    if (!DecodeWaypointOfType(routeWaypointType, record, point))
        return false;
    // The caller sets `newGroup` on the first point of a route, after `DecodeRouteHeader` has
    // filled the name and comment. An empty route comment leaves the waypoint's own in place.
    if (point.newGroup) {
        point.groupName = groupName;
        if (!routeComment.empty())
            point.comment = routeComment;
    }
    return true;
}

bool TGarminData::DecodeTrackPoint(const Record& record, TwayPtRec& point) {
    // Nine bytes are the eight of the position and a final flag byte.
    if (trackPointType < 300 || trackPointType > 302 || record.size() < 9)
        return Skip();
    TwayPtRec decoded = point;
    // The last byte marks the start of a segment whatever the record's length. It can only set the
    // flag; one already set by the caller stays.
    if (record.back() == 1)
        decoded.newGroup = true;
    if (!TakePosition(record, 0, decoded))
        return Skip();
    // The name comes from the latest header decoded, so track headers must be handled before their
    // points.
    if (decoded.newGroup)
        decoded.ident = groupName;
    point = decoded;
    return true;
}

bool TGarminData::DecodeTrackHeader(const Record& record) {
    if ((trackHeaderType == 310 || trackHeaderType == 312) && record.size() >= 2) {
        // Starts after two leading bytes; a record of just those two gives an empty name.
        size_t at = 2;
        groupName = TextUpToNul(record, at);
        return true;
    }
    if (trackHeaderType == 311 && record.size() >= 2) {
        // This type carries a number instead of a name: bytes 07 00 give "7".
        groupName = std::to_string(Word(record, 0));
        return true;
    }
    return Skip();
}

bool TGarminData::DecodeRouteHeader(const Record& record) {
    switch (routeHeaderType) {
    case 200:
        if (record.empty())
            return Skip();
        groupName = std::to_string(record[0]);
        return true;
    case 201:
        if (record.empty())
            return Skip();
        groupName = std::to_string(record[0]);
        // Up to 20 characters after the number byte; a shorter record gives a shorter comment.
        routeComment = FixedText(record, 1, 20);
        return true;
    case 202: {
        // An empty record is accepted here and gives an empty name.
        size_t at = 0;
        groupName = TextUpToNul(record, at);
        return true;
    }
    default:
        return Skip();
    }
}

bool TGarminData::DecodeTime(const Record& record) {
    if (record.size() < 8)
        return Skip();
    TDateTime date = 0;
    TDateTime clock = 0;
    // Month, day, 16-bit year, 16-bit hour, minute, second. 30 February fails the date test, so
    // the fallback is stored and the record still counts as decoded.
    if (TryEncodeDate(Word(record, 2), record[0], record[1], date) &&
        TryEncodeTime(Word(record, 4), record[6], record[7], 0, clock))
        time = date + clock;
    else
        time = EncodeDate(2000, 1, 1);
    return true;
}

bool TGarminData::DecodePosition(const Record& record, double& x, double& y) {
    if (record.size() < 16)
        return Skip();
    const double latitude = Double(record, 0);
    const double longitude = Double(record, 8);
    // Tested before `X` and `Y` are set, so a NaN or infinity never reaches them or the handler.
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return Skip();
    X = longitude * 180 / std::numbers::pi;
    Y = latitude * 180 / std::numbers::pi;
    try {
        if (OnPosition)
            OnPosition(nullptr);
    } catch (...) {
        return Skip();
    }
    x = X;
    y = Y;
    return true;
}

// Drops the points only; data types, product, group name and the `skipped` count stay for the next
// transfer.
void TGarminData::Clear() {
    points.Clear();
    pointIndex = 0;
}
