// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/av_OldDRA.h"
#include "vector/av_file.h"

#include <memory>

// Drawing files (".dra") for the newer vector file front, read and written through the
// old-variant class `ToldDra`.
//
// Reading: the record fills the current object's geometry (with x1 = x2 every record, else
// those whose extent overlaps the box); the id text is the record's id, the caption its name,
// the base its style number in decimal; base number, label position, label rotation, text
// height and horizontal alignment come from the record, the vertical alignment is the base line.
// The text settings the front answers are the current object's, label rotation included.
//
// Writing: each geometry becomes one record with the current object's id text, caption, base
// number, label position, rotation, text height and horizontal alignment; the file is put in
// place on `Close`.
namespace av_file {

class TdrawingReader : public TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override;
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;
    TtextSettings TextSettings(const TvecObject& current) const override {
        return TextSettingsOf(current, true);
    }

private:
    std::unique_ptr<ToldDra> m_file;
};

class TdrawingWriter : public TvecFormatWriter {
public:
    bool Create(const std::string& path, const Tcolumns* columns, int32_t shapeType,
                const Textent& extent) override;
    void WriteGeometry(shapeRec& geometry, const TvecObject& current) override;
    bool Close(const Textent& extent) override;

private:
    std::unique_ptr<ToldDra> m_file;
};

} // namespace av_file
