// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_TGR.h"
#include "formats/FixedFields.h"
#include "formats/ObjectBounds.h"

#include "base/NumberFormat.h"
#include "platform/PlainText.h"

#include <algorithm>

namespace av_TGR {

namespace {

// Reads TIGER/Line chains by merging two files: a record of the main file gives a chain its end
// points, and the shape records, held one ahead in `m_shapeRecord`, fill in the middle while their
// TLIDs agree. OnOpen loads the first shape record, ReadObject uses them up and applies the label
// mode, and GetExtents runs the same loop to the end before it restores both positions and the
// record in hand. TTigerFormatReader takes the extent on opening and copies the texts of each
// accepted chain into the vector object.
std::string Field(const std::string& record, size_t from, size_t count) {
    return FixedField(record, from, count);
}

std::string Trimmed(const std::string& text) {
    return platform::Trim(text, platform::kBlank);
}

// A coordinate field in millionths of a degree; false when it holds no number.
bool Degrees(const std::string& record, size_t from, size_t count, double& value) {
    int32_t millionths = 0;
    if (!ParseInteger(Trimmed(Field(record, from, count)), millionths))
        return false;
    // Six decimals are implied: -77036500 gives -77.0365.
    value = millionths / 1000000.0;
    return true;
}

// A field without a number leaves its coordinate as TxyRec starts it.
TxyRec PointAt(const std::string& record, size_t longitudeAt, size_t latitudeAt) {
    TxyRec point;
    Degrees(record, longitudeAt, 10, point.x);
    Degrees(record, latitudeAt, 9, point.y);
    return point;
}

// Matches capitals only; other characters, 'G' and the blank among them, give an empty category.
const char* CategoryOf(char letter) {
    switch (letter) {
    case 'A':
        return "roads";
    case 'B':
        return "railway";
    case 'C':
        return "miscellaneous";
    case 'D':
        return "landmarks";
    case 'E':
        return "topography";
    case 'F':
        return "boundaries";
    case 'H':
        return "water";
    default:
        return "";
    }
}

} // namespace

Ttiger::Ttiger()
    : categoryNames{"roads", "railway", "miscellaneous", "landmarks", "topography", "boundaries", "water"} {}

void Ttiger::OnOpen() {
    std::string shapeName = FileName();
    // `back` needs a name of at least one character; "x.RT1" leads to "x.RT2".
    shapeName.back() = '2';
    m_shapeValid = false;
    m_shapes.Close();
    if (m_shapes.Open(shapeName))
        ReadShapeRecord();
    m_recordCounter = 0;
}

// Keeps one shape record in hand, so that ReadObject can compare its TLID before using it. At the
// end of the file the TLID is cleared along with the flag.
void Ttiger::ReadShapeRecord() {
    m_shapeValid = false;
    while (m_shapes.IsOpen() && m_shapes.ReadLine(m_shapeRecord)) {
        if (!m_shapeRecord.empty()) {
            m_shapeValid = true;
            break;
        }
    }
    m_shapeTlid = m_shapeValid ? Field(m_shapeRecord, 6, 10) : std::string();
}

bool Ttiger::ReadObject(shapeRec& geometry) {
    std::string record;
    while (true) {
        ++m_recordCounter;
        if (!ReadLine(record))
            return false;
        if (record.empty())
            continue;
        const std::string tlid = Field(record, 6, 10);
        SharedUtil().ClearShape(geometry);
        geometry.kind = 2;
        Txyvalues chain;
        chain.push_back(PointAt(record, 191, 201));
        // This runs before the label mode is applied, because a rejected feature must use up its
        // shape records too; left in hand, they would keep later TLIDs from matching.
        while (m_shapeValid && m_shapeTlid == tlid) {
            // Ten slots of 19 characters: k = 1 reads the longitude at 19 and the latitude at 29,
            // k = 10 reads them at 190 and 200. A slot whose longitude is 0 or no number counts as
            // unused.
            for (size_t k = 1; k <= 10; ++k) {
                double longitude = 0;
                if (!Degrees(m_shapeRecord, 19 * k, 10, longitude) || longitude == 0)
                    continue;
                chain.push_back(PointAt(m_shapeRecord, 19 * k, 19 * k + 10));
            }
            ReadShapeRecord();
        }
        chain.push_back(PointAt(record, 210, 220));

        bool accepted = false;
        m_category.clear();
        switch (labelMode) {
        case 0: {
            // `Field` counts from 1 and the string from 0, so position 56 is record[55]; an empty
            // field gives a blank instead of indexing.
            const char letter = Field(record, 56, 1).empty() ? ' ' : record[55];
            m_category = CategoryOf(letter);
            m_idText = Trimmed(tlid);
            const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
            // With the filter "ah", classes 'A' and 'H' pass and 'B' is dropped.
            accepted = classFilter.empty() || classFilter.find(lower) != std::string::npos;
            break;
        }
        case 1:
        case 3: {
            const std::string left = labelMode == 1 ? Field(record, 135, 3) : Field(record, 171, 6);
            const std::string right = labelMode == 1 ? Field(record, 138, 3) : Field(record, 177, 6);
            m_idText = left + "|" + right;
            // Equal codes mean the same area on both sides, so the chain is no boundary: 001 and
            // 003 give the id "001|003", 001 twice is dropped.
            accepted = left != right;
            break;
        }
        default:
            break;
        }
        m_name = Trimmed(Field(record, 20, 30));
        if (m_name.empty())
            m_name = " ";
        if (accepted && !chain.empty()) {
            geometry.chains.push_back(std::move(chain));
            // `chain` has been moved from by now, so the bounds come from the stored one.
            SharedTrig().ListBounds(geometry.minX, geometry.minY, geometry.maxX, geometry.maxY,
                                    geometry.chains[0]);
            return true;
        }
    }
}

bool Ttiger::ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY) {
    return objectbounds::ReadObjectInBox(*this, geometry, minX, minY, maxX, maxY);
}

