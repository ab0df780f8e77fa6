// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadLULC.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "geodesy/LatLongToUtm.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"
#include "styles/nStyleWrite.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Reads land use polygons from a text of 80-byte records, mostly five-character integers, and
// totals the area of each class. ReadHeader takes the section count, the map type and the extents,
// and derives the UTM origin that is added to the coordinates. ReadObject then loads map sections
// one at a time through ReadSection, which notes just the positions and lengths of arcs and
// polygons; the vertices are fetched by seeking when a polygon is built. The class areas grow as
// polygons are read, so WriteReport belongs after the last ReadObject.
constexpr int64_t kRecordBytes = 80;
constexpr int64_t kValueBytes = 5;
constexpr double kAcresPerHectare = 2.4710439346637371773;

// Tables fill whole records: 90 bytes take 160, 80 bytes stay 80, and 0 stays 0.
int64_t RoundedToRecords(int64_t bytes) {
    return (bytes + kRecordBytes - 1) / kRecordBytes * kRecordBytes;
}

std::string Trimmed(const std::string& text) {
    return platform::Trim(text, platform::kBlank);
}

// Fractions are cut toward zero. The clamp keeps the cast defined and leaves room for the later
// multiplications by record and value sizes in 64 bits.
int64_t IntegerOf(const std::string& text) {
    return static_cast<int64_t>(std::clamp<long double>(std::trunc(NumberOrZero(text)), -1e12L, 1e12L));
}

const std::pair<int32_t, const char*> kLandUseClasses[] = {
    {11, "Residential"},
    {12, "Commercial and Services"},
    {13, "Industrial"},
    {14, "Transportation, Communication and Utilities"},
    {15, "Industrial and Commercial complexes"},
    {16, "Mixed Urban or Built-up land"},
    {17, "Other Urban or Built-up land"},
    {21, "Cropland and Pasture"},
    {22, "Orchards etc"},
    {23, "Confined Feeding Operations"},
    {24, "Other Agricultural Land"},
    {31, "Herbaceous Rangeland"},
    {32, "Shrub and Bush Rangeland"},
    {33, "Mixed Rangeland"},
    {41, "Deciduous Forest Land"},
    {42, "Evergreen Forest Land"},
    {43, "Mixed Forest Land"},
    {51, "Streams and Canals"},
    {52, "Lakes"},
    {53, "Reservoirs"},
    {54, "Bays and Estuaries"},
    {61, "Forested wetlands"},
    {62, "Nonforested wetlands"},
    {71, "Dry salt flats"},
    {72, "Beaches"},
    {73, "Sandy areas other than beaches"},
    {74, "Bare exposed rock"},
    {75, "Strip Mines, Quarries and gravel pits"},
    {76, "Transitional areas"},
    {77, "Mixed barren land"},
    {81, "Shrub and bush Tundra"},
    {82, "Herbaceous tundra"},
    {83, "Bare ground"},
    {84, "Wet tundra"},
    {85, "Mixed tundra"},
    {91, "Perennial snowfields"},
    {92, "Glaciers"},
};

const char* MapTypeName(int32_t mapType) {
    switch (mapType) {
    case 1:
        return "Land Use and Land Cover";
    case 2:
        return "Political Units";
    case 4:
        return "Census County Sub-Divisions";
    case 10:
        return "Hydrologic units";
    case 20:
        return "Federal Land Ownership";
    case 40:
        return "State Land Ownership";
    default:
        return nullptr;
    }
}

} // namespace

// The class names apply to map type 1 alone. There 11 gives "Residential", while an unlisted code
// such as 18, or a code of another map type, gives its own digits.
std::string TreadLULC::ClassNameOf(int32_t mapType, int32_t code) {
    if (mapType == 1)
        for (const auto& [classCode, name] : kLandUseClasses)
            if (classCode == code)
                return name;
    return std::to_string(code);
}

// Also serves to step over fields whose text is not needed. Near the end of the file the text is
// shorter than asked for, so callers must not rely on its length. The count must not be negative.
std::string TreadLULC::Chars(int64_t count) {
    const int64_t left = std::clamp<int64_t>(FileSize() - Position(), 0, count);
    std::string text(static_cast<size_t>(left), ' ');
    ReadBytes(text.data(), left);
    return text;
}

int64_t TreadLULC::ReadInteger(int64_t width) {
    return IntegerOf(Chars(width));
}

