// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <string>
#include <vector>

// A KML 2.1 document (".kml") built line by line in memory and saved when the writer is closed
// or freed. Lines become LineString Placemarks, polygons Polygon Placemarks (the first part the
// outer boundary, the others inner boundaries), point symbols Point Placemarks; every Placemark
// takes the document's default style. Other kinds are not written.
//
// Coordinates are written as they come (longitude, latitude): x and y fixed-point with 15
// decimals, z with the decimals it needs (at most 15), always with a point. Names are written
// with the XML escapes; descriptions go into CDATA sections. Text that is not valid UTF-8 is
// taken as Windows-1252, and control characters XML does not allow are left out, so that the
// document is always well formed.
//
// Saving replaces the file as a whole (temporary file and rename): a failed save leaves the old
// file and answers false.
namespace niKml {

struct TkmlPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

using TkmlChain = std::vector<TkmlPoint>;

class TkmlWrite {
public:
    // The document name defaults to the file name without its last four characters, then to
    // the product name; the description to a credit with the product's web address.
    TkmlWrite(const std::string& fileName, const std::string& description = {},
              const std::string& documentName = {});
    // Saves to the file name given at creation unless saved already.
    ~TkmlWrite();
    TkmlWrite(const TkmlWrite&) = delete;
    TkmlWrite& operator=(const TkmlWrite&) = delete;

    void AddPoint(const std::string& name, const std::string& description, double x, double y, double z);
    void AddLine(const TkmlChain& points, const std::string& name, const std::string& description);
    void AddPolygon(bool absoluteAltitude, const std::vector<TkmlChain>& rings,
                    const std::string& description, const std::string& name);
    // A line, polygon or point symbol of a drawing, named with its label; false for other kinds.
    bool AddObject(const gobRec& obj);
    // Appends the closing lines and saves the document; false when the file could not be
    // written (the old one then stays). Later calls do nothing and answer the first result.
    bool SaveAndClose(const std::string& fileName);
    bool SaveAndClose() { return SaveAndClose(m_fileName); }

    const std::vector<std::string>& Lines() const { return m_lines; }
    int decimals = 15;

private:
    void AddPlacemarkHead(const std::string& name, const std::string& description);
    void AddCoordinateLines(const TkmlChain& points);
    std::string Triple(const TkmlPoint& point) const;

    std::string m_fileName;
    std::vector<std::string> m_lines;
    bool m_saved = false;
    bool m_saveResult = false;
};

// Text for an XML element: "&", "<" and ">" escaped.
std::string EscapedXmlText(const std::string& text);
// Text for a CDATA section: its own end marker split so that the section holds the text.
std::string CdataText(const std::string& text);

} // namespace niKml
