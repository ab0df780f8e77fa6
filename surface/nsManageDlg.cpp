// SPDX-License-Identifier: GPL-3.0-or-later
// The "Merge, trim, and resample surfaces" dialogue.
#include "surface/nsManage.h"

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "surface/nSurface.h"
#include "surface/nsManage1.h"
#include "surface/nsTer.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Lets the user pick surface files, shape an output window over them and write the joined grid.
// Leaving the Files tab loads a changed list into `surfaces` and makes its common box the window;
// dragging in the layout view and typing in the settings boxes then alter the same window members,
// and the picture is redrawn from them. Saving reads the minima, the cell width and the counts, so
// the counts must be kept in step with the maxima. `smallestCell` left at `kUnset` tells the
// drawing code that no grid with a cell width is loaded.
constexpr double kUnset = 9.9e32;

// The layout view: the frame's picture, the pointer handed to the frame.
class TlayoutView : public QWidget {
public:
    // Without mouse tracking Qt reports moves only while a button is down, and the readouts and
    // the cursor would not follow a free pointer.
    explicit TlayoutView(TsManage* frame) : QWidget(frame), m_frame(frame) {
        setMouseTracking(true);
        setMinimumSize(400, 300);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // `DrawLayout` asks for another paint through `update()`; the sizes agree by then, so it
        // does not repeat.
        if (m_frame->picture.size() != size())
            m_frame->DrawLayout();
        QPainter(this).drawImage(0, 0, m_frame->picture);
    }
    void resizeEvent(QResizeEvent*) override { m_frame->DrawLayout(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        m_frame->MouseMove(event->position().x(), event->position().y());
    }
    void mousePressEvent(QMouseEvent*) override { m_frame->MousePress(); }
    void mouseReleaseEvent(QMouseEvent*) override { m_frame->MouseRelease(); }
    void leaveEvent(QEvent*) override {
        for (QLabel* readout : {m_frame->XReadout, m_frame->YReadout, m_frame->CellReadout})
            readout->clear();
    }

private:
    TsManage* m_frame;
};

std::string Short(int decimals, double value) {
    return nOS::EnsureOS().RealToShortTextPoint(decimals, value);
}

} // namespace

TsManage::TsManage(QWidget* owner) : QWidget(owner) {
    auto* column = new QVBoxLayout(this);
    Tabs = new QTabBar(this);
    // `SelectTab` uses one index for tabs and pages, so the pages below must be added in this
    // order.
    for (const char* tab : {"Tile layout", "Settings", "Files"})
        Tabs->addTab(tab);
    column->addWidget(Tabs);
    Pages = new QStackedWidget(this);
    column->addWidget(Pages);

    auto* layoutPage = new QWidget(Pages);
    auto* layoutColumn = new QVBoxLayout(layoutPage);
    View = new TlayoutView(this);
    View->setParent(layoutPage);
    layoutColumn->addWidget(View, 1);
    auto* readouts = new QHBoxLayout;
    XReadout = new QLabel(layoutPage);
    YReadout = new QLabel(layoutPage);
    CellReadout = new QLabel(layoutPage);
    for (QLabel* readout : {XReadout, YReadout, CellReadout})
        readouts->addWidget(readout);
    layoutColumn->addLayout(readouts);
    Pages->addWidget(layoutPage);

    auto* settings = new QWidget(Pages);
    auto* form = new QFormLayout(settings);
    const auto box = [&](const char* label) {
        auto* edit = new QLineEdit(settings);
        form->addRow(label, edit);
        // `textEdited` fires for typing but not for `setText`, so `ShowNumbers` can fill the boxes
        // without calling `EditChange`.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { EditChange(edit); });
        return edit;
    };
    CellEdit = box("cell width (metres)");
    MinXEdit = box("Min. X");
    MinYEdit = box("Min. Y");
    ColumnsEdit = box("columns");
    RowsEdit = box("rows");
    MaxXLine = new QLabel(settings);
    MaxYLine = new QLabel(settings);
    form->addRow(MaxXLine);
    form->addRow(MaxYLine);
    SaveButton = new QPushButton("Save surface as", settings);
    form->addRow(SaveButton);
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveClick(); });
    Pages->addWidget(settings);

    FilePage = new TsManage1(Pages);
    Pages->addWidget(FilePage);

    Tabs->setCurrentIndex(2);
    Pages->setCurrentIndex(2);
    connect(Tabs, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
}

