// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/av_LandLine.h"
#include "vector/av_file.h"

#include <memory>

// Land-Line NTF files for the newer vector file front: the Land-Line reader (av_LandLine) bound
// to the current object's geometry. Each object's caption is the reader's text and its base the
// feature text (the feature code, or the class the file names for it), which is also the
// front's feature code; text settings are the reader's own. The box is the reader's: edges
// included, no box when x1 equals x2.
namespace av_file {

class TlandLineReader : public TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override;
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;
    std::string FeatureCode() const override;
    TtextSettings TextSettings(const TvecObject& current) const override;

private:
    std::unique_ptr<av_LandLine::TlandLine> m_reader;
};

} // namespace av_file
