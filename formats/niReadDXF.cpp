// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadDXF.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/npWait.h"
#include "formats/DxfHatch.h"
#include "platform/ByteOrder.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Reads a DXF drawing, text or binary, as a stream of group codes with values and turns its
// entities into one object record per ReadObject call. ReadGroup feeds the parsing through
// groupCode and groupValue, and a reader that meets the code 0 group of the next entity pushes it
// back for the main loop. ReadHeader must come before the objects: it gathers extents and blocks,
// reads the objects once quietly to measure them, then rewinds and scans again. Inserts are
// expanded by seeking: StartInsert stacks a placement and jumps into the block, and at ENDBLK the
// block is replayed for the next copy or reading resumes after the insert.
constexpr double FoundExtentMin = 99999999.0;
// The minimum starts high and the maximum low, so the first measured object replaces both.
constexpr double FoundExtentMax = -99999999.0;
constexpr size_t BlockNameLength = 50;
// Tags are cut to this length both when an ATTDEF is stored and when an insert's attribute is
// looked up, so a long tag still matches itself.
constexpr size_t TagLength = 11;
// Groups read inside inserts, all levels together, before no further insert is expanded: blocks
// of nothing but inserts of empty blocks cost reading without adding a vertex.
constexpr int64_t MaxExpandedGroups = 5 * dxf::MaxExpandedVertices;

// Vertices an entity of a block makes beside those its groups 10 give (a circle's outline, the
// end of a line, the second point of a text), as weighed before an insert is expanded.
int64_t VerticesBesidesGroups(const std::string& entity) {
    if (entity == "CIRCLE") {
        return 91;
    }
    if (entity == "LINE" || entity == "TEXT") {
        return 2;
    }
    // Polylines and hatches fall to 0 here because ReadBlocks counts their groups 10 one by one; a
    // figure here as well would weigh them twice.
    return entity == "POINT" ? 1 : 0;
}

// These are the names ReadObject hands to an entity reader. One added there has to be added here
// too, or blocks holding it are weighed too light. INSERT is left out because its cost comes
// through the list of nested blocks.
bool IsObjectEntity(const std::string& entity) {
    return entity == "POLYLINE" || entity == "LWPOLYLINE" || entity == "LINE" || entity == "POINT" ||
           entity == "CIRCLE" || entity == "TEXT" || entity == "HATCH";
}

// Polyline vertex flags.
constexpr int32_t VertexSplineFrame = 16;
constexpr int32_t VertexPolyfaceMesh = 64;
// With this bit and without 64 the vertex is a face record that lists vertex numbers, not a
// position; with both bits it is a mesh vertex with real coordinates.
constexpr int32_t VertexPolyfaceFace = 128;
constexpr uint8_t ObjectMeshOutline = 0x40;

// Layers read from the drawing are already upper case, but the wanted list may come from the
// settings in any case, so both sides are folded.
bool SameNoCase(const std::string& a, const std::string& b) {
    return UpperText(a) == UpperText(b);
}

} // namespace

TreadDXF::TreadDXF() {
    skipCR = true;
}

// Any reading option other than 0 makes ScanHeader pass over the header box, so the extents come
// from the objects alone. An empty layer list lets every layer through in Accept. Call it before
// ReadHeader, which uses both.
void TreadDXF::TakeSettings(const Tvector& front) {
    ignoreHeaderExtents = front.dxfReadingOption != 0;
    layers = front.dxfOutputLayers;
}

void TreadDXF::SetDecimals(int n) {
    decimals = n;
    m_lines.SetDecimals(n);
}

// Takes the last four digits of an eight-character layer starting with G8: "G8040201" gives "0201"
// and so 201. Other layers give 0.
int32_t TreadDXF::FeatureCode(const std::string& layer) {
    if (layer.size() != 8 || layer.compare(0, 2, "G8") != 0) {
        return 0;
    }
    return dxf::ParseInteger(std::string_view(layer).substr(4, 4));
}

// Keeps the list sorted and free of duplicates. The binary search relies on that order, which
// holds because ListLayers empties the list before the first call.
void TreadDXF::AddLayer(const std::string& name) {
    const auto at = std::lower_bound(layers.begin(), layers.end(), name);
    if (at == layers.end() || *at != name) {
        layers.insert(at, name);
    }
}

