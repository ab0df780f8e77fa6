// SPDX-License-Identifier: GPL-3.0-or-later
// The calibrated bitmap: loading, saving, calibration, rescaling, cropping and polygon masks.
#include "raster/nbBitmap.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "platform/ByteOrder.h"
#include "platform/Canvas.h"
#include "platform/DibRows.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/ParallelogramBlit.h"
#include "raster/BitmapPixels.h"
#include "raster/ImageCalibration.h"
#include "render/nGobFast.h"
#include "vector/bReadDRA.h"
#include "vector/bgeom.h"

#include <QImageReader>

#include <cmath>

namespace {

// Enough for a 16,000 x 16,000 colour bitmap; the reader's own limit would refuse far smaller
// images than the program works on.
constexpr int kBitmapAllocationMegabytes = 1024;

int Rounded(double value) {
    const double rounded = std::nearbyint(value);
    return rounded >= 0 && rounded <= INT32_MAX ? static_cast<int>(rounded) : -1;
}

// The bit count a bitmap file stores its pixels with; 0 when its header cannot be read. 16-bit
// pixels whose colour masks give green six bits (5-6-5) count as 565.
constexpr int kBits565 = 565;
constexpr uint32_t kCompressionBitfields = 3;
constexpr uint32_t kGreenMask565 = 0x07E0;

int StoredBitCount(const std::string& file) {
    platform::FileHandle handle(file, platform::OpenMode::Read);
    uint8_t bytes[34] = {};
    if (!handle || platform::ReadHandleAt(handle.Get(), bytes, 34, 0) != 34)
        return 0;
    const int bits = platform::ReadU16LE(bytes + 28);
    uint8_t green[4] = {};
    // The masks follow a 40-byte header, and stand at the same place inside the later ones.
    if (bits == 16 && platform::ReadU32LE(bytes + 30) == kCompressionBitfields &&
        platform::ReadHandleAt(handle.Get(), green, 4, 58) == 4 &&
        platform::ReadU32LE(green) == kGreenMask565)
        return kBits565;
    return bits;
}

// The systems on which a 1-bit bitmap whose first palette entry is white showed inverted.
bool InvertsMonochromeBitmaps() {
    const int32_t version = nOS::OS().VersionCode;
    return version == 95 || version == 98 || version == 99;
}

} // namespace

Tmapbits::Tmapbits() : m_reader(std::make_unique<TbmRead>()) {}

Tmapbits::~Tmapbits() = default;

void Tmapbits::Recompute() {
    m_right = m_left + width() * m_metresPerPixel;
    m_top = m_bottom + height() * m_metresPerPixel;
}

void Tmapbits::Replace(QImage image) {
    QImage::operator=(std::move(image));
    Recompute();
}

void Tmapbits::SetLeft(double x) {
    m_left = x;
    m_right = m_left + width() * m_metresPerPixel;
}

void Tmapbits::SetBottom(double y) {
    m_bottom = y;
    m_top = m_bottom + height() * m_metresPerPixel;
}

void Tmapbits::SetMetresPerPixel(double metresPerPixel) {
    m_metresPerPixel = metresPerPixel;
    Recompute();
}

bool Tmapbits::SetKindFromExtension(const std::string& extension) {
    if (!m_reader->SetKindFromExtension(extension))
        return false;
    m_kind = m_reader->Kind();
    return true;
}

