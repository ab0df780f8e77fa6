// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the Garmin packets: the input is a serial byte stream; every packet the frame
// reader accepts is decoded by every data type its id may carry, and read as a USB packet too.
#include "gps/GarminData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TGarminData garmin;
    TGarminFrameReader reader;
    reader.OnPacket = [&garmin](const TGarminPacket& packet) {
        // A packet read must encode back to a frame that reads as the same packet.
        const std::vector<uint8_t> frame = GarminFrame(packet.id, packet.data);
        TGarminFrameReader again;
        int same = 0;
        again.OnPacket = [&](const TGarminPacket& copy) { same += copy.id == packet.id && copy.data == packet.data; };
        again.Feed(frame.data(), frame.size());
        if (same != 1)
            std::abort();
        garmin.SetProduct(packet.data);
        garmin.ReadProtocolArray(packet.data);
        TwayPtRec point;
        for (uint16_t type = 99; type <= 111; ++type) {
            garmin.waypointType = type;
            garmin.routeWaypointType = type;
            garmin.DecodeWaypoint(packet.data, point);
            garmin.DecodeRouteWaypoint(packet.data, point);
        }
        for (uint16_t type : {300, 301, 302, 303}) {
            garmin.trackPointType = type;
            garmin.DecodeTrackPoint(packet.data, point);
        }
        for (uint16_t type : {310, 311, 312}) {
            garmin.trackHeaderType = type;
            garmin.DecodeTrackHeader(packet.data);
        }
        for (uint16_t type : {200, 201, 202}) {
            garmin.routeHeaderType = type;
            garmin.DecodeRouteHeader(packet.data);
        }
        garmin.DecodeTime(packet.data);
        double x = 0, y = 0;
        garmin.DecodePosition(packet.data, x, y);
    };
    reader.Feed(data, size);
    uint8_t type = 0;
    uint16_t id = 0;
    std::vector<uint8_t> payload;
    if (ParseGarminUsbPacket(data, size, type, id, payload) && payload.size() > size - 12)
        std::abort();
    return 0;
}