// Delivers the next group and returns false when the input runs out. m_mode holds the form of the
// file: negative while unknown, 0 for text, 1 for binary with two-byte codes, 2 for binary with
// one-byte codes.
bool TreadDXF::ReadGroup() {
    // A pushed-back group is still in groupCode and groupValue, so clearing the mark is enough. It
    // returns before the counting below, so a group inside an insert is not counted twice.
    if (m_pushed) {
        m_pushed = false;
        return true;
    }
    // The form is settled on the first group read and kept through later rewinds. It has to happen
    // before blocks are gathered, since the DxfRewind at its end drops them.
    if (m_mode < 0) {
        std::string first;
        ReadLine(first);
        m_mode = dxf::TrimControl(first) == dxf::BinarySentinelLine ? 1 : 0;
        if (m_mode == 1) {
            // Drawings of release 12 and before write each group code as one byte (255 and
            // two more bytes for a larger code); later ones as two. The first group is the
            // code 0 of a SECTION: a second zero byte tells the two-byte form.
            uint8_t start[2] = {1, 1};
            Seek(static_cast<int64_t>(dxf::BinarySentinel.size()));
            if (ReadBytes(start, 2) && start[0] == 0 && start[1] != 0) {
                m_mode = 2;
            }
        }
        DxfRewind();
    }
    // StartInsert stores this position as the place to resume, so the group that ended the insert
    // can be read afresh after the block.
    m_groupStart = Position();
    m_haveNumber = false;
    const bool read = m_mode >= 1 ? ReadBinaryGroup() : ReadAsciiGroup();
    m_lastRead = read;
    if (!read) {
        // A drawing ends with its EOF group: one that runs out before it was cut short.
        if (!m_endSeen && !m_stopReported && !m_quiet) {
            Report("reading stopped at byte " + std::to_string(m_groupStart) +
                   ": the file ends without its EOF group");
            m_stopReported = true;
        }
        // groupCode may still be 0 from the last read. If the old value stayed, the VERTEX loop in
        // ReadPolyline could turn forever on a file that ends inside a vertex.
        groupValue = "ENDSEC";
        return false;
    }
    if (groupCode == 0 && dxf::TrimControl(groupValue) == "EOF") {
        m_endSeen = true;
    }
    // A value such as ".5" becomes "0.5". This applies to each group read, whatever its code.
    if (!groupValue.empty() && groupValue.front() == '.') {
        groupValue = std::string("0").append(groupValue);
    }
    // Upper case changes nothing a number reads as, so number groups are left as they are.
    if (groupCode != 1 && dxf::BinaryValueType(groupCode) == dxf::ValueType::Text) {
        // Entity names, layers and block names come out in one case, so the rest of the code
        // compares them directly. Group 1 is left out because it carries the words of a text,
        // where case matters.
        for (char& c : groupValue) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
    }
    // Groups read while a block is being expanded count towards MaxExpandedGroups, even when they
    // yield no vertex.
    if (!m_inserts.empty()) {
        ++m_expandedGroups;
    }
    return true;
}

bool TreadDXF::ReadAsciiGroup() {
    if (AtEnd()) {
        return false;
    }
    ReadLine(m_line);
    bool ok = false;
    groupCode = dxf::ParseInteger(m_line, &ok);
    if (!ok) {
        // No reader handles -1, so a pair with an unreadable code is passed over. Its value line
        // is still consumed, which keeps codes and values in step.
        groupCode = -1;
    }
    if (AtEnd()) {
        return false;
    }
    ReadLine(m_line);
    std::string_view value = dxf::TrimControl(m_line);
    groupValue.assign(value.substr(0, std::min(value.size(), dxf::MaxValueLength)));
    return true;
}

// Turns each binary value into text, so that the entity readers need not know which form the file
// has. Real numbers are also kept as doubles, because the text holds only 8 decimals.
bool TreadDXF::ReadBinaryGroup() {
    uint8_t bytes[8];
    if (m_mode == 2) {
        if (!ReadBytes(bytes, 1)) {
            return false;
        }
        groupCode = bytes[0];
        // The real code follows in two bytes, low byte first: 255, 0xE8, 0x03 gives 0x03E8, which
        // is 1000.
        if (groupCode == 255) {
            if (!ReadBytes(bytes, 2)) {
                return false;
            }
            groupCode = platform::ReadU16LE(bytes);
        }
    } else {
        if (!ReadBytes(bytes, 2)) {
            return false;
        }
        groupCode = platform::ReadU16LE(bytes);
    }
    switch (dxf::BinaryValueType(groupCode)) {
    case dxf::ValueType::Real:
        if (!ReadBytes(bytes, 8)) {
            return false;
        }
        m_number = platform::ReadF64LE(bytes);
        // An infinite or not-a-number value is turned into 0: the text is made from 0.0, and Real
        // falls back to that text because m_haveNumber is false.
        m_haveNumber = std::isfinite(m_number);
        groupValue = FormatFixed(m_haveNumber ? m_number : 0.0, 8);
        return true;
    case dxf::ValueType::Int16:
        if (!ReadBytes(bytes, 2)) {
            return false;
        }
        groupValue = std::to_string(platform::ReadI16LE(bytes));
        return true;
    case dxf::ValueType::Int32:
        if (!ReadBytes(bytes, 4)) {
            return false;
        }
        groupValue = std::to_string(platform::ReadI32LE(bytes));
        return true;
    case dxf::ValueType::Int64:
        if (!ReadBytes(bytes, 8)) {
            return false;
        }
        groupValue = std::to_string(platform::ReadI64LE(bytes));
        return true;
    case dxf::ValueType::Byte:
        if (!ReadBytes(bytes, 1)) {
            return false;
        }
        groupValue = std::to_string(bytes[0]);
        return true;
    case dxf::ValueType::Binary: {
        if (!ReadBytes(bytes, 1)) {
            return false;
        }
        const int64_t length = bytes[0];
        // The length byte is checked against what the file still holds before seeking, so a
        // damaged chunk ends the reading instead of moving past the end.
        if (length > FileSize() - Position()) {
            return false;
        }
        Seek(Position() + length);
        groupValue.clear();
        return true;
    }
    case dxf::ValueType::Text:
        break;
    }
    if (AtEnd()) {
        return false;
    }
    std::string text;
    ReadZString(text, dxf::MaxValueLength);
    groupValue = text;
    return true;
}

