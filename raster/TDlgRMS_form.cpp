// SPDX-License-Identifier: GPL-3.0-or-later
// The georeferencing form: control points clicked on the image, their world positions typed into
// the grid, the RMS error of the fit shown as they change, and the rectified copy written on OK.
#include "raster/TDlgRMS.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "raster/BMPframe.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Keeps two lists in step: the flags of the view and the points of the grid, where one index means
// the same point in both. Clicks, drags and grid edits arrive through the callbacks set in the
// constructor, change the other list and end in Refit, which makes the fit, the residuals and the
// label current. The working file belongs to the grid's points and is what gets copied when the
// user saves them. GeoreferenceByControlPoints runs the form in a modal dialog and has the image
// written after OK.
constexpr int kImageSlot = 5;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 25;
constexpr int kButtonStep = 30;
// 8 + 150 + 8 = 166: the grid starts right of the button column.
constexpr int kGridLeft = kMargin + kButtonWidth + kMargin;
constexpr int kFirstGridHeight = 150;
constexpr int kPanelHeight = 5;
// The splitter stops short of hiding the buttons above it or the view below it.
constexpr int kSmallestGrid = 4 * kButtonStep + kMargin;
// Shared by the splitter and the view: in a form 600 high the grid stops at 540, the view starts
// at 546 and keeps 54 pixels.
constexpr int kSmallestView = 60;

} // namespace

// The children are made before LayOut, which uses all of them without a test. The image is opened
// last, when the callbacks are set and the view has its size.
TDlgRMS::TDlgRMS(QWidget* owner, const std::string& image) : QWidget(owner), m_image(image) {
    // A working file left by a form that was not closed belongs to no image shown now: the form
    // starts without points.
    m_workingFile = TempFolder() + "rms.ini";
    platform::RemoveFileAsWritten(m_workingFile);

    DeleteButton = new QPushButton("Delete control point", this);
    LoadButton = new QPushButton("Load control point file", this);
    SaveButton = new QPushButton("Save as control point file", this);
    DeleteButton->setEnabled(false);
    QObject::connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteControlPoint(); });
    QObject::connect(LoadButton, &QPushButton::clicked, this, [this] { LoadControlPointFile(); });
    QObject::connect(SaveButton, &QPushButton::clicked, this, [this] { SaveAsControlPointFile(); });
    RmsLabel = new QLabel("RMS Error: 0.00", this);

    Grid = new TdlgRefpt(this);
    Grid->SetControlFile(m_workingFile);
    Grid->OnPointsChanged = [this](TdlgRefpt&) { PointEdited(); };
    Grid->resize(Grid->width(), kFirstGridHeight);

    Panel1 = new QWidget(this);
    Panel1->setCursor(Qt::SplitVCursor);
    // Panel1 is a plain widget with no mouse code of its own, so the form handles its mouse events
    // in eventFilter.
    Panel1->installEventFilter(this);

    View = new TBMPframe(this);
    View->SetDoubleBuffer(true);
    View->ShowStatusBar(true);
    View->ShowCalibrateButton(true);
    View->OnPointClick = [this](TBMPframe&, double pixelX, double pixelY) {
        AddOrSelectPoint(pixelX, pixelY);
    };
    View->OnFlagDragged = [this](TBMPframe&, int flag) { PointDragged(flag); };
    View->OnStatusText = [this](TBMPframe&) { return PointerWorldText(); };
    // The filter sees a press before the view does, so the row is selected before a drag can
    // begin.
    View->view->installEventFilter(this);
    resize(800, 600);
    LayOut();
    View->OpenImage(image);
}

TDlgRMS::~TDlgRMS() {
    // The points go with the form unless they were saved to another file before.
    platform::RemoveFileAsWritten(m_workingFile);
}

void TDlgRMS::LayOut() {
    // std::clamp needs its upper bound not below its lower one. In a form lower than 128 + 60 =
    // 188 pixels the inner std::max keeps both at 128.
    const int gridHeight =
        std::clamp(Grid->height(), kSmallestGrid, std::max(kSmallestGrid, height() - kSmallestView));
    QPushButton* const buttons[] = {DeleteButton, LoadButton, SaveButton};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setGeometry(kMargin, kMargin + kButtonStep * i, kButtonWidth, kButtonHeight);
    RmsLabel->setGeometry(kMargin, kMargin + kButtonStep * 3 + 4, kButtonWidth, 16);
    Grid->setGeometry(kGridLeft, 0, std::max(0, width() - kGridLeft), gridHeight);
    Panel1->setGeometry(0, gridHeight + 1, width(), kPanelHeight);
    const int viewTop = gridHeight + 1 + kPanelHeight;
    View->setGeometry(0, viewTop, width(), std::max(0, height() - viewTop));
}

