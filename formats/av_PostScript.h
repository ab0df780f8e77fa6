// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "vector/af_Read.h"
#include "vector/av_file.h"

#include <cstdint>
#include <string>

// Reader of the drawn paths of a PostScript or EPS file (file-type codes 114 and 115) as lines,
// for the newer vector file front. Path reading starts after the "%%BeginDocument" line (a file
// without one gives nothing); only lines ending in the path operators " m" (moveto), " l"
// (lineto) and " c" (curveto) are read, everything else is passed over. Each moveto begins a new
// line; the control points of a curve are taken as vertices.
//
// PostScript's y runs up the page. Once the extents have been taken, every object comes with y
// mirrored at the largest y of the file (y' = largest y - y), and the extents given are those of
// the mirrored coordinates, so that box searches meet what is read.
namespace av_PostScript {

class Tps : public af_Read::Tread {
public:
    Tps() = default;

    // Reads up to and with the "%%BeginDocument" line (called by `Open`).
    void OnOpen() override;
    // Back to the first path; object counter 0.
    void RewindPaths();

    // The next path of more than one point as a line (kind 2), its id the object counter.
    bool ReadObject(shapeRec& geometry);
    // The next path whose bounds overlap the box strictly; a box whose minimum x equals its
    // maximum x lets every path through.
    bool ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY);
    // Reads every path from the current position, sets the mirror at the largest y found and
    // goes back to the first path; gives the extents of the mirrored coordinates. The values
    // stay as the caller gave them when there is no path.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY);

    // The id of the line read last.
    const std::string& Name() const { return m_idText; }
    double MirrorY() const { return m_mirrorY; }

private:
    bool ReadPath(shapeRec& geometry);
    double Mirrored(double y) const { return m_mirrorY != 0 ? m_mirrorY - y : y; }

    int32_t m_objectCounter = 0;
    bool m_pendingStart = false;
    TxyRec m_start;
    double m_mirrorY = 0;
    std::string m_idText;
};

// PostScript and EPS paths in the newer vector file front: the path's number is the object's
// id text and caption.
class TPostScriptFormatReader : public av_file::TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    av_file::Textent Extent() const override { return m_extent; }
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;

private:
    Tps m_reader;
    av_file::Textent m_extent;
};

} // namespace av_PostScript
