// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gps/nComm.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Downloads the waypoints or the track of a Magellan receiver with its NMEA-style sentences:
// sends "$PMGNCMD,WAYPOINT" or "$PMGNCMD,TRACK", acknowledges every sentence with "$PMGNCSM"
// and the checksum it computed over the sentence as received (so the receiver sends again what
// arrived garbled), writes one line per point and calls the completion when the end marker
// arrives.
//
// Only the point sentences "$PMGNWPL" and "$PMGNTRK" with a matching checksum give points;
// every other sentence (routes, command replies, garbled lines) gives none.
//
// The output file is written beside its target and replaces it at the end marker, so a
// transfer that is closed before its end, or a receiver pulled out midway, leaves the old file
// as it was. Output: a line "id,x,y,caption", then counter, longitude, latitude (decimal
// degrees, 10 decimals, east and north positive) and caption per point; lines end CR LF.
class Tmag {
public:
    using Completion = std::function<void(int result)>;

    // Opens the port (a Tcomm polled every 500 ms) at the rate.
    Tmag(int32_t portNumber, int32_t baud);
    Tmag(const std::string& device, int32_t baud);
    ~Tmag();
    Tmag(const Tmag&) = delete;
    Tmag& operator=(const Tmag&) = delete;

    // Start a transfer into the file. False (nothing sent, nothing active) when the output
    // cannot be made. The completion gets 0 when the file was written whole, 1 when it could
    // not be written (the old file then stays).
    bool TransferWaypoints(const std::string& fileName, Completion completion);
    bool TransferTrack(const std::string& fileName, Completion completion);
    // Ends an active transfer without calling the completion, and closes the port.
    void Close();

    // Sends "$" text "*hh" CR LF in one write; the text starts with "$".
    void SendSentence(const std::string& text);
    // Feeds received bytes through the sentence collector (the port's OnData calls this).
    void Collect(const uint8_t* bytes, uint32_t count);

    Tcomm& Port() { return *port; }

    int32_t portNumber = 0;
    int32_t baud = 0;
    std::unique_ptr<Tcomm> port;
    bool active = false;
    int32_t counter = 0;
    std::string line;
    // Sentences with a wrong or missing checksum.
    int32_t rejected = 0;

private:
    bool Start(const std::string& fileName, Completion completion, const char* command);
    void Handle(std::string sentence);
    void ReadPoint(std::string body);
    void Hook();

    platform::StagedFile m_output;
    bool m_writeFailed = false;
    Completion m_completion;
};
