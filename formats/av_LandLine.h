// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/NtfRecords.h"
#include "geometry/ag_Trig.h"
#include "vector/af_Read.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Ordnance Survey Land-Line data (NTF) for the newer vector file front: points, lines and names,
// one object at a time, in the geometry record the reader was made with. Only files whose
// database name begins "land-line" give objects. Records are those of the NTF converter
// (NtfRecords); the coordinate length and multiplier come from the section header, and
// three-dimensional geometry records are read with their heights passed over. Attribute records,
// polygons and the other NTF products are not read here.
//
// The sheet reaches from the section origin over 1000 m when the file's name (without folder and
// its last four characters) has six characters, else over 500 m. Texts: caption, feature text
// (the feature code, or its class description where the file lists the code), text height in
// ground metres, alignment codes of the newer objects (horizontal 0 left, 6 centre, 2 right;
// vertical 8 bottom, 6 middle, 0 top) and rotation in degrees.
namespace av_LandLine {

class TlandLine {
public:
    explicit TlandLine(shapeRec& geometry);
    ~TlandLine();
    TlandLine(const TlandLine&) = delete;
    TlandLine& operator=(const TlandLine&) = delete;

    // Opens the file and reads its header; false when the file cannot be opened.
    bool Open(const std::string& fileName);
    // Reads the next object meeting the box (edges included; a box whose min x equals its max x
    // is no box). False at the volume end record, the end of the file, or for a file that is not
    // Land-Line.
    bool ReadObject(double minX, double minY, double maxX, double maxY);

    bool IsLandLine() const { return m_landLine; }
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY) const;
    double SheetSize() const { return m_sheetSize; }
    const std::string& FeatureText() const { return m_featureText; }
    const std::string& Text() const { return m_text; }
    double TextHeight() const { return m_textHeight; }
    int HorizontalCode() const { return m_horizontal; }
    int VerticalCode() const { return m_vertical; }
    double Rotation() const { return m_rotation; }
    // The feature texts of the objects read so far, sorted, each once.
    const std::set<std::string>& FeaturesMet() const { return m_featuresMet; }

private:
    bool NextRecord();
    void ReadHeader();
    // Reads the next record as geometry and adds its points (at most `limit`) to a new chain.
    void ReadGeometry(size_t limit);

    shapeRec& m_geometry;
    std::unique_ptr<af_Read::Tread> m_reader;
    NtfRecord m_record;
    std::string m_line;
    bool m_landLine = false;
    NtfCoordinateForm m_form{6, 0.01, 0, 0};
    double m_sheetSize = 500;
    std::vector<std::pair<int64_t, std::string>> m_featureClasses;
    std::set<std::string> m_featuresMet;
    std::string m_featureText;
    std::string m_text;
    double m_textHeight = 0;
    int m_horizontal = 0;
    int m_vertical = 0;
    double m_rotation = 0;
    std::vector<std::pair<double, double>> m_vertices;
};

} // namespace av_LandLine
