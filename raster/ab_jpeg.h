// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ab_Draw.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// JPEG files for both raster fronts: the size of an image, its rows one at a time as blue,
// green, red bytes, and bitmaps written as JPEG files. The codec is linked into the program, so
// JPEG images are always available.
namespace ab_jpeg {

class Tjpeg {
public:
    Tjpeg();
    ~Tjpeg();
    Tjpeg(const Tjpeg&) = delete;
    Tjpeg& operator=(const Tjpeg&) = delete;

    // Reads the image's parameters (nothing is decoded yet); afterwards `Width` and `Height`
    // hold its size. A file that cannot be read as a JPEG image, or one whose colours are not
    // red, green and blue or grey (CMYK), leaves the size at 0 and `ErrorText` naming the file
    // and the fault.
    bool Open(const std::string& fileName);
    // Forgets the open image.
    void Release();

    // Decodes row `row` (0 the top) and puts the columns first .. last (both included) into the
    // buffer as blue, green, red bytes, followed by the 0 to 3 zero bytes that pad them to a
    // multiple of 4. Rows are decoded in order; asking for an earlier row than the last one
    // starts the decoding again from the top. False, the buffer untouched, for a row or columns
    // outside the image, a buffer too small for them, and data that cannot be decoded.
    bool ReadLine(int row, int firstColumn, std::span<uint8_t> buffer, int lastColumn);

    // Writes the bitmap as a JPEG file of quality 100 as wide and high as the bitmap, under a
    // temporary name beside the file and renamed over it: false, the old file kept, when that
    // fails.
    bool SaveBitmap(const std::string& fileName, const QImage& bitmap);

    // The bytes that pad a row of that many 3-byte pixels to a multiple of 4.
    static int PadBytes(int pixels);

    const std::string& FileName() const { return m_fileName; }
    // Rows are delivered at 24 bits; the resolution is 300 dots per inch.
    const TbDraw& RowBuffer() const { return m_rowBuffer; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::string& ErrorText() const { return m_error; }

    struct Decoder;

private:
    std::string m_fileName;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<Decoder> m_decoder;
    TbDraw m_rowBuffer;
    std::string m_error;
};

} // namespace ab_jpeg