TsManage::~TsManage() = default;

void TsManage::SelectTab(int tab) {
    if (Tabs->currentIndex() != tab) {
        Tabs->setCurrentIndex(tab); // comes back here
        return;
    }
    if (m_shownTab == 2 && tab != 2) {
        if (FilePage->Files().empty()) {
            FilePage->changed = false;
            InformUser("No files have been selected");
            m_shownTab = 2;
            // Re-enters `SelectTab` through the signal, this time with tab 2, which skips the
            // check, so the message appears once.
            Tabs->setCurrentIndex(2);
            Pages->setCurrentIndex(2);
            return;
        }
        // An unchanged list is not loaded again, which keeps a window the user has already dragged
        // or typed.
        if (FilePage->changed)
            LoadSurfaces();
    }
    FilePage->changed = false;
    m_shownTab = tab;
    Pages->setCurrentIndex(tab);
}

void TsManage::LoadSurfaces() {
    surfaces.clear();
    // The box starts inside out, so the first grid's extent replaces all four values.
    boxMinX = boxMinY = kUnset;
    boxMaxX = boxMaxY = -kUnset;
    smallestCell = kUnset;
    for (const std::string& file : FilePage->Files()) {
        auto surface = std::make_unique<Tsurface>();
        // A file that does not open covers no point and leaves the box and cell width alone.
        if (surface->Open(file) && surface->Kind() == Tsurface::kGrid) {
            boxMinX = std::min(boxMinX, surface->XMin());
            boxMinY = std::min(boxMinY, surface->YMin());
            boxMaxX = std::max(boxMaxX, surface->XMax());
            boxMaxY = std::max(boxMaxY, surface->YMax());
            if (surface->CellWidth() > 0)
                smallestCell = std::min(smallestCell, surface->CellWidth());
        }
        // Added even when it did not open: `DrawLayout` pairs `surfaces[i]` with the file name at
        // the same index.
        surfaces.push_back(std::move(surface));
    }
    if (smallestCell < kUnset) {
        cell = smallestCell;
        // The maxima are then recomputed from the rounded counts, so the window spans whole cells:
        // a box 104 wide at cell 10 gives 10 columns and a maximum 100 from the minimum.
        columns = static_cast<int32_t>(std::lround((boxMaxX - boxMinX) / cell));
        rows = static_cast<int32_t>(std::lround((boxMaxY - boxMinY) / cell));
        boxMaxX = boxMinX + columns * cell;
        boxMaxY = boxMinY + rows * cell;
        minX = boxMinX;
        minY = boxMinY;
        maxX = boxMaxX;
        maxY = boxMaxY;
    }
    ShowNumbers();
    DrawLayout();
}

void TsManage::ShowNumbers() {
    const auto show = [](QLineEdit* edit, const std::string& text) {
        // The box being typed in is left alone; rewriting it would reformat a half-typed number
        // under the user's cursor.
        if (!edit->hasFocus())
            edit->setText(QString::fromStdString(text));
    };
    show(CellEdit, Short(6, cell));
    show(MinXEdit, Short(6, minX));
    show(MinYEdit, Short(6, minY));
    show(ColumnsEdit, std::to_string(columns));
    show(RowsEdit, std::to_string(rows));
    MaxXLine->setText(QString::fromStdString("metres   Max X: " + Short(6, maxX)));
    MaxYLine->setText(QString::fromStdString("metres   Max Y: " + Short(6, maxY)));
}

