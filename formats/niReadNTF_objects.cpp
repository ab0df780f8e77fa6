// SPDX-License-Identifier: GPL-3.0-or-later
// The objects of the NTF converter: names, points, lines, polygons of collections, and the
// attribute records that name them.
#include "base/NumberFormat.h"
#include "base/Real48.h"
#include "base/bbase.h"
#include "formats/niReadNTF.h"
#include "platform/ByteOrder.h"
#include "platform/KeyState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns NTF records into drawing objects, one for a call of ReadObject, which hands the current
// record to the reader for its type and moves on when that reader makes nothing. The readers share
// m_record: NextRecord replaces it, and PutBack returns a record that belongs to someone else.
// Vertices arrive through ReadGeometry, names and feature codes through ParseAttributes. Polygons
// need an earlier pass, ScanCollections, to have filled the collections and the line index;
// BuildPolygon then jumps to the lines by position and returns to where it was.
constexpr uint8_t kEndVertex = 16;

std::string NoDecimals(double value) {
    return FormatFixed(value, 0);
}

std::string TwoDecimals(double value) {
    return FormatFixed(value, 2);
}

bool Blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace

// Empties the shared vertex list and m_geometryEnd first, so a failure leaves nothing of the
// previous object behind. The object readers ignore the result and test obj->count instead.
bool TreadNTF::ReadGeometry(gobRec* obj) {
    m_vertices.clear();
    m_geometryEnd = 0;
    if (!NextRecord()) {
        return false;
    }
    if (m_record.type != NtfGeometry2D && m_record.type != NtfGeometry3D) {
        // A missing geometry record: the object has no vertices, and the record is the next one
        // to read.
        PutBack();
        return false;
    }
    // m_geometryEnd tells where the coordinates stop in the record; ReadPointObject reads a height
    // from the text behind that place.
    ReadNtfVertices(m_record, form, m_vertices, &m_geometryEnd);
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        // The first and last vertices carry the flag: three vertices get 16, 0, 16, and a single
        // vertex, being both ends, gets 16.
        const uint8_t flag = i == 0 || i + 1 == m_vertices.size() ? kEndVertex : 0;
        AddObjectNodeFlagged(obj, flag, m_vertices[i].first, m_vertices[i].second);
    }
    return true;
}

// The number of the code goes to lastFeatureCode in each case, even where the style becomes 0 or
// is looked up from the code.
void TreadNTF::SetStyle(gobRec* obj, const std::string& featureCode) {
    const int code = static_cast<int>(NtfFieldInteger(featureCode, 1, featureCode.size()));
    if (keepFeatureCodes) {
        obj->styleNumber = code;
    } else {
        obj->styleNumber = product == 9 && profile ? 0 : StyleOfFeature(code);
    }
    lastFeatureCode = code;
}

bool TreadNTF::ReadObject(gobRec* obj) {
    if (obj == nullptr) {
        return false;
    }
    for (;;) {
        // Reset on each round, because a reader that gave up may already have set the id, the kind
        // or some vertices.
        ResetObjectRecord(obj);
        // The key is tested before NextRecord, so stopping with Escape consumes no record. The
        // caller gets the same false as at the end of the volume.
        if (platform::IsKeyDown(platform::KeyEscape) || !NextRecord() || m_record.type == NtfVolumeEnd) {
            return false;
        }
        bool made = false;
        switch (m_record.type) {
        case NtfName:
            made = ReadNameObject(obj);
            break;
        case NtfPoint:
            made = ReadPointObject(obj);
            break;
        case NtfLine:
            made = ReadLineObject(obj);
            break;
        case NtfPolygon:
            made = ReadPolygonObject(obj);
            break;
        default:
            // Geometry and attribute records left over from an object that was turned down end up
            // here and are passed over.
            break;
        }
        if (made) {
            return true;
        }
    }
}

