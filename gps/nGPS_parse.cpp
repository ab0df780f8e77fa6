// SPDX-License-Identifier: GPL-3.0-or-later
// The record parser of the GPS text formats.
#include "gps/nGPS.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"

#include <cctype>
#include <cstdlib>

namespace {

// Reads one GPS record at a time into a position, an identifier and descriptive texts, in the
// layout that kind selects. The parsers other than ParseListing take fields off the front of the
// record, so the order of their reads is the field order. ParseListing learns its layout from "U "
// and "H " lines, which give no position; the coordinate form and columns they set stay in the
// object for the lines that follow. x and y are written only when Parse returns true.
constexpr long double kNotFound = 9.9E32L;

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// True for a count of 0, which is why the quality field is tested for being empty first.
bool AllDigits(const std::string& text, size_t from, size_t count) {
    if (text.size() < from + count)
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// An NMEA degrees-and-minutes field: digits with one point and at least two digits of minutes
// in front of it, minutes below 60 and the whole within the limit.
bool NmeaAngle(const std::string& text, long double limit, long double& value) {
    const size_t point = text.find('.');
    // A point at 3 or later leaves at least one degree digit before the two of the minutes.
    if (point == std::string::npos || point < 3)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != point && !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    // DegreesMinutes does not check the range, so the minutes are tested first: "4807.038" has
    // 07.038 minutes and gives 48 + 7.038 / 60 = 48.1173.
    const long double minutes = NumberOrZero(text.substr(point - 2));
    if (minutes >= 60)
        return false;
    value = DegreesMinutes(text);
    return value <= limit;
}

std::string FirstWord(const std::string& text, size_t from) {
    if (from >= text.size())
        return {};
    const size_t blank = text.find(' ', from);
    return text.substr(from, blank == std::string::npos ? std::string::npos : blank - from);
}

// Form 3, set for grid listings, falls to the default together with plain degrees and is read as
// the number stands.
long double ByForm(int32_t form, const std::string& text) {
    switch (form) {
    case 1:
        return DegreesMinutes(text);
    case 2:
        return DegreesMinutesSeconds(text);
    default:
        return NumberOrZero(text);
    }
}

// The position (1-based) of a word in a line, 0 when absent, as the column numbers store it.
int32_t Column(const std::string& line, const char* word) {
    const size_t at = line.find(word);
    return at == std::string::npos ? 0 : static_cast<int32_t>(at + 1);
}

// A coordinate of a free column: hemisphere letters in front of or behind the number.
bool ColumnValue(std::string text, char positive, char negative, int32_t form, long double& value) {
    text = BasicTrimBlanks(text);
    if (text.empty())
        return false;
    const auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    // A positive letter is dropped and a negative one becomes a leading "-", so "12.5W" and
    // "W12.5" both turn into "-12.5" and the converters below see one layout.
    if (upper(text.front()) == positive)
        text.erase(0, 1);
    else if (!text.empty() && upper(text.back()) == positive)
        text.pop_back();
    if (!text.empty() && upper(text.front()) == negative)
        text[0] = '-';
    else if (!text.empty() && upper(text.back()) == negative) {
        text.pop_back();
        text.insert(text.begin(), '-');
    }
    long double number = 0;
    // The degree converters read bad parts as 0, so a field that is no number has to be refused
    // here.
    if (!ParseRealLong(text, number))
        return false;
    switch (form) {
    case 0:
        // A value beyond 200 cannot be degrees and is taken as degrees and minutes run together:
        // 4807.038 gives 48.1173, while 48.1173 stays as it is.
        value = (number > 200 || number < -200) ? DegreesMinutes(text) : number;
        break;
    case 1:
        value = DegreesMinutes(text);
        break;
    case 2:
        value = DegreesMinutesSeconds(text);
        break;
    default:
        value = number;
        break;
    }
    return true;
}

} // namespace

bool TgpsData::Parse(long double& x, long double& y, const std::string& record) {
    description.clear();
    switch (kind) {
    case 0:
        return ParseNmea(x, y, record);
    case 2:
        return ParseLogger(x, y, record);
    case 3:
        return ParseHashLogger(x, y, record);
    case 4:
    case 6:
        return ParseListing(x, y, record);
    case 5:
        return ParseColumns(x, y, record);
    default:
        return false;
    }
}

bool TgpsData::ParseNmea(long double& x, long double& y, const std::string& record) {
    // Other sentence types are not counted as dropped.
    if (!StartsWith(record, "$GPGGA,"))
        return false;
    // A sentence garbled on the line must not give a made-up position: without its checksum,
    // or with one that does not match, it is dropped.
    std::string body;
    if (!NmeaChecksumValid(record, &body)) {
        ++dropped;
        return false;
    }
    TakeFirstField(body);
    const std::string clock = TakeFirstField(body);
    const std::string latitude = TakeFirstField(body);
    const std::string north = TakeFirstField(body);
    const std::string longitude = TakeFirstField(body);
    const std::string east = TakeFirstField(body);
    const std::string quality = TakeFirstField(body);
    // Six leading digits are enough; a fraction of a second behind them is ignored.
    if (!AllDigits(clock, 0, 6)) {
        ++dropped;
        return false;
    }
    const int hours = std::atoi(clock.substr(0, 2).c_str());
    const int minutes = std::atoi(clock.substr(2, 2).c_str());
    const int seconds = std::atoi(clock.substr(4, 2).c_str());
    if (hours >= 24 || minutes >= 60 || seconds >= 60) {
        ++dropped;
        return false;
    }
    // Quality 0 is a receiver without a fix repeating its last (or no) position.
    if (quality.empty() || !AllDigits(quality, 0, quality.size()))
        return ++dropped, false;
    // Not counted in dropped, as the sentence itself is well formed.
    if (std::atoi(quality.c_str()) == 0)
        return false;
    long double latitudeValue = 0;
    long double longitudeValue = 0;
    if (!NmeaAngle(latitude, 90, latitudeValue) || !NmeaAngle(longitude, 180, longitudeValue) ||
        (north != "N" && north != "S") || (east != "E" && east != "W")) {
        ++dropped;
        return false;
    }
    // A fraction of a day: 12:35:19 is 45319 / 86400, about 0.5245.
    time = (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
    dateText = clock.substr(0, 2) + ":" + clock.substr(2, 2) + ":" + clock.substr(4, 2);
    y = north == "S" ? -latitudeValue : latitudeValue;
    x = east == "W" ? -longitudeValue : longitudeValue;
    ++counter;
    // No identifier is read from the sentence, so the running number of positions serves as one.
    ID = std::to_string(counter);
    return true;
}

bool TgpsData::ParseLogger(long double& x, long double& y, std::string record) {
    if (record.empty() || record.back() != '$')
        return false;
    TakeFirstField(record);
    // Hemisphere letters come before their numbers, and degrees and minutes are separate fields,
    // so nothing has to be split. Anything but "S" or "W" counts as north or east.
    const bool south = TakeFirstField(record) == "S";
    const long double latitudeDegrees = NumberOrZero(TakeFirstField(record));
    const long double latitudeMinutes = NumberOrZero(TakeFirstField(record));
    const bool west = TakeFirstField(record) == "W";
    const long double longitudeDegrees = NumberOrZero(TakeFirstField(record));
    const long double longitudeMinutes = NumberOrZero(TakeFirstField(record));
    for (int skip = 0; skip < 3; ++skip)
        TakeFirstField(record);
    dateText = SwapDayMonth(TakeFirstField(record));
    const long double latitude = latitudeDegrees + latitudeMinutes / 60;
    const long double longitude = longitudeDegrees + longitudeMinutes / 60;
    y = south ? -latitude : latitude;
    x = west ? -longitude : longitude;
    ++counter;
    ID = std::to_string(counter);
    return true;
}

bool TgpsData::ParseHashLogger(long double& x, long double& y, std::string record) {
    if (record.empty() || (record[0] != '#' && record[0] != '*'))
        return false;
    // Two fields precede the identifier, which this record brings itself, so counter is left
    // alone.
    TakeFirstField(record);
    TakeFirstField(record);
    ID = TakeFirstField(record);
    const bool south = TakeFirstField(record) == "S";
    const long double latitudeDegrees = NumberOrZero(TakeFirstField(record));
    const long double latitudeMinutes = NumberOrZero(TakeFirstField(record));
    const bool west = TakeFirstField(record) == "W";
    const long double longitudeDegrees = NumberOrZero(TakeFirstField(record));
    const long double longitudeMinutes = NumberOrZero(TakeFirstField(record));
    TakeFirstField(record);
    dateText = GpsDateText(TakeFirstField(record));
    const long double latitude = latitudeDegrees + latitudeMinutes / 60;
    const long double longitude = longitudeDegrees + longitudeMinutes / 60;
    y = south ? -latitude : latitude;
    x = west ? -longitude : longitude;
    return true;
}

bool TgpsData::ParseListing(long double& x, long double& y, const std::string& line) {
    if (StartsWith(line, "U ")) {
        if (line.find("LAT LON") != std::string::npos) {
            // The form is read from index 11 on: "DMS" gives 2, "DM" gives 1 and anything else 0,
            // plain degrees.
            const std::string form = BasicTrimBlanks(line.size() > 11 ? line.substr(11) : "");
            coordinateForm = form == "DMS" ? 2 : form == "DM" ? 1 : 0;
        } else {
            coordinateForm = 3;
        }
    }
    if (StartsWith(line, "H ")) {
        const bool latitudeHeader = line.find("LATITUDE") != std::string::npos;
        const bool gridHeader = line.find("NORTHING") != std::string::npos;
        if (latitudeHeader || gridHeader) {
            if (gridHeader) {
                // Latitude and longitude titles are taken to start above the hemisphere letter,
                // grid titles above the number itself. The reader below finds the letter at column
                // - 1 and the number one further, so grid columns are stored one lower: EASTING at
                // index 10 stores 10, and its number is read from index 10.
                xColumn = Column(line, "EASTING") - 1;
                yColumn = Column(line, "NORTHING") - 1;
            } else {
                xColumn = Column(line, "LONGITUDE");
                yColumn = Column(line, "LATITUDE");
            }
            idColumn = Column(line, "IDNT");
            dateColumn = Column(line, "DATE");
            timeColumn = Column(line, "TIME");
            descriptionColumn = Column(line, "DESCRIPTION");
            if (descriptionColumn > 0) {
                // The title is 11 characters wide, and the blanks behind it belong to the column
                // too: four blanks before the next title make 15.
                descriptionWidth = 11;
                size_t at = static_cast<size_t>(descriptionColumn - 1) + 11;
                while (at + 1 < line.size() && line[at] == ' ') {
                    ++descriptionWidth;
                    ++at;
                }
            }
        }
    }
    // "U " and "H " lines have done their work and end here without a position.
    if (!StartsWith(line, "W ") && !StartsWith(line, "T "))
        return false;
    // With no x column known, the line is read by the order of its words further down.
    if (xColumn > 0) {
        const auto value = [&](int32_t column, char negative) {
            const size_t at = static_cast<size_t>(column - 1);
            const char hemisphere = at < line.size() ? line[at] : ' ';
            const long double number = ByForm(coordinateForm, FirstWord(line, at + 1));
            return hemisphere == negative ? -number : number;
        };
        x = value(xColumn, 'W');
        y = yColumn > 0 ? value(yColumn, 'S') : 0;
        ID = idColumn > 0 ? FirstWord(line, static_cast<size_t>(idColumn - 1)) : std::string();
        if (descriptionColumn > 0) {
            const size_t at = static_cast<size_t>(descriptionColumn - 1);
            description = at < line.size() ? BasicTrimBlanks(line.substr(at, static_cast<size_t>(descriptionWidth)))
                                            : std::string();
        }
        if (dateColumn > 0) {
            const std::string clock = timeColumn > 0 ? FirstWord(line, static_cast<size_t>(timeColumn - 1)) : "";
            // GpsDateText converts only when a time with a colon follows the blank; without a time
            // column "23-MAR-05" keeps its form.
            dateText = GpsDateText(FirstWord(line, static_cast<size_t>(dateColumn - 1)) + " " + clock);
        }
        return true;
    }
    std::string rest = line.substr(2);
    const auto item = [&rest]() {
        rest = BasicTrimBlanks(rest);
        const size_t blank = rest.find(' ');
        std::string word = rest.substr(0, blank);
        rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
        return word;
    };
    const auto signedValue = [this](std::string word) {
        bool negative = false;
        if (!word.empty() && word[0] == '+')
            word.erase(0, 1);
        else if (!word.empty() && word[0] == '-') {
            word.erase(0, 1);
            negative = true;
        }
        const long double number = ByForm(coordinateForm, word);
        return negative ? -number : number;
    };
    // Latitude stands before longitude here, so y must be taken first; what remains is the
    // description.
    y = signedValue(item());
    x = signedValue(item());
    description = BasicTrimBlanks(rest);
    return true;
}

bool TgpsData::ParseColumns(long double& x, long double& y, std::string record) {
    // Both values start at a mark far beyond any coordinate. One still there after the loop means
    // its column was absent or held no number, and the record is refused.
    long double xValue = kNotFound;
    long double yValue = kNotFound;
    for (int32_t index = 0; !record.empty(); ++index) {
        const std::string field = TakeFirstField(record);
        // Indexes count fields from 0 here, unlike the 1-based character positions of the
        // listings, so an idColumn left at 0 takes the first field. The tests are separate, so one
        // field can serve several purposes.
        if (index == idColumn)
            ID = field;
        if (index == descriptionColumn)
            description = field;
        long double value = 0;
        if (index == xColumn && ColumnValue(field, 'E', 'W', coordinateForm, value))
            xValue = value;
        if (index == yColumn && ColumnValue(field, 'N', 'S', coordinateForm, value))
            yValue = value;
    }
    if (xValue >= kNotFound || yValue >= kNotFound)
        return false;
    x = xValue;
    y = yValue;
    return true;
}
