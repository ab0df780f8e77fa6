// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/av_BNA.h"
#include "vector/av_file.h"

// BNA files (see av_BNA) for the newer vector file front, read only: the objects whose bounds
// overlap the box strictly (every object when x1 equals x2), with the header's id and caption.
namespace av_file {

class TbnaReader : public TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override { return m_extent; }
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;

private:
    av_BNA::Tbna m_file;
    Textent m_extent;
};

} // namespace av_file