void TDlgRMS::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void TDlgRMS::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The whole image is fitted on the first show only, after LayOut has given the view its real
    // size; a later show leaves the zoom alone.
    if (m_shown)
        return;
    m_shown = true;
    LayOut();
    View->ShowEntireImage();
}

bool TDlgRMS::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool isMouse =
        type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    // The cast below is valid for mouse events only, so everything else has to leave here.
    if (!isMouse)
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint position = mouse->position().toPoint();
    if (watched == Panel1) {
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            PanelMouseDown(position);
        else if (type == QEvent::MouseMove)
            PanelMouseMove(position);
        else if (type == QEvent::MouseButtonRelease)
            PanelMouseUp(position);
        // The splitter's mouse events end here, moves without a drag included.
        return true;
    }
    // A press on a flag selects its point; the view then drags the flag.
    if (watched == View->view && type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
        View->CurrentMode() == TBMPframe::Points) {
        const int flag = View->FlagAt(position);
        if (flag >= 0)
            Grid->SelectRow(flag);
    }
    return QWidget::eventFilter(watched, event);
}

void TDlgRMS::PanelMouseDown(QPoint) {
    m_panelDrag = true;
    // The grab keeps moves coming while the pointer is off the 5-pixel strip; PanelMouseUp has to
    // release it.
    Panel1->grabMouse();
}

void TDlgRMS::PanelMouseMove(QPoint position) {
    if (!m_panelDrag)
        return;
    // The position is relative to the strip, so its own y is added. In a form 600 high, a strip at
    // 151 and a pointer at 30 give 180, within 129 to 540. Only the strip moves during the drag.
    const int top = std::clamp(Panel1->y() + position.y() - 1, kSmallestGrid + 1,
                               std::max(kSmallestGrid + 1, height() - kSmallestView));
    Panel1->move(0, top);
}

void TDlgRMS::PanelMouseUp(QPoint) {
    if (!m_panelDrag)
        return;
    m_panelDrag = false;
    Panel1->releaseMouse();
    // LayOut takes the split from the grid's height, so the new one is stored there first: a strip
    // dropped at 180 gives a grid of 179, and LayOut puts the strip back at 180.
    Grid->resize(Grid->width(), Panel1->y() - 1);
    LayOut();
}

// Adds the flag and the row together so that their indexes stay equal. It does not refit; callers
// do that once after their last point.
void TDlgRMS::AddPoint(const refPt& point) {
    View->AddFlag(point.name, point.imageX, point.imageY, point.worldX, point.worldY);
    const int index = Grid->AddPoint(point.name, point.imageX, point.imageY, point.worldX, point.worldY);
    DeleteButton->setEnabled(true);
    if (point.ignore)
        Grid->Points[static_cast<size_t>(index)].ignore = true;
}

void TDlgRMS::AddOrSelectPoint(double pixelX, double pixelY) {
    // FlagAt works in view positions, so the image pixel is converted back first.
    const int flag = View->FlagAt(View->ViewOfPixel(pixelX, pixelY).toPoint());
    if (flag >= 0) {
        Grid->SelectRow(flag);
        return;
    }
    // A name freed by a deletion is used again: with A and C left, the new point is B.
    std::vector<std::string> names;
    for (const Tflag& each : View->Flags())
        names.push_back(each.name);
    refPt point;
    point.name = NextControlPointName(names);
    point.imageX = point.fitImageX = point.worldX = pixelX;
    point.imageY = point.fitImageY = point.worldY = pixelY;
    AddPoint(point);
    Refit();
}

void TDlgRMS::PointDragged(int flag) {
    if (flag < 0 || flag >= static_cast<int>(View->Flags().size()))
        return;
    const Tflag& moved = View->Flags()[static_cast<size_t>(flag)];
    Grid->SelectRow(flag);
    Grid->MovePoint(flag, moved.pixelX, moved.pixelY);
    Refit();
}

void TDlgRMS::PointEdited() {
    const int selected = Grid->Selected;
    if (selected < 0 || selected >= static_cast<int>(Grid->Points.size()))
        return;
    refPt& point = Grid->Points[static_cast<size_t>(selected)];
    // Refit measures the residual from the fit position, so it has to follow an edited image
    // position.
    point.fitImageX = point.imageX;
    point.fitImageY = point.imageY;
    View->SetFlag(selected, Tflag{point.imageX, point.imageY, point.worldX, point.worldY, point.name});
    Refit();
}

