// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_LandLine.h"

#include "base/bbase.h"
#include "vector/nVectorFile.h"

#include <algorithm>

namespace av_LandLine {

namespace {

// Turns the records of a Land-Line file into point, line and text objects, placed in the geometry
// record the caller owns. Open reads on to the first section header, collecting the feature
// classes and the coordinate form; ReadObject then goes on from there, taking a point, line or
// name record together with the records that follow it. The current record is a shared member that
// each NextRecord replaces, so its fields have to be taken before the next one is read.
constexpr double kTextScale = 2500;

// The digit's remainder by three picks the row; anything else, such as the blank used for a
// missing digit, counts as top.
int VerticalCodeOf(char digit) {
    switch (digit) {
    case '0':
    case '3':
    case '6':
        return 8;
    case '1':
    case '4':
    case '7':
        return 6;
    default:
        return 0;
    }
}

int HorizontalCodeOf(char digit) {
    static constexpr int codes[] = {0, 6, 2}; // left, centre, right
    return codes[NtfTextAlignment(digit)];
}

} // namespace

// The record is held by reference and must outlive the reader.
TlandLine::TlandLine(shapeRec& geometry) : m_geometry(geometry) {}

TlandLine::~TlandLine() = default;

bool TlandLine::Open(const std::string& fileName) {
    m_reader = std::make_unique<af_Read::Tread>();
    std::string name = FileNameOf(fileName);
    // "TQ1234.ntf" leaves six characters and a 1000 m sheet, "TQ1234NE.ntf" eight and 500 m; a
    // name under four characters becomes empty.
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    m_sheetSize = name.size() == 6 ? 1000 : 500;
    m_landLine = false;
    m_featureClasses.clear();
    if (!m_reader->Open(fileName)) {
        return false;
    }
    // A file of another product still opens; its flag stays false and ReadObject then gives
    // nothing.
    ReadHeader();
    return true;
}

bool TlandLine::NextRecord() {
    af_Read::Tread& reader = *m_reader;
    if (!ReadNtfRecord(
            [&reader](std::string& text) { return !reader.AtEnd() && (reader.ReadLine(text), true); },
            m_record, m_line)) {
        return false;
    }
    if (m_record.tooLong) {
        // Passed over as a record of no known type, with a line in the log that says why.
        LogVectorLine(FileNameOf(reader.FileName()) + ": " + NtfRecordTooLongText(m_record));
        m_record.type = -1;
    }
    return true;
}

void TlandLine::ReadHeader() {
    while (NextRecord()) {
        const std::string_view data = m_record.data;
        switch (m_record.type) {
        case NtfDatabaseHeader: {
            const std::string name = LowerText(NtfFieldText(data, 1, 20));
            m_landLine = name.rfind("land-line", 0) == 0;
            break;
        }
        case NtfFeatureClass:
            // The description runs from column 35 to the last but one: 60 characters give 25 from
            // index 34. The size test keeps the subtraction from wrapping below zero.
            m_featureClasses.emplace_back(NtfFieldInteger(data, 1, 4),
                                          data.size() > 35 ? NtfText(data.substr(34, data.size() - 35)) : "");
            break;
        case NtfSectionHeader:
            ReadNtfSectionHeader(data, m_form);
            return;
        case NtfVolumeEnd:
            return;
        default:
            break;
        }
    }
}

void TlandLine::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    minX = m_form.originX;
    minY = m_form.originY;
    maxX = m_form.originX + m_sheetSize;
    maxY = m_form.originY + m_sheetSize;
}

void TlandLine::ReadGeometry(size_t limit) {
    if (!NextRecord()) {
        return;
    }
    ReadNtfVertices(m_record, m_form, m_vertices);
    if (m_vertices.size() > limit) {
        m_vertices.resize(limit);
    }
    // Added even when the record holds no vertices, so ReadObject tests the first chain for
    // emptiness as well.
    Txyvalues& chain = m_geometry.chains.emplace_back();
    for (const auto& [x, y] : m_vertices) {
        chain.push_back({x, y});
        m_geometry.minX = std::min(m_geometry.minX, x);
        m_geometry.minY = std::min(m_geometry.minY, y);
        m_geometry.maxX = std::max(m_geometry.maxX, x);
        m_geometry.maxY = std::max(m_geometry.maxY, y);
    }
}

bool TlandLine::ReadObject(double minX, double minY, double maxX, double maxY) {
    if (!m_landLine || !m_reader) {
        return false;
    }
    while (NextRecord()) {
        m_geometry.chains.clear();
        m_geometry.kind = -1;
        // Reversed bounds, so that the first vertex sets all four.
        m_geometry.minX = m_geometry.minY = 1e300;
        m_geometry.maxX = m_geometry.maxY = -1e300;
        std::string code;
        switch (m_record.type) {
        case NtfLine:
            // Copied out, because ReadGeometry moves on to the next record.
            code = std::string(NtfField(m_record.data, 15, 18));
            m_geometry.kind = 2;
            ReadGeometry(SIZE_MAX);
            break;
        case NtfPoint:
            code = std::string(NtfField(m_record.data, 15, 18));
            m_geometry.kind = 1;
            ReadGeometry(1);
            break;
        case NtfName: {
            code = std::string(NtfField(m_record.data, 7, 10));
            m_geometry.kind = 20;
            // The text starts at column 13, so a length of 5 ends at column 17; a negative length
            // counts as 0.
            const int64_t length = std::max<int64_t>(0, NtfFieldInteger(m_record.data, 11, 12));
            m_text = NtfText(NtfField(m_record.data, 13, 12 + static_cast<size_t>(length)));
            if (NextRecord()) {
                const std::string_view position = m_record.data;
                // A field of 20 gives 20 / 10000 * 2500 * 1.2 = 6 ground metres.
                m_textHeight = NtfFieldNumber(position, 5, 7) / 10000.0 * kTextScale * 1.2;
                const char digit = position.size() >= 8 ? position[7] : ' ';
                m_horizontal = HorizontalCodeOf(digit);
                m_vertical = VerticalCodeOf(digit);
                m_rotation = NtfFieldNumber(position, 9, 12) / 10.0;
            }
            ReadGeometry(1);
            break;
        }
        case NtfVolumeEnd:
            return false;
        default:
            continue;
        }
        if (m_geometry.chains.empty() || m_geometry.chains.front().empty()) {
            continue;
        }
        const bool noBox = minX == maxX;
        if (!noBox && !(m_geometry.minX <= maxX && m_geometry.maxX >= minX && m_geometry.minY <= maxY &&
                        m_geometry.maxY >= minY)) {
            continue;
        }
        // Compared as numbers, so leading zeros do not matter; the first class with the number
        // wins, and without one the code itself stays as the text.
        const int64_t number = NtfFieldInteger(code, 1, code.size());
        m_featureText = code;
        for (const auto& [tag, description] : m_featureClasses) {
            if (tag == number) {
                m_featureText = description;
                break;
            }
        }
        m_featuresMet.insert(m_featureText);
        return true;
    }
    return false;
}

} // namespace av_LandLine
