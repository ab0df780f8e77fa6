// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileDescription.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nUtils.h"
#include "formats/breadNTF.h"
#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafilePlayer.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"
#include "raster/ab_Tiff2.h"
#include "raster/nbRead.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cmath>
#include <map>
#include <vector>

namespace {

// Answers two requests that arrive through an ini-style request file: one lists what a file holds
// as lines of text, the other paints a small picture of it. Both go through DescribeFile, which
// picks a describer by file extension; a null canvas means measuring only, a canvas means drawing
// as well. The details request stores the file's extent in the request file, and the preview
// request takes its scale and position from there, so details have to run before a preview.
// Describers that cannot read their file leave the lines empty and the extent unknown.
constexpr const char* kSection = "process";
constexpr const char* kExtentSection = "extent";
// Marks an edge nobody has set. The minima start at +9.9e32 and the maxima at -9.9e32, so the
// first object's box replaces all four through std::min and std::max.
constexpr double kNoExtent = 9.9e32;

// The extent and scale of one request.
struct Extent {
    double xmin = kNoExtent, ymin = kNoExtent, xmax = -kNoExtent, ymax = -kNoExtent;
    double metresPerPixel = 0;
    // Testing xmin alone is enough as long as the describers set all four edges together.
    bool Known() const { return xmin < kNoExtent; }
};

// Where a drawing goes: the square picture, the extent at its lower left and ground units per
// pixel.
struct Canvas {
    QPainter* painter = nullptr;
    int side = 0;
    double xmin = 0, ymin = 0, scale = 1;
    // Ground y grows upwards and pixel y downwards, hence the subtraction from side. With xmin and
    // ymin 0, scale 2 and side 100, the ground point (50, 20) lands on pixel (25, 90).
    QPointF Pixel(double x, double y) const {
        return {std::round((x - xmin) / scale), side - std::round((y - ymin) / scale)};
    }
};

// A missing key reads as "none", the word DescribeFileRequest tests for. A missing "preview" or
// "readable" therefore counts as neither "no" nor "yes".
std::string RequestText(const std::string& requestFile, const std::string& key) {
    std::string value;
    IniTextOr(requestFile, kSection, key, value, "none");
    return value;
}

// Gives the part after the last dot in lower case, so "Map.TIF" yields "tif". The folder is cut
// off first, since a dot in a folder name must not count. A name without a dot yields an empty
// text, which matches no kind.
std::string Extension(const std::string& fileName) {
    const std::string name = FileNameOf(fileName);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : LowerText(name.substr(dot + 1));
}

bool IsImage(const std::string& extension) {
    return extension == "bmp" || extension == "tif" || extension == "jpg" || extension == "rst" ||
           extension == "doq";
}

// Bitmaps and TIFF files carry their depth and a size that can read as 0; JPEG, Idrisi and
// orthophoto images give only the depth they are delivered in.
bool GivesOnlyDepth(const std::string& extension) {
    return extension == "jpg" || extension == "rst" || extension == "doq";
}

// The whole image: bitmaps and JPEG images through the image library, the others through the
// raster reader front.
QImage LoadImage(const std::string& fileName, const std::string& extension) {
    if (extension == "bmp" || extension == "jpg") {
        QImageReader reader(QString::fromStdString(fileName));
        // A failed read gives a null image, which DrawOverExtent skips; the raster branch below
        // returns an empty QImage for the same reason.
        return reader.read();
    }
    QImage image;
    TbmRead reader;
    reader.OpenFile(fileName);
    if (!reader.LoadInto(image))
        return {};
    return image;
}

// Draws the image or metafile over its extent in the square.
void DrawOverExtent(const Canvas& canvas, const Extent& extent, const QImage& image) {
    if (image.isNull())
        return;
    // The top left corner pairs xmin with ymax, because the largest ground y is the highest row of
    // the picture. The image is stretched to the rectangle, whatever its own pixel size.
    const QPointF topLeft = canvas.Pixel(extent.xmin, extent.ymax);
    const QPointF bottomRight = canvas.Pixel(extent.xmax, extent.ymin);
    canvas.painter->drawImage(QRectF(topLeft, bottomRight), image);
}

bool IsDrawingFile(const std::string& extension) {
    return extension == "dra" || extension == "dxf" || extension == "shp" || extension == "loc" ||
           extension == "mif" || extension == "qbb";
}

// The lines an image gives, its extent and calibration kind; the image drawn when asked.
void DescribeImage(const std::string& fileName, const std::string& extension, const Canvas* canvas,
                   std::vector<std::string>& lines, Extent& extent, int& width, std::string& calibration) {
    int32_t imageWidth = 0, height = 0, bits = 0;
    ImageSizeAndKind(fileName, imageWidth, height, bits);
    width = imageWidth;
    // A size of 0 is reported only for bitmaps and TIFF files; for the other images it is no sign
    // of a bad file.
    if (!GivesOnlyDepth(extension) && (imageWidth == 0 || height == 0))
        lines.push_back("INVALID DIMENSION");
    lines.push_back("width: " + std::to_string(imageWidth) + " pixels");
    lines.push_back("height: " + std::to_string(height) + " pixels");
    if (GivesOnlyDepth(extension))
        lines.push_back("colour depth: " + std::to_string(bits) + " bits");
    else if (bits == 1)
        lines.push_back("colour depth: mono");
    else if (bits == 8)
        lines.push_back("colours: 256");
    else
        lines.push_back("colour depth: " + std::to_string(bits) + " bits");
    if (extension == "tif") {
        ab_Tiff2::TreadTiff tiff;
        tiff.Open(fileName);
        lines.push_back("compression: " + tiff.CompressionName());
    }
    if (imageWidth > 0 && height > 0) {
        // Measured into a separate extent, so that a result with neither a scale nor a positive
        // width leaves the caller's extent unknown.
        Extent found;
        found.metresPerPixel = ImageExtent(fileName, found.xmin, found.ymin, found.xmax, found.ymax);
        if (found.metresPerPixel > 0 || found.xmax > found.xmin)
            extent = found;
        // The calibration kind is not handed back by ImageExtent but read from
        // ImageCalibrationSource, so keep this switch directly behind that call. Any other kind
        // leaves the text empty, and AddCalibration then writes no line for it.
        switch (ImageCalibrationSource) {
        case CalibrationHeader:
            calibration = "GeoTiff calibration";
            break;
        case CalibrationWorldFile:
            calibration = "world file: " + WorldFileName(fileName);
            break;
        case CalibrationTrailer:
            calibration = "Kartolo calibration";
            break;
        default:
            break;
        }
    }
    // The image is placed by the extent just measured, while the canvas scale comes from the
    // extent stored earlier. The pixels are loaded only here, so a details request never decodes
    // the whole image through LoadImage.
    if (canvas != nullptr && extent.Known())
        DrawOverExtent(*canvas, extent, LoadImage(fileName, extension));
}

// A metafile's size in pixels; its extent is 0 to its width and height.
void DescribeMetafile(const std::string& fileName, const Canvas* canvas, std::vector<std::string>& lines,
                      Extent& extent, int& width) {
    platform::EnhancedMetafile metafile;
    std::string message;
    // On failure width stays 0 and the extent unknown, so the file gives no lines at all.
    if (!metafile.LoadFromFile(fileName, message))
        return;
    width = metafile.PixelWidth();
    const int height = metafile.PixelHeight();
    lines.push_back("Width: " + std::to_string(width));
    lines.push_back("Height: " + std::to_string(height));
    if (width <= 0 || height <= 0)
        return;
    // An extent from 0 to the pixel width is what AddCalibration recognises as "not calibrated",
    // which is the wanted answer for a metafile.
    extent.xmin = 0;
    extent.ymin = 0;
    extent.xmax = width;
    extent.ymax = height;
    if (canvas == nullptr)
        return;
    const QPointF topLeft = canvas->Pixel(0, height);
    const QPointF bottomRight = canvas->Pixel(width, 0);
    // The metafile is rendered at the size it will cover in the square rather than at its own
    // size, which avoids scaling a finished bitmap. A very flat or narrow one can round to no
    // pixels and is then left out.
    const QSize size = QRectF(topLeft, bottomRight).toRect().size();
    if (size.width() > 0 && size.height() > 0)
        DrawOverExtent(*canvas, extent, platform::RenderMetafile(metafile, size.width(), size.height()));
}

// Expects kind 1 (line), 2 (polygon) or 3 (point); both callers filter for these and for a count
// above 0. Pen and brush are those already set on the painter.
void DrawObject(const Canvas& canvas, const gobRec& object) {
    if (object.kind == 3) {
        // Each node becomes its own dot with a radius of 2 pixels, independent of the scale.
        for (const gobNodeRec* node = object.first.get(); node != nullptr; node = node->next.get())
            canvas.painter->drawEllipse(canvas.Pixel(node->x.ToDouble(), node->y.ToDouble()), 2, 2);
        return;
    }
    QPainterPath path;
    // Odd-even filling turns a polygon part lying inside another into a hole.
    path.setFillRule(Qt::OddEvenFill);
    bool startPart = true;
    for (const gobNodeRec* node = object.first.get(); node != nullptr; node = node->next.get()) {
        const QPointF at = canvas.Pixel(node->x.ToDouble(), node->y.ToDouble());
        if (startPart)
            path.moveTo(at);
        else
            path.lineTo(at);
        // The pen-up flag sits on the last node of a part, so it takes effect on the node after
        // it. With five nodes and the flag on the third, nodes 1 to 3 form one part and nodes 4
        // and 5 the next. A polygon part is closed here, before the next moveTo begins a new one.
        startPart = (node->flag & NodePenUp) != 0;
        if (startPart && object.kind == 2)
            path.closeSubpath();
    }
    if (object.kind == 2) {
        // Closes the last part when its final node carries no pen-up flag.
        path.closeSubpath();
        canvas.painter->drawPath(path);
    } else {
        // Strokes only: drawPath would also fill the open line with the brush.
        canvas.painter->strokePath(path, canvas.painter->pen());
    }
}

// The lines, polygons and points of a drawing file drawn into the square.
void DrawObjects(const std::string& fileName, const Canvas& canvas) {
    Tvector front;
    if (!front.Open(fileName))
        return;
    // One record is reused for every read, so nothing may keep a pointer into it past the next
    // ReadObject.
    gobRecPtr object = NewObjectRecord();
    while (front.ReadObject(object.get())) {
        if (object->kind >= 1 && object->kind <= 3 && object->count > 0)
            DrawObject(canvas, *object);
    }
    front.Close();
}

// NTF products whose objects make a useful picture: Land-Line, OSCAR and the contours.
bool NtfProductDrawn(int product) {
    return product == 3 || product == 4 || product == 8 || product == 14;
}

// The product's name and the area of the file; its objects drawn for the products above.
void DescribeNtf(const std::string& fileName, const Canvas* canvas, std::vector<std::string>& lines,
                 Extent& extent, int& product) {
    // A file that is not recognised leaves product at 0, which NtfProductDrawn refuses, so no
    // preview is offered for it either.
    if (!NtfRecognise(fileName))
        return;
    product = NtfProductCode(fileName);
    std::string name;
    NtfProductName(product, name);
    lines.push_back(name);
    Extent found;
    // The edges go to a local extent first: a failed call or an empty width must not leave
    // half-set values in the caller's extent.
    if (NtfExtents(fileName, found.xmin, found.ymin, found.xmax, found.ymax) && found.xmin < found.xmax)
        extent = found;
    if (canvas != nullptr && NtfProductDrawn(product))
        DrawObjects(fileName, *canvas);
}

// Object counts and the extent of lines, polygons and points; the objects drawn when asked.
void DescribeDrawing(const std::string& fileName, const Canvas* canvas, std::vector<std::string>& lines,
                     Extent& extent) {
    Tvector front;
    if (!front.Open(fileName))
        return;
    std::map<int, int> counts;
    gobRecPtr object = NewObjectRecord();
    while (front.ReadObject(object.get())) {
        const int kind = object->kind;
        ++counts[kind];
        // Every object is counted, but only lines, polygons and points with nodes widen the extent
        // or are drawn. The box is taken from the record itself, not worked out from its nodes.
        if (kind >= 1 && kind <= 3 && object->count > 0) {
            extent.xmin = std::min(extent.xmin, object->xmin.ToDouble());
            extent.ymin = std::min(extent.ymin, object->ymin.ToDouble());
            extent.xmax = std::max(extent.xmax, object->xmax.ToDouble());
            extent.ymax = std::max(extent.ymax, object->ymax.ToDouble());
            if (canvas != nullptr)
                DrawObject(*canvas, *object);
        }
    }
    front.Close();
    int others = 0;
    for (const auto& [kind, count] : counts) {
        // Kinds 4 and 20 are named here yet have no row below, so they are neither listed nor
        // added to "others". A kind given its own row must be added here too, or it would be
        // counted twice.
        const bool named = (kind >= 1 && kind <= 4) || kind == 13 || kind == 14 || kind == 18 || kind == 20;
        if (!named)
            others += count;
    }
    // Indexing the map adds a zero entry for a kind that did not occur; the test for counts above
    // 0 then drops its row.
    const std::pair<const char*, int> rows[] = {{"polygons: ", counts[2]}, {"lines: ", counts[1]},
                                                {"points: ", counts[3]},   {"tiles: ", counts[13]},
                                                {"files: ", counts[18]},   {"others: ", others}};
    for (const auto& [label, count] : rows) {
        if (count > 0)
            lines.push_back(label + std::to_string(count));
    }
    if (counts[14] > 0)
        lines.push_back("embedded style set");
}

void DescribeProject(const std::string& fileName, std::vector<std::string>& lines) {
    const std::pair<const char*, const char*> rows[] = {
        {"Project type: ", "type"}, {"Title: ", "title"}, {"Author: ", "author"}};
    // All three rows are written even when the project lacks the key; the label then stands alone.
    for (const auto& [label, key] : rows) {
        std::string value;
        IniTextOr(fileName, "Project", key, value, "");
        lines.push_back(label + value);
    }
}

// The lines of the file and its extent; with a canvas, also its picture.
struct Description {
    std::vector<std::string> lines;
    Extent extent;
    int imageWidth = 0;
    std::string calibration;
    int ntfProduct = 0;
};

// The extension alone decides the describer. An unknown one returns the default description: no
// lines and an unknown extent.
Description DescribeFile(const Canvas* canvas, const std::string& fileName) {
    Description description;
    const std::string extension = Extension(fileName);
    if (IsImage(extension))
        DescribeImage(fileName, extension, canvas, description.lines, description.extent,
                      description.imageWidth, description.calibration);
    else if (IsDrawingFile(extension))
        DescribeDrawing(fileName, canvas, description.lines, description.extent);
    else if (extension == "geo")
        DescribeProject(fileName, description.lines);
    else if (extension == "ntf")
        DescribeNtf(fileName, canvas, description.lines, description.extent, description.ntfProduct);
    else if (extension == "emf")
        DescribeMetafile(fileName, canvas, description.lines, description.extent, description.imageWidth);
    return description;
}

// Appends the calibration lines after the description's own; an unknown extent adds nothing.
void AddCalibration(const Description& description, bool readable, std::vector<std::string>& lines) {
    const Extent& extent = description.extent;
    if (!extent.Known())
        return;
    // An extent that starts at 0 and is as wide as the image has pixels is merely the pixel grid:
    // an 800 pixel image running from 0 to 800 has no ground position.
    if (extent.xmin == 0 && extent.xmax == description.imageWidth) {
        lines.push_back("not calibrated");
        return;
    }
    if (readable) {
        lines.push_back("");
        lines.push_back("Calibration");
    } else {
        lines.push_back("*Calibration");
    }
    lines.push_back("Min X: " + FormatFixed(extent.xmin, 2));
    lines.push_back("Min Y: " + FormatFixed(extent.ymin, 2));
    lines.push_back("Max X: " + FormatFixed(extent.xmax, 2));
    lines.push_back("Max Y: " + FormatFixed(extent.ymax, 2));
    // The scale stays 0 for drawings, NTF files and metafiles, which have no pixel size on the
    // ground.
    if (extent.metresPerPixel != 0)
        lines.push_back("metres per pixel: " + FormatFixed(extent.metresPerPixel, 4));
    if (!description.calibration.empty())
        lines.push_back(description.calibration);
}

// The order of the tests matters. TIFF, JPEG, Idrisi and orthophoto images are offered even when
// "preview" is "no", projects and undrawn NTF products are refused whatever it says, and the rest,
// bitmaps included, follow the request.
bool PreviewOffered(const std::string& extension, const std::string& preview, int ntfProduct) {
    if (extension == "tif" || GivesOnlyDepth(extension))
        return true;
    if (extension == "geo" || (extension == "ntf" && !NtfProductDrawn(ntfProduct)))
        return false;
    return preview != "no";
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failure leaves
// earlier results intact. A failed write also makes commit return false, which is why the single
// writes go unchecked.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const std::string& line : lines) {
        file.write(line.data(), static_cast<qint64>(line.size()));
        file.write("\n", 1);
    }
    return file.commit();
}