// The bounds cover only the features that the current label mode and class filter accept.
void Ttiger::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    const int64_t position = Position();
    const int64_t shapePosition = m_shapes.IsOpen() ? m_shapes.Position() : 0;
    // The shape file's position already lies behind the record in hand, so the record is saved
    // too; seeking alone would lose its points.
    const std::string shapeRecord = m_shapeRecord;
    const std::string shapeTlid = m_shapeTlid;
    const bool shapeValid = m_shapeValid;
    shapeRec geometry;
    bool first = true;
    while (ReadObject(geometry)) {
        if (first) {
            minX = geometry.minX;
            minY = geometry.minY;
            maxX = geometry.maxX;
            maxY = geometry.maxY;
            first = false;
            continue;
        }
        minX = std::min(minX, geometry.minX);
        minY = std::min(minY, geometry.minY);
        maxX = std::max(maxX, geometry.maxX);
        maxY = std::max(maxY, geometry.maxY);
    }
    Seek(position);
    if (m_shapes.IsOpen())
        m_shapes.Seek(shapePosition);
    m_shapeRecord = shapeRecord;
    m_shapeTlid = shapeTlid;
    m_shapeValid = shapeValid;
    m_recordCounter = 0;
}

bool TTigerFormatReader::Open(const std::string& path, TvecObject& /*current*/) {
    if (!m_reader.Open(path))
        return false;
    m_reader.GetExtents(m_extent.minX, m_extent.minY, m_extent.maxX, m_extent.maxY);
    return true;
}

bool TTigerFormatReader::NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) {
    if (!objectbounds::ReadObjectBetweenCorners(m_reader, current.geometry, x1, y1, x2, y2))
        return false;
    // The reader holds the texts of the last record it read, so they are copied before the next
    // read. The category is empty in the default label mode.
    current.idText = m_reader.Id();
    current.SetCaption(m_reader.Caption());
    current.SetBase(m_reader.Category());
    return true;
}

} // namespace av_TGR