// Prefers the exact double of a binary group over its rounded text. ReadGroup clears m_haveNumber
// before each new group, so a number from an earlier group cannot leak in.
double TreadDXF::Real() const {
    return m_haveNumber ? m_number : dxf::ParseReal(groupValue);
}

// Goes back to the first group, past the sentinel in a binary file. Blocks and open inserts are
// dropped and the header counts as unread, so ScanHeader has to run again before inserts can be
// expanded; the expansion counters are left to the caller.
void TreadDXF::DxfRewind() {
    m_headerDone = false;
    Rewind();
    m_blocks.clear();
    m_inserts.clear();
    m_pushed = false;
    m_lastRead = false;
    if (m_mode >= 1) {
        Seek(static_cast<int64_t>(dxf::BinarySentinel.size()));
    }
}

// Records each block's name, base point and position, and stops just after the ENTITIES name,
// where the objects begin.
void TreadDXF::ReadBlocks() {
    // What each block's entities make and which blocks its inserts name, for weighing inserts.
    size_t current = SIZE_MAX; // the block being read, none outside blocks
    std::string entity;
    while (ReadGroup()) {
        if (groupCode == 2 && groupValue == "ENTITIES") {
            return;
        }
        if (groupCode != 0) {
            if (current == SIZE_MAX) {
                continue;
            }
            Block& block = m_blocks[current];
            if (groupCode == 10 &&
                (entity == "POLYLINE" || entity == "VERTEX" || entity == "LWPOLYLINE" || entity == "HATCH")) {
                ++block.own.vertices;
            } else if (groupCode == 2 && entity == "INSERT") {
                // Only the name is kept for now, because the block may be defined further on;
                // WeighBlocks turns names into indexes once all blocks are known.
                block.inserts.push_back(groupValue.substr(0, std::min(groupValue.size(), BlockNameLength)));
            }
            continue;
        }
        entity = groupValue;
        if (current != SIZE_MAX && IsObjectEntity(entity)) {
            ++m_blocks[current].own.objects;
            m_blocks[current].own.vertices += VerticesBesidesGroups(entity);
        }
        if (groupValue == "ENDBLK") {
            // Groups between blocks belong to nothing, and with no current block they are skipped.
            current = SIZE_MAX;
        } else if (groupValue == "BLOCK") {
            Block block;
            // This lies just after the BLOCK group, so an expansion starts with the block's own
            // name and base point. ReadObject passes over those because their codes are not 0.
            block.position = Position();
            while (ReadGroup() && groupCode != 0) {
                if (groupCode == 2) {
                    block.name = groupValue;
                } else if (groupCode == 10) {
                    block.baseX = Real();
                } else if (groupCode == 20) {
                    block.baseY = Real();
                }
            }
            // The group that ended the block's header is its first entity or ENDBLK, and the loop
            // has to see it.
            PushBack();
            m_blocks.push_back(std::move(block));
            current = m_blocks.size() - 1;
        } else if (groupValue == "ATTDEF") {
            while (ReadGroup() && groupCode != 0) {
                if (groupCode == 2) {
                    attributeTags.push_back(groupValue.substr(0, std::min(groupValue.size(), TagLength)));
                    // Tags and values are parallel lists, so each tag gets its empty value at the
                    // same index.
                    attributeValues.emplace_back();
                }
            }
            PushBack();
        }
    }
}

// Takes the header box and the blocks, and leaves the reader just after the ENTITIES name whether
// or not the drawing has a BLOCKS section.
void TreadDXF::ScanHeader() {
    // Reads on to the next group 10 and then to the next 20, so other groups in between do no
    // harm.
    const auto readPoint = [&](double& x, double& y) {
        while (ReadGroup() && groupCode != 10) {
        }
        x = Real();
        while (ReadGroup() && groupCode != 20) {
        }
        y = Real();
    };
    bool haveMin = false;
    bool haveMax = false;
    while (ReadGroup()) {
        if (groupCode == 9 && !ignoreHeaderExtents && groupValue == "$EXTMIN") {
            readPoint(m_extMinX, m_extMinY);
            haveMin = true;
        } else if (groupCode == 9 && !ignoreHeaderExtents && groupValue == "$EXTMAX") {
            readPoint(m_extMaxX, m_extMaxY);
            haveMax = true;
        } else if (groupCode == 2 && groupValue == "BLOCKS") {
            ReadBlocks();
            break;
        } else if (groupCode == 2 && groupValue == "ENTITIES") {
            break;
        }
    }
    // Writers start their extents at +-1e20 or +-9.9e32 and leave them there for an empty or
    // never-measured drawing: only a true box counts.
    m_headerBox = haveMin && haveMax && m_extMinX < m_extMaxX && m_extMinY < m_extMaxY;
    m_inserts.clear();
    WeighBlocks();
}

// Turns the gathered costs and block names into the index form that m_weights uses to judge an
// insert before it is expanded.
void TreadDXF::WeighBlocks() {
    std::unordered_map<std::string, int32_t> index;
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        // Of two blocks with one name the first is the one inserted.
        index.emplace(m_blocks[i].name, static_cast<int32_t>(i));
    }
    std::vector<dxf::TexpansionCost> own(m_blocks.size());
    std::vector<std::vector<int32_t>> inserts(m_blocks.size());
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        own[i] = m_blocks[i].own;
        for (const std::string& name : m_blocks[i].inserts) {
            const auto found = index.find(name);
            // A name without a block keeps its place in the list as -1.
            inserts[i].push_back(found == index.end() ? -1 : found->second);
        }
        // The names serve only the weighing and are freed here, so weighing again needs the blocks
        // gathered again.
        m_blocks[i].inserts.clear();
        m_blocks[i].inserts.shrink_to_fit();
    }
    m_weights.Reset(std::move(own), std::move(inserts));
}