void TsManage::DrawLayout() {
    const QSize size = View->size().expandedTo(QSize(1, 1));
    picture = QImage(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (smallestCell >= kUnset) {
        View->update();
        return;
    }
    const double width = boxMaxX - boxMinX, height = boxMaxY - boxMinY;
    // The larger ratio lets the box fit both ways, and 1.1 leaves a margin. A box of 1000 by 300
    // metres in a view of 400 by 300 pixels gives the ratios 2.5 and 1, hence 2.75 metres per
    // pixel and a view 1100 metres wide.
    metresPerPixel = 1.1 * std::max(height / size.height(), width / size.width());
    if (!(metresPerPixel > 0))
        metresPerPixel = 1;
    leftX = (boxMinX + boxMaxX) / 2 - size.width() * metresPerPixel / 2;
    // `topY` is the ground y of pixel row 0, since pixel rows count downwards and ground y
    // upwards.
    topY = (boxMinY + boxMaxY) / 2 + size.height() * metresPerPixel / 2;
    const auto rect = [&](double x0, double y0, double x1, double y1) {
        return QRectF((x0 - leftX) / metresPerPixel, (topY - y1) / metresPerPixel, (x1 - x0) / metresPerPixel,
                      (y1 - y0) / metresPerPixel);
    };
    QPainter painter(&picture);
    const std::vector<std::string>& files = FilePage->Files();
    for (size_t i = 0; i < surfaces.size(); ++i) {
        Tsurface& surface = *surfaces[i];
        if (surface.Kind() != Tsurface::kGrid)
            continue;
        const QRectF extent = rect(surface.XMin(), surface.YMin(), surface.XMax(), surface.YMax());
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(extent);
        painter.drawText(extent, Qt::AlignCenter, QFileInfo(QString::fromStdString(files[i])).fileName());
    }
    painter.setPen(QPen(Qt::red, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect(minX, minY, maxX, maxY));
    View->update();
}

int TsManage::EdgeFlagsAt(double pixelX, double pixelY) const {
    const double x = GroundX(pixelX), y = GroundY(pixelY);
    const double near = 3 * metresPerPixel;
    int result = 0;
    if (std::abs(x - minX) < near)
        result = kLeft;
    // Right replaces left instead of adding to it, so a window too narrow to tell them apart is
    // stretched by its right edge.
    if (std::abs(x - maxX) < near)
        result = kRight;
    if (std::abs(y - minY) < near)
        result += kBottom;
    if (std::abs(y - maxY) < near)
        result += kTop;
    if (result == 0 && x > minX && x < maxX && y > minY && y < maxY)
        result = kWhole;
    return result;
}

Qt::CursorShape TsManage::CursorFor(int flags) {
    switch (flags) {
    case kLeft:
    case kRight:
        return Qt::SizeHorCursor;
    case kBottom:
    case kTop:
        return Qt::SizeVerCursor;
    // Flags add up at a corner: left and bottom make 1 + 4 = 5. Opposite corners share a cursor
    // because they move along the same diagonal.
    case kLeft + kBottom:
    case kRight + kTop:
        return Qt::SizeBDiagCursor;
    case kRight + kBottom:
    case kLeft + kTop:
        return Qt::SizeFDiagCursor;
    case kWhole:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void TsManage::MouseMove(double pixelX, double pixelY) {
    const double x = GroundX(pixelX), y = GroundY(pixelY);
    XReadout->setText(QString::fromStdString("X = " + Short(2, x)));
    YReadout->setText(QString::fromStdString("Y = " + Short(2, y)));
    CellReadout->setText(QString::fromStdString("cell width = " + Short(5, cell)));
    if (!dragging) {
        // Worked out only between drags, so the edge that was grabbed stays the one that moves
        // even when the pointer strays from it.
        flags = EdgeFlagsAt(pixelX, pixelY);
        View->setCursor(CursorFor(flags));
    } else {
        if (flags == kWhole) {
            // The shift since the last move, with y negated as pixel rows count downwards: at 2.75
            // metres per pixel, 4 pixels right and 2 down move the window by +11 and -5.5.
            const double dx = (pixelX - lastX) * metresPerPixel, dy = -(pixelY - lastY) * metresPerPixel;
            minX += dx;
            maxX += dx;
            minY += dy;
            maxY += dy;
        } else {
            if (flags & kLeft)
                minX = x;
            if (flags & kRight)
                maxX = x;
            if (flags & kBottom)
                minY = y;
            if (flags & kTop)
                maxY = y;
        }
        // The scale comes from the surfaces' box and the view's size, not from the window, so it
        // holds still while the window is dragged.
        DrawLayout();
    }
    lastX = pixelX;
    lastY = pixelY;
}

void TsManage::MousePress() {
    if (flags != 0)
        dragging = true;
}

void TsManage::MouseRelease() {
    if (!dragging)
        return;
    dragging = false;
    if (cell > 0) {
        // Each edge goes to the nearest multiple of the cell width, then the cells are counted: at
        // cell 10, edges at 12.4 and 47 become 10 and 50, which is 4 columns.
        for (double* value : {&minX, &minY, &maxX, &maxY})
            *value = std::round(*value / cell) * cell;
        columns = static_cast<int32_t>(std::lround((maxX - minX) / cell));
        rows = static_cast<int32_t>(std::lround((maxY - minY) / cell));
    }
    ShowNumbers();
    DrawLayout();
}

void TsManage::EditChange(QLineEdit* edit) {
    double value = 0;
    if (!edit->hasFocus() || !nOS::EnsureOS().TryTextToReal(edit->text().toStdString(), value))
        return;
    if (edit == CellEdit) {
        if (!(value > 0))
            return;
        cell = value;
        // A new cell width keeps the extent and changes the counts, and the maxima below follow:
        // an extent of 100 at cell 30 gives 3 columns and shrinks to 90.
        columns = static_cast<int32_t>(std::lround((maxX - minX) / cell));
        rows = static_cast<int32_t>(std::lround((maxY - minY) / cell));
    } else if (edit == MinXEdit) {
        minX = value;
    } else if (edit == MinYEdit) {
        minY = value;
    } else if (edit == ColumnsEdit) {
        if (value < 0 || value > INT32_MAX)
            return;
        columns = static_cast<int32_t>(std::lround(value));
    } else if (edit == RowsEdit) {
        if (value < 0 || value > INT32_MAX)
            return;
        rows = static_cast<int32_t>(std::lround(value));
    }
    maxX = minX + columns * cell;
    maxY = minY + rows * cell;
    ShowNumbers();
    DrawLayout();
}

void TsManage::SaveClick() {
    std::string chosen;
    if (!(cell > 0) || !ChooseSaveFile(kGeneralPickSlot, chosen, "ter"))
        return;
    constexpr float kNull = -999.0F;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    nsTer::Tter output;
    // `columns` counts cells, so one more node is needed to reach the far edge: from 10, with 4
    // columns of 10, the nodes lie at 10, 20, 30, 40 and 50.
    bool done = output.Create(chosen, minX, minY, cell, columns + 1, rows + 1, kNull);
    for (int32_t r = 0; done && r <= rows; ++r)
        for (int32_t c = 0; c <= columns; ++c)
            output.WriteCell(c, r, FirstCoveringHeight(surfaces, minX + c * cell, minY + r * cell, kNull));
    done = done && output.Close();
    QApplication::restoreOverrideCursor();
    if (!done)
        return;
    written = true;
    target = chosen;
    if (auto* shell = dynamic_cast<TKTdlg*>(window()))
        shell->SetModalResult(mrYes);
}

bool OpenMergeDialog() {
    nOS::EnsureOS();
    TKTdlg dialog;
    dialog.setWindowTitle("Merge, trim, and resample surfaces");
    auto* frame = new TsManage;
    dialog.PlaceFrame(frame);
    dialog.CancelBut->hide();
    dialog.OKBut->setText("Quit");
    dialog.exec();
    // The answer is the frame's own flag, not the result of `exec`, and it is read while `dialog`
    // still exists.
    return frame->written;
}
