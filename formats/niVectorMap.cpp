// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niVectorMap.h"

#include "base/NumberFormat.h"
#include "formats/CommaFields.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace niVectorMap {

namespace {

using niXml::TchildCursor;
using niXml::TxmlNode;

// Reads map features from an XML document with osgb and gml elements and hands them out one at a
// time as object records. Create loads the document, counts the root's children and finds the
// extents; ReadObject then calls NextFeature, which moves a cursor over those children while
// ReadFeature collects code, texts and coordinate chains in member fields, and copies the result
// into the caller's record. The cursor is shared by all reading, so Rewind is needed before a
// second pass.
struct TmemberName {
    const char* name;
    int32_t kind;
};

constexpr TmemberName MemberNames[] = {
    {"osgb:areaMember", MemberArea},
    {"osgb:lineMember", MemberLine},
    {"osgb:roadCLineMember", MemberLine},
    {"osgb:pointMember", MemberPoint},
    {"osgb:textMember", MemberText},
    {"osgb:cartographicMember", MemberCartographic},
    {"osgb:topographicMember", MemberTopographic},
};

// The feature elements of a member kind, and the kind a feature turns its member into.
struct TfeatureName {
    int32_t memberKind;
    const char* name;
    int32_t featureKind;
};

// No row has MemberCartographic or MemberTopographic as its result. These two only wrap a feature,
// and a member that still has such a kind after NextFeature held no known feature and is passed
// over by ReadObject.
constexpr TfeatureName FeatureNames[] = {
    {MemberPoint, "osgb:Point", MemberPoint},
    {MemberPoint, "osgb:VectorMapPoint", MemberPoint},
    {MemberLine, "osgb:Line", MemberLine},
    {MemberLine, "osgb:RoadCLine", MemberLine},
    {MemberArea, "osgb:Area", MemberArea},
    {MemberText, "osgb:Text", MemberText},
    {MemberCartographic, "osgb:CartographicText", MemberText},
    {MemberCartographic, "osgb:CartographicSymbol", MemberPoint},
    {MemberTopographic, "osgb:TopographicLine", MemberLine},
    {MemberTopographic, "osgb:TopographicArea", MemberArea},
};

struct TstyleRow {
    std::initializer_list<int32_t> codes;
    int32_t style;
};

const TstyleRow StyleRows[] = {
    {{15010, 15011}, 1},
    {{15033, 15044}, 32},
    {{15101}, 33},
    {{15104}, 26},
    {{15400}, 37},
    {{15405}, 27},
    {{15408}, 25},
    {{15500, 15501}, 29},
    {{15504, 15505}, 28},
    {{15509, 15510}, 24},
    {{15526}, 34},
    {{15600}, 59},
    {{15601, 15611}, 35},
    {{15700}, 21},
    {{15710, 15720, 15723, 15726, 15729, 15740, 15743, 15750, 15760, 15770, 15780, 15782, 15796}, 98},
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Short names for the document's node operations.
std::string Name(const TxmlNode& node) {
    return niXml::Txml::NodeName(node);
}

std::string Text(const TxmlNode& node) {
    return niXml::Txml::NodeText(node);
}

} // namespace

// Blanks separate the points and commas the numbers within one, so "1,2 3,4,5" gives (1,2) and
// (3,4), the third number being dropped. A blank after a comma would split one point into two.
TcoordinateChain ParseCoordinatePairs(const std::string& text) {
    TcoordinateChain chain;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at >= text.size())
            break;
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        const std::string token = text.substr(at, end - at);
        const size_t comma = token.find(',');
        const std::string xText = token.substr(0, comma);
        const std::string yText = comma == std::string::npos ? std::string() : token.substr(comma + 1);
        const size_t third = yText.find(',');
        chain.emplace_back(FieldNumber(xText), FieldNumber(yText.substr(0, third)));
        at = end;
    }
    return chain;
}

int32_t StyleOfFeatureCode(int32_t code) {
    // The first row that lists the code wins; a code in no row gets style 0.
    for (const TstyleRow& row : StyleRows) {
        if (std::find(row.codes.begin(), row.codes.end(), code) != row.codes.end())
            return row.style;
    }
    return 0;
}

bool TvectorMap::Create(const std::string& fileName) {
    xmin = ymin = xmax = ymax = 0;
    if (!Load(fileName))
        return false;
    // Counts the root's children of every name, matching m_membersVisited, which also goes up for
    // children that are no known member.
    m_memberCount = static_cast<int32_t>(std::distance(DocumentElement().begin(), DocumentElement().end()));
    Rewind();
    ReadTileExtent();
    return true;
}

