// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadSHP.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <cmath>

namespace {

// Reads shapefile records into drawing objects and writes objects back as records, an index and a
// table. ReadObject returns one object a call and remembers in m_inRecord and m_nextPart how far
// it got, so a record of several lines or points is spread over several calls. Writing must go
// WriteHeader, WriteObject, WriteTrailer: the header goes out first as a placeholder, m_mainLength
// and m_index grow with the records, and the trailer fills in the final length and box.
constexpr double Feet = 0.3048;
constexpr double UsSurveyFeet = 0.3048006096012192;
constexpr double FarCoordinate = 1e12;

// Applied to point shapes, on the coordinates as stored in the file, before the unit factor. A
// coordinate of exactly 1e12 still passes.
bool UsablePoint(const TxyRec& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= FarCoordinate &&
           std::fabs(p.y) <= FarCoordinate;
}

// The parts of an object: its vertices up to each pen-up vertex that is not the last.
std::vector<Txyvalues> PartsOf(const gobRec* obj, bool firstOnly) {
    // Starts with one open part. Five vertices with the pen up on the third give parts of three
    // and two.
    std::vector<Txyvalues> parts(1);
    for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get()) {
        parts.back().push_back({static_cast<double>(v->x), static_cast<double>(v->y)});
        // A point shape holds a single position, so further vertices are left out.
        if (firstOnly) {
            break;
        }
        if ((v->flag & NodePenUp) != 0 && v->next != nullptr) {
            parts.emplace_back();
        }
    }
    // This happens for an object without vertices: the result is then empty, and WriteObject skips
    // the object.
    if (parts.back().empty()) {
        parts.pop_back();
    }
    return parts;
}

} // namespace

TreadSHP::TreadSHP() = default;

TreadSHP::~TreadSHP() = default;

void TreadSHP::TakeSettings(const Tvector& front) {
    outputKind = front.outputKind;
    // While the front's option is 0 the table of the default fields is made: the ids of the
    // objects written live there.
    noTable = front.shapefileOption != 0;
}

// Sets the reading state back to the first record, so a second call starts the file again.
void TreadSHP::ReadHeader() {
    unitFactor = 1.0;
    projectionText.clear();
    // The preference wins over the projection file, which is then not read, and projectionText
    // stays empty.
    if (ReadPreference("Miscellaneous:Assume shape files in feet") == "yes") {
        unitFactor = UsSurveyFeet;
    } else {
        const std::string prj = shape::CompanionPath(m_path, "prj");
        if (FileIsThere(prj)) {
            const std::string original = platform::ReadWholeFile(prj).value_or("");
            projectionText.push_back(original);
            const std::string text = LowerText(original);
            // Tested before "foot", because "foot_us" contains it and would otherwise get the
            // wrong factor.
            if (text.find("foot_us") != std::string::npos) {
                unitFactor = UsSurveyFeet;
            } else if (text.find("foot") != std::string::npos) {
                unitFactor = Feet;
            }
        }
    }
    m_isShapefile = false;
    m_inRecord = false;
    m_ended = false;
    m_fault.clear();
    // Until a valid header is read, GetExtents reports the values for no extent.
    m_boxMinX = m_boxMinY = niRead::NoExtentMin;
    m_boxMaxX = m_boxMaxY = niRead::NoExtentMax;
    std::array<uint8_t, shape::HeaderBytes> bytes{};
    Seek(0);
    if (ReadBytes(bytes.data(), shape::HeaderBytes)) {
        const shape::Header header = shape::ParseHeader(bytes);
        m_isShapefile = header.isShapefile;
        if (m_isShapefile) {
            m_boxMinX = header.box.minX * unitFactor;
            m_boxMinY = header.box.minY * unitFactor;
            m_boxMaxX = header.box.maxX * unitFactor;
            m_boxMaxY = header.box.maxY * unitFactor;
        }
    }
    Seek(shape::HeaderBytes);
    // Set even when the header was not valid, so ReadObject does not try again; m_isShapefile then
    // makes it return false.
    m_headerRead = true;
}

