// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/av_Mif.h"
#include "vector/av_file.h"

// MIF/MID pairs (see av_Mif) for the newer vector file front.
//
// Reading: the objects whose bounds overlap the box strictly (every object when x1 equals x2)
// into the current object's geometry, with the reader's id text and caption. The extent is the
// header's "Bounds", or, for a file without them, that of all objects (one pass at opening).
//
// Writing: each geometry with the current object's id text and caption; the header takes the
// column model given on creating and the extent grown over the geometries written.
namespace av_file {

class TmifReader : public TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override { return m_extent; }
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;

private:
    av_Mif::Tmif m_file;
    Textent m_extent;
};

class TmifWriter : public TvecFormatWriter {
public:
    bool Create(const std::string& path, const Tcolumns* columns, int32_t shapeType,
                const Textent& extent) override;
    void WriteGeometry(shapeRec& geometry, const TvecObject& current) override;
    bool Close(const Textent& extent) override;

private:
    av_Mif::Tmif m_file;
};

} // namespace av_file