// Names are not tested with IsFeatureSelected and get no style from SetStyle; a name is dropped
// only when it has no vertices.
bool TreadNTF::ReadNameObject(gobRec* obj) {
    const std::string data = m_record.data;
    const std::string code(NtfField(data, 7, 10));
    SetObjectString(obj->id, std::string(NtfField(data, 1, 6)));
    // Columns count from 1 and both ends are included: a length of 5 takes columns 13 to 17. A
    // negative length becomes 0, since the cast to size_t would turn it into a huge number.
    const int64_t length = std::max<int64_t>(0, NtfFieldInteger(data, 11, 12));
    SetObjectString(obj->name, NtfText(NtfField(data, 13, 12 + static_cast<size_t>(length))));
    obj->kind = ObjectText;
    if (NextRecord()) {
        if (m_record.type == NtfNamePosition) {
            const std::string_view position = m_record.data;
            // A field of 1000 with textScale 1 gives 1000 / 10000 * 1.2 = 0.12.
            const double height = NtfFieldNumber(position, 5, 7) / 10000.0 * textScale * 1.2;
            const int angle = static_cast<int>(NtfFieldInteger(position, 9, 12));
            // A text's parameters: its height (6-byte real) and its angle in tenths of a degree.
            EncodeReal48(height, obj->params.data());
            // The angle follows the six bytes of the height. Its four columns hold at most 9999,
            // so 16 bits are enough.
            platform::WriteI16LE(obj->params.data() + 6, static_cast<int16_t>(angle));
            obj->angle = static_cast<int16_t>(angle);
            // Column 8 is index 7; a record too short to have it counts as blank instead of being
            // read past its end.
            obj->placement = static_cast<uint8_t>(NtfTextAlignment(position.size() >= 8 ? position[7] : ' '));
        } else {
            // The record is not a name position, so ReadGeometry below must see it again.
            PutBack();
        }
    }
    lastFeatureCode = static_cast<int>(NtfFieldInteger(code, 1, 4));
    ReadGeometry(obj);
    return obj->count > 0;
}

// For products 6 and 7 the feature code stands in an attribute record behind the geometry, so the
// geometry has to be read before the selection can be tested. For the others it stands in columns
// 15 to 18 of the point record, and an unselected point is dropped at once.
bool TreadNTF::ReadPointObject(gobRec* obj) {
    const std::string data = m_record.data;
    if (product == 6 || product == 7) {
        obj->kind = ObjectPoint;
        ReadGeometry(obj);
        if (!NextRecord()) {
            return false;
        }
        if (m_record.type != NtfAttributes) {
            PutBack();
            return false;
        }
        ParseAttributes(m_record);
        if (!IsFeatureSelected(m_featureCode)) {
            return false;
        }
        SetObjectString(obj->id, m_featureCode);
        SetObjectString(obj->name, m_featureName);
        SetStyle(obj, m_featureCode);
        return obj->count > 0;
    }
    const std::string code(NtfField(data, 15, 18));
    if (!IsFeatureSelected(code)) {
        return false;
    }
    SetObjectString(obj->id, std::string(NtfField(data, 1, 6)));
    obj->kind = ObjectPoint;
    ReadGeometry(obj);
    if (product == 4 || product == 5) {
        if (NextRecord()) {
            if (m_record.type == NtfAttributes) {
                const NtfRecord attributesRecord = m_record;
                SetObjectString(obj->name, AttributeText(attributesRecord));
                // m_postcode is set by AttributeText, so the name must be made before the id.
                if (product == 5 || postcodeAsId) {
                    SetObjectString(obj->id, m_postcode);
                } else {
                    SetObjectString(obj->id, NtfFieldText(attributesRecord.data, 9, 26));
                }
            } else {
                PutBack();
            }
        }
    } else if (product == 9) {
        // m_record is still the geometry record here. Columns 2 to 7 behind the coordinates hold
        // the height in hundredths: 12345 becomes the name "123.45".
        const std::string_view rest = NtfFieldFrom(m_record.data, m_geometryEnd);
        SetObjectString(obj->name, TwoDecimals(NtfFieldNumber(rest, 2, 7) / 100.0));
    } else {
        SetObjectString(obj->name, code);
    }
    SetStyle(obj, code);
    return obj->count > 0;
}

