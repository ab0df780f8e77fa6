// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TbmpMerge.h"

#include "base/NumberFormat.h"
#include "base/nTypes.h"
#include "platform/Canvas.h"
#include "platform/SystemMemory.h"
#include "raster/BitmapPixels.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"
#include "raster/LargeBitmap.h"
#include "raster/nbRead.h"
#include "render/nGobFast.h"
#include "vector/bReadDRA.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Merges calibrated images into one bitmap on a common ground grid. AddFile and RemoveFile keep
// `files` and `tiles` parallel, index for index, maintain the union box, largest depth and finest
// resolution, and finish in SetResolution, which derives the output size from them. Save passes
// Draw a tiny bitmap that only carries the pixel format. Draw checks the size with CanMake, paints
// the images in list order on a 32-bit work image, and converts that to the output format at the
// end, with the first image's palette where the output is indexed.
int64_t RoundedSide(double length, double metresPerPixel) {
    // The negated comparisons also catch NaN. An empty list, whose box is inverted (xmax below
    // xmin), gives side 0 here.
    if (!(metresPerPixel > 0) || !(length > 0))
        return 0;
    const double pixels = std::nearbyint(length / metresPerPixel);
    // Casting a double beyond the int64 range is undefined, so huge sides saturate; CanMake then
    // refuses them.
    return pixels >= 9.2e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(pixels);
}

// 2 (monochrome), 16 or 256 grey levels: the colours an indexed output takes when the first
// image gives no palette of its size.
QList<QRgb> GreyTable(int entries) {
    QList<QRgb> table;
    for (int i = 0; i < entries; ++i) {
        // Integer steps that reach both ends: 16 entries give 0, 17, 34 up to 255, and 2 entries
        // give 0 and 255. A single entry would divide by zero, hence the special case.
        const int level = entries == 1 ? 0 : i * 255 / (entries - 1);
        table.append(qRgb(level, level, level));
    }
    return table;
}

// The palette of the first image: a BMP's own, another kind's through the raster reader front.
void ReadFirstPalette(const std::string& file, ab_Palette::Tbmpalette& palette) {
    // Emptied first, so an image that cannot be read leaves no palette from an earlier Draw and
    // GivePalette falls back to grey.
    palette.Triples.clear();
    if (FileTypeOf(file) == FileTypeBitmap) {
        palette.ReadBmpPalette(file);
        return;
    }
    TbmRead reader;
    if (reader.OpenFile(file) && reader.OpenKind())
        palette.Triples = reader.Palette();
}

// Gives the indexed bitmap the palette when it fits the bitmap's format, else a grey ramp.
void GivePalette(QImage& bitmap, const ab_Palette::Tbmpalette& palette) {
    // Three values per colour: 2 colours make 6, 256 make 768. A monochrome first image in an
    // 8-bit mosaic brings 6 values where 768 are wanted, so the grey ramp is used.
    const size_t wanted = bitmap.format() == QImage::Format_Mono ? 6 : 768;
    if (palette.Triples.size() == wanted) {
        palette.ApplyTo(bitmap);
        return;
    }
    bitmap.setColorTable(GreyTable(bitmap.format() == QImage::Format_Mono ? 2 : 256));
}

// The polygons of the mask drawing as the clip path of the canvas; false when the drawing does
// not open.
bool ClipToMask(platform::PainterCanvas& canvas, const std::string& mask, double left, double top,
                double metresPerPixel) {
    draFileRecPtr reader;
    if (!OpenDrawingFile(reader, mask))
        return false;
    // Alternate filling is even-odd: ground covered by two overlapping mask polygons falls outside
    // the clip.
    canvas.SetPolyFillMode(platform::PolyFillMode::Alternate);
    canvas.BeginPath();
    gobRecPtr object = NewObjectRecord();
    while (ReadDrawingObject(reader.get(), object.get())) {
        if (object->kind == ObjectPolygon)
            DrawObjectFast(canvas, *object, left, top, metresPerPixel);
    }
    canvas.EndPath();
    canvas.SelectClipPath(platform::ClipCombine::Copy);
    CloseDrawingFile(reader);
    return true;
}

} // namespace

