// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "vector/av_base.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class Tcolumns;

// The newer vector file front: opens a vector file of any format this build reads by its
// file-type code (the library registry of nOS), hands out its objects one at a time as a
// `TvecObject`, optionally only those meeting a box, and writes `TvecObject`s to a new file of a
// format this build writes.
//
// Each format is one reader class and/or one writer class (the interfaces below) and one row of
// the format table (`VecFormatTable`): the object store's own formats have theirs in
// av_file_formats.cpp, every other format registers its row from formats/
// (`RegisteredVecFormats`, formats/FormatRegistry.cpp). The front does what every format
// shares: the empty flag and the size rule of the row, clearing and recomputing the current
// object, the extent grown over written geometries, the text settings of formats that have
// none, and freeing the reader or writer on `Close`. A code without a row, or whose row
// has no reader (writer), opens as empty (creates nothing) with a line in the vector log
// (`VectorLogLines` of nVector). An allocation that fails inside a reader ends the reading: the
// file reads as empty from then on, with a line naming it in the log.
namespace av_file {

// The extent of a file, or of the geometries written so far.
struct Textent {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
};

// The text settings the front answers for the object read last. A format without text settings
// of its own gives these defaults.
struct TtextSettings {
    int32_t horizontalAlignment = VecAlign::Centre;
    int32_t verticalAlignment = VecAlign::BaseLine;
    double textHeight = 5.0;
    double labelRotation = 0;
};

// The text settings of an object: the alignments and the height, and its rotation only when
// `withRotation` (formats whose records carry no label angle answer 0).
TtextSettings TextSettingsOf(const TvecObject& object, bool withRotation);

// The reading half of one format. The front makes it on `Open`, calls `Open` once, takes
// `Extent` once, and then asks for objects until `NextObjectInBox` gives false; it frees the
// reader on `Close`. A reader neither shows messages nor throws: a damaged file gives false
// from `Open` or ends the reading, with a line for the vector log (`LogVectorLine`) where the
// fault has a text.
class TvecFormatReader {
public:
    virtual ~TvecFormatReader() = default;

    // Opens the file for reading. `current` is the front's current object, alive as long as the
    // reader; a reader may keep a pointer to it or to its geometry. False: the file reads as
    // empty (the only rule for a row without a size rule; with one, the size rule is applied
    // as well).
    virtual bool Open(const std::string& path, TvecObject& current) = 0;
    virtual Textent Extent() const = 0;
    // Reads the next object meeting the box (x1, y1, x2, y2; corners in any order) into
    // `current`, which the front has cleared: its geometry and kind, and the format's texts:
    // id text (`idText`), caption (`SetCaption`), base (`SetBase`) and whatever else the format
    // carries. Whether x1 = x2 means "no box" is the format's own rule. False at the end.
    virtual bool NextObjectInBox(TvecObject& current, double x1, double y1, double x2, double y2) = 0;
    // A reader that fills an object of its own answers it; the front then hands that one out.
    virtual TvecObject* OwnObject() { return nullptr; }
    // The feature code of the object read last (Land-Line); empty for other formats.
    virtual std::string FeatureCode() const { return {}; }
    // The text settings of the object read last; `current` is the object handed out.
    virtual TtextSettings TextSettings(const TvecObject& /*current*/) const { return {}; }
    // The attribute columns of the file, for formats that define them (nil: none).
    virtual const Tcolumns* Columns() { return nullptr; }
};

// The writing half of one format. The front makes it on `CreateFile` and calls `Create` once;
// then, per object, `WriteObject` (when `WritesWholeObjects`) or `WriteGeometry`; last `Close`
// with the grown extent, after which the writer is freed. The written file is put in place by
// `Close` (an existing file of that name stays whole until then).
class TvecFormatWriter {
public:
    virtual ~TvecFormatWriter() = default;