void TvectorMap::ReadTileExtent() {
    TxmlNode extent;
    bool found = false;
    if (FindFirstElement(DocumentElement(), "osgb:tileExtent", extent)) {
        TchildCursor rectangle;
        while (NextChild(extent, rectangle)) {
            if (Name(rectangle.node) != "osgb:Rectangle")
                continue;
            TchildCursor coordinates;
            while (NextChild(rectangle.node, coordinates)) {
                if (Name(coordinates.node) != "gml:coordinates")
                    continue;
                const TcoordinateChain pairs = ParseCoordinatePairs(Text(coordinates.node));
                if (pairs.size() >= 1) {
                    // The first pair is taken as the lower corner and the second as the upper,
                    // without sorting them.
                    xmin = pairs[0].first;
                    ymin = pairs[0].second;
                    found = true;
                }
                if (pairs.size() >= 2) {
                    xmax = pairs[1].first;
                    ymax = pairs[1].second;
                }
            }
        }
    }
    if (found)
        return;
    // Without a tile extent the features give the extents, so that a box filter keeps them.
    gobRecPtr obj = NewObjectRecord();
    bool first = true;
    while (ReadObject(obj.get())) {
        if (obj->count == 0)
            continue;
        const double x1 = static_cast<double>(obj->xmin), x2 = static_cast<double>(obj->xmax);
        const double y1 = static_cast<double>(obj->ymin), y2 = static_cast<double>(obj->ymax);
        // The first object sets the box outright. Taking the minimum against the initial 0 would
        // leave xmin at 0 for a map that runs from 400000 to 405000.
        xmin = first ? x1 : std::min(xmin, x1);
        ymin = first ? y1 : std::min(ymin, y1);
        xmax = first ? x2 : std::max(xmax, x2);
        ymax = first ? y2 : std::max(ymax, y2);
        first = false;
    }
    FreeObjectRecord(obj);
    // The pass above used up the shared cursor; without this the caller's first ReadObject would
    // find nothing.
    Rewind();
}

int32_t TvectorMap::PercentRead() const {
    // Widened to 64 bits before multiplying, since above 21474836 members the product no longer
    // fits 32 bits. An empty document gives 0 instead of a division by zero.
    return m_memberCount == 0 ? 0 : static_cast<int32_t>(int64_t{m_membersVisited} * 100 / m_memberCount);
}

void TvectorMap::Rewind() {
    m_memberCursor = TchildCursor();
    m_membersVisited = 0;
}

// With addPart each coordinates element becomes a part of its own, so an outer ring and two holes
// give three parts. Without it a later element replaces the last part, which keeps points and
// lines to a single chain.
void TvectorMap::ReadGeometry(const TxmlNode& node, const std::string& childName, bool addPart) {
    TchildCursor child;
    while (NextChild(node, child)) {
        if (Name(child.node) != childName)
            continue;
        TchildCursor coordinates;
        while (NextChild(child.node, coordinates)) {
            if (Name(coordinates.node) != "gml:coordinates")
                continue;
            TcoordinateChain chain = ParseCoordinatePairs(Text(coordinates.node));
            if (addPart || m_parts.empty())
                m_parts.push_back(std::move(chain));
            else
                m_parts.back() = std::move(chain);
        }
    }
}

void TvectorMap::ReadTextRendering(const TxmlNode& rendering) {
    TchildCursor child;
    while (NextChild(rendering, child)) {
        const std::string name = Name(child.node);
        if (name == "osgb:height") {
            m_textHeight = static_cast<double>(NumberOrZero(Text(child.node)));
        } else if (name == "osgb:anchorPosition") {
            // Positions run in threes: 0 to 2 give anchor 1, 3 to 5 give 0, 6 to 8 give 2, and
            // higher values leave the anchor unchanged. ReadObject turns these into placements 0,
            // 2 and 1, so both mappings must change together.
            const int32_t column = LeadingInteger(Text(child.node)) / 3;
            m_horizontalAnchor = column == 0 ? 1 : column == 1 ? 0 : column == 2 ? 2 : m_horizontalAnchor;
        } else if (name == "osgb:orientation") {
            m_orientation = static_cast<double>(NumberOrZero(Text(child.node))) / 10;
        }
    }
}

