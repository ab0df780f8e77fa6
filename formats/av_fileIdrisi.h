// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/av_Idrisi.h"
#include "vector/av_file.h"

// Idrisi vector export files (see av_Idrisi) for the newer vector file front.
//
// Reading: the features whose bounds overlap the box strictly (every feature when x1 equals
// x2); the feature's "ID or Value" becomes the object's id text and its caption.
//
// Writing: the layer kind is the shape type value given on creating (1 point, 2 line, any other
// polygon), and the header is written at once; every whole object goes to the writer, which
// saves the file when the front closes it.
namespace av_file {

class TidrisiReader : public TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override { return m_extent; }
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;

private:
    av_Idrisi::Tidrisi m_file;
    Textent m_extent;
};

class TidrisiWriter : public TvecFormatWriter {
public:
    bool Create(const std::string& path, const Tcolumns* columns, int32_t shapeType,
                const Textent& extent) override;
    bool WritesWholeObjects() const override { return true; }
    void WriteObject(TvecObject& source) override;
    bool Close(const Textent& extent) override;

private:
    av_Idrisi::Tidrisi m_file;
};

} // namespace av_file