void Tmapbits::LoadImage(const std::string& file) {
    if (!ProgressPoll())
        return;
    m_fileName = file;
    m_error.clear();
    m_loadFailed = false;
    m_calibrated = false;
    const int32_t named = FileTypeOf(file);
    if (named != 0)
        m_kind = named;
    ProgressStage("Loading image");

    bool headerPlaced = false;
    if (m_kind == FileTypeBitmap) {
        QImageReader reader(QString::fromStdString(platform::NativePath(file)), "BMP");
        reader.setAllocationLimit(kBitmapAllocationMegabytes);
        QImage image = reader.read();
        if (image.isNull()) {
            m_loadFailed = true;
            m_error = file + ": " + reader.errorString().toStdString();
            return;
        }
        // The file's own depth is kept, so that a saved copy has it too.
        const int stored = StoredBitCount(file);
        switch (stored) {
        case 16:
            image = image.convertToFormat(QImage::Format_RGB555);
            break;
        case kBits565:
            image = image.convertToFormat(QImage::Format_RGB16);
            break;
        case 24:
            image = image.convertToFormat(QImage::Format_RGB888);
            break;
        default:
            break;
        }
        Replace(std::move(image));
        m_bitsPerPixel = stored == kBits565 ? 16 : platform::DibBitsOf(*this);
        InvertOneBit = false;
        if (m_bitsPerPixel == 1 && InvertsMonochromeBitmaps()) {
            platform::FileHandle handle(file, platform::OpenMode::Read);
            uint8_t blue = 0;
            InvertOneBit = handle && platform::ReadHandleAt(handle.Get(), &blue, 1, 54) == 1 && blue == 255;
        }
        m_reader->InvertOneBit = InvertOneBit;
        m_left = 0;
        m_bottom = 0;
        m_metresPerPixel = 1;
        Recompute();
    } else {
        // One reader serves one file: a bitmap loaded again takes a new one, told the kind set
        // before. (A reader that has read no file yet keeps what it was given, a palette file
        // among it.)
        if (!m_reader->Path().empty()) {
            auto reader = std::make_unique<TbmRead>();
            if (m_kind != 0)
                reader->SetKindFromExtension(FileTypeExtension(m_kind));
            m_reader = std::move(reader);
        }
        m_reader->InvertOneBit = InvertOneBit;
        QImage image;
        const bool loaded = m_reader->OpenFile(file) && m_reader->LoadInto(image);
        QImage::operator=(std::move(image));
        double xmin = 0, ymin = 0, xmax = width(), ymax = height();
        if (loaded && m_reader->GetExtent(xmin, ymin, xmax, ymax) && m_reader->Width() > 0) {
            m_metresPerPixel = (xmax - xmin) / m_reader->Width();
            m_left = xmin;
            m_bottom = ymin;
            headerPlaced = ImageCalibrationSource == CalibrationHeader;
        } else {
            m_loadFailed = true;
            m_error =
                m_reader->ErrorText().empty() ? file + ": the image cannot be loaded" : m_reader->ErrorText();
        }
        Recompute();
        m_bitsPerPixel = m_reader->BitsPerPixel();
    }
    if (m_loadFailed)
        return;
    switch (m_kind) {
    case FileTypeIdrisiRaster:
    case FileTypeIdrisiImage:
    case FileTypeOrthoquad:
    case FileTypeEcw:
    case FileTypeJpeg2000:
    case FileTypeMrSid:
        m_calibrated = true;
        break;
    default:
        // A TIFF placed by its GeoTIFF tags is placed by its own header too.
        if (headerPlaced)
            m_calibrated = true;
        else
            ReadCalibration();
    }
}

bool Tmapbits::SaveImage(const std::string& file, int mode) {
    m_reader->InvertOneBit = InvertOneBit;
    const bool saved =
        m_reader->SaveBitmap(*this, file, m_left, m_bottom, m_right, m_top, m_metresPerPixel, mode);
    m_error = saved ? std::string() : m_reader->ErrorText();
    return saved;
}

void Tmapbits::ReadCalibration() {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    m_calibrated = ReadImageCalibration(m_fileName, xmin, ymin, xmax, ymax, width(), height());
    if (m_calibrated && width() > 0) {
        m_metresPerPixel = (xmax - xmin) / width();
        m_left = xmin;
        m_bottom = ymin;
        Recompute();
    }
}

void Tmapbits::ClearCalibration() {
    m_left = 0;
    m_bottom = 0;
    m_metresPerPixel = 1;
    Recompute();
    m_calibrated = false;
}

bool Tmapbits::SaveWorldFile() {
    return SaveImageCalibration(m_fileName, true, m_left, m_bottom, m_right, m_top, m_metresPerPixel);
}

bool Tmapbits::SaveCalibrationIni(const std::string& iniFile) {
    // The file is replaced whole, as deleting it first and writing it key by key could leave
    // none behind.
    const std::string text = "[calibration]\r\nx1=" + FormatFixed(m_left, 6) +
                             "\r\ny1=" + FormatFixed(m_bottom, 6) +
                             "\r\nmetres per pixel=" + FormatFixed(m_metresPerPixel, 6) +
                             "\r\nwidth=" + std::to_string(width()) + "\r\n";
    return platform::ReplaceFileContent(iniFile, text);
}

void Tmapbits::LoadCalibrationIni(const std::string& iniFile) {
    m_left = IniReal(iniFile, "calibration", "x1");
    m_bottom = IniReal(iniFile, "calibration", "y1");
    m_metresPerPixel = IniReal(iniFile, "calibration", "metres per pixel");
    const int32_t storedWidth = IniColour(iniFile, "calibration", "width");
    // A file without a width (read as -1) says nothing of the width it was made for.
    if (storedWidth > 0 && storedWidth != width() && width() > 0)
        m_metresPerPixel = storedWidth * m_metresPerPixel / width();
    Recompute();
}

