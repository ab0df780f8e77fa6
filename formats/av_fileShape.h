// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/av_SHP.h"
#include "vector/av_file.h"

// Shapefiles for the newer vector file front, through `Tshp` (formats/av_SHP.h): read into the
// front's current object with the reader's id and caption texts, written with the front's
// column model and the current object's id and caption. A damaged file ends the reading with a
// line in the vector log.
namespace av_file {

class TshpReader : public TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override;
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;

private:
    std::unique_ptr<Tshp> m_reader;
    bool m_logged = false;
};

class TshpWriter : public TvecFormatWriter {
public:
    // The shape type value is the kind of the objects written: 1 point, 2 line, 6 polygon (the
    // shape types 3 and 5 name lines and polygons too), 0 the first object's.
    bool Create(const std::string& path, const Tcolumns* columns, int32_t shapeType,
                const Textent& extent) override;
    void WriteGeometry(shapeRec& geometry, const TvecObject& current) override;
    // The header's bounds are those of the points written, which the front's extent (of each
    // object's first chain) may not cover.
    bool Close(const Textent& extent) override;

private:
    std::unique_ptr<Tshp> m_writer;
};

} // namespace av_file
