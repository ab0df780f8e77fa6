// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_ECW.h"

#include "base/nTypes.h"

#include <QPainter>

#include <cstring>

namespace ab_ECW {
namespace {

// The enlargements tried when the compressor asks for a larger image, and the memory an
// enlarged copy may take: each step costs k x k times the bitmap.
constexpr int kLargestEnlargement = 4;
constexpr int64_t kLargestEnlargedBytes = int64_t(256) << 20;

} // namespace

TecwCompress::TecwCompress() : m_compressor(EcwCompressor()) {
    if (m_compressor != nullptr)
        m_client = m_compressor->AllocClient();
}

TecwCompress::~TecwCompress() {
    if (m_client != nullptr) {
        try {
            m_compressor->FreeClient(m_client);
        } catch (...) {
        }
    }
}

void TecwCompress::SetWidth(int width) {
    m_width = width;
    m_lineBuffer.assign(static_cast<size_t>(width > 0 ? width : 0) * 3, 0);
}

void TecwCompress::SetBitmap(const QImage& bitmap) {
    m_bitmap = bitmap.convertToFormat(QImage::Format_RGB888);
    m_height = m_bitmap.height();
    SetWidth(m_bitmap.width());
}

bool TecwCompress::ReadLineEntry(TecwCompressClient* client, uint32_t line, float** inputBands) {
    auto* self = static_cast<TecwCompress*>(client->clientData);
    if (self == nullptr || line >= static_cast<uint32_t>(self->m_height) || inputBands == nullptr)
        return false;
    self->m_line = line;
    const uchar* row = self->m_bitmap.constScanLine(static_cast<int>(line));
    // The line buffer holds the line as blue, green, red, as a decoded line would; the input
    // bands take red, green and blue.
    for (int x = 0; x < self->m_width; ++x) {
        uint8_t* pixel = self->m_lineBuffer.data() + 3 * x;
        pixel[0] = row[3 * x + 2];
        pixel[1] = row[3 * x + 1];
        pixel[2] = row[3 * x];
        inputBands[0][x] = pixel[2];
        inputBands[1][x] = pixel[1];
        inputBands[2][x] = pixel[0];
    }
    return true;
}

bool TecwCompress::CancelEntry(TecwCompressClient* client) {
    auto* self = static_cast<TecwCompress*>(client->clientData);
    if (self == nullptr)
        return true;
    if (self->OnProgress)
        self->OnProgress(0);
    return self->Cancel;
}

bool TecwCompress::Compress(const std::string& fileName) {
    // A width set beyond the bitmap's would read past its rows.
    if (m_client == nullptr || m_width <= 0 || m_height <= 0 || m_width > m_bitmap.width())
        return false;
    m_outputFile = fileName;
    if (FileTypeOf(fileName) == FileTypeJpeg2000)
        TargetRatio = 1;
    m_client->outputFile = m_outputFile.c_str();
    m_client->targetRatio = static_cast<float>(TargetRatio);
    m_client->format = 4;
    m_client->width = static_cast<uint32_t>(m_width);
    m_client->height = static_cast<uint32_t>(m_height);
    m_client->bands = 3;
    m_client->readLine = &TecwCompress::ReadLineEntry;
    m_client->cancel = &TecwCompress::CancelEntry;
    m_client->status = nullptr;
    m_client->clientData = this;
    m_client->cellIncrementX = CellSize;
    m_client->cellIncrementY = -CellSize;
    m_client->originX = LeftX;
    m_client->originY = TopY;
    m_lastError = m_compressor->Open(m_client, 0);
    if (m_lastError != 0)
        return false;
    try {
        m_compressor->Compress(m_client);
    } catch (...) {
    }
    try {
        m_compressor->Close(m_client);
    } catch (...) {
    }
    return true;
}

bool Tecw::SaveBitmap(const std::string& fileName, const QImage& bitmap, double metresPerPixel, double lowerY,
                      double leftX) {
    if (bitmap.isNull())
        return false;
    TecwCompress compressor;
    if (!compressor.Available())
        return false;
    compressor.SetBitmap(bitmap);
    compressor.LeftX = leftX;
    compressor.TopY = lowerY + bitmap.height() * metresPerPixel;
    compressor.CellSize = metresPerPixel;
    if (compressor.Compress(fileName))
        return true;
    // A compressor that finds the image too small for its blocks asks for a larger one. The
    // enlargement is bounded: each step costs k x k times the memory of the bitmap.
    for (int k = 2; k <= kLargestEnlargement && compressor.LastError() == kEcwImageTooSmall; ++k) {
        const int64_t bytes = int64_t(bitmap.width()) * k * bitmap.height() * k * 3;
        if (bytes > kLargestEnlargedBytes)
            return false;
        QImage enlarged(bitmap.width() * k, bitmap.height() * k, QImage::Format_RGB888);
        if (enlarged.isNull())
            return false;
        QPainter painter(&enlarged);
        painter.drawImage(enlarged.rect(), bitmap);
        painter.end();
        compressor.SetBitmap(enlarged);
        compressor.CellSize = metresPerPixel / k;
        if (compressor.Compress(fileName))
            return true;
    }
    return false;
}

} // namespace ab_ECW
