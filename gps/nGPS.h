// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/nDatum.h"

// Small GPS helpers that other subsystems call.

// Fills the WGS84 ellipsoid record every datum and grid starts from: a = 6378137.0,
// b = 6356752.3141 and the stored constants e2 = 0.00669438 and n = 0.0016792204 (kept as these
// values, not derived from a and b, because stored coordinates were computed with them), no shift
// parameters and transform 0.
void InitWgs84(TDatumRec& record);

// Multiplies a and b by the factor (each result kept as a 64-bit double) and derives e2 and n
// again from the scaled axes; the shift parameters stay. Projections fold their central scale
// factor into the ellipsoid this way.
void ScaleEllipsoid(TDatumRec& record, long double factor);

#include "gps/nComm.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QCalendarWidget;

// Cuts the byte stream of a serial port into text records and announces each complete one.
//
// Framing kinds: 0 a record begins with the delimiter (it is emitted when the next delimiter
// arrives, so it keeps its trailing line end; bytes before the first delimiter are dropped),
// 1 a record ends with the delimiter (included), 2 records of `recordSize` bytes. Kinds 3 and 4
// are stored as kind 1 with carriage return and line feed as the delimiter. OnRecord is called
// with the Tgps as sender and reads `record`; OnIdle is forwarded from the port.
class Tgps {
public:
    // The live display uses delimiter '$', kind 0 and interval 500. The port is given as a
    // number ("COM" n through the [gps] setting) or as a device path.
    Tgps(char delimiter, uint16_t port, int baud, int kind, int interval);
    Tgps(char delimiter, const std::string& device, int baud, int kind, int interval);
    Tgps(const Tgps&) = delete;
    Tgps& operator=(const Tgps&) = delete;

    // Feeds received bytes through the framer (the port's OnData calls this).
    void Frame(const uint8_t* bytes, uint32_t count);
    // Closes the port; the owner then frees the Tgps.
    void Close();

    Tcomm& Port() { return *m_port; }

    char delimiter = '$';
    int32_t recordSize = 128;
    int32_t kind = 0;
    std::string record;
    std::function<void(QObject* sender)> OnIdle;
    // Sender is null (the Tgps is no Qt object); the handler reads `record`.
    std::function<void(Tgps& sender)> OnRecord;

private:
    void Setup(int kindGiven);
    void Hook();
    void Emit();

    std::unique_ptr<Tcomm> m_port;
};

// Parses one text record of a GPS text format into a position with an identifier, a
// description and a date text. Kinds: 0 NMEA 0183 "$GPGGA" sentences, 1 nothing, 2 logger
// records ending in "$", 3 logger records starting "#" or "*", 4 and 6 fixed-column waypoint and
// track listings (columns learnt from their "U " and "H " lines), 5 free comma-separated
// columns (indexes set by the caller). Positions come out as degrees (or grid units), west and
// south negative; X is the longitude or easting.
//
// NMEA sentences must carry their "*hh" checksum and it must match; a sentence without one,
// with a wrong one, with an impossible time (hours from 24, minutes or seconds from 60) or with
// position fields that are no degrees-and-minutes values is dropped and counted in `dropped`,
// and reading goes on. A sentence of fix quality 0 (no fix) gives no position.
class TgpsData {
public:
    void SetKind(int32_t kindGiven) { kind = kindGiven; }
    bool Parse(long double& x, long double& y, const std::string& record);

    int32_t kind = 0;
    int32_t counter = 0;
    int32_t dropped = 0;
    double time = 0;
    std::string description;
    std::string dateText;
    std::string ID;
    int32_t coordinateForm = 0;
    int32_t xColumn = 0;
    int32_t yColumn = 0;
    int32_t idColumn = 0;
    int32_t descriptionColumn = 0;
    int32_t dateColumn = 0;
    int32_t timeColumn = 0;
    int32_t descriptionWidth = 0;

private:
    bool ParseNmea(long double& x, long double& y, const std::string& record);
    bool ParseLogger(long double& x, long double& y, std::string record);
    bool ParseHashLogger(long double& x, long double& y, std::string record);
    bool ParseListing(long double& x, long double& y, const std::string& record);
    bool ParseColumns(long double& x, long double& y, std::string record);
};

// The XOR of the characters between the leading "$" and the "*" of an NMEA sentence, and
// whether the sentence carries exactly that checksum as two hexadecimal digits after its "*"
// (only line-end characters and blanks may follow). The body without "$" and "*hh" is given
// back when it does.
uint8_t NmeaChecksum(const std::string& text);
bool NmeaChecksumValid(const std::string& sentence, std::string* body = nullptr);

// Degrees and minutes "ddmm.mmmm" (any number of degree digits) and degrees, minutes and
// seconds "dddmmss.ss"; a leading "-" makes the whole value negative. A malformed text reads
// its parts as 0.
long double DegreesMinutes(const std::string& text);
long double DegreesMinutesSeconds(const std::string& text);

// Code 0 sets "Garmin", code 20 "NMEA 0183 data stream"; other codes leave the text alone.
void GpsStreamName(int code, std::string& text);
// "23-MAR-05 14:02" -> "23/03/2005 14:02:00"; a text lacking any of " ", "-" and ":" comes back
// unchanged.
std::string GpsDateText(const std::string& text);
// "12-25-2004" -> "25/12/2004": the first two "-" parts exchanged, "/" between.
std::string SwapDayMonth(const std::string& text);

// The survey-date frame: a month calendar in the dialog shell.
class TDlgDate : public QWidget {
public:
    explicit TDlgDate(QWidget* parent = nullptr);
    QCalendarWidget* Calender = nullptr;
};

// Clears the text and asks for a date in the dialog shell; OK gives the chosen date as
// "dd/mm/yyyy", Cancel leaves the text empty.
void PickDate(std::string& text);