// All checks come before the first change to a member, so a refused image leaves the mosaic as it
// was. An image already listed is not looked for and is added a second time.
bool TbmpMerge::AddFile(const std::string& image, const std::string& mask) {
    int32_t w = 0, h = 0, depth = 0;
    const int32_t kind = ImageSizeAndKind(image, w, h, depth);
    if (w <= 0 || h <= 0)
        return false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (kind == FileTypeBitmap) {
        if (!ReadImageCalibration(image, x1, y1, x2, y2, w, h))
            return false;
    } else {
        TbmRead reader;
        if (!reader.OpenFile(image) || !reader.GetExtent(x1, y1, x2, y2) ||
            ImageCalibrationSource == CalibrationNone)
            return false;
    }
    if (!(x2 > x1) || !(y2 > y1))
        return false;
    files.push_back(image);
    bits = std::max(bits, depth);
    // Taken from the width alone: 1000 m across 2000 pixels gives 0.5. The height is not
    // consulted.
    const double imageMetresPerPixel = (x2 - x1) / w;
    xmin = std::min(xmin, x1);
    ymin = std::min(ymin, y1);
    xmax = std::max(xmax, x2);
    ymax = std::max(ymax, y2);
    // Comes after the box and depth are updated, because the size is computed from them. The
    // starting value kNone is so large that the first image sets the resolution; later ones can
    // only make it finer.
    SetResolution(std::min(metresPerPixel, imageMetresPerPixel));
    tiles.push_back(tilerec{x1, y1, x2, y2, imageMetresPerPixel, depth, mask});
    return true;
}

void TbmpMerge::RemoveFile(const std::string& image) {
    const auto found = std::find(files.begin(), files.end(), image);
    if (found != files.end()) {
        // The position is worked out from `files`, so the tile goes first; erasing from `files`
        // would invalidate `found`.
        tiles.erase(tiles.begin() + (found - files.begin()));
        files.erase(found);
    }
    // The box cannot be shrunk in place, so it is rebuilt from the inverted start values. This
    // runs even when the image was not listed, and it replaces a resolution set by hand with the
    // finest of the tiles.
    xmin = ymin = kNone;
    xmax = ymax = -kNone;
    metresPerPixel = kNone;
    bits = 1;
    for (const tilerec& tile : tiles) {
        xmin = std::min(xmin, tile.xmin);
        ymin = std::min(ymin, tile.ymin);
        xmax = std::max(xmax, tile.xmax);
        ymax = std::max(ymax, tile.ymax);
        bits = std::max(bits, tile.bits);
        metresPerPixel = std::min(metresPerPixel, tile.metresPerPixel);
    }
    SetResolution(metresPerPixel);
}

void TbmpMerge::SetResolution(double m) {
    metresPerPixel = m;
    width = RoundedSide(xmax - xmin, m);
    height = RoundedSide(ymax - ymin, m);
    // Each side can reach 2^63 - 1, so the product, even times 3, still fits in 128 bits. 1000 x
    // 1000 pixels give 125000 bytes at 1 bit, 1000000 at 8 and 3000000 otherwise.
    const unsigned __int128 pixels = static_cast<unsigned __int128>(width) * static_cast<unsigned __int128>(height);
    unsigned __int128 bytes = bits == 1 ? pixels / 8 : bits == 8 ? pixels : pixels * 3;
    const unsigned __int128 most = std::numeric_limits<uint64_t>::max();
    size = static_cast<uint64_t>(std::min(bytes, most));
}

bool TbmpMerge::HasMask(int index) const {
    return index >= 0 && index < static_cast<int>(tiles.size()) && !tiles[static_cast<size_t>(index)].mask.empty();
}

QImage::Format TbmpMerge::OutputFormat() const {
    if (bits == 1)
        return QImage::Format_Mono;
    if (bits == 8)
        return QImage::Format_Indexed8;
    // Depths between 1 and 8, such as 4, also end here, matching the three bytes per pixel counted
    // in SetResolution.
    return QImage::Format_RGB888;
}