// Measures the whole drawing, then sets everything back so that the caller's first ReadObject
// starts at the first entity with fresh counters.
void TreadDXF::ReadHeader() {
    m_stopReported = false;
    m_endSeen = false;
    m_highestPercent = 0;
    m_entityCounter = 0;
    m_expanded = dxf::TexpansionCost{};
    m_expandedGroups = 0;
    m_expansionLogged = false;
    attributeTags.clear();
    attributeValues.clear();
    DxfRewind();
    ScanHeader();
    // The header box is often stale (objects added after it was measured): every object is
    // read all the same, and the extents are the header box widened to the objects, or the
    // objects' own when the header has no box.
    double foundMinX = FoundExtentMin, foundMinY = FoundExtentMin;
    double foundMaxX = FoundExtentMax, foundMaxY = FoundExtentMax;
    if (m_headerBox) {
        foundMinX = m_extMinX;
        foundMinY = m_extMinY;
        foundMaxX = m_extMaxX;
        foundMaxY = m_extMaxY;
    }
    // This has to be set before the loop below: ReadObject calls ReadHeader while it is false,
    // which would start the measuring over without end.
    m_headerDone = true;
    // The objects are read again afterwards: their faults are told then, once.
    m_quiet = true;
    gobRecPtr obj = NewObjectRecord();
    while (ReadObject(obj.get())) {
        if (obj->kind >= ObjectLine && obj->kind <= ObjectText) {
            foundMinX = std::min(foundMinX, static_cast<double>(obj->xmin));
            foundMinY = std::min(foundMinY, static_cast<double>(obj->ymin));
            foundMaxX = std::max(foundMaxX, static_cast<double>(obj->xmax));
            foundMaxY = std::max(foundMaxY, static_cast<double>(obj->ymax));
        }
    }
    // The second ScanHeader collects the tags again; left in place, each would be listed twice.
    attributeTags.clear();
    attributeValues.clear();
    m_quiet = false;
    m_expansionLogged = false;
    m_entityCounter = 0;
    // The measuring pass has used up part of the expansion allowance. Without this reset the real
    // pass could refuse inserts that were measured.
    m_expanded = dxf::TexpansionCost{};
    m_expandedGroups = 0;
    DxfRewind();
    ScanHeader();
    // The second ScanHeader has put the header's own box back into these members, so the measured
    // extents can be stored only after it.
    m_extMinX = foundMinX;
    m_extMinY = foundMinY;
    m_extMaxX = foundMaxX;
    m_extMaxY = foundMaxY;
    m_headerDone = true;
    m_highestPercent = std::max(m_highestPercent, 1.0);
    ProgressPercent(1);
}

// Gives what ReadHeader measured. With neither a usable header box nor any object these are the
// starting values, with the minimum above the maximum.
void TreadDXF::GetExtents(double& outMinX, double& outMinY, double& outMaxX, double& outMaxY) {
    outMinX = m_extMinX;
    outMinY = m_extMinY;
    outMaxX = m_extMaxX;
    outMaxY = m_extMaxY;
}

// Applies only the innermost placement, because StartInsert and NextCopy have already combined it
// with those of the outer inserts.
void TreadDXF::Transform(double& x, double& y) const {
    if (!m_inserts.empty()) {
        m_inserts.back().placement.Apply(x, y);
    }
}

// Takes coordinates as the entity gives them and places them. Points that are already placed must
// not come through here, or the insert would be applied twice.
void TreadDXF::AddVertex(gobRec* obj, double x, double y, uint8_t flag) {
    Transform(x, y);
    AddObjectNodeFlagged(obj, flag, x, y);
    if (!m_inserts.empty()) {
        ++m_expanded.vertices;
    }
}

// Used after SEQEND to pass over its remaining groups; the next entity is pushed back.
void TreadDXF::SkipEntity() {
    while (ReadGroup()) {
        if (groupCode == 0) {
            PushBack();
            return;
        }
    }
}

