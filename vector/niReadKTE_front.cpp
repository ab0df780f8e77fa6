// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/niReadKTE.h"

#include "vector/nVector.h"

#include <algorithm>

// Passes the vector front's calls on to one TreadKTE, which is held from a successful Open or
// Create until Close. Without it, reading or writing an object returns false, PercentDone gives 0
// and GetExtents leaves the caller's values alone. The reader's objectsDone serves as the current
// position, which Rewind and Seek set directly. A KteWriteError ends here as a log line and a
// false result.
bool TexportVectorFile::Open(const std::string& path, const Tvector& front, TvectorPlace place) {
    m_file = std::make_unique<TreadKTE>();
    m_file->attributeTable = front.attributeTable;
    if (!m_file->ReadHeader(path)) {
        m_file.reset();
        return false;
    }
    place.position = 0;
    return true;
}

bool TexportVectorFile::Create(const std::string& path, const Tvector& front, TvectorPlace place) {
    m_file = std::make_unique<TreadKTE>();
    m_file->attributeTable = front.attributeTable;
    try {
        m_file->CreateFile(path);
    } catch (const KteWriteError& error) {
        LogVectorLine(error.what());
        m_file.reset();
        return false;
    }
    m_file->ResetExtents();
    m_file->decimals = front.decimals;
    place.position = 0;
    return true;
}

bool TexportVectorFile::Close() {
    bool finished = true;
    // Finishing here instead of in the destructor lets a write error be logged and returned as
    // false. A file opened for reading is just dropped, and closing with nothing open counts as
    // success.
    if (m_file && m_file->writing) {
        try {
            m_file->Finish();
        } catch (const KteWriteError& error) {
            LogVectorLine(error.what());
            finished = false;
        }
    }
    m_file.reset();
    return finished;
}

void TexportVectorFile::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    if (m_file) {
        m_file->GetExtents(minX, minY, maxX, maxY);
    }
}

bool TexportVectorFile::ReadObject(gobRec* obj, TvectorPlace place) {
    if (!m_file) {
        return false;
    }
    // Taken before the read, so it is the number of the object about to be fetched, 0 for the
    // first; WriteObject sets it after the write.
    place.position = m_file->objectsDone;
    return m_file->ReadObject(obj);
}

bool TexportVectorFile::WriteObject(gobRec* obj, TvectorPlace place) {
    if (!m_file) {
        return false;
    }
    try {
        m_file->WriteObjectAll(obj);
    } catch (const KteWriteError& error) {
        LogVectorLine(error.what());
        return false;
    }
    place.position = m_file->objectsDone;
    return true;
}

double TexportVectorFile::PercentDone() const {
    return m_file ? m_file->PercentDone() : 0;
}

void TexportVectorFile::Rewind(TvectorPlace place) {
    place.position = 0;
    if (m_file) {
        m_file->objectsDone = 0;
    }
}

void TexportVectorFile::Seek(int64_t to, TvectorPlace place) {
    if (m_file) {
        // With 10 objects, -3 becomes 0 and 25 becomes 10, just past the last object. The clamp
        // works in 64 bits, so the cast cannot overflow.
        m_file->objectsDone = static_cast<int32_t>(std::clamp<int64_t>(to, 0, m_file->objects));
        place.position = m_file->objectsDone;
    }
}

void TexportVectorFile::SetDecimals(int decimals) {
    if (m_file) {
        m_file->decimals = decimals;
    }
}