void TreadSHP::GetExtents(double& outMinX, double& outMinY, double& outMaxX, double& outMaxY) {
    outMinX = m_boxMinX;
    outMinY = m_boxMinY;
    outMaxX = m_boxMaxX;
    outMaxY = m_boxMaxY;
}

// Returns false so that NextRecord can pass the result straight on. m_ended keeps later calls of
// ReadObject from going further into the file.
bool TreadSHP::Damaged(const std::string& fault) {
    m_fault = fault;
    m_ended = true;
    Report(fault);
    TellUser("Shape import error");
    return false;
}

bool TreadSHP::NextRecord() {
    const int64_t start = Position();
    // Fewer bytes left than a record header count as the normal end of the file and set no fault.
    if (start + shape::RecordHeaderBytes > FileSize()) {
        m_ended = true;
        return false;
    }
    uint8_t head[shape::RecordHeaderBytes];
    ReadBytes(head, shape::RecordHeaderBytes);
    const shape::RecordHeader header = shape::ParseRecordHeader(head);
    const std::string which = "record " + std::to_string(header.number) + " at byte " + std::to_string(start);
    // Position() is now behind the record header, so the difference is what is left for the
    // content. The content begins with a four-byte shape type, hence the minimum. The test comes
    // before the resize, so a false length cannot ask for a huge buffer.
    if (header.contentBytes < 4 || header.contentBytes > FileSize() - Position()) {
        return Damaged(which + " runs past the end of the file");
    }
    m_content.resize(static_cast<size_t>(header.contentBytes));
    ReadBytes(m_content.data(), header.contentBytes);
    std::string fault;
    if (!m_record.Parse(m_content, fault)) {
        return Damaged(which + ": " + fault);
    }
    m_recordNumber = header.number;
    // Counts parts for a polyline and points for a point or multipoint.
    m_nextPart = 0;
    return true;
}

bool TreadSHP::ReadObject(gobRec* obj) {
    if (!m_headerRead) {
        ReadHeader();
    }
    if (obj == nullptr || !m_isShapefile || InOutputMode()) {
        return false;
    }
    ClearObjectNodes(obj);
    const auto add = [&](const TxyRec& p, uint8_t flag) {
        AddObjectNodeKeepingExtents(obj, flag, p.x * unitFactor, p.y * unitFactor);
    };
    // Goes round again when a point record had no usable point left; otherwise one round yields an
    // object or ends the reading.
    while (!m_ended) {
        if (!m_inRecord) {
            if (!NextRecord()) {
                return false;
            }
            m_inRecord = true;
        }
        const std::string number = std::to_string(m_recordNumber);
        SetObjectString(obj->id, number);
        SetObjectString(obj->name, number);
        switch (m_record.ShapeFamily()) {
        // Ends the whole reading, not just this record, while Fault() stays empty.
        case shape::Family::MultiPatch:
            m_ended = true;
            TellUser("ArcView Multi-Patch objects are not supported");
            return false;
        case shape::Family::Point:
        case shape::Family::MultiPoint: {
            obj->kind = ObjectPoint;
            bool produced = false;
            // Of three points with the second unusable, one call returns the first, and the next
            // call skips the second and returns the third.
            while (!produced && m_nextPart < m_record.PointCount()) {
                const TxyRec p = m_record.Point(m_nextPart++);
                if (UsablePoint(p)) {
                    add(p, 0);
                    produced = true;
                }
            }
            // Set before the continue below, so that a record used up without an object makes the
            // loop load the next one.
            m_inRecord = m_nextPart < m_record.PointCount();
            if (!produced) {
                continue;
            }
            break;
        }
        case shape::Family::PolyLine: {
            obj->kind = ObjectLine;
            // A polyline without parts yields a line without vertices; part 0 must not be asked
            // for, as it does not exist.
            if (m_record.PartCount() == 0) {
                m_inRecord = false;
                break;
            }
            const int32_t part = m_nextPart++;
            for (int32_t i = m_record.PartStart(part); i < m_record.PartEnd(part); ++i) {
                add(m_record.Point(i), 0);
            }
            m_inRecord = m_nextPart < m_record.PartCount();
            break;
        }
        case shape::Family::Polygon:
            obj->kind = ObjectPolygon;
            for (int32_t part = 0; part < m_record.PartCount(); ++part) {
                for (int32_t i = m_record.PartStart(part); i < m_record.PartEnd(part); ++i) {
                    add(m_record.Point(i), 0);
                }
                // The pen-up flag on the last vertex so far keeps the rings apart, and PartsOf
                // splits at the same flag when writing. There may be no vertex yet if the first
                // parts are empty.
                if (part + 1 < m_record.PartCount() && obj->last != nullptr) {
                    obj->last->flag |= NodePenUp;
                }
            }
            m_inRecord = false;
            break;
        case shape::Family::Other:
            // A null shape (or a type not read): an object without vertices and of no kind.
            obj->kind = ObjectDeleted;
            m_inRecord = false;
            break;
        }
        RecalcObjectExtents(obj);
        return true;
    }
    return false;
}