// Reads the polyline's own groups and then the VERTEX entities that follow. The layer is taken
// from the polyline's groups; a layer on a vertex is ignored.
bool TreadDXF::ReadPolyline(gobRec* obj) {
    obj->kind = ObjectLine;
    double offsetX = 0, offsetY = 0;
    std::string elevation;
    int32_t flags = 0;
    while (ReadGroup() && groupCode != 0) {
        switch (groupCode) {
        case 8:
            currentLayer = groupValue;
            break;
        case 10:
            offsetX = Real();
            break;
        case 20:
            offsetY = Real();
            break;
        case 30:
            elevation = groupValue;
            break;
        case 70:
            flags = dxf::ParseInteger(groupValue);
            break;
        default:
            break;
        }
    }
    // The polyline's own point shifts its vertices only inside a block; elsewhere it is dropped.
    if (m_inserts.empty()) {
        offsetX = offsetY = 0;
    }
    // The vertices, up to SEQEND.
    while (groupCode == 0 && groupValue == "VERTEX") {
        double x = 0, y = 0;
        int32_t vertexFlags = 0;
        bool haveX = false, haveY = false;
        while (ReadGroup() && groupCode != 0) {
            if (groupCode == 10) {
                x = Real();
                haveX = true;
            } else if (groupCode == 20) {
                y = Real();
                haveY = true;
            } else if (groupCode == 70) {
                vertexFlags = dxf::ParseInteger(groupValue);
            }
        }
        // A face record adds no vertex and just marks the object as a mesh. Spline frame points
        // and vertices lacking x or y are left out altogether.
        const bool face = (vertexFlags & VertexPolyfaceFace) != 0 && (vertexFlags & VertexPolyfaceMesh) == 0;
        if (face) {
            obj->flags |= ObjectMeshOutline;
        } else if ((vertexFlags & VertexSplineFrame) == 0 && haveX && haveY) {
            AddVertex(obj, x + offsetX, y + offsetY);
        }
    }
    // SEQEND belongs to this polyline and is used up with its groups. If another entity ended the
    // vertices, it is pushed back so that ReadObject does not lose it.
    if (groupCode == 0 && groupValue == "SEQEND") {
        SkipEntity();
    } else if (groupCode == 0) {
        PushBack();
    }
    // Bit 1 means closed. The first vertex is repeated directly, not through AddVertex, because
    // the stored coordinates are already placed.
    if ((flags & 1) != 0 && obj->first != nullptr) {
        AddObjectNodeFlagged(obj, 0, obj->first->x, obj->first->y);
        obj->kind = ObjectPolygon;
    }
    // On these layers the elevation becomes the object's name. Outside inserts Finish leaves the
    // name alone for "G8040201", so the three layers are merged into that one to keep it.
    if (currentLayer == "G8040201" || currentLayer == "G8040202" || currentLayer == "G8040204") {
        SetObjectString(obj->name, elevation);
        currentLayer = "G8040201";
    }
    return true;
}

bool TreadDXF::ReadLwPolyline(gobRec* obj) {
    obj->kind = ObjectLine;
    int32_t flags = 0;
    // A negative count means no group 90 was met, and then the vertices are not limited.
    int32_t count = -1;
    int32_t added = 0;
    double x = 0;
    while (ReadGroup() && groupCode != 0) {
        switch (groupCode) {
        case 8:
            currentLayer = groupValue;
            SetObjectString(obj->id, groupValue);
            break;
        case 70:
            flags = dxf::ParseInteger(groupValue);
            break;
        case 90:
            count = dxf::ParseInteger(groupValue);
            break;
        case 10:
            x = Real();
            break;
        case 20:
            // The y completes a vertex, paired with the x read before it. With a count of 4, a
            // fifth pair is ignored.
            if (count < 0 || added < count) {
                AddVertex(obj, x, Real());
                ++added;
            }
            break;
        default:
            break;
        }
    }
    PushBack();
    if ((flags & 1) != 0 && obj->first != nullptr) {
        AddObjectNodeFlagged(obj, 0, obj->first->x, obj->first->y);
        obj->kind = ObjectPolygon;
    }
    return true;
}

// Passes the numeric groups to the boundary in file order, then adds the rings it returns as the
// parts of one polygon.
bool TreadDXF::ReadHatch(gobRec* obj) {
    obj->kind = ObjectPolygon;
    dxf::ThatchBoundary boundary;
    while (ReadGroup() && groupCode != 0) {
        if (groupCode == 8) {
            currentLayer = groupValue;
        }
        const dxf::ValueType type = dxf::BinaryValueType(groupCode);
        if (type == dxf::ValueType::Real) {
            // Real values go in the second argument and whole numbers in the third; the unused one
            // is 0.
            boundary.Take(groupCode, Real(), 0);
        } else if (type != dxf::ValueType::Text) {
            boundary.Take(groupCode, 0, dxf::ParseInteger(groupValue));
        }
    }
    PushBack();
    const TpolyXyValues rings = boundary.Rings();
    for (size_t r = 0; r < rings.size(); ++r) {
        for (size_t i = 0; i < rings[r].size(); ++i) {
            // The pen goes up on the last vertex of every ring but the last. Rings of 4 and 3
            // points give the flag to the fourth vertex and not to the seventh.
            const bool endsPart = i + 1 == rings[r].size() && r + 1 < rings.size();
            AddVertex(obj, rings[r][i].x, rings[r][i].y, endsPart ? NodePenUp : 0);
        }
    }
    if (rings.size() > 1) {
        obj->flags |= ObjectSeveralParts;
    }
    return true;
}

bool TreadDXF::ReadLineOrPoint(gobRec* obj, bool point) {
    obj->kind = point ? ObjectPoint : ObjectLine;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    unsigned have = 0;
    while (ReadGroup() && groupCode != 0) {
        switch (groupCode) {
        case 8:
            currentLayer = groupValue;
            break;
        case 10:
            x1 = Real();
            have |= 1;
            break;
        case 20:
            y1 = Real();
            have |= 2;
            break;
        case 11:
            x2 = Real();
            have |= 4;
            break;
        case 21:
            y2 = Real();
            have |= 8;
            break;
        default:
            break;
        }
    }
    PushBack();
    if ((point && (have & 3) == 3) || (!point && have == 15)) {
        AddVertex(obj, x1, y1);
        if (!point) {
            AddVertex(obj, x2, y2);
        }
    }
    return true;
}

