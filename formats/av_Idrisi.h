// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/IdrisiText.h"
#include "geometry/ag_Trig.h"
#include "vector/af_Read.h"
#include "vector/av_base.h"

#include <cstdint>
#include <string>
#include <vector>

// Idrisi vector export files (".vxp", see IdrisiText) for the newer vector file front: read into
// a `shapeRec`, written from `TvecObject`s. Not the Idrisi raster class of the same name.
//
// Reading: `Open` reads the header (the layer kind: 1 point, 2 line, 6 polygon); `GetExtents`
// walks every feature once, over all their vertices, and comes back to the first; then one
// feature at a time, part i of a feature in chain i. The id text of a feature is the last
// "ID or Value" met; the front makes it the object's caption.
//
// Writing: `CreateWriter`, `WriteHeader` with the kind, `WriteObject` per object; the lines are
// kept in memory and saved, replacing any file there (through a temporary file beside it), when
// the writer is freed or `Finish` is called: line 7 then holds the number of features written.
// A writer whose header was never written saves nothing.
namespace av_Idrisi {

class Tidrisi : public af_Read::Tread {
public:
    Tidrisi() = default;
    ~Tidrisi() override;

    void OnOpen() override;
    // The smallest and largest x and y over all vertices of all features; the caller's values
    // stay when there is no feature. The reading goes on from where it began.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY);
    bool ReadObject(shapeRec& geometry);
    // Reads on until a feature whose bounds overlap the box strictly; a box whose minimum x
    // equals its maximum x lets every feature through.
    bool ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY);
    const std::string& IdText() const { return m_reader.idText; }

    void CreateWriter(const std::string& outputPath);
    // Kind 1 point and 2 line stay, any other becomes 6 polygon.
    void WriteHeader();
    // Objects of another kind than the layer's are passed over and not counted.
    void WriteObject(TvecObject& object);
    // Saves the file now (as freeing the writer does); false when it could not be written.
    bool Finish();

    int32_t kind = VecKind::Line;
    int32_t decimals = 6;
    int32_t featureCounter = 0;

private:
    // The last stop the log was told of.
    std::string m_reportedFault;
    bool NextLine(std::string& line) { return ReadLine(line); }

    idrisi::FeatureReader m_reader{[this](std::string& line) { return NextLine(line); }};
    int64_t m_startPosition = 0;
    std::string m_outputPath;
    std::vector<std::string> m_lines;
};

} // namespace av_Idrisi