bool Tmapbits::Rescale(double factor) {
    if (!ProgressPoll() || isNull())
        return false;
    const int newWidth = Rounded(width() * factor), newHeight = Rounded(height() * factor);
    if (newWidth < 1 || newHeight < 1)
        return false;
    QImage scaled(newWidth, newHeight, format());
    if (scaled.isNull())
        return false;
    scaled.setColorTable(colorTable());
    const QPointF corners[3] = {{0, 0}, {double(newWidth), 0}, {0, double(newHeight)}};
    if (!platform::ParallelogramBlit(scaled, corners, *this, rect()))
        return false;
    m_metresPerPixel = (m_right - m_left) / newWidth;
    Replace(std::move(scaled));
    return true;
}

bool Tmapbits::Crop(double leftX, double lowerY, double rightX, double upperY) {
    if (!ProgressPoll() || isNull() || !(m_metresPerPixel > 0))
        return false;
    const auto column = [this](double x) { return std::nearbyint((x - m_left) / m_metresPerPixel); };
    const auto row = [this](double y) { return std::nearbyint((m_top - y) / m_metresPerPixel); };
    const double firstColumn = std::max(0.0, column(leftX));
    const double firstRow = std::max(0.0, row(upperY));
    const double lastColumn = std::min(double(width()), column(rightX));
    const double lastRow = std::min(double(height()), row(lowerY));
    if (!(lastColumn > firstColumn && lastRow > firstRow))
        return false;
    const QRect kept(static_cast<int>(firstColumn), static_cast<int>(firstRow),
                     static_cast<int>(lastColumn - firstColumn), static_cast<int>(lastRow - firstRow));
    QImage cut = copy(kept);
    if (cut.isNull())
        return false;
    // The new edges are those of the pixels kept, which a box off the pixel grid only rounds to.
    const double top = m_top;
    m_left += kept.x() * m_metresPerPixel;
    m_bottom = top - (kept.y() + kept.height()) * m_metresPerPixel;
    Replace(std::move(cut));
    return true;
}

bool Tmapbits::PolygonMask(const std::string& drawingFile, bool inside) {
    if (!ProgressPoll() || isNull())
        return false;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    if (!DrawingFileExtents(drawingFile, xmin, ymin, xmax, ymax) ||
        !BoxesOverlap(xmin, ymin, xmax, ymax, m_left, m_bottom, m_right, m_top))
        return false;
    draFileRecPtr reader;
    if (!OpenDrawingFile(reader, drawingFile))
        return false;

    // The polygons are filled white on black in a mask as large as the bitmap; the bitmap then
    // takes white wherever the mask is white, in its own pixel format.
    QImage mask(size(), QImage::Format_RGB32);
    if (mask.isNull())
        return false;
    mask.fill(Qt::black);
    {
        platform::PainterCanvas canvas(&mask);
        canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null});
        canvas.SelectBrush(platform::BrushSpec{});
        canvas.SetPolyFillMode(platform::PolyFillMode::Alternate);
        canvas.BeginPath();
        if (!inside) {
            const platform::CanvasPoint outline[4] = {
                {0, 0}, {width(), 0}, {width(), height()}, {0, height()}};
            canvas.Polygon(outline, 4);
        }
        gobRecPtr object = NewObjectRecord();
        while (ReadDrawingObject(reader.get(), object.get())) {
            if (object->kind == ObjectPolygon)
                DrawObjectFast(canvas, *object, m_left, m_top, m_metresPerPixel);
        }
        canvas.EndPath();
        canvas.FillPath();
    }
    CloseDrawingFile(reader);
    const int white =
        bitmappixels::IsIndexed(*this) ? bitmappixels::NearestIndexOf(*this, qRgb(255, 255, 255)) : 0;
    for (int y = 0; y < height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < width(); ++x)
            if (qRed(line[x]) != 0)
                bitmappixels::SetPixelValue(*this, x, y, qRgb(255, 255, 255), white);
    }
    if (!inside)
        Crop(xmin, ymin, xmax, ymax);
    return true;
}

bool Tmapbits::ClipToPolygons(const std::string& drawingFile) {
    return PolygonMask(drawingFile, false);
}

bool Tmapbits::MaskPolygons(const std::string& drawingFile) {
    return PolygonMask(drawingFile, true);
}
