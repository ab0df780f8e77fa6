// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ab_Draw.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// ECW images (".ecw", ".ncm") and JPEG 2000 images (".jp2"): their size and ground position, rows
// of the full image, views fitted to a screen window, and bitmaps written by compression.
//
// ECW images are read and written through the optional plugins "ncsecw.dll" (decoding) and
// "ncsecwc.dll" (compression) of the installation's plugin folder (raster/RasterPlugins.h);
// without them `Tecw` and `TecwCompress` are inert: ECW files do not open and are not written,
// and nothing is shown. JPEG 2000 images are read through OpenJPEG, which is linked into the
// program, behind the same decoder entries. Lengths are ground metres; the origin of an image is
// its top-left corner.
//
// The entries a decoding plugin exports, by these names (C linkage); 0 means success:
//   int  NCScbmOpenFileView(const char* file, void** view, void* progress /* nullptr */);
//   void NCScbmCloseFileView(void* view);
//   int  NCScbmGetViewFileInfo(void* view, TecwFileInfo** info);
//   int  NCScbmSetFileView(void* view, uint32_t bandCount, const uint32_t* bands, uint32_t left,
//                          uint32_t top, uint32_t right, uint32_t bottom, uint32_t width, uint32_t height);
//   int  NCScbmReadViewLineBGR(void* view, uint8_t* line);
// The view's corners are image columns and rows, both included; its lines come at the output
// width as blue, green, red bytes. A compression plugin exports
//   TecwCompressClient* NCSEcwCompressAllocClient();  int NCSEcwCompressFreeClient(TecwCompressClient*);
//   int NCSEcwCompressOpen(TecwCompressClient*, int progressive); int NCSEcwCompress(TecwCompressClient*);
//   int NCSEcwCompressClose(TecwCompressClient*);
namespace ab_ECW {

struct TecwFileInfo {
    uint32_t sizeX = 0;
    uint32_t sizeY = 0;
    uint16_t bands = 0;
    int32_t cellSizeUnits = 0; // 3: feet
    double cellIncrementX = 1;
    double cellIncrementY = 1;
    double originX = 0;
    double originY = 0;
};

struct TecwDecoder {
    int (*OpenFileView)(const char* file, void** view, void* progress) = nullptr;
    void (*CloseFileView)(void* view) = nullptr;
    int (*GetViewFileInfo)(void* view, TecwFileInfo** info) = nullptr;
    int (*SetFileView)(void* view, uint32_t bandCount, const uint32_t* bands, uint32_t left, uint32_t top,
                       uint32_t right, uint32_t bottom, uint32_t width, uint32_t height) = nullptr;
    int (*ReadViewLineBGR)(void* view, uint8_t* line) = nullptr;
};

struct TecwCompressClient {
    const char* outputFile = nullptr;
    float targetRatio = 10;
    int32_t format = 4; // red, green, blue
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bands = 3;
    // Fills the input bands (one float a pixel each) with line `line`; false stops.
    bool (*readLine)(TecwCompressClient* client, uint32_t line, float** inputBands) = nullptr;
    // True to stop the compression.
    bool (*cancel)(TecwCompressClient* client) = nullptr;
    void (*status)(TecwCompressClient* client, uint32_t line) = nullptr;
    void* clientData = nullptr;
    double cellIncrementX = 1;
    double cellIncrementY = -1;
    double originX = 0;
    double originY = 0;
};

struct TecwCompressor {
    TecwCompressClient* (*AllocClient)() = nullptr;
    int (*FreeClient)(TecwCompressClient* client) = nullptr;
    int (*Open)(TecwCompressClient* client, int progressive) = nullptr;
    int (*Compress)(TecwCompressClient* client) = nullptr;
    int (*Close)(TecwCompressClient* client) = nullptr;
};

// The error of a compression open that asks for a larger image.
inline constexpr int kEcwImageTooSmall = 60;

// The decoder and compressor of the plugins, bound once per process when present; nullptr while
// a plugin is absent (asked again next time). Tests may put entries of their own in place
// (nullptr goes back to the plugins).
const TecwDecoder* EcwDecoder();
const TecwCompressor* EcwCompressor();
void UseEcwEntries(const TecwDecoder* decoder, const TecwCompressor* compressor);

// One ECW or JPEG 2000 image opened for reading. Rows are 24-bit, blue, green, red.
class Tecw {
public:
    Tecw();
    ~Tecw();
    Tecw(const Tecw&) = delete;
    Tecw& operator=(const Tecw&) = delete;

    // Whether the ECW decoding plugin is present (JPEG 2000 images are read in any case).
    bool Available() const { return m_ecwDecoder != nullptr; }
    // Opens a view of the file and reads its size and position: pixel size = cell increment x,
    // xmin = origin x, ymax = origin y, xmax = xmin + width x cell increment x, ymin = ymax -
    // height x |cell increment y|, all times 0.3048 when the cells are in feet. A JPEG 2000 image
    // has no ground position of its own: it lies at 0, 0 .. width, height, 1 metre a pixel. False,
    // the reader closed and its name cleared, when the file does not open.
    bool Open(const std::string& fileName);
    void Close();
    bool IsOpen() const { return m_view != nullptr; }

    // Reads `lineCount` lines from `firstLine` on, columns first .. last (both included), into a
    // buffer of lineCount rows of `Stride` bytes (3 bytes a pixel, padded to 4) laid out bottom-up: the first
    // line read lands in the last row, at the first column's place (3 bytes a column). False, the buffer
    // untouched, when the view cannot be set (outside the image, say).
    bool ReadLines(int firstColumn, int lastColumn, uint8_t* buffer, int lineCount, int firstLine);