// Geometry is accepted only under the element name that fits m_kind, so the kind must be set
// before the call. Each accepted element clears m_parts first, and a later one replaces an earlier
// one.
void TvectorMap::ReadFeature(const TxmlNode& feature) {
    TchildCursor child;
    while (NextChild(feature, child)) {
        const std::string name = Name(child.node);
        if (name == "osgb:featureCode") {
            m_featureCode = Text(child.node);
        } else if (name == "osgb:featureDescription") {
            m_featureDescription = Text(child.node);
        } else if (name == "osgb:textString") {
            m_textString = Text(child.node);
        } else if (name == "osgb:textRendering") {
            ReadTextRendering(child.node);
        } else if ((name == "osgb:point" && m_kind == MemberPoint) ||
                   (name == "osgb:anchorPoint" && m_kind == MemberText)) {
            m_parts.clear();
            ReadGeometry(child.node, "gml:Point", false);
        } else if (name == "osgb:polyline" && m_kind == MemberLine) {
            m_parts.clear();
            ReadGeometry(child.node, "gml:LineString", false);
        } else if (name == "osgb:polygon" && m_kind == MemberArea) {
            m_parts.clear();
            TchildCursor polygon;
            while (NextChild(child.node, polygon)) {
                if (Name(polygon.node) != "gml:Polygon")
                    continue;
                TchildCursor boundary;
                while (NextChild(polygon.node, boundary)) {
                    const std::string boundaryName = Name(boundary.node);
                    if (boundaryName == "gml:outerBoundaryIs" || boundaryName == "gml:innerBoundaryIs")
                        ReadGeometry(boundary.node, "gml:LinearRing", true);
                }
            }
        }
    }
}

bool TvectorMap::NextFeature() {
    // Everything is cleared first, so a feature that lacks an element doesn't inherit the value of
    // the one before.
    m_kind = MemberNone;
    m_featureCode.clear();
    m_featureDescription.clear();
    m_textString.clear();
    m_textHeight = 0;
    m_orientation = 0;
    m_horizontalAnchor = 0;
    m_parts.clear();
    const TxmlNode root = DocumentElement();
    while (m_kind == MemberNone) {
        if (!root || !NextChild(root, m_memberCursor))
            return false;
        ++m_membersVisited;
        const std::string name = Name(m_memberCursor.node);
        for (const TmemberName& member : MemberNames) {
            if (name == member.name)
                m_kind = member.kind;
        }
    }
    // Kept apart because m_kind is overwritten once a feature matches, while further children must
    // still be compared with the member's own kind. Several features in one member therefore end
    // up as a single object, later values replacing earlier ones.
    const int32_t memberKind = m_kind;
    TchildCursor child;
    while (NextChild(m_memberCursor.node, child)) {
        const std::string name = Name(child.node);
        for (const TfeatureName& feature : FeatureNames) {
            if (feature.memberKind == memberKind && name == feature.name) {
                m_kind = feature.featureKind;
                ReadFeature(child.node);
            }
        }
    }
    return true;
}

bool TvectorMap::ReadObject(gobRec* obj) {
    if (obj == nullptr)
        return false;
    bool found = false;
    while (NextFeature()) {
        if (m_kind == MemberPoint || m_kind == MemberLine || m_kind == MemberArea || m_kind == MemberText) {
            found = true;
            break;
        }
    }
    // Done before the test, so the record is also reset when the members have run out.
    ResetObjectRecord(obj);
    if (!found)
        return false;
    SetObjectString(obj->id, "0");
    obj->styleNumber = StyleOfFeatureCode(LeadingInteger(m_featureCode));
    if (m_kind != MemberText)
        SetObjectString(obj->name, m_featureDescription);
    switch (m_kind) {
    case MemberPoint:
        obj->kind = ObjectPoint;
        break;
    case MemberLine:
        obj->kind = ObjectLine;
        break;
    case MemberArea:
        obj->kind = ObjectPolygon;
        break;
    default:
        obj->kind = ObjectText;
        SetObjectString(obj->name, m_textString);
        Real48(m_textHeight).ToBytes(obj->params.data());
        // The orientation was divided by 10 on reading, so the record gets tenths back: 905
        // becomes 90.5 and then 905. The limits come before the cast because converting an
        // out-of-range double to int16_t is undefined.
        obj->angle = static_cast<int16_t>(std::clamp(std::nearbyint(m_orientation * 10), -32768.0, 32767.0));
        obj->placement = m_horizontalAnchor == 1 ? 0 : m_horizontalAnchor == 0 ? 2 : 1;
        break;
    }
    bool first = true;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (size_t part = 0; part < m_parts.size(); ++part) {
        // The mark goes on the last node of the previous part, so it must be set before the new
        // part adds nodes. Empty parts are skipped, and the count test ensures that last exists.
        if (part > 0 && obj->count > 0 && !m_parts[part].empty()) {
            obj->last->flag |= NodePenUp;
            obj->flags |= ObjectSeveralParts;
        }
        for (const auto& [x, y] : m_parts[part]) {
            AddObjectNodeKeepingExtents(obj, 0, x, y);
            // The extents are gathered here and stored after the loop; an object without nodes
            // keeps those left by the reset.
            x1 = first ? x : std::min(x1, x);
            y1 = first ? y : std::min(y1, y);
            x2 = first ? x : std::max(x2, x);
            y2 = first ? y : std::max(y2, y);
            first = false;
        }
    }
    if (!first) {
        obj->xmin = x1;
        obj->ymin = y1;
        obj->xmax = x2;
        obj->ymax = y2;
    }
    return true;
}

} // namespace niVectorMap