bool TreadNTF::ReadLineObject(gobRec* obj) {
    const std::string data = m_record.data;
    // A line record carries its own code when the structure is 2, column 14 is filled or column 7
    // is 'H'. Otherwise the record behind the geometry describes the line. The sizes are tested
    // first so that a short record is not indexed past its end.
    const bool named =
        structure == 2 || (data.size() >= 14 && data[13] != ' ') || (data.size() >= 7 && data[6] == 'H');
    obj->kind = ObjectLine;
    if (named) {
        const std::string code(NtfField(data, 15, 18));
        if (structure != 2 && !IsFeatureSelected(code)) {
            return false;
        }
        SetObjectString(obj->id, std::string(NtfField(data, 1, 6)));
        // Columns that are blank or beyond the end of the record both count as blank, and the line
        // is then named by its feature code.
        const bool heightNamed = !Blank(NtfField(data, 7, 8)) && !profile;
        SetObjectString(obj->name, heightNamed ? NoDecimals(NtfFieldNumber(data, 9, 14)) : code);
        ReadGeometry(obj);
        // Taken before the NextRecord below, which replaces the geometry record in m_record.
        const bool twoD = m_record.type == NtfGeometry2D;
        SetStyle(obj, code);
        // NextRecord stands last in the condition, so a record is consumed only for a 2D profile
        // line of product 9. Its height is in hundredths: 12300 gives "123" as name and id.
        if (twoD && product == 9 && profile && NextRecord()) {
            const std::string height = NoDecimals(NtfFieldNumber(m_record.data, 9, 14) / 100.0);
            SetObjectString(obj->name, height);
            SetObjectString(obj->id, height);
        }
        return obj->count >= 2;
    }
    ReadGeometry(obj);
    if (obj->count < 2) {
        return false;
    }
    if (!NextRecord()) {
        return false;
    }
    // Product 9 takes the record behind the geometry whatever its type, and uses the number in
    // columns 9 to 14 undivided.
    if (product == 9) {
        SetObjectString(obj->name, NoDecimals(NtfFieldNumber(m_record.data, 9, 14)));
        SetStyle(obj, std::string());
        return true;
    }
    if (m_record.type != NtfAttributes) {
        PutBack();
        return false;
    }
    ParseAttributes(m_record);
    if (!IsFeatureSelected(m_featureCode)) {
        return false;
    }
    if (!m_featureName.empty()) {
        SetObjectString(obj->name, m_featureName);
    }
    SetObjectString(obj->id, m_featureCode);
    SetStyle(obj, m_featureCode);
    return true;
}

// Compares the six characters of the id exactly, blanks and zeros included, and returns the first
// collection that lists it. The pointer leads into collections, so it must not be kept across a
// change to that list.
const Tcollect* TreadNTF::FindCollection(const std::string& id) const {
    for (const Tcollect& collection : collections) {
        if (std::find(collection.members.begin(), collection.members.end(), id) != collection.members.end()) {
            return &collection;
        }
    }
    return nullptr;
}

bool TreadNTF::ReadPolygonObject(gobRec* obj) {
    const std::string id(NtfField(m_record.data, 1, 6));
    const Tcollect* collection = FindCollection(id);
    // ReadCollection keeps just the collections of selected areas, so this test also filters the
    // polygons by area.
    if (collection == nullptr) {
        return false;
    }
    obj->kind = ObjectPolygon;
    if (!NextRecord()) {
        return false;
    }
    if (m_record.type == NtfAttributes) {
        SetObjectString(obj->name, NtfFieldText(m_record.data, 9, 14));
        SetObjectString(obj->id, collection->name);
        if (!NextRecord()) {
            return false;
        }
    } else {
        SetObjectString(obj->id, collection->name);
    }
    if (m_record.type != NtfChain) {
        PutBack();
        return false;
    }
    BuildPolygon(obj);
    SetObjectString(obj->name, collection->description);
    return obj->count > 0;
}

