// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadGML.h"

#include "base/NumberFormat.h"
#include "base/nOS.h"
#include "data/ad_DBF.h"
#include "formats/CommaFields.h"
#include "platform/FileSystem.h"
#include "platform/KeyState.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace niReadGML {

namespace {

// Turns the feature members of a GML text into map objects through a small pull reader. ReadChunk
// hands out the next tag or text run, and the other readers work on that shared current chunk and
// may hold one back. ReadHeader takes the extents from the query extent or, failing that, from a
// full pass with ReadNextObject, which finds a member, lets ReadMember fill the object and then
// applies the line, polygon and theme choices. Those choices and the divisor therefore have to be
// set before ReadHeader.
constexpr const char* FeatureCodeTable = "OS_MasterMap.dbf";
constexpr size_t FidSkip = 9; // "fid=", the quote and the identifier's first four characters

bool IsMemberTag(const std::string& chunk) {
    return chunk == "<osgb:boundaryMember>" || chunk == "<osgb:topographicMember>" ||
           chunk == "<osgb:cartographicMember>";
}

bool IsOneOf(const std::string& chunk, std::initializer_list<const char*> tags) {
    return std::any_of(tags.begin(), tags.end(), [&](const char* tag) { return chunk == tag; });
}

// One pass from left to right, so decoded characters are not looked at again: "&amp;lt;" gives
// "&lt;", not "<". An "&" that starts none of the five entities is copied as it stands, numeric
// references included.
std::string DecodeEntities(const std::string& text) {
    if (text.find('&') == std::string::npos)
        return text;
    static const std::pair<std::string_view, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, character] : entities) {
            if (text.compare(i, entity.size(), entity) == 0) {
                decoded += character;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            decoded += text[i++];
    }
    return decoded;
}

// Anchor positions 0 to 8 run down the columns of a 3 by 3 grid.
uint8_t JustificationOfAnchor(int32_t position) {
    // Positions 3 to 5 give 2, 6 to 8 give 1, and the rest, values outside the grid included, fall
    // through to 0.
    if (position >= 3 && position <= 5)
        return 2;
    if (position >= 6 && position <= 8)
        return 1;
    return 0;
}

// Keeps letters and digits in lower case, so "Land & Water" and "LANDWATER" share the key
// "landwater". Bytes from 0x80 up are kept too, so that UTF-8 letters still tell two themes apart.
// The loop variable is unsigned because isalnum and tolower are undefined for negative values.
std::string ThemeKey(const std::string& text) {
    std::string key;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c >= 0x80)
            key += static_cast<char>(std::tolower(c));
    }
    return key;
}

} // namespace

bool SameTheme(const std::string& a, const std::string& b) {
    return ThemeKey(a) == ThemeKey(b);
}

Txml::Txml() {
    const std::string folder = nOS::OS().ProgramFolder;
    if (!folder.empty())
        LoadFeatureCodes(platform::WithTrailingSlash(folder) + FeatureCodeTable);
}

// The old list goes first, so a table that cannot be used leaves no stale pairs. Five fields are
// required because the style is read from field index 4. When a code occurs twice, the later
// record wins.
void Txml::LoadFeatureCodes(const std::string& tableFile) {
    m_featureCodes.clear();
    ad_DBF::Tdbf table;
    if (!table.OpenTableFile(tableFile) || table.FieldTotal() < 5)
        return;
    for (int32_t record = 0; record < table.RecordTotal(); ++record) {
        if (!table.IsLiveRecord(record))
            continue;
        int32_t code = 0;
        int32_t style = 0;
        if (ParseInteger(table.FieldAsText(0, record), code) &&
            ParseInteger(table.FieldAsText(4, record), style))
            m_featureCodes[code] = style;
    }
}

bool Txml::ReadChunk() {
    m_chunk.clear();
    // What was held back belongs to the place it was read at: a seek since drops it.
    if (m_heldAt != Position()) {
        m_holdingChunk = false;
        m_pendingOpen = false;
    }
    // A held chunk goes out before a pending "<" is used. That flag stays set, since the "<" was
    // read after the held text.
    if (m_holdingChunk) {
        m_holdingChunk = false;
        m_chunk = m_heldChunk;
        return true;
    }
    if (m_pendingOpen) {
        m_pendingOpen = false;
        m_chunk = "<";
    }
    while (!AtEnd()) {
        const char c = static_cast<char>(ReadChar());
        if (c == 10 || c == 13 || c == 20)
            continue;
        // A "<" inside a chunk ends it and is remembered for the next one, as it has already been
        // taken from the file: "ab<c>" gives "ab", then "<c>".
        if (c == '<' && !m_chunk.empty()) {
            m_pendingOpen = true;
            m_heldAt = Position();
            break;
        }
        m_chunk += c;
        // A ">" closes a chunk that began with "<"; within a text run it is an ordinary character.
        if (c == '>' && m_chunk.front() == '<')
            break;
    }
    return !m_chunk.empty();
}

