// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bReadDRA.h"

#include "base/bbase.h"
#include "platform/ByteOrder.h"
#include "vector/bReadDRA_records.h"
#include "vector/nVector.h"
#include "vector/nfDRA.h"

#include <algorithm>
#include <cmath>

namespace {

// Serves one drawing file for reading, searching and writing, with every position reported through
// the place argument. The record opened on the file carries all writes, seeks and deletions; when
// the front asks for the fast reader and it loads, reads, progress and file length come from that
// reader instead. Opening must come first, since without a record most calls do nothing or fail. A
// shared flag, m_writePlaced, decides whether the next write goes to the end of the file or stays
// where a read or seek left the record.
constexpr int64_t FirstRecord = draRecords::HeaderBytes;

// Header extents are integers: from the hundredths version on, 12345 means 123.45, while in older
// files it means 12345.
void HeaderExtents(const draFileRec& rec, double& minX, double& minY, double& maxX, double& maxY) {
    const double divisor = rec.header.version >= draRecords::FirstVersionInHundredths ? 100.0 : 1.0;
    minX = rec.header.minX / divisor;
    minY = rec.header.minY / divisor;
    maxX = rec.header.maxX / divisor;
    maxY = rec.header.maxY / divisor;
}

// Where the last object read lies: an object read through a linked drawing lies in that file.
const draFileRec& SourceOfLastObject(const draFileRec& rec) {
    return rec.linked != nullptr ? *rec.linked : rec;
}

} // namespace

TdrawingVectorFile::TdrawingVectorFile() = default;
TdrawingVectorFile::~TdrawingVectorFile() = default;

bool TdrawingVectorFile::Open(const std::string& path, const Tvector& front, TvectorPlace place) {
    m_path = path;
    if (!OpenDrawingFile(m_record, path)) {
        LogVectorLine(LastDrawingFileError());
        return false;
    }
    HeaderExtents(*m_record, m_minX, m_minY, m_maxX, m_maxY);
    place.position = FirstRecord;
    if (front.useFastReader) {
        m_fastReader = std::make_unique<nfDRA::Tdra>();
        // TakeFastObject builds the nodes of lines and polygons from realPoints, so the reader is
        // told to keep them before it loads.
        m_fastReader->keepRealPoints = true;
        if (m_fastReader->LoadOld(path)) {
            m_minX = m_fastReader->fileMinX;
            m_minY = m_fastReader->fileMinY;
            m_maxX = m_fastReader->fileMaxX;
            m_maxY = m_fastReader->fileMaxY;
        } else {
            // Dropping the reader is what switches the other methods back to the record, as they
            // test this pointer. The extents from the header then stand, and opening still
            // succeeds.
            m_fastReader.reset();
        }
    }
    return true;
}

bool TdrawingVectorFile::Create(const std::string& path, const Tvector& /*front*/, TvectorPlace place) {
    m_path = path;
    const bool created = CreateDrawingFile(m_record, path);
    place.position = FirstRecord;
    if (!created) {
        LogVectorLine(LastDrawingFileError());
    }
    return created;
}

bool TdrawingVectorFile::OpenAppend(const std::string& path, const Tvector& /*front*/, TvectorPlace place) {
    m_path = path;
    const bool done =
        FileIsThere(path) ? OpenDrawingForAppend(m_record, path) : CreateDrawingFile(m_record, path);
    if (!done) {
        LogVectorLine(LastDrawingFileError());
        return false;
    }
    HeaderExtents(*m_record, m_minX, m_minY, m_maxX, m_maxY);
    // Reads start at the first record; the first write goes behind the last one unless a read
    // or a seek placed it (see `WriteObject`).
    place.position = m_record->position;
    m_writePlaced = false;
    return true;
}

bool TdrawingVectorFile::Close() {
    // Noted before the close is handed the record. A failed close counts as a failure only for a
    // file being written; otherwise the result is true, also when nothing was open.
    const bool writing = m_record != nullptr && m_record->writing;
    const bool closed = CloseDrawingFile(m_record);
    m_fastReader.reset();
    if (!closed && writing) {
        LogVectorLine(LastDrawingFileError());
        return false;
    }
    return true;
}

void TdrawingVectorFile::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
}

bool TdrawingVectorFile::ExtentsNeedScan() const {
    // The larger side decides: 0.5 by 0.8 needs a scan, 0.5 by 300 does not. Inverted extents,
    // with the minimum above the maximum, give negative sides and so ask for a scan too.
    return std::max(m_maxX - m_minX, m_maxY - m_minY) < 1.0;
}

bool TdrawingVectorFile::ReadObject(gobRec* obj, TvectorPlace place) {
    bool result = false;
    if (m_fastReader) {
        result = m_fastReader->ReadNext();
        if (result) {
            TakeFastObject(obj);
            place.position = m_fastReader->recordStart;
        }
    } else if (m_record) {
        result = ReadDrawingObject(m_record.get(), obj);
        // After a read through a linked drawing, both positions are offsets in the linked file,
        // not in this one.
        place.position = SourceOfLastObject(*m_record).recordPosition;
        place.nextPosition = SourceOfLastObject(*m_record).position;
    }
    m_writePlaced = true;
    return result;
}

