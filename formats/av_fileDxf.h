// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/av_DXFin.h"
#include "formats/av_Dxf.h"
#include "vector/av_file.h"

// DXF for the newer vector file front: read through `TdxfIn` (formats/av_DXFin.h) with the
// entity's layer as id text and base and the text of a text entity, else the layer, as caption;
// written as R12 through `Tdxf` (formats/av_Dxf.h). The reader's log lines (blocks not found or
// not expanded) go to the vector log.
namespace av_file {

class TdxfReader : public TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override;
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;
    TtextSettings TextSettings(const TvecObject& current) const override;

private:
    void PassLogLines();

    std::unique_ptr<TdxfIn> m_reader;
    size_t m_logged = 0;
};

class TdxfWriter : public TvecFormatWriter {
public:
    bool Create(const std::string& path, const Tcolumns* columns, int32_t shapeType,
                const Textent& extent) override;
    void WriteGeometry(shapeRec& geometry, const TvecObject& current) override;
    // The header's extents are those of the points written: the reader filters by them.
    bool Close(const Textent& extent) override;

private:
    std::unique_ptr<Tdxf> m_writer;
};

} // namespace av_file
