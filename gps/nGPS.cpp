// SPDX-License-Identifier: GPL-3.0-or-later
#include "gps/nGPS.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"

// Sets up ellipsoid records, cuts port bytes into text records, and checks or converts the texts
// found in GPS data. A chunk goes from the port through the handler set in Hook into Frame, which
// collects bytes in record and passes a finished one to OnRecord through Emit. The collected bytes
// stay between calls, so a record may be split over several reads. The text helpers keep no state.
void InitWgs84(TDatumRec& record) {
    record = TDatumRec{};
    record.a = 6378137.0;
    record.b = 6356752.3141;
    record.e2 = 0.00669438;
    record.n = 0.0016792204;
}

void ScaleEllipsoid(TDatumRec& record, long double factor) {
    record.a = static_cast<double>(record.a * factor);
    record.b = static_cast<double>(record.b * factor);
    // The ratios come from the axes after rounding to double, so e2 and n agree with the a and b
    // that are stored.
    const long double a = record.a, b = record.b;
    record.e2 = static_cast<double>((a * a - b * b) / (a * a));
    record.n = static_cast<double>((a - b) / (a + b));
}

namespace {

constexpr size_t kLongestRecord = 65536;

} // namespace

Tgps::Tgps(char delimiterGiven, uint16_t port, int baud, int kindGiven, int interval) : delimiter(delimiterGiven) {
    // Kind and delimiter are settled before the port exists. Hook can follow the port, because its
    // events come from the event loop, after the constructor has returned.
    Setup(kindGiven);
    m_port = std::make_unique<Tcomm>(port, interval, baud);
    Hook();
}

Tgps::Tgps(char delimiterGiven, const std::string& device, int baud, int kindGiven, int interval)
    : delimiter(delimiterGiven) {
    Setup(kindGiven);
    m_port = std::make_unique<Tcomm>(device, interval, baud);
    Hook();
}

void Tgps::Setup(int kindGiven) {
    recordSize = 128;
    kind = kindGiven;
    if (kindGiven == 3 || kindGiven == 4) {
        kind = 1;
        delimiter = kindGiven == 3 ? '\r' : '\n';
    }
}

void Tgps::Hook() {
    m_port->OnData = [this](QObject*) { Frame(m_port->buffer.data(), m_port->bytesRead); };
    m_port->OnIdle = [this](QObject* sender) {
        if (OnIdle)
            OnIdle(sender);
    };
}

void Tgps::Emit() {
    if (OnRecord)
        OnRecord(*this);
    // Cleared as soon as the handler returns, so the handler must copy what it wants to keep.
    record.clear();
}

// In kind 0 the bytes "xx$A$B" drop "xx" at the first "$", emit "$A" at the second and leave "$B"
// waiting for the next one.
void Tgps::Frame(const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const char byte = static_cast<char>(bytes[i]);
        if (kind == 0 && byte == delimiter && !record.empty()) {
            if (record[0] == delimiter)
                Emit();
            else
                record.clear();
        }
        // No receiver sends a record this long: a line that never brings its delimiter is noise
        // and must not grow without bound.
        if (record.size() >= kLongestRecord)
            record.clear();
        record.push_back(byte);
        // The byte is stored before these tests, so kind 1 keeps its delimiter and kind 2 emits
        // with the byte that fills the record.
        if (kind == 1 && byte == delimiter)
            Emit();
        else if (kind == 2 && static_cast<int32_t>(record.size()) >= recordSize)
            Emit();
    }
}

void Tgps::Close() { m_port->Close(); }

uint8_t NmeaChecksum(const std::string& text) {
    uint8_t sum = 0;
    size_t start = !text.empty() && text[0] == '$' ? 1 : 0;
    for (size_t i = start; i < text.size() && text[i] != '*'; ++i)
        sum ^= static_cast<uint8_t>(text[i]);
    return sum;
}