bool TdrawingVectorFile::ReadObjectInBox(gobRec* obj, double x1, double y1, double x2, double y2,
                                         TvectorPlace place) {
    if (m_fastReader) {
        // A held Escape ends the search like a miss, here before anything is read. The record path
        // below tests it after the read, so obj may be filled although the result is false.
        if (VectorEscapeHeld() || !m_fastReader->ReadInBox(x1, y1, x2, y2)) {
            return false;
        }
        TakeFastObject(obj);
        place.position = m_fastReader->recordStart;
        return true;
    }
    if (!m_record) {
        return false;
    }
    const bool result = ReadDrawingObjectInBox(m_record.get(), obj, x1, y1, x2, y2);
    place.position = SourceOfLastObject(*m_record).recordPosition;
    place.nextPosition = SourceOfLastObject(*m_record).position;
    m_writePlaced = true;
    return result && !VectorEscapeHeld();
}

bool TdrawingVectorFile::WriteObject(gobRec* obj, TvectorPlace place) {
    if (!m_record) {
        return false;
    }
    // With no read or seek since OpenAppend or Rewind, the record is first moved to the end of the
    // file, so that the object is appended.
    if (!m_writePlaced) {
        SyncPosition(place);
    }
    // For these three kinds the first four parameter bytes are overwritten with the style number,
    // low byte first, so styleNumber wins over whatever the caller left there.
    if (obj->kind == ObjectLine || obj->kind == ObjectPolygon || obj->kind == ObjectPoint) {
        platform::WriteI32LE(obj->params.data(), obj->styleNumber);
    }
    const bool written = WriteDrawingObject(m_record.get(), obj);
    place.position = m_record->fileLength;
    if (!written) {
        const std::string fault = LastDrawingFileError();
        LogVectorLine(FileNameOf(m_path) + ": the drawing file writer refused an object of kind " +
                      std::to_string(obj->kind) + (fault.empty() ? "" : ": " + fault));
    }
    return written;
}

double TdrawingVectorFile::PercentDone() const {
    if (m_fastReader) {
        return m_fastReader->PercentDone();
    }
    return m_record ? DraReaderPercent(m_record.get()) : 0;
}

void TdrawingVectorFile::Rewind(TvectorPlace place) {
    // Reads start again at the first record, but a write straight after a rewind still goes to the
    // end of the file, not over that record.
    m_writePlaced = false;
    place.position = FirstRecord;
    if (m_record) {
        m_record->position = FirstRecord;
    }
    if (m_fastReader) {
        m_fastReader->Rewind();
    }
}

void TdrawingVectorFile::Seek(int64_t to, TvectorPlace place) {
    if (!m_record) {
        return;
    }
    // The offset is taken unchecked, so it must be the start of a record in this file.
    m_record->position = to;
    place.position = to;
    m_writePlaced = true;
    if (m_fastReader) {
        m_fastReader->Seek(to);
    }
}

void TdrawingVectorFile::SyncPosition(TvectorPlace place) {
    if (m_record) {
        m_record->position = m_record->fileLength;
        place.position = m_record->fileLength;
    }
}

int64_t TdrawingVectorFile::FileLength() const {
    if (m_fastReader) {
        return m_fastReader->FileSize();
    }
    // -1 tells that nothing is open, as distinct from an empty file.
    return m_record ? m_record->fileLength : -1;
}

void TdrawingVectorFile::DeleteObjectAt(int64_t at, TvectorPlace place) {
    if (m_record) {
        DeleteDrawingObject(m_record.get(), at);
        // The record now stands at the end of the file, so a caller reading through it must seek
        // or rewind before the next read.
        SyncPosition(place);
    }
}

void TdrawingVectorFile::TakeFastObject(gobRec* obj) const {
    if (obj == nullptr || !m_fastReader) {
        return;
    }
    const nfDRA::Tdra& reader = *m_fastReader;
    // Clears what the previous object left, as the same obj may be filled again and again.
    ResetObjectRecord(obj);
    obj->xmin = reader.minX;
    obj->ymin = reader.minY;
    obj->xmax = reader.maxX;
    obj->ymax = reader.maxY;
    obj->kind = static_cast<uint8_t>(reader.kind);
    std::copy(reader.params.begin(), reader.params.end(), obj->params.begin());
    obj->flags = reader.flags;
    obj->placement = reader.placement;
    obj->labelDx = reader.labelDx;
    obj->labelDy = reader.labelDy;
    // The angle is kept in tenths, rounded half away from zero: 45.25 becomes 453.
    obj->angle = static_cast<int16_t>(std::lround(reader.angle * 10.0));
    obj->size = reader.sizeFactor;
    SetObjectString(obj->id, reader.id);
    SetObjectString(obj->name, reader.name);
    obj->styleNumber = reader.styleNumber;
    if (obj->kind == ObjectLine || obj->kind == ObjectPolygon) {
        // Counting starts at 1 because the first part needs no mark before it. With starts 0 and
        // 4, the vertex at index 3 gets NodePenUp. The starts must rise strictly, since a repeated
        // one would never match and no later part would be marked.
        size_t part = 1;
        for (size_t index = 0; index < reader.realPoints.size(); ++index) {
            uint8_t flag = 0;
            // The vertex before the start of the next part ends its part.
            if (part < reader.partStarts.size() &&
                static_cast<size_t>(reader.partStarts[part]) == index + 1) {
                flag = NodePenUp;
                ++part;
            }
            AddObjectNodeFlagged(obj, flag, reader.realPoints[index][0], reader.realPoints[index][1]);
        }
        // Set again after the nodes are added, so that the reader's box stands whatever adding
        // them did to it.
        obj->xmin = reader.minX;
        obj->ymin = reader.minY;
        obj->xmax = reader.maxX;
        obj->ymax = reader.maxY;
    }
}
