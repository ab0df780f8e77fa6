// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/av_Vector2.h"
#include "vector/av_file.h"

#include <memory>

// Project vector files (".vector" binary, ".ktxml" text) for the newer vector file front, read
// and written through `TktVector`: the objects of the first layer. Reading takes the objects
// whose extent (all rings) overlaps the box, edges included; a box with x1 = x2 is a box like
// any other. A file without objects reads as empty. The text settings are the current
// object's. Writing appends whole objects; the file is saved on `Close`.
namespace av_file {

class TprojectVectorReader : public TvecFormatReader {
public:
    explicit TprojectVectorReader(bool text) : m_text(text) {}
    bool Open(const std::string& path, TvecObject& current) override;
    Textent Extent() const override;
    bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) override;
    TtextSettings TextSettings(const TvecObject& current) const override {
        return TextSettingsOf(current, true);
    }

private:
    bool m_text;
    TktVector m_file;
};

class TprojectVectorWriter : public TvecFormatWriter {
public:
    explicit TprojectVectorWriter(bool text) : m_text(text) {}
    bool Create(const std::string& path, const Tcolumns* columns, int32_t shapeType,
                const Textent& extent) override;
    bool WritesWholeObjects() const override { return true; }
    void WriteObject(TvecObject& source) override;
    bool Close(const Textent& extent) override;

private:
    bool m_text;
    std::unique_ptr<TktVector> m_file;
};

template <bool Text> class TprojectVectorReaderOf : public TprojectVectorReader {
public:
    TprojectVectorReaderOf() : TprojectVectorReader(Text) {}
};
template <bool Text> class TprojectVectorWriterOf : public TprojectVectorWriter {
public:
    TprojectVectorWriterOf() : TprojectVectorWriter(Text) {}
};

} // namespace av_file