int32_t TreadSHP::ShapeTypeOfOutput() const {
    switch (outputKind) {
    case ObjectLine:
    case ObjectNodeLine:
        return shape::PolyLineShape;
    case ObjectPolygon:
        return shape::PolygonShape;
    case ObjectPoint:
        return shape::PointShape;
    default:
        return shape::NullShape;
    }
}

// The length 0 and the empty box are placeholders until WriteTrailer. The index is gathered in
// memory, beginning with a copy of this header.
void TreadSHP::WriteHeader() {
    const auto header = shape::MakeHeader(ShapeTypeOfOutput(), 0, {});
    WriteBlock(header.data(), shape::HeaderBytes);
    m_mainLength = shape::HeaderBytes;
    m_recordCounter = 0;
    m_index.assign(header.begin(), header.end());
    m_hasTable = false;
    // The index and the table are written beside the main file and put in place with it.
    m_indexMember = IsWriting() ? StageCompanion(IndexPath()) : -1;
    if (noTable || !IsWriting()) {
        return;
    }
    const int tableMember = StageCompanion(TablePath());
    if (tableMember < 0) {
        return;
    }
    const std::string table = CompanionTemporaryPath(tableMember);
    ndDBF::TdbfMake make;
    // WriteTableRecord addresses these fields by number, 0 to 4, so the order here and there must
    // agree.
    make.AddField("AREA", 'N', 12, 3);
    make.AddField("PERIMETER", 'N', 12, 3);
    make.AddField("ID", 'C', 25, 0);
    make.AddField("caption", 'C', 35, 0);
    make.AddField("style", 'N', 3, 0);
    m_hasTable = make.MakeTable(table) && m_table.OpenTable(table);
    // Without a table the objects are still written; the failure is noted and m_hasTable keeps
    // WriteObject from adding rows.
    if (!m_hasTable) {
        NoteWriteFailed("the table " + FileNameOf(TablePath()) + " cannot be made");
    }
}