// Six characters of degrees, two of minutes and two of seconds: "    403015" is 40 + 30/60 +
// 15/3600, about 40.5042.
double TreadLULC::ReadDegrees() {
    const std::string field = Chars(10);
    const auto part = [&field](size_t from, size_t count) {
        // In a field cut short by the end of the file, the parts past its end count as 0; substr
        // would throw for a start beyond the text.
        return from < field.size() ? static_cast<double>(NumberOrZero(field.substr(from, count))) : 0.0;
    };
    return part(0, 6) + part(6, 2) / 60.0 + part(8, 2) / 3600.0;
}

// The flag keeps ReadObject from trying another section until ReadHeader clears it. The fixed
// false lets ReadSection report and leave in one statement.
bool TreadLULC::Damaged(const std::string& fault) {
    Report(fault + "; the reading ends there");
    m_stopped = true;
    return false;
}

void TreadLULC::SetUtmOrigin(double latitude, double longitude, double otherLongitude) {
    // The zone comes from the mean of the two longitudes: -105 and -103 give -104, then 76, and 76
    // / 6 + 1 is 13. A mean of 180 would give 61, which the clamp brings back to 60.
    utmZone = static_cast<int32_t>(std::trunc((longitude + otherLongitude) / 2 + 180)) / 6 + 1;
    utmZone = std::clamp(utmZone, 1, 60);
    double easting = 0, northing = 0;
    LatLongToUtm(latitude, longitude, utmZone, DefaultDatumRecord(), easting, northing);
    // The origin is the corner cut down to whole 100 km, so an easting of 534210 gives 500000.
    // Coordinates in the file are offsets from it.
    originEasting = std::trunc(easting / 100000) * 100000;
    originNorthing = std::trunc(northing / 100000) * 100000;
}

void TreadLULC::ReadHeader() {
    // The area totals and the section state start afresh here, so a second reading of the same
    // file does not add to the first.
    classArea.fill(0);
    m_sectionsRead = 0;
    m_stopped = false;
    m_arcs.clear();
    m_polygons.clear();
    m_nextPolygon = 0;
    Rewind();
    // The fields are read strictly in sequence, and the skipped widths matter: each of the first
    // three records has to add up to 80 characters.
    Chars(30 + 10);
    sectionCount = static_cast<int32_t>(std::clamp<int64_t>(ReadInteger(5), 0, INT32_MAX));
    mapType = static_cast<int32_t>(ReadInteger(5));
    Chars(5 + 5 + 20);
    // Stored in tens of metres: 1234 stands for 12340. The origin is added further down, as it
    // depends on the degrees that follow.
    extentMinX = static_cast<double>(ReadInteger(5)) * 10;
    extentMinY = static_cast<double>(ReadInteger(5)) * 10;
    extentMaxX = static_cast<double>(ReadInteger(5)) * 10;
    extentMaxY = static_cast<double>(ReadInteger(5)) * 10;
    Chars(12 * 5);
    const double firstLatitude = ReadDegrees();
    // The file gives west longitudes as positive numbers, so the sign is turned.
    const double firstLongitude = -ReadDegrees();
    Chars(40);
    // Steps past the second latitude, which the zone and the origin do not need.
    ReadDegrees();
    const double secondLongitude = -ReadDegrees();
    SetUtmOrigin(firstLatitude, firstLongitude, secondLongitude);
    extentMinX += originEasting;
    extentMaxX += originEasting;
    extentMinY += originNorthing;
    extentMaxY += originNorthing;
    Seek(4 * kRecordBytes);
    title = Trimmed(Chars(65));
    Chars(15);
    // The title record is the fifth, so in a complete file the first section starts at byte 400.
    m_nextSection = Position();
}

