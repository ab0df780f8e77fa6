// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Ordnance Survey MasterMap topography in GML (".gml") for the older converter front and the
// import wizard's page "Choose themes". The text is cut into chunks, one tag (from "<" to ">")
// or one text run (up to the next "<") at a time, without building a document tree; a fixed set
// of MasterMap tags is recognised by its exact text. Bytes 10, 13 and 20 are dropped wherever
// they fall. Each accepted feature member becomes one object:
//
//   polygon (kind 2)   every coordinate list a part, the pen-up bit on the last vertex of each
//                      part but the last, the object marked as several parts
//   line (kind 1)      only with `includeLines`
//   point symbol (3)   also a text member without a text string
//   text (4)           label, height, angle (tenths of a degree) and justification
//
// The label is the descriptive group and its terms joined by ","; a text's label is its text
// string. The id is cut from the feature's "fid=" attribute (its first four characters left out).
// The style number is the feature code, or the style that "OS_MasterMap.dbf" of the program
// folder lists for it (first column the code, fifth the style number).
//
// Opening reads the query extent; a file without a whole query extent is read through once for
// the extents of its objects and then from its start again. Coordinates always use a point as
// their decimal separator, whatever the desktop's language. `ReadObject` answers false at the end
// of the file and while Escape is held down.
namespace niReadGML {

class Txml : public niRead::Tread {
public:
    // Loads the feature-code table of the program folder when it is there.
    Txml();

    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override { return ReadNextObject(obj); }
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) override;
    bool ReadNextObject(gobRec* obj);

    // The feature code and style number pairs of a dBase table (first column the code, fifth
    // the style); a missing or unreadable table leaves the list empty.
    void LoadFeatureCodes(const std::string& tableFile);
    const std::map<int32_t, int32_t>& FeatureCodes() const { return m_featureCodes; }

    // The themes to import, as the page's entries name them; empty imports every theme. A
    // member's theme matches an entry whatever its case, blanks and punctuation.
    void SetThemeFilter(std::vector<std::string> themes) { m_themeFilter = std::move(themes); }
    const std::vector<std::string>& ThemeFilter() const { return m_themeFilter; }
    // True when the filter is empty or one of the member's themes matches one of its entries.
    bool ThemeAccepted() const;

    double divisor = 1.0;
    bool includeLines = false;
    bool includePolygons = true;

private:
    // The next chunk; false (and an empty chunk) at the end of the file.
    bool ReadChunk();
    // Chunks until one whose text is `tag`; false at the end of the file.
    bool SkipTo(const std::string& tag);
    // The pairs of the current chunk into `m_coordinates`.
    void ReadCoordinates();
    // The chunk after the current one.
    std::string NextChunkText();
    // Keeps the current chunk to be read again as the next one.
    void HoldChunk();
    void ReadMember(gobRec* obj, const std::string& memberTag);

    std::string m_chunk;
    std::vector<std::pair<double, double>> m_coordinates;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    std::vector<std::string> m_themeFilter;
    std::vector<std::string> m_themes;
    std::map<int32_t, int32_t> m_featureCodes;
    // A "<" that ended a text run starts the next chunk.
    bool m_pendingOpen = false;
    // A tag read in place of a value, looked at as the next chunk.
    std::string m_heldChunk;
    bool m_holdingChunk = false;
    int64_t m_heldAt = -1;
    int32_t m_extentPasses = 0;

public:
    // How often the file was read through for its extents (files without a query extent).
    int32_t ExtentPasses() const { return m_extentPasses; }
};

// Theme texts compared without regard to case, blanks and punctuation.
bool SameTheme(const std::string& a, const std::string& b);

} // namespace niReadGML
