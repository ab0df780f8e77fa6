// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/NtfRecords.h"
#include "formats/niRead.h"
#include "vector/btypes.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Tvector;

// Ordnance Survey NTF files (the National Transfer Format, BS 7567): the converter `TreadNTF`,
// which reads names, points, lines and area-coded polygons into drawing objects and the height
// grids of the terrain products column by column, and the inspections other units make of a
// file without opening a reader on it. Records are those of NtfRecords.
//
// An NTF file is a text file of records, one a line; its second line is the database header,
// whose characters 3 to 22 name the data set ("LAND-LINE..." for Land-Line data).

// The data-set name of the file: characters 3 to 22 of its second line, trimmed of blanks and
// lower-cased. No failure is reported: a missing, short or unreadable file gives an empty or
// partial text. Only the first two lines are read, however long the file.
std::string NtfDataSetName(const std::string& path);

// The product of a data-set name (lower case), the first test that holds deciding: 12 OSCAR
// asset, 11 OSCAR traffic, 5 Code-Point, 4 Address-Point, 10 Boundary-Line, 6 Strategi,
// 7 Meridian, 3 terrain model ("_dtm"), 9 contours ("_con"), 13 large-scale data, 8 Land-Line,
// else 0. These numbers are the converter's own; the product recognition (breadNTF) numbers the
// products differently.
int NtfProductOfName(const std::string& name);
int NtfProductOfFile(const std::string& path);

// The built-in style number of an NTF feature code.
int DefaultNtfStyle(int featureCode);

// An attribute the file describes (record 40) and its value in the attribute record read last.
struct TattDesc {
    std::string description;
    std::string value;
    std::string code;
    int width = -1; // -1: the value ends at "\"
    char type = ' ';
    bool rm = false; // a Royal Mail attribute (its description began "RM ")
};

// A code list (record 42): codes and their texts in the same order.
struct TcodeList {
    std::vector<std::string> codes;
    std::vector<std::string> texts;
    std::string attributeCode;
    std::string description;
};

// A collection (record 34): the polygons of one area, with the area's code, name and
// description from the attribute record after it.
struct Tcollect {
    std::string id;
    std::vector<std::string> members;
    std::string areaCode;
    std::string name;
    std::string description;
};

// The NTF converter. Set the options, open (`OpenNtfFile`: the header and, for area-coded data,
// the collections are read at once), read objects to the end, close. Objects: names (kind 4,
// text height in params, alignment in placement), points (3), lines (1) and the polygons (2) of
// the collections; their style numbers come from "features.ini" [NTF styles] or the built-in
// table, once, unless `keepFeatureCodes` leaves the raw feature code for a later step to map.
// Bad input never faults: positions past a record read blank, counts are kept to the data and
// grid sizes to the file size. It reads only; its write steps do nothing.
class TreadNTF : public niRead::Tread {
public:
    TreadNTF();

    // Nothing when that file is open already; otherwise opens it (the header step clears every
    // table first).
    void OpenNtfFile(const std::string& fileName);
    // The header, the code lists and the collections stay as they are when the front rewinds.
    static constexpr bool KeepsHeaderOnRewind = true;

    void ReadHeader() override;
    bool ReadObject(gobRec* obj) override;
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) override;
    void WriteObject(gobRec* /*obj*/) override {}
    void WriteHeader() override {}
    void WriteTrailer() override {}

    // From the vector front before opening: whether the raw feature codes stay as styles.
    void TakeSettings(const Tvector& front);
    // "none" or an empty text selects every feature; otherwise the comma-separated items.
    void SetFeatureFilter(const std::string& text);
    // The code, trimmed and without leading zeros, is selected.
    bool IsFeatureSelected(const std::string& code) const;
    // Reads the next grid data record into `heights`; false at the volume end or the file's end.
    bool ReadGridColumn(int& column);
    // Appends a code list and gives its index.
    int AddCodeList(const std::string& attributeCode);

    // Options, set before opening: attribute-text mode (0 raw, 1 all, 2 postcode, 3 street,
    // 4 attribute codes), postcodes as ids, no collections scan, raw feature codes as styles.
    int attributeTextMode = 2;
    bool postcodeAsId = false;
    bool headerOnly = false;
    bool keepFeatureCodes = false;
    double textScale = 2500;
    std::string stylesFile;

    // What opening found.
    std::string dataSetName;
    int product = 0;
    int level = 0;
    std::string levelText;
    double version = 0;
    int dataVersion = 0;
    int structure = 0;
    bool sheetNotRecognised = false;
    bool profile = false; // contours of a profile data set: lines named by height
    NtfCoordinateForm form;
    double sizeX = 0;
    double sizeY = 0;
    double headerMinX = 0, headerMinY = 0, headerMaxX = 0, headerMaxY = 0;
    std::vector<std::pair<std::string, std::string>> featureClasses; // code, description
    std::vector<TattDesc> attributes;
    std::vector<TcodeList> codeLists;
    int areaCodeList = -1;
    std::vector<Tcollect> collections;
    int gridColumns = 0;
    int gridRows = 0;
    double cellWidth = 0;
    double cellHeight = 0;
    std::vector<double> heights;
    int lastFeatureCode = 0;

private:
    bool NextRecord();
    void PutBack() { m_putBack = true; }
    void SeekRecord(int64_t position);
    void ReadHeaderRecord(int stopType, bool& stop);
    void ReadGridHeader();
    void ScanCollections();
    void ReadCollection();
    bool ReadGeometry(gobRec* obj);
    bool ReadNameObject(gobRec* obj);
    bool ReadPointObject(gobRec* obj);
    bool ReadLineObject(gobRec* obj);
    bool ReadPolygonObject(gobRec* obj);
    void BuildPolygon(gobRec* obj);
    void ParseAttributes(const NtfRecord& record);
    std::string AttributeText(const NtfRecord& record);
    int StyleOfFeature(int featureCode);
    void SetStyle(gobRec* obj, const std::string& featureCode);
    const Tcollect* FindCollection(const std::string& id) const;

    NtfRecord m_record;
    std::string m_line;
    bool m_putBack = false;
    int64_t m_recordStart = 0;
    // The records too long that were reported, by where they start, so that the passes over a
    // file report each once.
    struct {
        std::string path;
        std::set<int64_t> starts;
    } m_tooLongReported;
    int64_t m_afterHeader = 0;
    bool m_gridZeroForm = false;
    double m_extentX = 0;
    double m_extentY = 0;
    std::vector<std::string> m_selection;
    std::unordered_map<std::string, int64_t> m_lineIndex;
    std::vector<std::pair<std::string, int64_t>> m_polygons;
    std::map<int, int> m_styles;
    std::string m_featureCode;
    std::string m_featureName;
    std::string m_postcode;
    gobRecPtr m_work;
    std::vector<std::pair<double, double>> m_vertices;
    size_t m_geometryEnd = 0;
};