// A section is a count record, the arc records, the coordinates, the polygon records and the arc
// lists. With a start of 400, 2 arcs, 18 coordinate values, 1 polygon and 3 list values, the arcs
// lie at 480, the coordinates at 640, the polygons at 800, the lists at 880 and the next section
// at 960.
bool TreadLULC::ReadSection() {
    const int64_t start = m_nextSection;
    if (start + kRecordBytes > FileSize())
        return Damaged("map section " + std::to_string(m_sectionsRead + 1) +
                       " lies past the end of the file");
    Seek(start);
    Chars(kValueBytes);
    const int64_t arcCount = ReadInteger(5);
    const int64_t coordinateCount = ReadInteger(5);
    const int64_t polygonCount = ReadInteger(5);
    const int64_t listCount = ReadInteger(5);
    const int64_t tables = start + kRecordBytes;
    const int64_t size = FileSize();
    // Every table must lie inside the file before any is sized from its count.
    if (arcCount < 0 || coordinateCount < 0 || polygonCount < 0 || listCount < 0 ||
        arcCount > size / kRecordBytes || polygonCount > size / kRecordBytes ||
        coordinateCount > size / kValueBytes || listCount > size / kValueBytes)
        return Damaged("map section " + std::to_string(m_sectionsRead + 1) +
                       " claims more than the file holds");
    const int64_t coordinates = tables + kRecordBytes * arcCount;
    m_polygonStart = coordinates + RoundedToRecords(kValueBytes * coordinateCount);
    const int64_t lists = m_polygonStart + kRecordBytes * polygonCount;
    m_nextSection = lists + RoundedToRecords(kValueBytes * listCount);
    // Compared with the rounded size, so that a last record without its full padding is still
    // accepted: a file of 950 bytes passes for an end at 960.
    if (m_nextSection > RoundedToRecords(size))
        return Damaged("map section " + std::to_string(m_sectionsRead + 1) +
                       " runs past the end of the file");
    m_arcs.assign(static_cast<size_t>(arcCount), {});
    int64_t previous = 0;
    for (int64_t arc = 0; arc < arcCount; ++arc) {
        Seek(tables + kRecordBytes * arc + kValueBytes);
        // An arc record holds the running end of its values. Ends of 6 and 18 give the first arc 3
        // pairs from the start and the second 6 pairs from byte 30. The clamp keeps the ends
        // rising and within the table, so no length turns negative.
        const int64_t end = std::clamp<int64_t>(ReadInteger(5), previous, coordinateCount);
        m_arcs[static_cast<size_t>(arc)] = {coordinates + kValueBytes * previous, (end - previous) / 2};
        previous = end;
    }
    m_polygons.assign(static_cast<size_t>(polygonCount), {});
    // List ends count from 1, and ReadObject steps one value further, so the first list value is
    // passed over. With ends 3 and 5 the polygons get values 2 to 3 and 4 to 5. The bound
    // listCount + 1 keeps the clamp valid even for an empty list.
    previous = 1;
    for (int64_t polygon = 0; polygon < polygonCount; ++polygon) {
        Seek(m_polygonStart + kRecordBytes * polygon + kValueBytes);
        const int64_t end = std::clamp<int64_t>(ReadInteger(5), previous, listCount + 1);
        m_polygons[static_cast<size_t>(polygon)] = {kValueBytes * previous + lists - kValueBytes,
                                                    end - previous};
        previous = end;
    }
    ++m_sectionsRead;
    m_nextPolygon = 0;
    return true;
}

// A negative number means the arc is walked backwards: -3 adds the third arc from its last vertex
// to its first. Numbers outside the section's arcs are passed over without ending the reading. The
// reader is left at the arc's coordinates, so the caller has to seek again.
void TreadLULC::AppendArc(gobRec* obj, int64_t arc) {
    const int64_t number = arc < 0 ? -arc : arc;
    if (number < 1 || number > static_cast<int64_t>(m_arcs.size()))
        return;
    const Tarc& source = m_arcs[static_cast<size_t>(number - 1)];
    std::vector<std::pair<double, double>> pairs;
    Seek(source.position);
    for (int64_t pair = 0; pair < source.pairs; ++pair) {
        const double x = static_cast<double>(ReadInteger(5)) * 10 + originEasting;
        const double y = static_cast<double>(ReadInteger(5)) * 10 + originNorthing;
        pairs.emplace_back(x, y);
    }
    if (arc < 0)
        std::reverse(pairs.begin(), pairs.end());
    // Both ends of the arc get NodeKeep, in either direction; an arc of one pair gets it on that
    // vertex.
    for (size_t k = 0; k < pairs.size(); ++k)
        AddObjectNodeFlagged(obj, k == 0 || k + 1 == pairs.size() ? NodeKeep : 0, pairs[k].first,
                             pairs[k].second);
}

