// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/ngMagellan.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "gps/nGPS.h"

#include <cstdio>

namespace {

// A receiver that never ends its line must not grow it without bound.
constexpr size_t kLongestSentence = 4096;

// Two digits and the terminator fill the buffer exactly. The padding matters: 7 must be sent as
// "07".
std::string Hex2(uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

} // namespace

Tmag::Tmag(int32_t portNumberGiven, int32_t baudGiven) : portNumber(portNumberGiven), baud(baudGiven) {
    port = std::make_unique<Tcomm>(static_cast<uint16_t>(portNumberGiven), 500, baudGiven);
    Hook();
}

Tmag::Tmag(const std::string& device, int32_t baudGiven) : baud(baudGiven) {
    port = std::make_unique<Tcomm>(device, 500, baudGiven);
    Hook();
}

Tmag::~Tmag() { Close(); }

// The callback keeps a plain pointer to this object, which is why copying is deleted in the class.
// The port must exist before this runs.
void Tmag::Hook() {
    port->OnData = [this](QObject*) { Collect(port->buffer.data(), port->bytesRead); };
}

bool Tmag::TransferWaypoints(const std::string& fileName, Completion completion) {
    return Start(fileName, std::move(completion), "$PMGNCMD,WAYPOINT");
}

bool Tmag::TransferTrack(const std::string& fileName, Completion completion) {
    return Start(fileName, std::move(completion), "$PMGNCMD,TRACK");
}

// Drops an unfinished transfer without calling its completion, then opens the new output. The
// header is written before the command is sent, so an unwritable target fails while the receiver
// is still idle.
bool Tmag::Start(const std::string& fileName, Completion completion, const char* command) {
    m_output.Abandon();
    active = false;
    m_completion = std::move(completion);
    counter = 0;
    m_writeFailed = false;
    static const std::string header = "id,x,y,caption\r\n";
    if (!m_output.Open(fileName) || !platform::WriteHandle(m_output.Handle(), header.data(), header.size())) {
        m_output.Abandon();
        return false;
    }
    // Set before the command goes out, because Handle ignores points while no transfer is active.
    active = true;
    SendSentence(command);
    return true;
}

void Tmag::Close() {
    if (active) {
        m_output.Abandon();
        active = false;
    }
    if (port)
        port->Close();
}

void Tmag::SendSentence(const std::string& text) {
    port->Write(text + "*" + Hex2(NmeaChecksum(text)) + "\r\n");
}

// Bytes stay in `line` between calls, so a sentence split over two reads is joined.
void Tmag::Collect(const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        line.push_back(static_cast<char>(bytes[i]));
        if (bytes[i] == '\n') {
            std::string sentence;
            // Empties `line` before Handle runs, so a completion called from there finds no
            // leftovers.
            sentence.swap(line);
            Handle(std::move(sentence));
        } else if (line.size() > kLongestSentence) {
            // The rest of the overlong line is collected as a line of its own, which Handle
            // ignores unless it starts with '$'.
            line.clear();
        }
    }
}

void Tmag::Handle(std::string sentence) {
    while (!sentence.empty() && (sentence.back() == '\n' || sentence.back() == '\r'))
        sentence.pop_back();
    // In "$PMGNCSM" the letters "CSM" start at index 5. Answering an acknowledgement with another
    // would keep both sides replying to each other.
    const bool acknowledgement = sentence.size() >= 8 && sentence.compare(5, 3, "CSM") == 0;
    if (acknowledgement || sentence.empty() || sentence[0] != '$')
        return;
    std::string body;
    const bool valid = NmeaChecksumValid(sentence, &body);
    if (!valid)
        ++rejected;
    const bool endMarker = valid && sentence.find(",END*") != std::string::npos;
    if (valid && !endMarker && active && (body.rfind("PMGNWPL,", 0) == 0 || body.rfind("PMGNTRK,", 0) == 0))
        ReadPoint(body);
    // The acknowledgement carries the checksum of what arrived: equal to the sentence's own
    // when it came through whole, different (so the receiver repeats it) when it did not.
    const size_t star = sentence.find('*');
    SendSentence("$PMGNCSM," + Hex2(NmeaChecksum(sentence.substr(0, star))));
    // `active` is cleared and the completion copied before the call, so the completion may start
    // the next transfer, which replaces m_completion.
    if (endMarker && active) {
        active = false;
        const bool written = !m_writeFailed && m_output.Commit();
        if (!written)
            m_output.Abandon();
        if (m_completion) {
            Completion completion = m_completion;
            completion(written ? 0 : 1);
        }
    }
}

void Tmag::ReadPoint(std::string body) {
    // After a failed write, later points are dropped but still acknowledged by Handle, so the
    // receiver can go on to the end marker, where result 1 is reported.
    if (m_writeFailed)
        return;
    TakeFirstField(body);
    const long double latitude = DegreesMinutes(TakeFirstField(body));
    const bool south = TakeFirstField(body) == "S";
    const long double longitude = DegreesMinutes(TakeFirstField(body));
    const bool west = TakeFirstField(body) == "W";
    TakeFirstField(body);
    TakeFirstField(body);
    const std::string caption = TakeFirstField(body);
    const std::string text = std::to_string(counter) + "," + FormatFixedLong(west ? -longitude : longitude, 10) + "," +
                             FormatFixedLong(south ? -latitude : latitude, 10) + "," + caption + "\r\n";
    if (!platform::WriteHandle(m_output.Handle(), text.data(), static_cast<int64_t>(text.size()))) {
        m_writeFailed = true;
        return;
    }
    // Counted only after a successful write, so the ids run from 0 without gaps.
    ++counter;
}