bool TbmpMerge::CanMake(int64_t w, int64_t h, QImage::Format format) {
    constexpr int64_t kLongestSide = std::numeric_limits<int32_t>::max();
    if (w < 1 || h < 1 || w > kLongestSide || h > kLongestSide)
        return false;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const unsigned __int128 pixels = static_cast<unsigned __int128>(w) * static_cast<unsigned __int128>(h);
    // The output itself, the 32-bit work image the images are painted on and the layer that
    // clears white pixels.
    const unsigned __int128 bytes = pixels * static_cast<unsigned>(depth) / 8 + pixels * 8;
    uint64_t room = platform::AvailablePhysicalMemory();
    // A reading of 0 is taken as unknown, and 2 GiB is assumed.
    if (room == 0)
        room = uint64_t{1} << 31;
    return bytes <= room;
}

bool TbmpMerge::Draw(QImage& bitmap) {
    if (files.empty())
        return false;
    // The incoming bitmap supplies only its format; its size and pixels are replaced.
    const QImage::Format format = bitmap.format() == QImage::Format_Invalid ? OutputFormat() : bitmap.format();
    if (!CanMake(width, height, format))
        return false;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    QImage work(w, h, QImage::Format_RGB32);
    if (work.isNull())
        return false;
    work.fill(Qt::white);
    // With transparent white each image is painted on a clear layer first, its white pixels
    // cleared, and the layer laid over what the earlier images left.
    QImage layer;
    if (transparentWhite) {
        layer = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull())
            return false;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        QImage& target = transparentWhite ? layer : work;
        if (transparentWhite)
            layer.fill(Qt::transparent);
        {
            // The inner block ends the canvas before the layer's pixels are edited and before
            // another painter opens on the work image.
            platform::PainterCanvas canvas(&target);
            // The mask is placed with the mosaic's left, top and resolution, not the image's own.
            // An image whose mask does not open is left out, rather than painted unmasked.
            if (HasMask(static_cast<int>(i)) && !ClipToMask(canvas, tiles[i].mask, xmin, ymax, metresPerPixel))
                continue;
            std::unique_ptr<TLargeBitmap> view = BeginImageView(canvas, files[i], platform::CanvasRect{0, 0, w, h},
                                                                xmin, ymin, xmax, ymax, metresPerPixel);
            if (view) {
                view->OpaqueCopy = true;
                EndImageView(canvas, view);
            }
            canvas.RemoveClip();
        }
        if (!transparentWhite)
            continue;
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
            // Only exact opaque white is cleared; 0xFFFEFEFE stays. Zero is fully transparent in
            // the premultiplied format, so earlier images show through.
            for (int x = 0; x < w; ++x)
                if (line[x] == 0xFFFFFFFFu)
                    line[x] = 0;
        }
        QPainter painter(&work);
        painter.drawImage(0, 0, layer);
    }
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8) {
        QImage indexed(w, h, format);
        if (indexed.isNull())
            return false;
        ReadFirstPalette(files.front(), palette);
        GivePalette(indexed, palette);
        // `indexed` has served only to carry the colour table; the conversion makes a new image
        // matched to that table, without dithering.
        indexed = work.convertToFormat(format, indexed.colorTable(), Qt::ThresholdDither | Qt::AvoidDither);
        if (indexed.isNull())
            return false;
        bitmap = std::move(indexed);
        return true;
    }
    bitmap = work.convertToFormat(format);
    return !bitmap.isNull();
}

bool TbmpMerge::Save(const std::string& target) {
    if (files.empty())
        return false;
    QImage bitmap(1, 1, OutputFormat());
    if (!Draw(bitmap))
        return false;
    TbmRead writer;
    return writer.SaveBitmap(bitmap, target, xmin, ymin, xmax, ymax, metresPerPixel, calibrationMode);
}

std::string MosaicSizeText(uint64_t bytes) {
    // Exactly 1048576 bytes still reads "1024.00 Kb"; 1572864 reads "1.50 Mb".
    if (bytes <= 1048576)
        return FormatFixed(static_cast<double>(bytes) / 1024, 2) + " Kb";
    return FormatFixed(static_cast<double>(bytes) / 1048576, 2) + " Mb";
}