// Joins the lines named by the chain record into one outline, in chain order. Each line is read
// into the scratch object m_work and its vertices are then added to obj.
void TreadNTF::BuildPolygon(gobRec* obj) {
    // A copy is needed: ReadGeometry replaces m_record while the loop still reads the chain.
    const std::string chain = m_record.data;
    const int64_t after = Position();
    // Each part takes seven characters: the count is kept to what the record holds.
    const int64_t count =
        std::min<int64_t>(NtfFieldInteger(chain, 7, 10), chain.size() > 10 ? (chain.size() - 10 + 6) / 7 : 0);
    for (int64_t i = 0; i < count; ++i) {
        // The second part (i = 1) starts at column 18: its line id fills columns 18 to 23 and its
        // direction is column 24.
        const size_t at = 11 + static_cast<size_t>(i) * 7;
        const std::string lineId(NtfField(chain, at, at + 5));
        const bool forward = NtfField(chain, at + 6, at + 6) == "1";
        const auto indexed = m_lineIndex.find(lineId);
        // A line missing from the index is left out, and the remaining parts are still joined.
        if (indexed == m_lineIndex.end()) {
            continue;
        }
        SeekRecord(indexed->second);
        ResetObjectRecord(m_work.get());
        ReadGeometry(m_work.get());
        // The nodes link forward only, so they are gathered here to allow reversal. The pointers
        // lead into m_work and are used up before its next reset.
        std::vector<const gobNodeRec*> part;
        for (const gobNodeRec* vertex = m_work->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            part.push_back(vertex);
        }
        if (!forward) {
            std::reverse(part.begin(), part.end());
        }
        for (const gobNodeRec* vertex : part) {
            AddObjectNodeFlagged(obj, vertex->flag, vertex->x, vertex->y);
        }
    }
    // Back behind the chain record, or ReadObject would go on from the last line visited.
    SeekRecord(after);
}

// Stops at the volume end or when no record is left and does not restore the position, so the
// caller has to seek back before reading objects.
void TreadNTF::ScanCollections() {
    while (NextRecord() && m_record.type != NtfVolumeEnd) {
        switch (m_record.type) {
        case NtfLine:
            // The position behind the line record, where its geometry record is expected, so
            // BuildPolygon can call ReadGeometry straight after seeking. A repeated id replaces
            // the earlier entry. Polygons below keep the start of their own record instead.
            m_lineIndex[std::string(NtfField(m_record.data, 1, 6))] = Position();
            break;
        case NtfPolygon:
        case NtfComplexPolygon:
            m_polygons.emplace_back(std::string(NtfField(m_record.data, 1, 6)), m_recordStart);
            break;
        case NtfCollection:
            ReadCollection();
            break;
        default:
            break;
        }
    }
}

// Reads the member list and the attribute record behind it, and stores the collection only when
// the text of its area code is selected.
void TreadNTF::ReadCollection() {
    Tcollect collection;
    const std::string data = m_record.data;
    collection.id = std::string(NtfField(data, 1, 6));
    const std::string_view members = NtfFieldFrom(data, 11);
    // Members are eight characters each: the count is kept to what the record holds.
    const int64_t count =
        std::min<int64_t>(NtfFieldInteger(data, 7, 10), static_cast<int64_t>(members.size() / 8 + 1));
    for (int64_t i = 0; i < count; ++i) {
        // The first two of the eight characters are skipped: for i = 1 the id is in columns 11 to
        // 16.
        const std::string_view member =
            NtfField(members, static_cast<size_t>(8 * i + 3), static_cast<size_t>(8 * i + 8));
        if (!member.empty()) {
            collection.members.emplace_back(member);
        }
    }
    if (!NextRecord()) {
        return;
    }
    const std::string_view attributesData = m_record.data;
    // From 2002 on the fields stand further right, so the area code, the name and the description
    // must switch columns together.
    const bool later = dataVersion >= 2002;
    collection.areaCode =
        std::string(later ? NtfField(attributesData, 44, 46) : NtfField(attributesData, 29, 31));
    collection.name = later ? NtfFieldText(attributesData, 31, 37) : NtfFieldText(attributesData, 17, 22);
    const std::string_view rest = NtfFieldFrom(attributesData, later ? 49 : 34);
    collection.description = NtfText(rest.substr(0, rest.find('\\')));
    // Without a list of area codes no collection is kept, and ReadPolygonObject then finds none
    // for its polygons.
    if (areaCodeList < 0) {
        return;
    }
    const TcodeList& areaCodes = codeLists[static_cast<size_t>(areaCodeList)];
    const auto code = std::find(areaCodes.codes.begin(), areaCodes.codes.end(), collection.areaCode);
    if (code == areaCodes.codes.end()) {
        return;
    }
    // codes and texts run in parallel: the place of the code in one is the place of its text in
    // the other.
    const std::string& text = areaCodes.texts[static_cast<size_t>(code - areaCodes.codes.begin())];
    if (IsFeatureSelected(text)) {
        collections.push_back(std::move(collection));
    }
}