bool TreadDXF::ReadCircle(gobRec* obj) {
    obj->kind = ObjectLine;
    double x = 0, y = 0, radius = 0;
    unsigned have = 0;
    while (ReadGroup() && groupCode != 0) {
        if (groupCode == 8) {
            currentLayer = groupValue;
        } else if (groupCode == 10) {
            x = Real();
            have |= 1;
        } else if (groupCode == 20) {
            y = Real();
            have |= 2;
        } else if (groupCode == 40) {
            radius = Real();
            have |= 4;
        }
    }
    PushBack();
    if (have != 7) {
        return true;
    }
    // The centre is placed and the radius scaled before the outline is made, so an insert with
    // unequal scales still passes a single radius.
    Transform(x, y);
    if (!m_inserts.empty()) {
        radius *= m_inserts.back().placement.LengthScale();
    }
    // The outline points are already placed, so they are added directly and counted here instead
    // of going through AddVertex.
    dxf::CirclePoints(x, y, radius, [&](double px, double py) {
        AddObjectNodeFlagged(obj, 0, px, py);
        if (!m_inserts.empty()) {
            ++m_expanded.vertices;
        }
    });
    if (obj->first != nullptr) {
        obj->first->flag |= NodeKeep;
        obj->last->flag |= NodeKeep;
    }
    return true;
}

bool TreadDXF::ReadText(gobRec* obj) {
    obj->kind = ObjectText;
    double x = 0, y = 0, height = 0, angle = 0;
    int32_t alignment = 0;
    unsigned have = 0;
    std::string text;
    while (ReadGroup() && groupCode != 0) {
        switch (groupCode) {
        case 1:
            text = dxf::TextFromFile(groupValue);
            have |= 1;
            break;
        case 8:
            currentLayer = groupValue;
            break;
        case 10:
            x = Real();
            have |= 2;
            break;
        case 20:
            y = Real();
            have |= 4;
            break;
        case 40:
            height = Real() * 1.3;
            have |= 8;
            break;
        case 50:
            angle = Real();
            break;
        case 72:
            alignment = dxf::ParseInteger(groupValue);
            break;
        default:
            break;
        }
    }
    PushBack();
    // The words, x, y and height must all have been met. Without one of them the object stays
    // empty and is turned down by Accept.
    if (have != 15) {
        return true;
    }
    if (!m_inserts.empty()) {
        height *= m_inserts.back().placement.LengthScale();
    }
    // Aligned, middle and fitted text (3 to 5) is stored as centred.
    if (alignment >= 3 && alignment <= 5) {
        alignment = 1;
    }
    SetObjectString(obj->name, text);
    // The angle is kept in tenths of a degree: 30 degrees gives 300, while 4000 degrees would give
    // 40000 and is held at 32767.
    obj->angle = static_cast<int16_t>(std::clamp(std::lround(angle * 10.0), -32768L, 32767L));
    obj->placement = static_cast<uint8_t>(alignment);
    Real48(height).ToBytes(obj->params.data());
    // The height fills the first six bytes as a Real48, so the angle starts at byte 6.
    platform::WriteI16LE(obj->params.data() + 6, obj->angle);
    Transform(x, y);
    AddObjectNodeFlagged(obj, 0, x, y);
    const double radians = angle * 3.14159265358979323846 / 180.0;
    // The second node shows the direction, five heights from the first. Outside inserts a file
    // height of 2 at angle 0 becomes 2.6, which puts this node 13 to the right.
    AddObjectNodeFlagged(obj, 0, x + 5 * height * std::cos(radians), y + 5 * height * std::sin(radians));
    return true;
}