    // Sets the view that covers a screen window of width x height pixels at `metresPerPixel`
    // whose lower left corner is (leftX, lowerY), widened by a margin of two cells; afterwards
    // `ViewLeftOffset`/`ViewTopOffset` tell where the view's first pixel goes on the screen,
    // `ViewWidth` x `ViewHeight` its size and `MagnificationX/Y` how much each view pixel is to
    // be stretched. False when the window does not meet the image.
    bool SetScreenView(int width, int height, double metresPerPixel, double lowerY, double leftX);
    // The next line of the screen view into `Line` (ViewWidth x 3 bytes).
    bool ReadLine();
    const std::vector<uint8_t>& Line() const { return m_line; }

    // Writes the bitmap as an ECW image (a JPEG 2000 image for ".jp2") placed with its lower left
    // corner at (leftX, lowerY). When the compressor asks for a larger image, the bitmap is
    // enlarged k = 2, 3 and 4 times and the cell size divided by k, while the enlarged copy stays
    // within 256 MB; false when no attempt succeeded or there is no compressor.
    bool SaveBitmap(const std::string& fileName, const QImage& bitmap, double metresPerPixel, double lowerY,
                    double leftX);

    const std::string& FileName() const { return m_fileName; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitCount() const { return m_bitCount; }
    int64_t BytesPerLine() const { return m_bytesPerLine; }
    int64_t Stride() const { return m_stride; }
    double PixelSize() const { return m_pixelSize; }
    double Xmin() const { return m_xmin; }
    double Ymin() const { return m_ymin; }
    double Xmax() const { return m_xmax; }
    double Ymax() const { return m_ymax; }
    const TecwFileInfo& Info() const { return m_info; }
    // The 24-bit description of the full image (size, 24 bits, 300 dots per inch).
    const TbDraw& RowBuffer() const { return m_rowBuffer; }

    int ViewLeftOffset() const { return m_leftOffset; }
    int ViewTopOffset() const { return m_topOffset; }
    int ViewWidth() const { return m_outputWidth; }
    int ViewHeight() const { return m_outputHeight; }
    double MagnificationX() const { return m_magnificationX; }
    double MagnificationY() const { return m_magnificationY; }
    // The image columns and rows the last screen view covers (both included).
    int ViewFirstColumn() const { return m_viewFirstColumn; }
    int ViewFirstRow() const { return m_viewFirstRow; }
    int ViewLastColumn() const { return m_viewLastColumn; }
    int ViewLastRow() const { return m_viewLastRow; }
    // Ground position of the first column and row of the last screen view.
    double ViewGroundX() const { return m_viewGroundX; }
    double ViewGroundY() const { return m_viewGroundY; }

private:
    const TecwDecoder* m_ecwDecoder = nullptr;
    const TecwDecoder* m_decoder = nullptr; // of the open file
    void* m_view = nullptr;
    std::string m_fileName;
    TecwFileInfo m_info;
    int m_width = 0;
    int m_height = 0;
    int m_bitCount = 0;
    int64_t m_bytesPerLine = 0;
    int64_t m_stride = 0;
    double m_unitFactor = 1;
    double m_pixelSize = 0;
    double m_xmin = 0;
    double m_ymin = 0;
    double m_xmax = 0;
    double m_ymax = 0;
    TbDraw m_rowBuffer;

    int m_leftOffset = 0;
    int m_topOffset = 0;
    int m_outputWidth = 0;
    int m_outputHeight = 0;
    double m_magnificationX = 1;
    double m_magnificationY = 1;
    double m_viewGroundX = 0;
    double m_viewGroundY = 0;
    int m_viewFirstColumn = 0;
    int m_viewFirstRow = 0;
    int m_viewLastColumn = 0;
    int m_viewLastRow = 0;
    std::vector<uint8_t> m_line;
};

// Compresses a bitmap into an ECW image (or JPEG 2000 for ".jp2", target ratio 1) through the
// compression plugin, reading the bitmap line by line. Inert without the plugin.
class TecwCompress {
public:
    TecwCompress();
    ~TecwCompress();
    TecwCompress(const TecwCompress&) = delete;
    TecwCompress& operator=(const TecwCompress&) = delete;

    bool Available() const { return m_client != nullptr; }
    void SetBitmap(const QImage& bitmap);
    void SetWidth(int width);
    // False at once without the plugin or without a positive size; false with `LastError` when
    // the compression does not open; true once it ran.
    bool Compress(const std::string& fileName);

    int LastError() const { return m_lastError; }
    // The line the compressor asked for last.
    int CurrentLine() const { return static_cast<int>(m_line); }
    double TargetRatio = 10;
    double CellSize = 1;
    double LeftX = 0;
    double TopY = 0;
    // Called with 0 on every cancel poll; `Cancel` stops the compression.
    std::function<void(int)> OnProgress;
    bool Cancel = false;

private:
    static bool ReadLineEntry(TecwCompressClient* client, uint32_t line, float** inputBands);
    static bool CancelEntry(TecwCompressClient* client);

    const TecwCompressor* m_compressor = nullptr;
    TecwCompressClient* m_client = nullptr;
    QImage m_bitmap; // 24-bit copy of the source
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_lineBuffer;
    uint32_t m_line = 0;
    int m_lastError = 0;
    std::string m_outputFile;
};

} // namespace ab_ECW
