// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsBlank.h"

#include "surface/nsTer.h"

#include <vector>

// Writes terrain grids whose nodes are all 0 and runs the dialogue that chooses their window.
// OpenBlankDialog takes a starting window from BlankSurfaceExtent and shows it in a TblankDlg,
// whose boxes write straight into the frame's public numbers. Once a target is picked, those
// numbers go to MakeBlankSurface, which creates the grid, writes it row by row and returns the
// result of Close, so a failure at the very end is still reported.
bool MakeBlankSurface(const std::string& target, int32_t columns, int32_t rows, double nullValue, double cellWidth,
                      double minY, double minX) {
    // Written as !(cellWidth > 0) so that NaN is refused along with zero and negative widths.
    if (columns <= 0 || rows <= 0 || !(cellWidth > 0))
        return false;
    nsTer::Tter grid;
    if (!grid.Create(target, minX, minY, cellWidth, columns, rows, static_cast<float>(nullValue)))
        return false;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            grid.WriteCell(c, r, 0.0);
    return grid.Close();
}

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "base/nTypes.h"
#include "platform/FileSystem.h"
#include "raster/ImageCalibration.h"
#include "vector/nVector.h"

#include <QFormLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <fstream>

namespace {

// Only the text is lowered, so the tail must be passed in lower case: "MAP.BMP" matches ".bmp",
// but no text matches ".BMP".
bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i])
            return false;
    return true;
}

// Width and height of a ".bmp" from its header: 32-bit little-endian values at bytes 18 and 22.
bool BmpSize(const std::string& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    // 26 bytes reach exactly to the end of the height at bytes 22 to 25; a shorter file fails the
    // read.
    unsigned char header[26] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    // Builds the value byte by byte, so the result does not depend on the byte order of the
    // machine.
    const auto at = [&](int offset) {
        return static_cast<int32_t>(static_cast<uint32_t>(header[offset]) | header[offset + 1] << 8 |
                                    header[offset + 2] << 16 | static_cast<uint32_t>(header[offset + 3]) << 24);
    };
    width = at(18);
    // A top-down bitmap gives a negative height.
    height = std::abs(at(22));
    return width > 0 && height > 0;
}

} // namespace

bool BlankSurfaceExtent(const std::string& source, double& minX, double& minY, double& maxX, double& maxY) {
    // Set before any test, because the early return for a missing source hands these values back
    // as they are.
    minX = minY = 0;
    maxX = maxY = 1000;
    // The empty test has to come first, since back() on an empty string is undefined.
    if (source.empty() || source == "none" || source.back() == '\\' || source.back() == '/')
        return true;
    if (IsVectorFileType(FileTypeOf(source)))
        return VectorFileExtents(source, minX, minY, maxX, maxY);
    int width = 0, height = 0;
    if (EndsWithNoCase(source, ".bmp")) {
        if (!BmpSize(source, width, height))
            return false;
    } else {
        // QImageReader gets the size without decoding the pixels where the format allows it; an
        // unknown size comes back invalid, with negative sides, and is caught below.
        const QSize size = QImageReader(QString::fromStdString(source)).size();
        width = size.width();
        height = size.height();
        if (width <= 0 || height <= 0)
            return false;
    }
    return ReadImageCalibration(source, minX, minY, maxX, maxY, width, height);
}

// The first cell width is a hundredth of the longer side: a window of 1000 x 1000 starts with cell
// 10, hence 101 columns and 101 rows.
TblankDlg::TblankDlg(double x0, double y0, double x1, double y1, QWidget* owner)
    : QWidget(owner), minX(x0), minY(y0), maxX(x1), maxY(y1),
      cellWidth(std::max(x1 - x0, y1 - y0) / 100) {
    auto* column = new QVBoxLayout(this);
    CountLine = new QLabel(this);
    column->addWidget(CountLine);
    auto* form = new QFormLayout;
    const nOS::Tos& os = nOS::EnsureOS();
    const auto box = [&](const char* label, double value) {
        auto* edit = new QLineEdit(QString::fromStdString(os.RealToShortTextPoint(5, value)), this);
        form->addRow(label, edit);
        form->addRow("", new QLabel("metres", this));
        // textEdited fires for the user's typing but not for setText, so only real edits reach
        // EditChange.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { EditChange(edit); });
        return edit;
    };
    MinXEdit = box("Minimum X", minX);
    MinYEdit = box("Minimum Y", minY);
    MaxXEdit = box("Maximum X", maxX);
    MaxYEdit = box("Maximum Y", maxY);
    CellEdit = box("Cell width", cellWidth);
    column->addLayout(form);
    column->addStretch();
    ShowCounts();
}

// Text that is not a number, such as a half-typed one, leaves the last good value in force while
// the box keeps what was typed. The box that changed selects which field the value is assigned to.
void TblankDlg::EditChange(QLineEdit* edit) {
    double value = 0;
    if (!nOS::EnsureOS().TryTextToReal(edit->text().toStdString(), value))
        return;
    // Columns and Rows divide by the cell width, so a zero or negative one never gets stored from
    // here.
    if (edit == CellEdit && !(value > 0))
        return;
    (edit == MinXEdit   ? minX
     : edit == MinYEdit ? minY
     : edit == MaxXEdit ? maxX
     : edit == MaxYEdit ? maxY
                        : cellWidth) = value;
    ShowCounts();
}

// The counts are passed on unrounded, so a window that is not a whole number of cells shows up as
// a fraction: width 1000 with cell 300 makes 4.33 columns.
void TblankDlg::ShowCounts() {
    const nOS::Tos& os = nOS::EnsureOS();
    CountLine->setText(QString::fromStdString("Cols = " + os.RealToShortTextPoint(9, Columns()) +
                                              "   Rows = " + os.RealToShortTextPoint(9, Rows())));
}

bool OpenBlankDialog(const std::string& source) {
    nOS::EnsureOS();
    const std::string name = source == "none" ? "" : source;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!BlankSurfaceExtent(name, minX, minY, maxX, maxY)) {
        InformUser("\"" + name + "\" is not calibrated");
        return false;
    }
    // Long names keep their last 40 characters, the end that holds the file name.
    const std::string shown = name.size() > 40 ? "..." + name.substr(name.size() - 40) : name;
    TKTdlg dialog;
    dialog.setWindowTitle(QString::fromStdString("Blank surface [" + shown + "]"));
    auto* frame = new TblankDlg(minX, minY, maxX, maxY);
    frame->targetName = name.size() >= 3 ? name.substr(0, name.size() - 3) + "ter" : std::string();
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return false;
    std::string target = frame->targetName;
    if (!SaveAsNamed(target, "ter"))
        return false;
    // Rounding to the nearest count moves the far edge rather than the cell width: 1000 wide with
    // cell 300 gives 4 columns ending at 900, with cell 350 also 4 columns, ending at 1050.
    const auto columns = static_cast<int32_t>(std::lround(frame->Columns()));
    const auto rows = static_cast<int32_t>(std::lround(frame->Rows()));
    return MakeBlankSurface(target, columns, rows, -99, frame->cellWidth, frame->minY, frame->minX);
}