// Reads an insert and, if it may be expanded, moves the reader into its block. True lets
// ReadObject go on, also when the insert is passed over; false, for a block that does not exist,
// ends the reading.
bool TreadDXF::StartInsert(gobRec* /*obj*/) {
    Insert insert;
    double scaleX = 1, scaleY = 1, rotation = 0;
    m_attributesFollow = false;
    while (ReadGroup() && groupCode != 0) {
        switch (groupCode) {
        case 2:
            insert.blockName = groupValue.substr(0, std::min(groupValue.size(), BlockNameLength));
            break;
        case 8:
            insert.layer = groupValue;
            m_insertLayer = groupValue;
            break;
        case 10:
            insert.x = Real();
            break;
        case 20:
            insert.y = Real();
            break;
        case 30:
            insert.z = Real();
            break;
        case 41:
            scaleX = Real();
            break;
        case 42:
            scaleY = Real();
            break;
        case 50:
            rotation = Real();
            break;
        case 66:
            m_attributesFollow = groupValue != "0";
            break;
        case 70:
            insert.array.columns = dxf::ParseInteger(groupValue);
            break;
        case 71:
            insert.array.rows = dxf::ParseInteger(groupValue);
            break;
        case 44:
            insert.array.columnSpacing = Real();
            break;
        case 45:
            insert.array.rowSpacing = Real();
            break;
        default:
            break;
        }
    }
    // This is the start of the group that ended the insert. It is pushed back as well, for the
    // case that the insert is not expanded and reading simply goes on.
    insert.resume = m_groupStart;
    PushBack();
    if (m_attributesFollow && !attributeTags.empty()) {
        std::string remembered;
        while (ReadGroup()) {
            if (groupCode == 0 && groupValue == "SEQEND") {
                break;
            }
            if (groupCode == 1) {
                // The value of an attribute comes before its tag, so it is held until the group 2
                // tells which slot it belongs to.
                remembered = dxf::TextFromFile(groupValue);
            } else if (groupCode == 2) {
                const std::string tag = groupValue.substr(0, std::min(groupValue.size(), TagLength));
                for (size_t i = 0; i < attributeTags.size(); ++i) {
                    if (attributeTags[i] == tag) {
                        attributeValues[i] = remembered;
                    }
                }
            }
        }
        // The attributes and SEQEND are used up, so reading resumes after them and not at the
        // first attribute.
        insert.resume = Position();
    }
    if (!m_inserts.empty()) {
        ++m_expanded.objects; // read, whether or not it is expanded
    }
    for (const Insert& active : m_inserts) {
        if (active.blockName == insert.blockName) {
            return true; // a block inside itself is not expanded again
        }
    }
    const auto block = std::find_if(m_blocks.begin(), m_blocks.end(),
                                    [&](const Block& b) { return b.name == insert.blockName; });
    if (block == m_blocks.end()) {
        if (!m_quiet) {
            TellUser("block not found: " + insert.blockName);
        }
        return false;
    }
    // The weighing of an insert outside blocks covers its nested inserts; what the blocks made
    // is counted all the same, in case a weighing was short.
    const bool tooDeep = static_cast<int>(m_inserts.size()) >= dxf::MaxInsertDepth;
    const bool admitted =
        m_inserts.empty() ? m_weights.Admit(static_cast<int32_t>(block - m_blocks.begin()), expansionLimit)
                          : !m_expanded.Exceeds(expansionLimit) && m_expandedGroups < MaxExpandedGroups;
    if (tooDeep || !admitted) {
        if (!m_expansionLogged && !m_quiet) {
            Report(tooDeep ? "block " + insert.blockName + " not expanded: inserts nested more than " +
                                 std::to_string(dxf::MaxInsertDepth) + " levels deep"
                           : dxf::ExpansionRefusedText(insert.blockName, expansionLimit));
            m_expansionLogged = true;
        }
        return true;
    }
    insert.scaleX = scaleX;
    insert.scaleY = scaleY;
    insert.rotation = rotation;
    insert.block = static_cast<size_t>(block - m_blocks.begin());
    // The outer placement is kept apart so that NextCopy can work out each further copy from it.
    insert.outer = m_inserts.empty() ? dxf::TdxfPlacement() : m_inserts.back().placement;
    const dxf::TdxfPlacement own = insert.array.CopyPlacement(0, block->baseX, block->baseY, insert.x,
                                                              insert.y, scaleX, scaleY, rotation);
    insert.placement = insert.outer.Then(own);
    if (!m_inserts.empty()) {
        // Elevations add up through nested inserts, so the innermost one holds the total that
        // Finish uses.
        insert.z += m_inserts.back().z;
    }
    m_inserts.push_back(std::move(insert));
    Seek(block->position);
    // The pushed-back group follows the insert in the file. It must not be delivered as the
    // block's first group, and it is read again from the resume position.
    m_pushed = false;
    return true;
}

bool TreadDXF::AdmitCopy(size_t block, const std::string& blockName) {
    // Each copy is one object of work, as each insert is, so that copies of an empty block
    // inside blocks end at the bound too.
    if (m_inserts.size() > 1) {
        ++m_expanded.objects;
    }
    // The insert being repeated is still on the stack, so a size of 1 means an outermost one,
    // where StartInsert tests for an empty stack. Outermost copies are weighed as a whole, nested
    // ones go by the running counters.
    const bool admitted = m_inserts.size() == 1
                              ? m_weights.Admit(static_cast<int32_t>(block), expansionLimit)
                              : !m_expanded.Exceeds(expansionLimit) && m_expandedGroups < MaxExpandedGroups;
    if (!admitted && !m_expansionLogged && !m_quiet) {
        Report(dxf::ExpansionRefusedText(blockName, expansionLimit));
        m_expansionLogged = true;
    }
    return admitted;
}

// Replays the innermost insert's block for its next array copy. It needs an open insert; on false
// the caller closes that insert.
bool TreadDXF::NextCopy() {
    Insert& insert = m_inserts.back();
    // Copies are numbered from 0: with 6 of them, copy 5 is the last, since 5 + 1 reaches 6. A
    // refused copy also ends those after it.
    if (insert.copy + 1 >= insert.array.Copies() || !AdmitCopy(insert.block, insert.blockName)) {
        return false;
    }
    ++insert.copy;
    const Block& block = m_blocks[insert.block];
    // Worked out from the outer placement and the copy number, not from the previous copy, so the
    // offsets do not pile up.
    insert.placement = insert.outer.Then(insert.array.CopyPlacement(insert.copy, block.baseX, block.baseY,
                                                                    insert.x, insert.y, insert.scaleX,
                                                                    insert.scaleY, insert.rotation));
    Seek(block.position);
    m_pushed = false;
    return true;
}

// Turns down objects without vertices or layer, and those on a layer not asked for. It runs before
// Finish, so inside an insert the filter tests the entity's own layer, not the insert's.
bool TreadDXF::Accept(gobRec* obj) {
    if (obj->count == 0 || currentLayer.empty()) {
        return false;
    }
    if (!layers.empty() && std::none_of(layers.begin(), layers.end(),
                                        [&](const std::string& l) { return SameNoCase(l, currentLayer); })) {
        return false;
    }
    RecalcObjectExtents(obj);
    return true;
}

