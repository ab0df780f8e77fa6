// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_file.h"

#include "base/bbase.h"
#include "base/nOS.h"
#include "vector/nVectorFile.h"

#include <algorithm>
#include <new>

namespace av_file {

// Reads and writes vector files by looking up a row by file-type code and driving the reader or
// writer that the row makes. Open makes the reader, and each NextObjectInBox clears the current
// object, lets the reader fill it and recomputes its measures. CreateFile makes the writer;
// WriteObject then hands over the whole object or goes on to WriteGeometry, and Close completes
// the file. Open and CreateFile both close first, so a front handles one file at a time. The
// current object serves both directions: it receives what is read, and it carries the texts and
// label settings that accompany a written geometry.
TtextSettings TextSettingsOf(const TvecObject& object, bool withRotation) {
    TtextSettings settings;
    settings.horizontalAlignment = object.horizontalAlignment;
    settings.verticalAlignment = object.verticalAlignment;
    settings.textHeight = object.textHeight;
    settings.labelRotation = withRotation ? object.labelRotation : 0;
    return settings;
}

namespace {

// What a reader's step does, with an allocation that fails inside it turned into the end of the
// reading: a line in the log, never an abort. The reader is left in no known state, so the
// caller drops it.
template <typename Step> bool WithoutAllocationAbort(const std::string& path, bool& failed, Step&& step) {
    // Both a failed allocation and a step that simply gave false return false; only `failed` tells
    // them apart, and with it set the caller must drop the reader. Exceptions other than bad_alloc
    // pass through.
    failed = false;
    try {
        return step();
    } catch (const std::bad_alloc&) {
        LogVectorLine(FileNameOf(path) + ": not enough memory to read it; the reading stops");
        failed = true;
        return false;
    }
}

// The first row with the code wins. The result points into the table, so it is valid only while
// the table lives.
const TvecFormatRow* RowOf(std::span<const TvecFormatRow> formats, int32_t code) {
    for (const TvecFormatRow& row : formats) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

} // namespace

const TvecFormatRow* VecFormatOf(int32_t code) {
    return RowOf(VecFormatTable(), code);
}

TvectorFile::TvectorFile() : TvectorFile(VecFormatTable()) {}

TvectorFile::TvectorFile(std::span<const TvecFormatRow> formats)
    : m_formats(formats), m_current(std::make_unique<TvecObject>()) {}

const TvecFormatRow* TvectorFile::FormatOf(int32_t code) const {
    return RowOf(m_formats, code);
}

// Works with or without a row: code 7 gives "file type 7" when unknown, and the row's name before
// it when the row exists but lacks the reader or writer wanted.
std::string TvectorFile::FormatText(int32_t code) const {
    const TvecFormatRow* row = FormatOf(code);
    return (row != nullptr ? std::string(row->name) + ", " : std::string()) + "file type " +
           std::to_string(code);
}

// The result of Close is lost here, apart from the log line; a caller that must know whether a
// written file was completed calls Close itself.
TvectorFile::~TvectorFile() {
    Close();
}

bool TvectorFile::Open(const std::string& name) {
    Close();
    empty = true;
    // Set after Close, which clears the name.
    fileName = name;
    const nOS::Tos& os = nOS::OS();
    fileType = os.FileTypeOf(name);
    const TvecFormatRow* row = FormatOf(fileType);
    if (row == nullptr || row->makeReader == nullptr) {
        LogVectorLine(FileNameOf(name) + ": opened as empty: this build does not read " +
                      FormatText(fileType));
        return false;
    }
    bool failed = false;
    // The reader is made inside the step, so running out of memory in its constructor is caught as
    // well.
    const bool opened = WithoutAllocationAbort(name, failed, [&] {
        m_reader = row->makeReader();
        return m_reader->Open(name, *m_current);
    });
    if (failed) {
        m_reader.reset();
        return false;
    }
    // Taken even when the reader's Open gave false, so a reader must be able to answer Extent in
    // that state too.
    const Textent extent = m_reader->Extent();
    minX = extent.minX;
    minY = extent.minY;
    maxX = extent.maxX;
    maxY = extent.maxY;
    // The size limit is inclusive: with emptyAtMost 100, a file of 100 bytes is empty and one of
    // 101 is not, provided the reader opened it. A reader that opened as empty is kept until
    // Close, but NextObjectInBox no longer asks it.
    empty = !opened || (row->emptyAtMost != NoSizeRule && os.FileSizeOfName(name) <= row->emptyAtMost);
    return !empty;
}

bool TvectorFile::NextObjectInBox(double x1, double y1, double x2, double y2) {
    if (empty || !m_reader)
        return false;
    m_current->Clear();
    featureCode.clear();
    bool failed = false;
    const bool read = WithoutAllocationAbort(
        fileName, failed, [&] { return m_reader->NextObjectInBox(*m_current, x1, y1, x2, y2); });
    // The object may be half filled when memory runs out, so it is cleared again, and `empty`
    // makes later calls give false.
    if (failed) {
        m_reader.reset();
        empty = true;
        m_current->Clear();
        return false;
    }
    if (read)
        featureCode = m_reader->FeatureCode();
    // Goes through CurrentObject because a reader with its own object fills that one. The extent
    // is thus up to date before the caller sees the object.
    CurrentObject().Recompute();
    return read;
}

// The reader is asked at each call, so fetch the object anew after Open, Close or a read rather
// than keeping the reference.
TvecObject& TvectorFile::CurrentObject() {
    if (m_reader) {
        if (TvecObject* own = m_reader->OwnObject())
            return *own;
    }
    return *m_current;
}

const Tcolumns* TvectorFile::Columns() {
    if (!m_reader)
        return nullptr;
    const Tcolumns* columns = nullptr;
    bool failed = false;
    WithoutAllocationAbort(fileName, failed, [&] {
        columns = m_reader->Columns();
        return true;
    });
    // Running out of memory here ends the reading of objects too, since both use the same reader.
    if (failed) {
        m_reader.reset();
        empty = true;
        return nullptr;
    }
    return columns;
}

TtextSettings TvectorFile::CurrentTextSettings() const {
    return m_reader ? m_reader->TextSettings(*m_current) : TtextSettings{};
}

int32_t TvectorFile::HorizontalAlignment() const {
    return CurrentTextSettings().horizontalAlignment;
}

int32_t TvectorFile::VerticalAlignment() const {
    return CurrentTextSettings().verticalAlignment;
}

double TvectorFile::TextHeight() const {
    return CurrentTextSettings().textHeight;
}

double TvectorFile::LabelRotation() const {
    return CurrentTextSettings().labelRotation;
}

void TvectorFile::CreateFile(const std::string& name, const Tcolumns* columns, int32_t shapeType) {
    Close();
    empty = true;
    writing = true;
    fileName = name;
    fileType = nOS::OS().FileTypeOf(name);
    const TvecFormatRow* row = FormatOf(fileType);
    if (row == nullptr || row->makeWriter == nullptr) {
        LogVectorLine(FileNameOf(name) + ": nothing created: this build does not write " +
                      FormatText(fileType));
        return;
    }
    std::unique_ptr<TvecFormatWriter> writer = row->makeWriter();
    // Close leaves minX to maxY alone, so an extent set by the caller, or left from an earlier
    // file, reaches the writer here. The writer becomes a member only after Create succeeds; a
    // failed one is freed without its Close being called.
    if (!writer->Create(name, columns, shapeType, Textent{minX, minY, maxX, maxY})) {
        LogVectorLine(FileNameOf(name) + ": nothing created: the file could not be made");
        return;
    }
    m_writer = std::move(writer);
}

void TvectorFile::WriteObject(TvecObject& source) {
    TvecObject& current = *m_current;
    current.baseNumber = source.baseNumber;
    // An empty id text is replaced by the number: id 17 is passed on as "17".
    current.idText = source.GetIdText();
    current.SetCaption(source.GetCaption());
    current.labelX = source.labelX;
    current.labelY = source.labelY;
    current.labelRotation = source.labelRotation;
    current.textHeight = source.textHeight;
    current.horizontalAlignment = source.horizontalAlignment;
    current.verticalAlignment = source.verticalAlignment;
    // A writer of whole objects gets the source itself, not recomputed, and the front's extent and
    // `empty` flag stay unchanged on this path.
    if (m_writer && m_writer->WritesWholeObjects()) {
        m_writer->WriteObject(source);
        return;
    }
    // The measures bring the geometry's extent up to date with its chains.
    source.Recompute();
    WriteGeometry(source.geometry);
}

void TvectorFile::WriteGeometry(shapeRec& geometry) {
    // The first geometry replaces the extent instead of joining it; otherwise a first x range of
    // 400 to 500 would be merged with the initial 0 into 0 to 500. The geometry's extent is used
    // as given, so a direct caller must have it up to date.
    if (empty) {
        minX = geometry.minX;
        minY = geometry.minY;
        maxX = geometry.maxX;
        maxY = geometry.maxY;
    } else {
        minX = std::min(minX, geometry.minX);
        minY = std::min(minY, geometry.minY);
        maxX = std::max(maxX, geometry.maxX);
        maxY = std::max(maxY, geometry.maxY);
    }
    empty = false;
    if (m_writer)
        m_writer->WriteGeometry(geometry, *m_current);
}

bool TvectorFile::Close() {
    bool completed = true;
    // The writer is finished before the name is cleared, because the log line needs it. With no
    // writer the answer is true, so closing twice does no harm.
    if (m_writer) {
        completed = m_writer->Close(Textent{minX, minY, maxX, maxY});
        if (!completed)
            LogVectorLine(FileNameOf(fileName) + ": the file could not be completed");
        m_writer.reset();
    }
    m_reader.reset();
    writing = false;
    empty = true;
    fileType = 0;
    fileName.clear();
    return completed;
}

} // namespace av_file