// Walks the pairs of a two-character code and a value, storing values in the shared attributes
// table. Old values are cleared first, except m_postcode, which keeps its content when the record
// has no "PC".
void TreadNTF::ParseAttributes(const NtfRecord& record) {
    for (TattDesc& description : attributes) {
        description.value.clear();
    }
    m_featureCode.clear();
    m_featureName.clear();
    const std::string_view data = record.data;
    size_t at = 7;
    while (at + 1 <= data.size()) {
        const std::string code(NtfField(data, at, at + 1));
        at += 2;
        const auto description = std::find_if(attributes.begin(), attributes.end(),
                                              [&code](const TattDesc& d) { return d.code == code; });
        // The width of an unknown code is not known, so the start of the next pair cannot be
        // found; the values read so far stay.
        if (description == attributes.end()) {
            break;
        }
        std::string_view value;
        // A negative width means the value runs to a backslash, which is stepped over too: "ABC\"
        // moves at by 4. Without a backslash the value is the rest of the record.
        if (description->width < 0) {
            const std::string_view rest = NtfFieldFrom(data, at);
            const size_t end = rest.find('\\');
            value = rest.substr(0, end);
            at += value.size() + (end == std::string_view::npos ? 0 : 1);
        } else {
            value = NtfField(data, at, at + static_cast<size_t>(description->width) - 1);
            at += static_cast<size_t>(description->width);
        }
        if (value.empty()) {
            break;
        }
        description->value = description->type == 'I' ? WithoutLeadingZeros(value) : NtfText(value);
        if (code == "PC") {
            m_postcode = description->value;
        } else if (code == "FC") {
            m_featureCode = description->value;
        } else if (code == "PN" || code == "RN" || code == "NM") {
            m_featureName = description->value;
        }
    }
}

// Builds the text in the order of the attributes table, not of the record. attributeTextMode picks
// the form: described lines, the postcode alone, the values marked rm joined by commas, or lines
// with codes.
std::string TreadNTF::AttributeText(const NtfRecord& record) {
    m_postcode = "unknown";
    ParseAttributes(record);
    std::string text;
    for (TattDesc& description : attributes) {
        if (description.code == "BN") {
            description.value = WithoutLeadingZeros(description.value);
        }
        if (description.code == "PC") {
            m_postcode = description.value;
        }
        if (description.value.empty()) {
            continue;
        }
        switch (attributeTextMode) {
        case 1:
            text += "\r" + description.description + ":" + description.value;
            break;
        case 2:
            if (description.code == "PC") {
                text = description.value;
            }
            break;
        case 3:
            if (description.rm) {
                text += "," + description.value;
            }
            break;
        case 4:
            text += "\r" + description.code + ":" + description.value;
            break;
        default:
            break;
        }
    }
    // Entries are added with their separator in front, so the first one has to go.
    if (!text.empty() && (text.front() == '\r' || text.front() == ',')) {
        text.erase(0, 1);
    }
    // Mode 0, or a mode that found nothing to show, falls back to the text of the whole record.
    if (text.empty() || attributeTextMode == 0) {
        return NtfText(record.data);
    }
    return text;
}
