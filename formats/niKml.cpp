// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niKml.h"

#include "base/NumberFormat.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/TextCodec.h"

namespace niKml {

namespace {

// Collects a KML document as a list of text lines and writes it out in one go. The constructor
// lays down the opening elements, each Add call appends one complete Placemark, and SaveAndClose
// appends the matching closing elements and joins the lines into the file. Text passes through
// XmlSafe first, then through EscapedXmlText for element content or CdataText for descriptions.
// Numbers are turned into text at the moment of the Add call, so a change of decimals affects
// later Placemarks and not earlier ones.
constexpr const char* ProductName = "Kartolo";
constexpr int MaxZDecimals = 15;

// Valid UTF-8 without the control characters XML 1.0 forbids.
std::string XmlSafe(const std::string& text) {
    // The conversion must come before the filter: Windows-1252 bytes from 0x80 up would otherwise
    // pass the test below and leave invalid UTF-8 in the document.
    std::string utf8 = platform::IsValidUtf8(text) ? text : platform::Windows1252ToUtf8(text);
    std::string safe;
    safe.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Going byte by byte is enough, because each byte of a multi-byte UTF-8 character is 0x80
        // or higher and so is kept. The unsigned cast matters here: as signed char those bytes
        // would be negative and be dropped.
        if (byte >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            safe += c;
    }
    return safe;
}

std::string DefaultDocumentName(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    if (base.empty())
        return ProductName;
    // The last four characters are cut by count, without looking for a dot: "maps/roads.kml" has
    // the base "roads.kml" and gives "roads". The size test keeps the subtraction from wrapping
    // below zero.
    return base.size() > 4 ? base.substr(0, base.size() - 4) : std::string();
}

std::string DefaultDescription() {
    const std::string address =
        platform::GetPrivateProfileString("application", "web site", "", PathOfConfigFile());
    return std::string("Created with <a href=\"") + address + "\">" + ProductName + "</a>";
}

} // namespace

std::string EscapedXmlText(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Each character is looked at once, so the "&" of an entity written here is not escaped again.
    // Calling this on text that is already escaped would turn "&lt;" into "&amp;lt;".
    for (const char c : XmlSafe(text)) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string CdataText(const std::string& text) {
    std::string safe = XmlSafe(text);
    std::string split;
    size_t from = 0;
    for (size_t at = safe.find("]]>"); at != std::string::npos; at = safe.find("]]>", from)) {
        // The marker is cut between "]]" and ">", so neither section contains it whole. For
        // "a]]>b" the result is "a]]]]><![CDATA[>b": the first section holds "a]]", the second
        // ">b", and a parser joins them to the given text. The caller supplies the outer CDATA
        // brackets.
        split += safe.substr(from, at - from) + "]]]]><![CDATA[>";
        from = at + 3;
    }
    return split + safe.substr(from);
}

TkmlWrite::TkmlWrite(const std::string& fileName, const std::string& description,
                     const std::string& documentName)
    : m_fileName(fileName) {
    const std::string name =
        EscapedXmlText(documentName.empty() ? DefaultDocumentName(fileName) : documentName);
    const std::string credit = CdataText(description.empty() ? DefaultDescription() : description);
    // Three elements stay open at the end of this list inside the kml element: Document, Folder
    // and the inner Document. SaveAndClose closes them in reverse order, so a container added here
    // needs its closing line there.
    m_lines = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<kml xmlns=\"http://earth.google.com/kml/2.1\">",
        "<Document>",
        "  <name>" + name + "</name>",
        "    <description><![CDATA[" + credit + "]]></description>",
        "    <Style id=\"default\">",
        "      <LineStyle>",
        "         <color>ff000000</color>",
        "      </LineStyle>",
        "      <PolyStyle>",
        "         <color>aaaaffaa</color>",
        "      </PolyStyle>",
        "    </Style>",
        "<Folder>",
        "<name>" + name + "</name>",
        "<open>1</open>",
        "<Document>",
    };
}

TkmlWrite::~TkmlWrite() {
    // A save made earlier by the caller turns this into a no-op, even if that save went to another
    // file name or failed.
    SaveAndClose();
}

std::string TkmlWrite::Triple(const TkmlPoint& point) const {
    // The commas must stand without spaces, since KML separates whole coordinate triples by white
    // space. That is also why AddCoordinateLines can put one triple on each line.
    return FormatFixed(point.x, decimals) + "," + FormatFixed(point.y, decimals) + "," +
           FormatFixed(point.z, DecimalsNeeded(MaxZDecimals, point.z));
}

void TkmlWrite::AddPlacemarkHead(const std::string& name, const std::string& description) {
    m_lines.push_back("<Placemark>");
    m_lines.push_back("<name>" + EscapedXmlText(name) + "</name>");
    // Names are escaped while descriptions are not, so markup such as a link in a description
    // reaches the viewer as HTML.
    m_lines.push_back("<description><![CDATA[" + CdataText(description) + "]]></description>");
}

void TkmlWrite::AddCoordinateLines(const TkmlChain& points) {
    m_lines.push_back("<coordinates>");
    for (const TkmlPoint& point : points)
        m_lines.push_back(Triple(point));
    m_lines.push_back("</coordinates>");
}

void TkmlWrite::AddPoint(const std::string& name, const std::string& description, double x, double y,
                         double z) {
    AddPlacemarkHead(name, description);
    m_lines.push_back("<Point>");
    m_lines.push_back("<coordinates>" + Triple({x, y, z}) + "</coordinates>");
    m_lines.push_back("</Point>");
    m_lines.push_back("</Placemark>");
}

void TkmlWrite::AddLine(const TkmlChain& points, const std::string& name, const std::string& description) {
    AddPlacemarkHead(name, description);
    m_lines.push_back("<LineString>");
    m_lines.push_back("<tessellate>1</tessellate>");
    AddCoordinateLines(points);
    m_lines.push_back("</LineString>");
    m_lines.push_back("</Placemark>");
}

// The description comes before the name here, the reverse of AddLine. Both are strings, so swapped
// arguments compile without complaint.
void TkmlWrite::AddPolygon(bool absoluteAltitude, const std::vector<TkmlChain>& rings,
                           const std::string& description, const std::string& name) {
    AddPlacemarkHead(name, description);
    m_lines.push_back("<Polygon>");
    m_lines.push_back("<tessellate>1</tessellate>");
    m_lines.push_back(absoluteAltitude ? "<altitudeMode>absolute</altitudeMode>"
                                       : "<altitudeMode>relativeToGround</altitudeMode>");
    for (size_t ring = 0; ring < rings.size(); ++ring) {
        // The position in the vector decides the role: ring 0 is the outline and the rings after
        // it are holes. With three rings the output has one outerBoundaryIs and two
        // innerBoundaryIs elements.
        const std::string boundary = ring == 0 ? "outerBoundaryIs" : "innerBoundaryIs";
        m_lines.push_back("<" + boundary + ">");
        m_lines.push_back("<LinearRing>");
        AddCoordinateLines(rings[ring]);
        m_lines.push_back("</LinearRing>");
        m_lines.push_back("</" + boundary + ">");
    }
    m_lines.push_back("</Polygon>");
    m_lines.push_back("</Placemark>");
}

bool TkmlWrite::AddObject(const gobRec& obj) {
    // The point case below reads the first node directly, so an object without nodes has to be
    // turned away before the switch.
    if (obj.first == nullptr)
        return false;
    const std::string label = GetObjectLongString(obj.name);
    switch (obj.kind) {
    case ObjectLine: {
        TkmlChain chain;
        for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get())
            chain.push_back({static_cast<double>(vertex->x), static_cast<double>(vertex->y), 0});
        AddLine(chain, label, "");
        return true;
    }
    case ObjectPolygon: {
        std::vector<TkmlChain> rings(1);
        for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            rings.back().push_back({static_cast<double>(vertex->x), static_cast<double>(vertex->y), 0});
            // A pen-up flag closes the current ring after its own vertex. With eight vertices
            // flagged at the 4th and 8th, the rings hold vertices 1 to 4 and 5 to 8. The test for
            // a following node keeps the flag on the 8th from opening a third, empty ring.
            if ((vertex->flag & NodePenUp) != 0 && vertex->next != nullptr)
                rings.emplace_back();
        }
        AddPolygon(false, rings, "", label);
        return true;
    }
    case ObjectPoint:
        AddPoint(label, "", static_cast<double>(obj.first->x), static_cast<double>(obj.first->y), 0);
        return true;
    default:
        return false;
    }
}

bool TkmlWrite::SaveAndClose(const std::string& fileName) {
    if (m_saved)
        return m_saveResult;
    // Set before the attempt, so a failed save is not tried again by a later call or the
    // destructor, and the closing lines are appended once.
    m_saved = true;
    for (const char* closing : {"</Document>", "</Folder>", "</Document>", "</kml>"})
        m_lines.emplace_back(closing);
    std::string content;
    for (const std::string& line : m_lines)
        content += line + "\n";
    // An empty file name answers false without touching the disk.
    m_saveResult =
        !fileName.empty() && platform::ReplaceFileContent(platform::NativePathForCreate(fileName), content);
    return m_saveResult;
}

} // namespace niKml