// Shared by both requests, since the preview finds the extent only under the same key. Files of
// the same name in different folders share one entry, and the later details request wins.
std::string ExtentKey(const std::string& fileName) {
    return FileNameOf(fileName);
}

} // namespace

bool DescribeFileRequest(const std::string& requestFile) {
    const std::string fileName = RequestText(requestFile, "file name");
    const std::string results = RequestText(requestFile, "results");
    if (fileName == "none" || results == "none")
        return false;
    const Description description = DescribeFile(nullptr, fileName);
    std::vector<std::string> lines = description.lines;
    AddCalibration(description, RequestText(requestFile, "readable") == "yes", lines);
    if (PreviewOffered(Extension(fileName), RequestText(requestFile, "preview"), description.ntfProduct))
        lines.push_back("+");
    const bool written = WriteLines(results, lines);
    const Extent& extent = description.extent;
    // Written even when the extent is unknown: the 9.9e32 marker replaces any older entry, and
    // DrawPreviewRequest recognises it and refuses.
    IniWriteText(requestFile, kExtentSection, ExtentKey(fileName),
                 FormatFixed(extent.xmin, 6) + "," + FormatFixed(extent.ymin, 6) + "," +
                     FormatFixed(extent.xmax, 6) + "," + FormatFixed(extent.ymax, 6));
    FlushIniCache();
    return written;
}

