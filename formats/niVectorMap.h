// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niXml.h"
#include "vector/btypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Ordnance Survey VectorMap Local (".vml"): a GML document loaded whole and walked member by
// member. Each member of a known kind gives one object with id "0" and a style number from its
// feature code:
//
//   osgb:pointMember, osgb:cartographicMember with a symbol     point symbol
//   osgb:lineMember, osgb:roadCLineMember, topographic lines    line
//   osgb:areaMember, topographic areas                          polygon, every ring a part
//   osgb:textMember, osgb:cartographicMember with a text        text
//
// The extents are those of the file's tile extent; a file without one takes the extents of its
// features. Coordinates always use a point as their decimal separator, whatever the desktop's
// language. Members of other kinds, and members holding none of their kind's features, are
// passed over.
namespace niVectorMap {

enum TmemberKind : int32_t {
    MemberNone = 0,
    MemberPoint = 1,
    MemberLine = 2,
    MemberArea = 6,
    MemberText = 20,
    MemberCartographic = 50,
    MemberTopographic = 51,
};

using TcoordinateChain = std::vector<std::pair<double, double>>;

// The pairs "x,y" of a coordinates text, separated by blanks.
TcoordinateChain ParseCoordinatePairs(const std::string& text);
// The style number of a feature code; 0 for a code the table does not list.
int32_t StyleOfFeatureCode(int32_t code);

class TvectorMap : public niXml::Txml {
public:
    TvectorMap() = default;

    // Loads the document and reads the tile extent; false when the file does not load.
    bool Create(const std::string& fileName);
    bool ReadObject(gobRec* obj);
    int32_t PercentRead() const;
    void Rewind();

    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;

private:
    bool NextFeature();
    void ReadFeature(const niXml::TxmlNode& feature);
    void ReadTextRendering(const niXml::TxmlNode& rendering);
    // The "gml:coordinates" of every `childName` child of the node as a part of the chain.
    void ReadGeometry(const niXml::TxmlNode& node, const std::string& childName, bool addPart);
    void ReadTileExtent();

    int32_t m_memberCount = 0;
    int32_t m_membersVisited = 0;
    niXml::TchildCursor m_memberCursor;
    int32_t m_kind = MemberNone;
    std::string m_featureCode;
    std::string m_featureDescription;
    std::string m_textString;
    double m_textHeight = 0;
    double m_orientation = 0; // degrees
    int32_t m_horizontalAnchor = 0;
    // The parts of the feature: one for points and lines, outer ring then inner rings for areas.
    std::vector<TcoordinateChain> m_parts;
};

} // namespace niVectorMap