void TreadSHP::WriteTableRecord(gobRec* obj) {
    const int32_t row = m_table.AppendBlankRecord();
    if (row < 0) {
        NoteWriteFailed("the table " + FileNameOf(TablePath()) + " cannot take record " +
                        std::to_string(m_recordCounter));
        return;
    }
    // Points keep 0 for both values. The area is divided by 10000: 25000 is stored as 2.5.
    double area = 0;
    double length = 0;
    if (obj->kind == ObjectPolygon) {
        area = static_cast<double>(PolygonArea(obj)) / 10000.0;
        length = static_cast<double>(ObjectLength(obj));
    } else if (obj->kind != ObjectPoint) {
        length = static_cast<double>(ObjectLength(obj));
    }
    m_table.WriteReal(0, row, area);
    m_table.WriteReal(1, row, length);
    if (!m_table.WriteText(2, row, GetObjectString(obj->id)) ||
        !m_table.WriteText(3, row, GetObjectString(obj->name))) {
        NoteWriteFailed("the table " + FileNameOf(TablePath()) + " cannot take record " +
                        std::to_string(m_recordCounter));
    }
    m_table.WriteInteger(4, row, obj->styleNumber);
}

void TreadSHP::WriteObject(gobRec* obj) {
    if (obj == nullptr) {
        return;
    }
    // The first object of a fitting kind settles outputKind for the rest of the file, as a
    // shapefile holds one shape type.
    if (outputKind == 0 && obj->kind >= ObjectLine && obj->kind <= ObjectPoint) {
        outputKind = obj->kind;
    }
    const bool asLine = outputKind == ObjectLine || outputKind == ObjectNodeLine;
    // The kinds must be equal: a plain line is not written while outputKind is ObjectNodeLine,
    // although both make polylines.
    if (obj->kind != outputKind || (!asLine && outputKind != ObjectPolygon && outputKind != ObjectPoint)) {
        return;
    }
    const int32_t type = ShapeTypeOfOutput();
    std::vector<Txyvalues> parts = PartsOf(obj, type == shape::PointShape);
    if (parts.empty()) {
        return;
    }
    if (type == shape::PolygonShape) {
        shape::OrientRings(parts);
    }
    const shape::Box box = shape::BoxOf(parts);
    // Counted after the objects to be skipped have left, so record numbers run from 1 without
    // gaps.
    ++m_recordCounter;
    m_recordBytes.clear();
    shape::AppendRecord(m_recordBytes, m_recordCounter, type, box, parts);
    // m_mainLength still excludes this record and is therefore its offset. A first point record of
    // 28 bytes starts at 100, the second at 128.
    const auto entry = shape::IndexEntry(m_mainLength, shape::ContentWords(type, parts));
    m_index.insert(m_index.end(), entry.begin(), entry.end());
    WriteBlock(m_recordBytes.data(), static_cast<int64_t>(m_recordBytes.size()));
    m_mainLength += static_cast<int64_t>(m_recordBytes.size());
    if (m_hasTable) {
        WriteTableRecord(obj);
    }
    // Only what was written widens the header's box.
    minX = std::min(minX, box.minX);
    minY = std::min(minY, box.minY);
    maxX = std::max(maxX, box.maxX);
    maxY = std::max(maxY, box.maxY);
}

// Needs the objects to be written already: the length, the box and the shape type are final only
// now.
void TreadSHP::WriteTrailer() {
    const shape::Box box{minX, minY, maxX, maxY};
    const auto header = shape::MakeHeader(ShapeTypeOfOutput(), m_mainLength, box);
    Seek(0);
    WriteBlock(header.data(), shape::HeaderBytes);
    const auto indexHeader =
        shape::MakeHeader(ShapeTypeOfOutput(), static_cast<int64_t>(m_index.size()), box);
    // Replaces the placeholder at the front of m_index. Its own size, header and entries together,
    // went into the new header.
    std::copy(indexHeader.begin(), indexHeader.end(), m_index.begin());
    // The member is negative when no index was staged, and the gathered index is then not written.
    if (m_indexMember >= 0 &&
        !platform::WriteHandleAt(CompanionHandle(m_indexMember), m_index.data(),
                                 static_cast<int64_t>(m_index.size()), 0)) {
        NoteWriteFailed("the index " + FileNameOf(IndexPath()) + " cannot be written");
    }
    m_table.CloseFile();
    m_hasTable = false;
}
