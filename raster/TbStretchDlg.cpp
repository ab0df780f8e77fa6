// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TbStretchDlg.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/npWait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace {

// Lets the user type the ground positions of an image's four corners and the resolution, preview
// the resulting shape, run the stretch and save it. Each edit goes into the Stretch object, whose
// extent is recomputed, and ShowSizes then derives the size labels and the preview scale. The
// preview widget hands its painting back to the dialog, which draws the outline until a stretch
// has been applied and the output image afterwards. Load must succeed before a stretch can run.
class TviewBox : public QWidget {
public:
    explicit TviewBox(TbStretchDlg* owner) : QWidget(owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner->viewPaint(painter);
    }

private:
    TbStretchDlg* m_owner;
};

QLineEdit* Field(QWidget* frame, int left, int top) {
    auto* field = new QLineEdit(frame);
    field->setGeometry(left, top, 90, 22);
    return field;
}

void Caption(QWidget* frame, const QString& text, int left, int top, int width = 90) {
    auto* label = new QLabel(text, frame);
    label->setGeometry(left, top, width, 16);
}

} // namespace

TbStretchDlg::TbStretchDlg(QWidget* owner) : QWidget(owner) {
    resize(560, 360);
    Caption(this, "Top left", 8, 8);
    Caption(this, "X", 8, 30, 14);
    Edit1 = Field(this, 24, 27);
    Caption(this, "Y", 8, 56, 14);
    Edit2 = Field(this, 24, 53);
    Caption(this, "Top right", 130, 8);
    Caption(this, "X", 130, 30, 14);
    Edit3 = Field(this, 146, 27);
    Caption(this, "Y", 130, 56, 14);
    Edit4 = Field(this, 146, 53);
    Caption(this, "Bottom left", 8, 92);
    Caption(this, "X", 8, 114, 14);
    Edit5 = Field(this, 24, 111);
    Caption(this, "Y", 8, 140, 14);
    Edit6 = Field(this, 24, 137);
    Caption(this, "Bottom right", 130, 92);
    Caption(this, "X", 130, 114, 14);
    Edit7 = Field(this, 146, 111);
    Caption(this, "Y", 130, 140, 14);
    Edit8 = Field(this, 146, 137);
    Caption(this, "Metres per pixel", 8, 180, 110);
    Edit9 = Field(this, 146, 177);
    Label22 = new QLabel(this);
    Label22->setGeometry(8, 210, 230, 16);
    Label23 = new QLabel(this);
    Label23->setGeometry(8, 230, 230, 16);
    Label24 = new QLabel(this);
    Label24->setGeometry(8, 250, 230, 16);
    Button1 = new QPushButton("Apply stretch", this);
    Button1->setGeometry(8, 280, 110, 25);
    view = new TviewBox(this);
    view->setGeometry(250, 8, 302, 344);
    // The field is captured by value, so each connection keeps its own edit box after the loop
    // moves on.
    for (QLineEdit* field : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9})
        connect(field, &QLineEdit::textEdited, this, [this, field] { Edit2Change(field); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TbStretchDlg::~TbStretchDlg() = default;

bool TbStretchDlg::Load(const std::string& path) {
    if (!Stretch.Open(path))
        return false;
    const std::pair<QLineEdit*, double> values[] = {
        {Edit1, Stretch.corners[TbStretch::TopLeft].x()},     {Edit2, Stretch.corners[TbStretch::TopLeft].y()},
        {Edit3, Stretch.corners[TbStretch::TopRight].x()},    {Edit4, Stretch.corners[TbStretch::TopRight].y()},
        {Edit5, Stretch.corners[TbStretch::BottomLeft].x()},  {Edit6, Stretch.corners[TbStretch::BottomLeft].y()},
        {Edit7, Stretch.corners[TbStretch::BottomRight].x()}, {Edit8, Stretch.corners[TbStretch::BottomRight].y()}};
    // setText does not emit textEdited, so Edit2Change does not run for these eight values and
    // ShowSizes is called explicitly below.
    for (const auto& [field, value] : values)
        field->setText(QString::fromStdString(FormatFixed(value, 0)));
    Edit9->setText("1.0");
    ShowSizes();
    return true;
}

// Serves all nine fields and tells them apart by pointer. Text that does not parse, such as a lone
// minus sign, leaves the last good value in place.
void TbStretchDlg::Edit2Change(QLineEdit* field) {
    double value = 0;
    if (!ParseReal(field->text().trimmed().toStdString(), value))
        return;
    auto& c = Stretch.corners;
    if (field == Edit1)
        c[TbStretch::TopLeft].setX(value);
    else if (field == Edit2)
        c[TbStretch::TopLeft].setY(value);
    else if (field == Edit3)
        c[TbStretch::TopRight].setX(value);
    else if (field == Edit4)
        c[TbStretch::TopRight].setY(value);
    else if (field == Edit5)
        c[TbStretch::BottomLeft].setX(value);
    else if (field == Edit6)
        c[TbStretch::BottomLeft].setY(value);
    else if (field == Edit7)
        c[TbStretch::BottomRight].setX(value);
    else if (field == Edit8)
        c[TbStretch::BottomRight].setY(value);
    else if (field == Edit9)
        Stretch.metresPerPixel = value;
    Button1->setEnabled(Stretch.metresPerPixel > 0);
    // The extent is divided by this scale, so zero or a negative value must not reach
    // ComputeExtent. Corners typed meanwhile are already stored and count once the scale is valid
    // again.
    if (Stretch.metresPerPixel > 0) {
        Stretch.ComputeExtent();
        ShowSizes();
        // Sends the preview back to the outline, since the painted output no longer matches the
        // values.
        m_applied = false;
    }
}

void TbStretchDlg::ShowSizes() {
    Label22->setText(QString("Width = %1 pixels").arg(std::nearbyint(Stretch.outputWidth), 0, 'f', 0));
    Label23->setText(QString("Height = %1 pixels").arg(std::nearbyint(Stretch.outputHeight), 0, 'f', 0));
    const std::string size = StretchFileSizeText(Stretch.outputWidth, Stretch.outputHeight, Stretch.bits);
    if (!size.empty())
        Label24->setText(QString::fromStdString(size));
    const double cx = (Stretch.xmin + Stretch.xmax) / 2, cy = (Stretch.ymin + Stretch.ymax) / 2;
    const double w = std::max(1, view->width()), h = std::max(1, view->height());
    // Ground units per view pixel. The larger ratio fits both axes and the factor 1.1 leaves a
    // margin: an extent of 604 x 344 in a 302 x 344 view gives 1.1 x 2 = 2.2.
    m_step = 1.1 * std::max((Stretch.ymax - Stretch.ymin) / h, (Stretch.xmax - Stretch.xmin) / w);
    // The step is zero when all four corners coincide, and ViewPoint divides by it.
    if (!(m_step > 0))
        m_step = 1;
    // The window is centred on the extent, so the spare room is equal on opposite sides.
    m_left = cx - m_step * w / 2;
    m_right = cx + m_step * w / 2;
    m_bottom = cy - m_step * h / 2;
    m_top = cy + m_step * h / 2;
    view->update();
}

QPoint TbStretchDlg::ViewPoint(double x, double y) const {
    // y is measured up from m_bottom and subtracted from the view's height, because widget rows
    // grow downwards.
    return QPoint(static_cast<int>(std::nearbyint((x - m_left) / m_step)),
                  view->height() - static_cast<int>(std::nearbyint((y - m_bottom) / m_step)));
}

void TbStretchDlg::viewPaint(QPainter& painter) {
    if (Stretch.source.isNull())
        return;
    // m_applied is also true during a running stretch, so this branch shows the half-filled output
    // as it grows.
    if (m_applied && !Stretch.output.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_extentRect, Stretch.output);
        return;
    }
    painter.fillRect(view->rect(), Qt::white);
    painter.setPen(Qt::black);
    const auto& c = Stretch.corners;
    const QPoint outline[5] = {ViewPoint(c[0].x(), c[0].y()), ViewPoint(c[1].x(), c[1].y()),
                               ViewPoint(c[2].x(), c[2].y()), ViewPoint(c[3].x(), c[3].y()),
                               ViewPoint(c[0].x(), c[0].y())};
    painter.drawPolyline(outline, 5);
    m_extentRect = QRect(ViewPoint(Stretch.xmin, Stretch.ymax), ViewPoint(Stretch.xmax, Stretch.ymin));
}

bool TbStretchDlg::RunStretch() {
    if (!Stretch.PrepareBitmap()) {
        ShowError("Insufficient memory");
        return false;
    }
    TprogressScope progress("Processing", 1);
    // Set before the stretch starts, because the callback repaints the view between rows.
    m_applied = true;
    m_extentRect = QRect(ViewPoint(Stretch.xmin, Stretch.ymax), ViewPoint(Stretch.xmax, Stretch.ymin));
    Stretch.Stretch([this](int row, int rows) {
        if (!ProgressFraction(row, rows))
            return false;
        // repaint draws at once; update would wait for the event loop, which this loop is holding
        // up.
        view->repaint();
        return true;
    });
    return true;
}

// Stretches and saves without asking for a name. With an empty target the stretch still runs and
// stays in the preview, but the result is false.
bool TbStretchDlg::ApplyStretch(const std::string& target) {
    return RunStretch() && !target.empty() && Stretch.SaveResult(target);
}

void TbStretchDlg::Button1Click() {
    if (!RunStretch())
        return;
    std::string target;
    // Cancelling the picker is silent and keeps the stretched image in view; just a failed write
    // is reported.
    if (ChooseSaveFile(5, target, "bmp,tif,jpg") && !Stretch.SaveResult(target))
        ShowError(target + " could not be written");
}

void OpenStretchDialog(const std::string& path) {
    std::string image = path;
    // The name "none" counts as no image, like an empty one, and leads to the file picker.
    if (image.empty() || image == "none") {
        image.clear();
        if (!ChooseFile(5, image, "bmp,tif,jpg"))
            return;
    }
    TKTdlg dialog;
    dialog.setWindowTitle("Four corner stretch");
    auto* frame = new TbStretchDlg;
    if (!frame->Load(image)) {
        // The frame was created without a parent and has not been placed in the dialog yet, so it
        // must be deleted here.
        delete frame;
        ShowError("\"" + image + "\" is not a valid format");
        return;
    }
    dialog.PlaceFrame(frame);
    // The result of exec is not used, so a single Close button is enough.
    dialog.CancelBut->hide();
    dialog.OKBut->setText("Close");
    dialog.exec();
}
