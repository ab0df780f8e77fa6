// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/av_base.h"
#include "vector/av_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reader of Ordnance Survey MasterMap data in GML (the "osgb" application schema, file-type
// code 73) for the newer vector file front, one feature member at a time into a `TvecObject`.
//
// The file is held in memory and scanned tag by tag, not parsed as an XML document: a fixed set
// of element tags is recognised by their exact text, so a tag written with other attributes or
// other quoting than MasterMap's own is passed over. Texts between tags keep their blanks; the
// five predefined XML entities are decoded in them. Tabs, line feeds and carriage returns are
// dropped wherever they fall.
//
// Kinds set on the object: 6 polygon (one chain per coordinates element: outer ring, then holes),
// 2 line, 1 point, 20 text (a text whose string is empty ends as a point). The object's "base"
// is the member's theme.
//
// The extents come from the file's query extent; a file without one is read from its start and
// its extents are those of its features.
namespace av_GML {

class Tgml {
public:
    Tgml() = default;

    // Nothing when the file is missing or unreadable (false); otherwise builds the class list,
    // loads the file and reads the query extent.
    bool Open(const std::string& fileName);
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const;
    // The next accepted feature into the object; false at the end of the file.
    bool ReadObject(TvecObject& object);

    // Theme, group and term of each member joined by ".", sorted, without duplicates.
    const std::vector<std::string>& ClassList() const { return m_classList; }
    // Position in the file as a percentage (for the progress callback).
    double PercentDone() const;

    double divisor = 1.0;
    bool includeLines = false;
    bool includePolygons = true;
    // Themes to read, as one text; empty reads all.
    std::string themeFilter;
    std::function<void(Tgml&)> progress;

private:
    bool ReadTag(std::string& text);
    // The text after the tag just read; empty (and nothing taken) when a tag follows at once.
    std::string FollowingText();
    void ReadCoordinates();
    void ReadQueryExtent();
    void ReadFeature(TvecObject& object, const std::string& endTag);
    bool ReadMember(TvecObject& object);
    void BuildClassList(const std::string& text);

    std::string m_stream;
    size_t m_position = 0;
    Txyvalues m_coordinates;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    std::string m_theme;
    std::vector<std::string> m_classList;
};

// MasterMap GML in the newer vector file front: the reader fills the whole current object and
// sets none of its switches; every member is read, whatever the box.
class TGmlFormatReader : public av_file::TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& /*current*/) override { return m_reader.Open(path); }
    av_file::Textent Extent() const override;
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;

private:
    Tgml m_reader;
};

} // namespace av_GML