    // Makes the file. `columns` may be nil; `shapeType` is the caller's shape type value (0
    // when not given); `extent` is the front's extent at the time. False: nothing is written.
    virtual bool Create(const std::string& path, const Tcolumns* columns, int32_t shapeType,
                        const Textent& extent) = 0;
    // Formats that store whole objects (texts, label settings, attributes) answer true and get
    // `WriteObject`; the others get each geometry with the current object's texts.
    virtual bool WritesWholeObjects() const { return false; }
    virtual void WriteObject(TvecObject& /*source*/) {}
    // `current` holds the id text, caption, base number and label and text settings to write.
    virtual void WriteGeometry(shapeRec& /*geometry*/, const TvecObject& /*current*/) {}
    // Finishes the file; `extent` is the extent grown over the geometries the front wrote.
    // False when the file could not be completed or put in place.
    virtual bool Close(const Textent& extent) = 0;
};

using MakeFormatReader = std::unique_ptr<TvecFormatReader> (*)();
using MakeFormatWriter = std::unique_ptr<TvecFormatWriter> (*)();

template <typename Reader> std::unique_ptr<TvecFormatReader> MakeReader() {
    return std::make_unique<Reader>();
}
template <typename Writer> std::unique_ptr<TvecFormatWriter> MakeWriter() {
    return std::make_unique<Writer>();
}

// A row without a size rule: only the reader's `Open` decides whether the file is empty.
inline constexpr int64_t NoSizeRule = -1;

// One format the front reads or writes: its file-type code, the name its log lines give, the
// size at or below which a file opens as empty (`NoSizeRule`: none), and the factories of its
// reader and writer (nil: not read / not written by this front).
struct TvecFormatRow {
    int32_t code;
    const char* name;
    int64_t emptyAtMost;
    MakeFormatReader makeReader;
    MakeFormatWriter makeWriter;
};

// The rows, one per code, in the order of the codes: the front's own and the registered ones.
std::span<const TvecFormatRow> VecFormatTable();
// The rows the formats of formats/ register with this front, defined by the registration table
// there (formats/FormatRegistry.cpp). The front asks for them on its first look-up, so every
// program that uses the front links them; none can be lost by the linker.
std::span<const TvecFormatRow> RegisteredVecFormats();
const TvecFormatRow* VecFormatOf(int32_t code);

class TvectorFile {
public:
    TvectorFile();
    // A front over other format rows than `VecFormatTable` (the table must outlive the front).
    explicit TvectorFile(std::span<const TvecFormatRow> formats);
    // Closes the file being read or written.
    ~TvectorFile();
    TvectorFile(const TvectorFile&) = delete;
    TvectorFile& operator=(const TvectorFile&) = delete;

    // Opens the file for reading by its file-type code and takes its extent. True when there is
    // something to read (the empty flag is off).
    bool Open(const std::string& name);
    // The next object meeting the box into the current object; false at the end, when empty,
    // and after `Close`.
    bool NextObjectInBox(double x1, double y1, double x2, double y2);
    // The current object; for a format that reads into its own object (data-library files),
    // that one.
    TvecObject& CurrentObject();
    shapeRec& CurrentShape() { return CurrentObject().geometry; }
    // The attribute columns the open file defines; nil when it defines none or nothing is open.
    const Tcolumns* Columns();
    int32_t HorizontalAlignment() const;
    int32_t VerticalAlignment() const;
    double TextHeight() const;
    double LabelRotation() const;

    // Creates an output file by the code of its name. A code this build does not write creates
    // nothing; writes then only grow the extent.
    void CreateFile(const std::string& name, const Tcolumns* columns, int32_t shapeType);
    void CreateOutput(const std::string& name, int32_t shapeType = 0) {
        CreateFile(name, nullptr, shapeType);
    }
    // The current object takes the source's texts and label and text settings; then the
    // format writes the whole object or its geometry (`WriteGeometry`).
    void WriteObject(TvecObject& source);
    // Grows the extent by the geometry's and writes it with the current object's texts.
    void WriteGeometry(shapeRec& geometry);
    // Finishes and frees the reader or writer: empty on, writing off, code 0, no file name.
    // False when a file being written could not be completed.
    bool Close();

    bool empty = true;
    bool writing = false;
    std::string fileName;
    std::string featureCode;
    int32_t fileType = 0;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

private:
    TtextSettings CurrentTextSettings() const;
    const TvecFormatRow* FormatOf(int32_t code) const;
    std::string FormatText(int32_t code) const;

    std::span<const TvecFormatRow> m_formats;

    std::unique_ptr<TvecObject> m_current;
    std::unique_ptr<TvecFormatReader> m_reader;
    std::unique_ptr<TvecFormatWriter> m_writer;
};

} // namespace av_file
