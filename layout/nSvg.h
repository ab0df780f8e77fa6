// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EmfRecords.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Temf;

// The SVG page writer: walks an enhanced metafile of a page or a map view record by record and
// writes its polylines, polygons and texts as SVG paths and texts (UTF-8), with the object ids
// and attribute data of the object group tags the map drawing records (styles/nEmfTag.h, tag
// 16). Coordinates stay in the metafile's tenths of a millimetre, rounded; a metafile whose
// mapping turns the y axis up (and one without a mapping) is turned over, so y runs down.
//
// Every object id, attribute value and text is XML-escaped; the group texts of the map drawing
// other than object groups are written only in the forms it makes ("</g>" and a translate
// group), so no text of a drawing can add markup or script. The document is written to
// "tempsvg.txt" in the temporary folder and put in place by `SaveAs` only once it is whole.
class Tsvg {
public:
    Tsvg();
    ~Tsvg();
    Tsvg(const Tsvg&) = delete;
    Tsvg& operator=(const Tsvg&) = delete;

    // Loads the metafile; false (with `Error`) when it cannot be read.
    bool Create(const std::string& metafileFile);
    // Writes the SVG into the temporary file; false when it could not be written.
    bool Write();
    // Replaces the file by the written document; false when nothing was written or it failed.
    bool SaveAs(const std::string& file);

    // The document the last `Write` made.
    const std::string& Text() const { return m_out; }
    const std::string& Error() const { return m_error; }
    std::string TempFile() const;

    // Data fields to keep in the objects' data (none: the data stays whole).
    std::vector<std::string> SelectedFields;
    // Writes the click handler that shows an object's data.
    bool ClickScript = true;

private:
    void Handle(const platform::EmfRecordView& record);
    void Comment(const platform::EmfRecordView& record);
    void WritePath(const std::vector<std::vector<platform::CanvasPoint>>& figures, bool filled);
    void WriteText(const platform::CanvasPoint& reference, const std::string& text);
    void FlushLine();
    void Head();
    void Tail();
    int SvgY(int y) const;
    std::string FilteredData(const std::string& data) const;

    std::unique_ptr<Temf> m_metafile;
    std::string m_out;
    std::string m_error;
    std::vector<std::pair<std::string, uint32_t>> m_fonts; // rule, handle
    double m_pageHeight = 0;                               // tenths of a millimetre
    platform::ColourRef m_stroke = 0;
    platform::ColourRef m_fill = 0;
    int m_strokeWidth = 5;
    bool m_insidePath = false;
    int m_textClass = 0;
    std::string m_anchor = "start";
    std::vector<std::pair<int, std::string>> m_contexts;
    std::string m_attributes;                  // escaped, with a leading blank; empty when none
    std::vector<platform::CanvasPoint> m_line; // move-to and line-to points so far
    int m_windowExtentY = 0;
    int m_viewportExtentY = 0;
};

// XML character references for & < > " and '.
std::string XmlEscaped(const std::string& text);