void TDlgRMS::Refit() {
    View->view->update();
    // A similarity has four unknowns (scale, rotation and two shifts) and a point gives two
    // equations, so two points are the least that fix it.
    if (Grid->Points.size() < 2) {
        RmsLabel->setText("RMS error: 0.00");
        return;
    }
    // Points that all lie on one pixel give no scale: the last fit stays and no error is shown
    // for a fit that was not made.
    if (Grid->Fit() == TfitOutcome::NoSpread) {
        RmsLabel->setText("RMS error: the points share one pixel");
        return;
    }
    // The residual is the distance between the typed and the fitted world position: (103, 204)
    // against (100, 200) gives 5. Ignored points get one too.
    for (refPt& point : Grid->Points) {
        double worldX = 0, worldY = 0;
        Grid->TransformPoint(point.fitImageX, point.fitImageY, worldX, worldY);
        point.residual = std::hypot(point.worldX - worldX, point.worldY - worldY);
    }
    RmsLabel->setText(QString::fromStdString("RMS error: " + FormatFixed(Grid->RmsError(), 2)));
    // The residuals were written straight into Points, so the table is told to repaint.
    Grid->Grid->viewport()->update();
}

std::string TDlgRMS::PointerWorldText() const {
    const QPointF pixel = View->PointerPixel();
    double worldX = 0, worldY = 0;
    Grid->TransformPoint(pixel.x(), pixel.y(), worldX, worldY);
    return FormatFixed(worldX, 2) + ", " + FormatFixed(worldY, 2);
}

void TDlgRMS::DeleteControlPoint() {
    const int selected = Grid->Selected;
    if (Grid->Points.empty() || selected < 0 || selected >= static_cast<int>(Grid->Points.size()))
        return;
    // Both removals must hit the same point, so the flag goes by the index read before
    // DeleteSelected changes the grid.
    View->RemoveFlag(selected);
    Grid->DeleteSelected();
    DeleteButton->setEnabled(!Grid->Points.empty());
    Refit();
}

void TDlgRMS::LoadControlPointFile() {
    std::string file;
    if (ChooseFile(kImageSlot, file, "clp,dra"))
        LoadPoints(file);
}

void TDlgRMS::LoadPoints(const std::string& file) {
    // The old points go before the file is read, so a file that gives no points leaves the form
    // empty.
    Grid->Clear();
    View->ClearFlags();
    // The sections of the points let go must not lend their world positions to loaded points of
    // the same names, nor go with the working file when it is saved.
    platform::RemoveFileAsWritten(m_workingFile);
    for (const refPt& point : ReadControlPoints(file)) {
        AddPoint(point);
        // AddPoint sets the ignore mark only in the grid's Points; it is written here so that a
        // saved copy of the working file carries it.
        platform::WritePrivateProfileString(point.name, "ignore", point.ignore ? "yes" : "no", m_workingFile);
    }
    DeleteButton->setEnabled(!Grid->Points.empty());
    Refit();
}

void TDlgRMS::SaveAsControlPointFile() {
    std::string file;
    if (!ChooseSaveFile(kImageSlot, file, "clp"))
        return;
    // The points are not written out anew: the working file is copied as it stands, over a file
    // already there.
    if (!platform::CopyFileReplacing(m_workingFile, file))
        ShowError("Could not write " + file);
}

bool TDlgRMS::SaveRectified(const std::string& target) {
    std::string error;
    // The `::` is needed because this member hides the free function of the same name. A cancel
    // returns false without a message.
    const TrectifyOutcome outcome = ::SaveRectified(m_image, Grid->Points, Grid->Similarity, target, error);
    if (outcome == TrectifyOutcome::Failed)
        ShowError(error);
    return outcome == TrectifyOutcome::Saved;
}

void GeoreferenceByControlPoints(const std::string& image) {
    TKTdlg dialog;
    dialog.SetSizeable(true);
    dialog.setWindowTitle(QString::fromStdString(std::filesystem::path(image).filename().string()));
    auto* form = new TDlgRMS(nullptr, image);
    dialog.PlaceFrame(form);
    // Leaves 10 pixels free on each side: an area of 1920 by 1040 gives a dialog of 1900 by 1020.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dialog.setGeometry(area.x() + 10, area.y() + 10, area.width() - 20, area.height() - 20);
    }
    // The dialog lives until this function returns, so the form and its points can still be used
    // after exec.
    if (dialog.exec() != mrOk)
        return;
    std::string target;
    if (ChooseSaveFile(kImageSlot, target, "bmp,tif,jpg"))
        form->SaveRectified(target);
}
