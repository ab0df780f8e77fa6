// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ConverterVectorFile.h"

#include "vector/nVector.h"

// Forwards the calls of the vector front to one wrapped converter and reports the converter's byte
// position back through the place. Open and Create set the direction, which the read, write and
// rewind calls check before they act. The extents are copied once on opening, so later queries do
// not touch the converter.
TconverterVectorFile::TconverterVectorFile(std::unique_ptr<niRead::Tread> converter, bool headerOnRewind)
    : m_converter(std::move(converter)), m_headerOnRewind(headerOnRewind) {}

TconverterVectorFile::~TconverterVectorFile() = default;

bool TconverterVectorFile::Open(const std::string& path, const Tvector& front, TvectorPlace place) {
    // Settings go over first, because opening may already read the header with them.
    TakeSettings(front);
    if (!m_converter->OpenFile(path)) {
        return false;
    }
    m_writing = false;
    m_converter->GetExtents(m_minX, m_minY, m_maxX, m_maxY);
    place.position = m_converter->Position();
    return true;
}

bool TconverterVectorFile::Create(const std::string& path, const Tvector& front, TvectorPlace place) {
    TakeSettings(front);
    if (!m_converter->CreateOutput(path)) {
        return false;
    }
    m_writing = true;
    // The decimals must reach the converter before the header step, which may write numbers.
    PassDecimals(front.decimals);
    m_converter->WriteHeader();
    place.position = m_converter->Position();
    return true;
}

bool TconverterVectorFile::Close() {
    // The trailer is written only while the output is open, and before CloseFile ends it.
    if (m_writing && m_converter->InOutputMode()) {
        m_converter->WriteTrailer();
    }
    const bool placed = m_converter->CloseFile();
    m_writing = false;
    return placed;
}

void TconverterVectorFile::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
}

bool TconverterVectorFile::ReadObject(gobRec* obj, TvectorPlace place) {
    if (m_writing) {
        return false;
    }
    // Taken before the read, so the position is where this object starts; the write calls take it
    // afterwards.
    place.position = m_converter->Position();
    return m_converter->ReadObject(obj);
}

bool TconverterVectorFile::WriteObject(gobRec* obj, TvectorPlace place) {
    if (!m_writing) {
        return false;
    }
    m_converter->WriteObject(obj);
    place.position = m_converter->Position();
    return !m_converter->WriteFailed();
}

bool TconverterVectorFile::WriteObjectOnLayer(gobRec* obj, const std::string& layer, TvectorPlace place) {
    if (!m_writing) {
        return false;
    }
    WriteOnLayer(obj, layer);
    place.position = m_converter->Position();
    return !m_converter->WriteFailed();
}

double TconverterVectorFile::PercentDone() const {
    return m_converter->PercentRead();
}

void TconverterVectorFile::Rewind(TvectorPlace place) {
    place.position = 0;
    // While writing, only the front's position is reset and the output stays as it is.
    if (m_writing) {
        return;
    }
    m_converter->Rewind();
    // The header step needs an open file, so it is left out when the converter has none after
    // rewinding.
    if (m_headerOnRewind && m_converter->IsOpen()) {
        m_converter->ReadHeader();
    }
}

void TconverterVectorFile::Seek(int64_t to, TvectorPlace place) {
    m_converter->Seek(to);
    place.position = m_converter->Position();
}

void TconverterVectorFile::SetDecimals(int decimals) {
    PassDecimals(decimals);
}