bool NmeaChecksumValid(const std::string& sentence, std::string* body) {
    if (sentence.empty() || sentence[0] != '$')
        return false;
    const size_t star = sentence.find('*');
    // Two digits must follow the star. In "$A*41" the star is at 2 and the size is 5, which just
    // fits; the sum of "A" is 65, equal to 4 * 16 + 1.
    if (star == std::string::npos || star + 3 > sentence.size())
        return false;
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    const int high = hex(sentence[star + 1]);
    const int low = hex(sentence[star + 2]);
    if (high < 0 || low < 0)
        return false;
    for (size_t i = star + 3; i < sentence.size(); ++i)
        if (sentence[i] != '\r' && sentence[i] != '\n' && sentence[i] != ' ')
            return false;
    if (NmeaChecksum(sentence.substr(0, star)) != high * 16 + low)
        return false;
    // Written only after the tests have passed, so the caller's text is untouched on false.
    if (body)
        *body = sentence.substr(1, star - 1);
    return true;
}

namespace {

// The point's position, or one past the end when there is none (a whole number).
size_t PointOrEnd(const std::string& text) {
    const size_t point = text.find('.');
    return point == std::string::npos ? text.size() : point;
}

} // namespace

// The minutes start two digits before the point: "5130.5" splits at 2 into 51 and 30.5 / 60,
// giving 51.5083. With fewer than two digits there the whole text is minutes.
long double DegreesMinutes(const std::string& given) {
    std::string text = given;
    // The sign is taken off first and put on the sum, so "-0030.0" gives -0.5 though its degrees
    // are 0.
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const size_t point = PointOrEnd(text);
    const size_t split = point >= 2 ? point - 2 : 0;
    const long double value = NumberOrZero(text.substr(0, split)) + NumberOrZero(text.substr(split)) / 60;
    return negative ? -value : value;
}

// Seconds and minutes are counted back from the point, two digits each: "0513045.5" gives 51 + 30
// / 60 + 45.5 / 3600 = 51.5126.
long double DegreesMinutesSeconds(const std::string& given) {
    std::string text = given;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const size_t point = PointOrEnd(text);
    const size_t degreesEnd = point >= 4 ? point - 4 : 0;
    const size_t secondsStart = point >= 2 ? point - 2 : 0;
    const long double value = NumberOrZero(text.substr(0, degreesEnd)) +
                              NumberOrZero(text.substr(degreesEnd, secondsStart - degreesEnd)) / 60 +
                              NumberOrZero(text.substr(secondsStart)) / 3600;
    return negative ? -value : value;
}

void GpsStreamName(int code, std::string& text) {
    if (code == 0)
        text = "Garmin";
    else if (code == 20)
        text = "NMEA 0183 data stream";
}

std::string GpsDateText(const std::string& text) {
    if (text.find(' ') == std::string::npos || text.find('-') == std::string::npos ||
        text.find(':') == std::string::npos)
        return text;
    const size_t blank = text.find(' ');
    std::string date = text.substr(0, blank);
    std::string clock = text.substr(blank + 1);
    // "14:02" has 5 characters and gets seconds; "9:02:30" with 7 has them already.
    if (clock.size() < 7)
        clock += ":00";
    std::string day;
    std::string month;
    size_t dash = date.find('-');
    if (dash != std::string::npos) {
        day = date.substr(0, dash);
        date.erase(0, dash + 1);
        dash = date.find('-');
        month = LowerText(date.substr(0, dash));
        date = dash == std::string::npos ? std::string() : date.substr(dash + 1);
    }
    // The first digit alone decides the century: "98" becomes 1998 and "05" becomes 2005.
    const std::string year = (!date.empty() && date[0] == '9' ? "19" : "20") + date;
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    // A month that matches none of the names stays as its lower-case text.
    for (int i = 0; i < 12; ++i)
        if (month == kMonths[i]) {
            month = (i < 9 ? "0" : "") + std::to_string(i + 1);
            break;
        }
    return day + "/" + month + "/" + year + " " + clock;
}

std::string SwapDayMonth(const std::string& text) {
    const size_t first = text.find('-');
    if (first == std::string::npos)
        return text;
    const size_t second = text.find('-', first + 1);
    if (second == std::string::npos)
        return text;
    return text.substr(first + 1, second - first - 1) + "/" + text.substr(0, first) + "/" + text.substr(second + 1);
}
