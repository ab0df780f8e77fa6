// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsTransform.h"

#include "base/npWait.h"
#include "platform/TextCodec.h"
#include "surface/nSurface.h"
#include "surface/nsTer.h"

#include <cmath>

// Writes a shifted and scaled copy of a grid surface, and runs the dialogue that collects the
// numbers for it. OpenTransformDialog shows a TsTransform frame, whose EditChange keeps its five
// numbers and the shown extent in step with the boxes. On OK, Save hands those numbers to
// ShiftAndMultiplySurface, which opens the source again by name and fills the new grid cell by
// cell. The frame's own open surface only supplies the shown ranges, and Save closes it before the
// copy starts.
bool ShiftAndMultiplySurface(const std::string& source, const std::string& target, double verticalMultiplier,
                             double horizontalMultiplier, double shiftUp, double shiftNorth, double shiftEast) {
    // Written as a negated "above 0" so that NaN, which compares false with everything, is refused
    // together with 0 and negative numbers.
    if (!(horizontalMultiplier > 0))
        return false;
    Tsurface surface;
    if (!surface.Open(source) || surface.Kind() != Tsurface::kGrid)
        return false;
    // The new grid is written beside the file it replaces and takes its name only when whole,
    // so a target that names the source reads the source to the end first.
    const std::string& output = platform::SameAsciiNoCase(source, target) ? source : target;
    const int32_t columns = surface.Columns();
    const int32_t rows = surface.Rows();
    const double nullValue = surface.NullValue();
    nsTer::Tter grid;
    // The shift moves the minimum corner and the multiplier touches only the cell width, so the
    // grid grows away from that corner: with XMin 100, a shift of 10 and a multiplier of 2 the new
    // minimum is 110, not 220.
    if (!grid.Create(output, surface.XMin() + shiftEast, surface.YMin() + shiftNorth,
                     surface.CellWidth() * horizontalMultiplier, columns, rows, surface.NullValue()))
        return false;
    for (int32_t r = 0; r < rows; ++r) {
        // Asked once a row, so a stop takes effect at the next row; the unfinished grid is then
        // abandoned, not closed.
        if (!ProgressFraction(r, rows)) {
            grid.Abandon();
            return false;
        }
        for (int32_t c = 0; c < columns; ++c) {
            const double value = surface.CellValue(c, r);
            // A null passes through unchanged, since scaling it would turn it into an ordinary
            // height. Other heights are multiplied first and shifted after: 50 with multiplier 2
            // and shift 10 gives 110.
            grid.WriteCell(c, r, value == nullValue ? value : shiftUp + verticalMultiplier * value);
        }
    }
    // The source is let go before the grid is closed, because the finished file may take the
    // source's own name.
    surface.Close();
    return grid.Close();
}

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "base/nTypes_colours.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TsTransform::TsTransform(const std::string& source, QWidget* owner) : QWidget(owner), sourceName(source) {
    surface.Open(source);
    auto* column = new QVBoxLayout(this);
    NameLabel = new QLabel(this);
    NameLabel->setMinimumWidth(320);
    QPalette palette = NameLabel->palette();
    palette.setColor(QPalette::WindowText, platform::QColorOf(UiHighlights[0]));
    NameLabel->setPalette(palette);
    column->addWidget(NameLabel);
    auto* form = new QFormLayout;
    const auto box = [&](const char* label, const char* start) {
        auto* edit = new QLineEdit(start, this);
        form->addRow(label, edit);
        // Connected after the start text is set, so building a box does not call EditChange while
        // later boxes are still null.
        connect(edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
        return edit;
    };
    EastEdit = box("Shift east", "0");
    NorthEdit = box("Shift north", "0");
    UpEdit = box("Shift up", "0");
    HorizontalEdit = box("Muliply horizontal coordinates", "1");
    VerticalEdit = box("Muliply vertical values", "1");
    column->addLayout(form);
    XLine = new QLabel(this);
    YLine = new QLabel(this);
    ZLine = new QLabel(this);
    for (QLabel* line : {XLine, YLine, ZLine})
        column->addWidget(line);
    column->addStretch();
    FitLabelText(NameLabel, source);
    // Must come last: it reads all five boxes and writes all three lines.
    EditChange();
}

void TsTransform::EditChange() {
    const nOS::Tos& os = nOS::EnsureOS();
    const auto read = [&](const QLineEdit* edit) {
        double value = 0;
        return os.TryTextToReal(edit->text().toStdString(), value) ? value : 0.0;
    };
    shiftEast = read(EastEdit);
    shiftNorth = read(NorthEdit);
    shiftUp = read(UpEdit);
    horizontalMultiplier = read(HorizontalEdit);
    verticalMultiplier = read(VerticalEdit);
    const auto text = [&](double value) { return os.RealToTextPoint(3, value); };
    // The same sums as the copy makes, from the minimum corner: XMin 100, XMax 300, shift 10 and
    // multiplier 2 show 110 and 510.
    const double minX = surface.XMin() + shiftEast;
    const double minY = surface.YMin() + shiftNorth;
    XLine->setText(QString::fromStdString(
        "Min X: " + text(minX) + "   Max X: " + text(minX + (surface.XMax() - surface.XMin()) * horizontalMultiplier)));
    YLine->setText(QString::fromStdString(
        "Min Y: " + text(minY) + "   Max Y: " + text(minY + (surface.YMax() - surface.YMin()) * horizontalMultiplier)));
    ZLine->setText(QString::fromStdString("Min Z: " + text(surface.ZMin() * verticalMultiplier + shiftUp) +
                                          "   Max Z: " + text(surface.ZMax() * verticalMultiplier + shiftUp)));
}

bool TsTransform::Save() {
    std::string target;
    if (!ChooseSaveFile(kGeneralPickSlot, target, "ter") || !(horizontalMultiplier > 0))
        return false;
    // The open source is let go first: the copy may replace it.
    surface.Close();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = ShiftAndMultiplySurface(sourceName, target, verticalMultiplier, horizontalMultiplier,
                                                 shiftUp, shiftNorth, shiftEast);
    QApplication::restoreOverrideCursor();
    return written;
}

bool OpenTransformDialog(const std::string& source) {
    nOS::EnsureOS();
    TKTdlg dialog;
    dialog.setWindowTitle("Shift and multiply surface");
    auto* frame = new TsTransform(source);
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return false;
    return frame->Save();
}