// The caller supplies an allocated picture, which is neither resized nor cleared here. The scale
// follows "width" from the request, so the picture should have that side.
bool DrawPreviewRequest(const std::string& requestFile, QImage& picture) {
    const std::string fileName = RequestText(requestFile, "file name");
    int32_t width = 0;
    if (picture.isNull() || !ParseInteger(RequestText(requestFile, "width"), width) || width <= 0)
        return false;
    std::string stored;
    IniTextOr(requestFile, kExtentSection, ExtentKey(fileName), stored, "");
    std::vector<double> edges;
    size_t start = 0;
    // Splits the stored text at the commas. Going on to a fifth value lets the count check below
    // reject a surplus. A missing entry yields one empty piece, which ParseReal refuses, so a
    // preview without earlier details ends here.
    while (start <= stored.size() && edges.size() < 5) {
        const size_t comma = std::min(stored.find(',', start), stored.size());
        double value = 0;
        if (!ParseReal(stored.substr(start, comma - start), value))
            return false;
        edges.push_back(value);
        start = comma + 1;
    }
    if (edges.size() != 4 || !(edges[0] < kNoExtent))
        return false;
    // The longer side decides: an extent of 200 by 100 ground units in a 100 pixel square gives 2
    // units per pixel.
    const double scale = std::max(edges[2] - edges[0], edges[3] - edges[1]) / width;
    // Written as a negation so that NaN is refused too. An extent of a single point has scale 0
    // and would divide by zero in Pixel.
    if (!(scale > 0))
        return false;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    Canvas canvas;
    canvas.painter = &painter;
    canvas.side = width;
    canvas.scale = scale;
    // Puts the middle of the extent in the middle of the square. For x from 0 to 200 and y from 0
    // to 100 at scale 2, xmin is 0 and ymin is -50, so the drawing covers rows 25 to 75.
    canvas.xmin = (edges[0] + edges[2]) / 2 - width * scale / 2;
    canvas.ymin = (edges[1] + edges[3]) / 2 - width * scale / 2;
    painter.setPen(platform::QColorOf(BaseBlack));
    painter.setBrush(platform::QColorOf(BasePanelGrey));
    // Run for its drawing alone; the lines and the extent it returns are dropped.
    DescribeFile(&canvas, fileName);
    return true;
}
