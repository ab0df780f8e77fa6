// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProcessRequest.h"

#include "base/FileDescription.h"
#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nTypes.h"
#include "data/nDataRead.h"
#include "raster/ImageFacts.h"
#include "vector/nVector.h"

#include <QApplication>
#include <QCursor>

#include <cstdio>

namespace {

// Answers requests held in an ini file, with the request's keys read from this one section.
// ProcessRequest chooses the handler by the type text and passes on its success or failure. The
// extent request is worked out here: the file type decides between the image, table and vector
// readers, and the result is written back to the same section.
constexpr const char* kSection = "process";

// The wait cursor for the time of a request, when there is a screen to show it on.
class WaitCursor {
public:
    // The cast gives null without an application object or with a console one, where no cursor can
    // be set. The outcome is kept so that the destructor undoes exactly what was pushed on Qt's
    // cursor stack.
    WaitCursor() : m_shown(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_shown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (m_shown)
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

std::string Number(double x) {
    return FormatFixed(x, 9);
}

// A key of the request; empty when it is missing.
std::string RequestKey(const std::string& processIni, const std::string& key) {
    std::string value;
    IniTextOr(processIni, kSection, key, value, "");
    // The exact text "none" counts as a missing key.
    return value == "none" ? std::string() : value;
}

bool IsTableFile(int32_t type) {
    return type == FileTypeDbase || type == FileTypeAccess || type == FileTypeExcel ||
           type == FileTypeExcel2007;
}

bool IsRasterFile(int32_t type) {
    return type == FileTypeBitmap || type == FileTypeTiff || type == FileTypeJpeg ||
           type == FileTypeIdrisiRaster || type == FileTypeOrthoquad || type == FileTypeEcw ||
           type == FileTypeJpeg2000 || type == FileTypeMrSid;
}

// The points of a table layer: its x and y columns read through the vector front, one point per
// record. A table without both columns, or without records, has no extent.
bool TableExtents(const std::string& processIni, const std::string& file, double& minX, double& minY,
                  double& maxX, double& maxY) {
    const std::string table = RequestKey(processIni, "table");
    const std::string xColumn = RequestKey(processIni, "x col");
    const std::string yColumn = RequestKey(processIni, "y col");
    {
        // The block ends the reader's life before the vector front opens the same file.
        nDataRead::TdataRead reader;
        reader.Open(file);
        if (!table.empty())
            reader.SelectTable(table);
        if (reader.RecordCount() == 0 || reader.ColumnIndex(xColumn) < 0 || reader.ColumnIndex(yColumn) < 0)
            return false;
    }
    Tvector front;
    front.tableName = table;
    front.xColumnName = xColumn;
    front.yColumnName = yColumn;
    front.idColumnName = RequestKey(processIni, "link col");
    if (!front.Open(file))
        return false;
    front.GetExtents(minX, minY, maxX, maxY);
    front.Close();
    // A minimum above its maximum counts as no extent; a single point, with both equal, passes.
    return minX <= maxX && minY <= maxY;
}

bool FileExtentRequest(const std::string& processIni) {
    IniDeleteKey(processIni, kSection, "extent");
    IniDeleteKey(processIni, kSection, "metres per pixel");
    const std::string file = RequestKey(processIni, "file name");
    if (file.empty())
        return false;
    int32_t type = 0;
    // A missing or malformed type code falls back to the type found from the file itself.
    if (!ParseInteger(RequestKey(processIni, "file type"), type))
        type = FileTypeOf(file);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (IsRasterFile(type)) {
        const double metresPerPixel = ImageExtent(file, minX, minY, maxX, maxY);
        // Zero or less means no usable placement, so neither answer key is written.
        if (metresPerPixel <= 0)
            return false;
        IniWriteText(processIni, kSection, "extent", ExtentText(minX, minY, maxX, maxY));
        IniWriteText(processIni, kSection, "metres per pixel", Number(metresPerPixel));
        return true;
    }
    // Types that are neither image nor table, unknown ones included, go to the vector reader.
    const bool found = IsTableFile(type) ? TableExtents(processIni, file, minX, minY, maxX, maxY)
                                         : VectorFileExtents(file, minX, minY, maxX, maxY);
    if (found)
        IniWriteText(processIni, kSection, "extent", ExtentText(minX, minY, maxX, maxY));
    return found;
}

} // namespace

std::string ExtentText(double minX, double minY, double maxX, double maxY) {
    // The commas stay unambiguous because the numbers always have a decimal point: 0, 0, 1.5, 2
    // gives "0.000000000,0.000000000,1.500000000,2.000000000".
    return Number(minX) + "," + Number(minY) + "," + Number(maxX) + "," + Number(maxY);
}

bool ProcessRequest(const std::string& requestFile, QImage* picture) {
    // Declared first, so the cursor is restored on every return.
    WaitCursor wait;
    std::string type;
    IniText(requestFile, kSection, "type", type);
    // The type is compared as text, so stray blanks must go; "01" would still match nothing.
    type = BasicTrimBlanks(type);
    if (type == "1")
        return DescribeFileRequest(requestFile);
    if (type == "2")
        return picture != nullptr && DrawPreviewRequest(requestFile, *picture);
    if (type == "8")
        return FileExtentRequest(requestFile);
    return false;
}

void RunProcessRequest(const std::string& processIni) {
    // Passes no picture, so a preview request run this way gives false inside and draws nothing.
    ProcessRequest(processIni);
}