// The position is stored with the chunk, so nothing may be read or sought between this call and
// the next ReadChunk, or the held chunk is dropped.
void Txml::HoldChunk() {
    m_heldChunk = m_chunk;
    m_holdingChunk = true;
    m_heldAt = Position();
}

// The chunks passed on the way are lost. After false the reader stands at the end of the file, and
// a caller that wants to go on has to seek.
bool Txml::SkipTo(const std::string& tag) {
    while (ReadChunk()) {
        if (m_chunk == tag)
            return true;
    }
    return false;
}

std::string Txml::NextChunkText() {
    if (!ReadChunk())
        return {};
    // An empty element: the tag that follows is looked at as any other chunk.
    if (m_chunk.front() == '<') {
        // Without holding it back, an empty element just before the member's end would swallow a
        // tag that ReadMember's loop still has to see.
        HoldChunk();
        return {};
    }
    return DecodeEntities(m_chunk);
}

// Expects pairs such as "10,20 30,40" in the current chunk. A third value in a pair is ignored, so
// "1,2,3" gives (1, 2). A token without a comma ends the list, and the pairs before it are kept.
// When the chunk is a tag, nothing is left behind its ">" and the list comes out empty.
void Txml::ReadCoordinates() {
    m_coordinates.clear();
    size_t at = 0;
    if (!m_chunk.empty() && m_chunk.front() == '<') {
        const size_t close = m_chunk.find('>');
        at = close == std::string::npos ? m_chunk.size() : close + 1;
    }
    while (at < m_chunk.size()) {
        const size_t start = m_chunk.find_first_not_of(" \t", at);
        if (start == std::string::npos)
            break;
        size_t end = m_chunk.find_first_of(" \t", start);
        if (end == std::string::npos)
            end = m_chunk.size();
        const std::string token = m_chunk.substr(start, end - start);
        const size_t comma = token.find(',');
        if (comma == std::string::npos)
            break;
        const size_t second = token.find(',', comma + 1);
        const double x = FieldNumber(token.substr(0, comma));
        const double y = FieldNumber(
            token.substr(comma + 1, second == std::string::npos ? std::string::npos : second - comma - 1));
        m_coordinates.emplace_back(x / divisor, y / divisor);
        at = end;
    }
}

void Txml::ReadHeader() {
    m_minX = m_minY = m_maxX = m_maxY = 0;
    bool extentClosed = false;
    if (SkipTo("<osgb:queryExtent>")) {
        if (SkipTo("<gml:coordinates>")) {
            ReadChunk();
            ReadCoordinates();
            // Two pairs are taken as the lower and upper corner in the order written. Another
            // number of pairs is treated as an outline, and its bounding box is used.
            if (m_coordinates.size() == 2) {
                m_minX = m_coordinates[0].first;
                m_minY = m_coordinates[0].second;
                m_maxX = m_coordinates[1].first;
                m_maxY = m_coordinates[1].second;
            } else if (!m_coordinates.empty()) {
                m_minX = m_maxX = m_coordinates[0].first;
                m_minY = m_maxY = m_coordinates[0].second;
                for (const auto& [x, y] : m_coordinates) {
                    m_minX = std::min(m_minX, x);
                    m_maxX = std::max(m_maxX, x);
                    m_minY = std::min(m_minY, y);
                    m_maxY = std::max(m_maxY, y);
                }
            }
        }
        // The extent counts only when its end tag is found. A missing coordinates tag makes the
        // search above run to the end of the file, so this one fails as well and the full pass
        // follows.
        extentClosed = SkipTo("</osgb:queryExtent>");
    }
    if (extentClosed)
        return;
    // The failed search has used up the file. The pass below goes through ReadNextObject, so the
    // box covers just the objects that the current choices let through, and holding Escape cuts it
    // short.
    Seek(0);
    gobRecPtr obj = NewObjectRecord();
    bool first = true;
    while (ReadNextObject(obj.get())) {
        if (obj->count == 0)
            continue;
        const double xmin = static_cast<double>(obj->xmin), xmax = static_cast<double>(obj->xmax);
        const double ymin = static_cast<double>(obj->ymin), ymax = static_cast<double>(obj->ymax);
        // The first object replaces the values instead of joining them; otherwise the starting
        // zeros would stretch the box to the origin.
        m_minX = first ? xmin : std::min(m_minX, xmin);
        m_minY = first ? ymin : std::min(m_minY, ymin);
        m_maxX = first ? xmax : std::max(m_maxX, xmax);
        m_maxY = first ? ymax : std::max(m_maxY, ymax);
        first = false;
    }
    FreeObjectRecord(obj);
    Seek(0);
    ++m_extentPasses;
}

void Txml::GetExtents(double& minX, double& minY, double& maxX, double& maxY) {
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
}

// Judges the themes gathered by the latest ReadMember. A member without a theme passes only when
// the filter is empty.
bool Txml::ThemeAccepted() const {
    if (m_themeFilter.empty())
        return true;
    for (const std::string& theme : m_themes) {
        for (const std::string& entry : m_themeFilter) {
            if (SameTheme(theme, entry))
                return true;
        }
    }
    return false;
}