void TreadDXF::Finish(gobRec* obj) {
    // Objects from a block are filed under the layer of an insert instead of the one they have in
    // the block.
    if (!m_inserts.empty()) {
        currentLayer = m_insertLayer;
    }
    if (obj->kind != ObjectText) {
        // On this layer the geometry of the block is replaced by a single point where the insert
        // places the block's origin, named after the elevation with two decimals.
        if (currentLayer == "G8040200" && !m_inserts.empty()) {
            double x = 0, y = 0;
            m_inserts.back().placement.Apply(x, y);
            ClearObjectNodes(obj);
            obj->kind = ObjectPoint;
            AddObjectNode(obj, x, y);
            SetObjectString(obj->name, FormatFixed(m_inserts.back().z, 2));
        } else if (currentLayer != "G8040201") {
            SetObjectString(obj->name, currentLayer);
        }
        SetObjectString(obj->id, std::to_string(m_entityCounter));
    } else {
        // A text already has its words in the name, so the layer goes into the id.
        SetObjectString(obj->id, currentLayer);
    }
    // The vertices may just have been replaced by a single point, so the extents from Accept no
    // longer hold.
    RecalcObjectExtents(obj);
    ++m_entityCounter;
}

// Gives the next accepted object, or false at the end, on a cancel or when an insert cannot be
// resolved. The stack of inserts outlives the call, so a block with many entities is delivered
// over many calls.
bool TreadDXF::ReadObject(gobRec* obj) {
    if (obj == nullptr || InOutputMode() || !IsOpen()) {
        return false;
    }
    if (!ProgressPoll()) {
        return false;
    }
    if (!m_headerDone) {
        ReadHeader();
    }
    currentLayer.clear();
    std::fill(attributeValues.begin(), attributeValues.end(), std::string());
    ResetObjectRecord(obj);
    for (;;) {
        // Inside an insert the position jumps back to the block and says nothing about progress.
        if (m_inserts.empty()) {
            ShowPercent();
        }
        if (!ReadGroup()) {
            return false;
        }
        // Passes over the contents of entities that have no reader, as well as the header groups
        // at the start of a block.
        if (groupCode != 0) {
            continue;
        }
        const std::string name = groupValue;
        if (name == "INSERT") {
            if (!StartInsert(obj)) {
                return false;
            }
            continue;
        }
        if (name == "ENDBLK") {
            if (m_inserts.empty()) {
                if (!m_quiet) {
                    TellUser("insert not found");
                }
                return false;
            }
            if (NextCopy()) {
                continue;
            }
            // All copies are done, so reading goes on behind the insert, in the outer block or
            // among the entities.
            Seek(m_inserts.back().resume);
            m_pushed = false;
            m_inserts.pop_back();
            continue;
        }
        // ENDSEC ends the reading only outside inserts, while EOF ends it anywhere.
        if ((name == "ENDSEC" && m_inserts.empty()) || name == "EOF") {
            return false;
        }
        bool read = true;
        if (name == "POLYLINE") {
            ReadPolyline(obj);
        } else if (name == "LWPOLYLINE") {
            ReadLwPolyline(obj);
        } else if (name == "LINE") {
            ReadLineOrPoint(obj, false);
        } else if (name == "POINT") {
            ReadLineOrPoint(obj, true);
        } else if (name == "CIRCLE") {
            ReadCircle(obj);
        } else if (name == "TEXT") {
            ReadText(obj);
        } else if (name == "HATCH") {
            ReadHatch(obj);
        } else {
            read = false;
        }
        if (read && !m_inserts.empty()) {
            ++m_expanded.objects;
        }
        if (read && Accept(obj)) {
            Finish(obj);
            return true;
        }
        // A rejected entity may have left vertices, flags and a layer behind, which would
        // otherwise run into the next object.
        if (read) {
            ResetObjectRecord(obj);
            currentLayer.clear();
        }
    }
}

void TreadDXF::ShowPercent() {
    // Progress never goes back; the window hears of whole percents only.
    const double percent = PercentRead();
    if (std::floor(percent) > std::floor(m_highestPercent)) {
        ProgressPercent(percent);
    }
    m_highestPercent = std::max(m_highestPercent, percent);
}

// Lists the layers from the LAYER table or, without entries there, from the groups 8 in the rest
// of the file. The result also replaces the list given by TakeSettings, so Accept filters by it
// afterwards.
std::vector<std::string> TreadDXF::ListLayers() {
    if (!ProgressPoll()) {
        return {};
    }
    ProgressStage("Finding DXF layers");
    layers.clear();
    DxfRewind();
    bool found = false;
    while (ReadGroup()) {
        ShowPercent();
        if (groupCode == 2 && (groupValue == "ENTITIES" || groupValue == "BLOCKS")) {
            break;
        }
        // Only entries have LAYER in a group 0; the table's own name stands in a group 2 and is
        // not mistaken for one.
        if (groupCode == 0 && groupValue == "LAYER") {
            while (ReadGroup() && groupCode != 2) {
            }
            AddLayer(groupValue);
            found = true;
        }
    }
    // The reader stands where the first loop stopped, at the blocks or entities, so this gathers
    // the layers they use.
    if (!found) {
        while (ReadGroup()) {
            if (groupCode == 8) {
                AddLayer(groupValue);
            }
        }
    }
    // This also marks the header as unread, so the next ReadObject runs ReadHeader again.
    DxfRewind();
    return layers;
}
