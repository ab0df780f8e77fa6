// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/af_QBB.h"
#include "vector/av_file.h"

// Data-library files (".qbb") for the newer vector file front: the objects of the file's first
// geometry, read into that geometry's own object (which the front then hands out): those meeting
// the box when x1 differs from x2, else every object. The extent is that of the first geometry.
// A file that does not load, or whose first geometry is empty, reads as empty.
namespace av_file {

class TdataLibraryReader : public TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override;
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;
    TvecObject* OwnObject() override;

private:
    af_QBB::Tgeometry* First() const;

    std::unique_ptr<af_QBB::Tqbb> m_file;
};

} // namespace av_file