void Txml::ReadMember(gobRec* obj, const std::string& memberTag) {
    // Built before the first ReadChunk because ReadNextObject passes m_chunk itself as memberTag,
    // and reading changes it.
    const std::string endTag = "</" + memberTag.substr(1);
    SetObjectString(obj->id, "0");
    m_themes.clear();
    std::string label;
    while (ReadChunk() && m_chunk != endTag) {
        // This is a reference, so after a branch has called NextChunkText, chunk holds the value
        // and no longer the tag.
        const std::string& chunk = m_chunk;
        if (IsOneOf(chunk,
                    {"<osgb:polygon>", "<osgb:polygon broken=\"true\">", "<osgb:polygon broken='true'>"})) {
            obj->kind = ObjectPolygon;
        } else if (IsOneOf(chunk, {"<osgb:polyline>", "<osgb:polyline broken=\"true\">",
                                   "<osgb:polyline broken='true'>"})) {
            obj->kind = ObjectLine;
        } else if (chunk == "<osgb:point>") {
            obj->kind = ObjectPoint;
        } else if (chunk == "<osgb:anchorPoint>") {
            obj->kind = ObjectText;
        } else if (chunk == "<osgb:descriptiveGroup>") {
            label = NextChunkText();
        } else if (chunk == "<osgb:descriptiveTerm>") {
            // The group assigns the label and a term appends to it: "Building" with the term
            // "Archway" becomes "Building,Archway". A term that came before its group would be
            // overwritten.
            label += "," + NextChunkText();
        } else if (chunk == "<osgb:featureCode>") {
            const int32_t code = LeadingInteger(NextChunkText());
            const auto listed = m_featureCodes.find(code);
            obj->styleNumber = listed == m_featureCodes.end() ? code : listed->second;
        } else if (chunk == "<osgb:theme>") {
            m_themes.push_back(NextChunkText());
        } else if (chunk == "<osgb:textString>") {
            label = NextChunkText();
        } else if (chunk == "<osgb:height>") {
            Real48(static_cast<double>(NumberOrZero(NextChunkText()))).ToBytes(obj->params.data());
        } else if (chunk == "<osgb:anchorPosition>") {
            obj->placement = JustificationOfAnchor(LeadingInteger(NextChunkText()));
        } else if (chunk == "<osgb:orientation>") {
            // Clamped before the narrowing to 16 bits, so 40000 becomes 32767 instead of wrapping
            // to a negative angle.
            obj->angle = static_cast<int16_t>(std::clamp(LeadingInteger(NextChunkText()), -32768, 32767));
        } else if (chunk == "<gml:coordinates>") {
            if (!ReadChunk())
                break;
            ReadCoordinates();
            if (m_chunk.front() == '<') {
                // No coordinates: the tag is looked at as any other chunk.
                HoldChunk();
            }
            if (m_coordinates.empty())
                continue;
            // A further coordinate list starts a new part. With rings of 5 and 4 vertices, the
            // fifth vertex gets the pen-up bit before the sixth is added. This stands after the
            // empty check so that an empty list leaves no break.
            if (obj->count > 0) {
                obj->last->flag |= NodePenUp;
                obj->flags |= ObjectSeveralParts;
            }
            for (const auto& [x, y] : m_coordinates)
                AddObjectNode(obj, x, y);
        } else if (chunk.find("fid=") != std::string::npos) {
            // For fid="osgb1234"> the start lands on the "1", and the two characters cut at the
            // end are the quote and ">", giving "1234". This relies on fid being the last
            // attribute of its tag.
            const size_t from = chunk.find("fid=") + FidSkip;
            if (chunk.size() >= from + 2)
                SetObjectString(obj->id, chunk.substr(from, chunk.size() - from - 2));
        }
    }
    if (obj->kind == ObjectText && label.empty())
        obj->kind = ObjectPoint;
    SetObjectString(obj->name, label);
}

bool Txml::ReadNextObject(gobRec* obj) {
    if (obj == nullptr)
        return false;
    // Emptied before the Escape test, so that a false answer leaves no old object in the caller's
    // record.
    ResetObjectRecord(obj);
    if (platform::IsKeyDown(platform::KeyEscape))
        return false;
    while (ReadChunk()) {
        if (!IsMemberTag(m_chunk))
            continue;
        ReadMember(obj, m_chunk);
        // A member without a geometry has nothing to show.
        const bool dropped = obj->kind == 0 || obj->count == 0 ||
                             (obj->kind == ObjectLine && !includeLines) ||
                             (obj->kind == ObjectPolygon && !includePolygons) || !ThemeAccepted();
        if (!dropped)
            return true;
        // ReadMember appends vertices and sets flags, so a dropped member has to be cleared before
        // the next one is read into the same record.
        ResetObjectRecord(obj);
    }
    ResetObjectRecord(obj);
    return false;
}

} // namespace niReadGML