bool TreadLULC::ReadObject(gobRec* obj) {
    ClearObjectNodes(obj);
    obj->kind = ObjectPolygon;
    obj->flags = 0;
    SetObjectString(obj->name, "");
    // A loop and not a single test, because a section may hold no polygons.
    while (m_nextPolygon >= m_polygons.size()) {
        if (m_stopped || m_sectionsRead >= sectionCount || !ReadSection())
            return false;
    }
    const size_t index = m_nextPolygon++;
    const Tpolygon polygon = m_polygons[index];
    for (int64_t entry = 0; entry < polygon.entries; ++entry) {
        Seek(polygon.listPosition + kValueBytes * entry + kValueBytes);
        const int64_t arc = ReadInteger(5);
        // A zero in the list separates rings: 4, -2, 0, 7 makes one part of arcs 4 and 2 and
        // another of arc 7. A zero before the first vertex has no part to close and is ignored.
        if (arc == 0) {
            if (obj->count > 0) {
                obj->last->flag |= NodePenUp;
                obj->flags |= ObjectSeveralParts;
            }
            continue;
        }
        AppendArc(obj, arc);
    }
    // Building the outline moved the reader, so it goes back to this polygon's own record for the
    // id, label point, class and area.
    Seek(m_polygonStart + kRecordBytes * static_cast<int64_t>(index));
    SetObjectString(obj->id, Trimmed(Chars(5)));
    Chars(5);
    const double labelX = static_cast<double>(ReadInteger(5)) * 10 + originEasting;
    const double labelY = static_cast<double>(ReadInteger(5)) * 10 + originNorthing;
    if (obj->count > 0) {
        // The label is kept as an offset from the centre of the bounding box: a box from 500000 to
        // 500200 with the label at 500150 gives 50. Without vertices there is no box to measure
        // from.
        obj->labelDx = labelX - (static_cast<double>(obj->xmin) + static_cast<double>(obj->xmax)) / 2;
        obj->labelDy = labelY - (static_cast<double>(obj->ymin) + static_cast<double>(obj->ymax)) / 2;
    }
    obj->flags |= 0x02;
    const std::string text = Trimmed(Chars(10));
    // More than two characters are a name, which gets style 0 and adds no area. Shorter text is a
    // class code.
    if (text.size() > 2) {
        SetObjectString(obj->name, text);
        obj->styleNumber = 0;
    } else {
        const int64_t code = IntegerOf(text);
        obj->styleNumber = static_cast<int32_t>(std::clamp<int64_t>(code, 0, 65535));
        // The area has two implied decimals: 12345 is 123.45 hectares. A code such as "-5" gets
        // style 0, and the range test keeps it from indexing outside classArea.
        const double hectares = static_cast<double>(ReadInteger(10)) / 100;
        if (code >= 0 && code <= 99)
            classArea[static_cast<size_t>(code)] += hectares;
        SetObjectString(obj->name, ClassName(static_cast<int32_t>(code)));
    }
    return true;
}

void TreadLULC::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    minX = extentMinX;
    minY = extentMinY;
    maxX = extentMaxX;
    maxY = extentMaxY;
}

bool TreadLULC::WriteReport(const std::string& path, bool imperial) const {
    std::string text = title + "\r\nUTM zone: " + std::to_string(utmZone) + "\r\nMap type: ";
    if (const char* name = MapTypeName(mapType))
        text += std::string(name) + "\r\n";
    for (int32_t code = 0; code < 100; ++code) {
        const double hectares = classArea[static_cast<size_t>(code)];
        // Classes without area are left out, so the report lists just those met in the polygons
        // read so far.
        if (hectares <= 0)
            continue;
        text += ClassName(code) + " (" + std::to_string(code) + "): ";
        text += imperial ? FormatFixed(hectares * kAcresPerHectare, 2) + " Acres"
                         : FormatFixed(hectares, 2) + " Ha";
        text += "\r\n";
    }
    if (!platform::ReplaceFileContent(path, text)) {
        Report(path + ": the area report cannot be written");
        return false;
    }
    return true;
}

bool TreadLULC::WriteStyleFile(int32_t type, const std::string& path) const {
    std::string names;
    for (int32_t code = 0; code < 100; ++code)
        names += ClassNameOf(type, code) + "\r\n";
    const std::string list = TempFolder() + "temp.txt";
    // The import is not tried when the list could not be written; the temporary list is removed in
    // both cases.
    const bool made = platform::ReplaceFileContent(list, names) && ImportStyleList(list, path);
    DeleteFileIfThere(list);
    if (!made)
        Report(path + ": the style set cannot be made");
    return made;
}
