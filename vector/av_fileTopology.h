// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_spagFile.h"
#include "vector/av_file.h"

// Topology files (".sdf") for the newer vector file front: the polygons of the topology the
// file builds, each as one polygon object with its rings (no texts). With x1 = x2 every polygon
// is read, otherwise those whose outer ring's extent overlaps the box (edges included). A file
// the topology reader refuses reads as empty, its fault in the vector log.
namespace av_file {

class TtopologyReader : public TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override;
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;

private:
    TspagFile m_file;
};

} // namespace av_file
