// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TMergeDlg.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <cstdlib>

namespace {

// The value with as many decimals as it needs (up to 8), with a point whatever the locale.
std::string ShortestText(double value) {
    // Eight decimals are cut back to what the value needs: 2.50000000 ends as "2.5", and
    // 3.00000000 first as "3.", then as "3". The test for a point keeps the zeros of a text such
    // as "100".
    std::string text = FormatFixed(value, 8);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    // A tiny negative value such as -0.000000001 rounds to zero but keeps its sign, so "-0" is
    // shown as "0".
    return text == "-0" ? "0" : text;
}

// False means the text is no number; the callers then leave the mosaic and the extract box as they
// were, which lets a half-typed number stand.
bool FieldNumber(const QLineEdit* field, double& value) {
    return ParseReal(field->text().trimmed().toStdString(), value);
}

// The paint box of the preview: its painting and pointer work belong to the dialogue.
class TpreviewBox : public QWidget {
public:
    // Without mouse tracking Qt sends moves only while a button is held, and the edge under the
    // pointer has to be known before the press.
    explicit TpreviewBox(TMergeDlg* owner) : QWidget(owner), m_owner(owner) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_owner->previewPaint(painter);
    }
    // The position is relative to this box, the same pixels in which `previewPaint` records the
    // extract rectangle.
    void mousePressEvent(QMouseEvent* event) override { m_owner->previewMouseDown(event->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* event) override { m_owner->previewMouseMove(event->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* event) override { m_owner->previewMouseUp(event->position().toPoint()); }

private:
    // The owner is also the Qt parent, which deletes this box, so the box needs no ownership of
    // its own.
    TMergeDlg* m_owner;
};

// Label and field become children of the frame, which deletes them. The label sits 3 pixels lower
// so that its text lines up with the text in the taller field.
QLineEdit* Field(QWidget* frame, const QString& caption, int top) {
    auto* label = new QLabel(caption, frame);
    label->setGeometry(8, top + 3, 130, 16);
    auto* field = new QLineEdit(frame);
    field->setGeometry(140, top, 130, 22);
    return field;
}

} // namespace

TMergeDlg::TMergeDlg(QWidget* owner) : QWidget(owner) {
    resize(620, 430);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(8, 8, 262, 96);
    Button1 = new QPushButton("Add file", this);
    Button1->setGeometry(8, 110, 84, 25);
    Button3 = new QPushButton("Add file with mask", this);
    Button3->setGeometry(96, 110, 120, 25);
    Button2 = new QPushButton("Remove file", this);
    Button2->setGeometry(8, 140, 84, 25);
    // There is no row to remove yet; `ListBox1Click` enables the button once a row is selected.
    Button2->setEnabled(false);
    Edit1 = Field(this, "Metres per pixel", 174);
    Edit2 = Field(this, "Image width (pixels)", 200);
    // The width follows from the resolution and the union box, so it is shown but cannot be typed.
    Edit2->setReadOnly(true);
    Label9 = new QLabel("Image height: 0 pixels", this);
    Label9->setGeometry(8, 226, 262, 16);
    Label10 = new QLabel("Size: 0 Kb", this);
    Label10->setGeometry(8, 244, 262, 16);
    Edit3 = Field(this, "Extract min X", 266);
    Edit4 = Field(this, "Extract min Y", 292);
    Edit5 = Field(this, "Extract max X", 318);
    Edit6 = Field(this, "Extract max Y", 344);
    Label11 = new QLabel("", this);
    Label11->setGeometry(8, 370, 262, 16);
    CheckBox1 = new QCheckBox("Transparent white pixels", this);
    CheckBox1->setGeometry(8, 392, 262, 20);
    RadioButton1 = new QRadioButton("Kartolo calibration", this);
    RadioButton1->setGeometry(290, 392, 150, 20);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("World file calibration", this);
    RadioButton2->setGeometry(290, 410, 150, 20);
    RadioButton3 = new QRadioButton("GeoTIFF calibration", this);
    RadioButton3->setGeometry(450, 392, 150, 20);
    preview = new TpreviewBox(this);
    preview->setGeometry(290, 8, 322, 378);
    Edit1->setText("1");
    for (QLineEdit* field : {Edit2, Edit3, Edit4, Edit5, Edit6})
        field->setText("0");

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { ListBox1Click(); });
    // `textEdited` fires for the user's typing only. The `setText` calls in `ShowSizes` and in the
    // drag therefore do not come back through these handlers.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
    // The numbers are those in the field names, and `EditExtentChange` turns them back into an
    // index.
    const std::pair<QLineEdit*, int> extents[] = {{Edit3, 3}, {Edit4, 4}, {Edit5, 5}, {Edit6, 6}};
    for (const auto& [field, number] : extents)
        connect(field, &QLineEdit::textEdited, this, [this, n = number] { EditExtentChange(n); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3})
        connect(button, &QRadioButton::clicked, this, [this] { RadioButtonClick(); });
}

TMergeDlg::~TMergeDlg() = default;

// Makes the extract the whole mosaic. It runs after an image is added and after a removal that
// leaves images, so an extract the user had set before is given up.
void TMergeDlg::UseUnionBox() {
    ExtractXMin = Merge.xmin;
    ExtractYMin = Merge.ymin;
    ExtractXMax = Merge.xmax;
    ExtractYMax = Merge.ymax;
}

// The list is rebuilt in the order of `Merge.files`, because `Button2Click` uses the row as an
// index into that vector.
void TMergeDlg::ShowItems() {
    ListBox1->clear();
    for (size_t i = 0; i < Merge.files.size(); ++i)
        ListBox1->addItem(QString::fromStdString(Merge.files[i] + (Merge.HasMask(static_cast<int>(i)) ? " + mask" : "")));
}

bool TMergeDlg::AddImage(const std::string& image, const std::string& mask) {
    // A refused image leaves the list, the extract box and the preview as they were.
    if (!Merge.AddFile(image, mask)) {
        ShowError("This file has not been calibrated");
        return false;
    }
    ShowItems();
    // The extract box is reset before `ShowSizes`, which compares it with the union box to decide
    // whether an extract size is shown.
    UseUnionBox();
    ShowSizes();
    RefreshPreview();
    return true;
}

void TMergeDlg::Button1Click() {
    std::string image;
    if (ChooseFile(5, image, "bmp,tif,jpg"))
        AddImage(image, "");
}

void TMergeDlg::Button3Click() {
    std::string image, mask;
    // The mask is asked for only after an image was chosen, and cancelling either choice adds
    // nothing.
    if (ChooseFile(5, image, "bmp,tif,jpg") && ChooseFile(5, mask, "dra"))
        AddImage(image, mask);
}

void TMergeDlg::ListBox1Click() {
    // A list can keep a current row with nothing selected, so both are tested.
    Button2->setEnabled(ListBox1->currentRow() >= 0 && !ListBox1->selectedItems().isEmpty());
}

void TMergeDlg::Button2Click() {
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= static_cast<int>(Merge.files.size()))
        return;
    // The merge removes by file name, so the row is first turned into the name it stands for.
    Merge.RemoveFile(Merge.files[static_cast<size_t>(row)]);
    ShowItems();
    Button2->setEnabled(false);
    if (!Merge.files.empty()) {
        UseUnionBox();
        ShowSizes();
        RefreshPreview();
    } else {
        // With no image left there is no union box to work from, so the fields and labels go back
        // to the texts the constructor gave them.
        Edit1->setText("1");
        for (QLineEdit* field : {Edit2, Edit3, Edit4, Edit5, Edit6})
            field->setText("0");
        Label9->setText("Image height: 0 pixels");
        Label10->setText("Size: 0 Kb");
        Label11->setText("");
        // A null image makes `previewPaint` stop after clearing the background.
        PreviewBitmap = QImage();
    }
    preview->update();
}

void TMergeDlg::Edit1Change() {
    double value = 0;
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!FieldNumber(Edit1, value) || !(value > 0))
        return;
    Merge.SetResolution(value);
    Edit2->setText(QString::number(Merge.width));
    Label10->setText(QString::fromStdString("Size: " + MosaicSizeText(Merge.size)));
}

void TMergeDlg::EditExtentChange(int field) {
    // Field 5, for example, is index 2, `Edit5`. The range test below runs before the index is
    // used.
    QLineEdit* const fields[] = {Edit3, Edit4, Edit5, Edit6};
    double value = 0;
    if (field < 3 || field > 6 || !FieldNumber(fields[field - 3], value))
        return;
    // The new value is tried on copies, so that the stored box changes only if it still has a
    // positive width and height. With X from 0 to 100, typing 150 as the minimum leaves the box at
    // 0 to 100 while the text stays in the field.
    double x1 = ExtractXMin, y1 = ExtractYMin, x2 = ExtractXMax, y2 = ExtractYMax;
    (field == 3 ? x1 : field == 4 ? y1 : field == 5 ? x2 : y2) = value;
    if (!(x1 < x2) || !(y1 < y2))
        return;
    ExtractXMin = x1;
    ExtractYMin = y1;
    ExtractXMax = x2;
    ExtractYMax = y2;
    ShowSizes();
    preview->update();
}

void TMergeDlg::CheckBox1Click() {
    Merge.transparentWhite = CheckBox1->isChecked();
}

void TMergeDlg::RadioButtonClick() {
    // The buttons exclude each other, so when neither the third nor the second is checked the mode
    // is 1. Mode 3 also limits `SaveMosaic` to TIFF targets.
    Merge.calibrationMode = RadioButton3->isChecked() ? 3 : RadioButton2->isChecked() ? 2 : 1;
}

void TMergeDlg::ShowSizes() {
    // A field being typed in keeps what the user typed.
    const auto show = [](QLineEdit* field, const std::string& text) {
        if (!field->hasFocus())
            field->setText(QString::fromStdString(text));
    };
    show(Edit3, ShortestText(ExtractXMin));
    show(Edit4, ShortestText(ExtractYMin));
    show(Edit5, ShortestText(ExtractXMax));
    show(Edit6, ShortestText(ExtractYMax));
    show(Edit1, ShortestText(Merge.metresPerPixel));
    // This field is read-only, so there is no typing to protect and it is written even with the
    // focus.
    Edit2->setText(QString::number(Merge.width));
    Label9->setText(QString("Image height: %1 pixels").arg(Merge.height));
    Label10->setText(QString::fromStdString("Size: " + MosaicSizeText(Merge.size)));
    // Exact comparison is right here: `UseUnionBox` copies the values unchanged, so an untouched
    // extract is equal to the last bit.
    if (ExtractXMin != Merge.xmin || ExtractYMin != Merge.ymin || ExtractXMax != Merge.xmax ||
        ExtractYMax != Merge.ymax) {
        // The extract's size is the mosaic's size times its share in each direction: half the
        // width and half the height of a mosaic of 4000000 give 0.5 x 0.5 x 4000000 = 1000000.
        const double e = (ExtractXMax - ExtractXMin) / (Merge.xmax - Merge.xmin);
        const double f = (ExtractYMax - ExtractYMin) / (Merge.ymax - Merge.ymin);
        // Dragging one edge past the opposite one makes a share negative. Each share is tested by
        // itself, because two negative ones would multiply to a positive size.
        const uint64_t extract =
            e > 0 && f > 0 ? static_cast<uint64_t>(std::nearbyint(e * f * static_cast<double>(Merge.size))) : 0;
        Label11->setText(QString::fromStdString("Extract size: " + MosaicSizeText(extract)));
    } else {
        Label11->setText("");
    }
}

void TMergeDlg::RefreshPreview() {
    const double m = Merge.metresPerPixel;
    const double boxWidth = std::max(1, preview->width()), boxHeight = std::max(1, preview->height());
    // The larger ratio is taken so that both directions fit. A mosaic of 3220 x 1890 pixels in the
    // 322 x 378 box gives max(1890 / 378, 3220 / 322) = max(5, 10) = 10.
    PreviewScale = std::max(static_cast<double>(Merge.height) / boxHeight, static_cast<double>(Merge.width) / boxWidth);
    // An empty mosaic would give 0, by which `PreviewPoint` would then divide.
    if (!(PreviewScale > 0))
        PreviewScale = 1;
    // The merge itself draws the preview, at a coarser resolution set for this one call: 2 metres
    // per pixel at a scale of 10 becomes 20.
    Merge.SetResolution(m * PreviewScale);
    PreviewBitmap = QImage(1, 1, QImage::Format_RGB888);
    if (!Merge.Draw(PreviewBitmap))
        PreviewBitmap = QImage();
    // The user's resolution is put back whether or not the drawing succeeded; otherwise the next
    // save would be as coarse as the preview.
    Merge.SetResolution(m);
    preview->update();
}

QPoint TMergeDlg::PreviewPoint(double x, double y) const {
    // Metres per preview pixel. With a step of 20 and the union's left at 1000, x = 1500 lies 25
    // pixels right of the covered area's left edge. Y is counted down from the union's top because
    // pixel rows grow downwards.
    const double step = Merge.metresPerPixel * PreviewScale;
    return QPoint(static_cast<int>(std::nearbyint((x - Merge.xmin) / step)) + Covered.left(),
                  static_cast<int>(std::nearbyint((Merge.ymax - y) / step)) + Covered.top());
}

void TMergeDlg::previewPaint(QPainter& painter) {
    const QRect box = preview->rect();
    painter.fillRect(box, preview->palette().window());
    if (Merge.files.empty() || PreviewBitmap.isNull())
        return;
    // Fitted with its aspect kept, centred; the margins stay cleared.
    const double aspect = static_cast<double>(PreviewBitmap.width()) / PreviewBitmap.height();
    // One side is kept and the other follows from the aspect. A 322 x 189 bitmap in a 322 x 378
    // box keeps the width 322, takes the height 189 and starts at row 94.
    int w = box.width(), h = box.height();
    if (w > h * aspect)
        w = static_cast<int>(std::nearbyint(h * aspect));
    else
        h = static_cast<int>(std::nearbyint(w / aspect));
    // Set before the two `PreviewPoint` calls below, which add its corner; the pointer code
    // subtracts it again.
    Covered = QRect((box.width() - w) / 2, (box.height() - h) / 2, w, h);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(Covered, PreviewBitmap);
    const QPoint topLeft = PreviewPoint(ExtractXMin, ExtractYMax);
    const QPoint bottomRight = PreviewPoint(ExtractXMax, ExtractYMin);
    // The painted edges are kept because `previewMouseMove` tests the pointer against them, so
    // what can be grabbed is what was last drawn.
    m_left = topLeft.x();
    m_top = topLeft.y();
    m_right = bottomRight.x();
    m_bottom = bottomRight.y();
    painter.setPen(QPen(Qt::red));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(m_left, m_top), QPoint(m_right, m_bottom)));
}

void TMergeDlg::previewMouseMove(QPoint position) {
    const int x = position.x(), y = position.y();
    if (!m_dragging) {
        // An edge is hot when the pointer is at most 2 pixels from its line. The bits add up at a
        // corner: left and bottom give 1 + 2 = 3.
        m_hot = (std::abs(x - m_left) < 3 ? 1 : 0) | (std::abs(m_bottom - y) < 3 ? 2 : 0) |
                (std::abs(x - m_right) < 3 ? 4 : 0) | (std::abs(y - m_top) < 3 ? 8 : 0);
        Qt::CursorShape shape = Qt::ArrowCursor;
        // Corners 3 (left and bottom) and 12 (right and top) take the rising diagonal, 6 and 9 the
        // falling one. Any other combination keeps the arrow.
        if (m_hot == 1 || m_hot == 4)
            shape = Qt::SizeHorCursor;
        else if (m_hot == 2 || m_hot == 8)
            shape = Qt::SizeVerCursor;
        else if (m_hot == 3 || m_hot == 12)
            shape = Qt::SizeBDiagCursor;
        else if (m_hot == 6 || m_hot == 9)
            shape = Qt::SizeFDiagCursor;
        preview->setCursor(shape);
        return;
    }
    // The reverse of `PreviewPoint`: with a step of 20, a pointer 50 pixels below the covered top
    // lies 1000 below the union's top.
    const double step = Merge.metresPerPixel * PreviewScale;
    const double groundX = (x - Covered.left()) * step + Merge.xmin;
    const double groundY = Merge.ymax - (y - Covered.top()) * step;
    // Separate tests, not alternatives, so that dragging a corner moves two edges at once.
    if (m_hot & 1) {
        ExtractXMin = groundX;
        // The text is set directly, since `ShowSizes` would skip a field that has the focus.
        Edit3->setText(QString::fromStdString(ShortestText(groundX)));
    }
    if (m_hot & 2) {
        ExtractYMin = groundY;
        Edit4->setText(QString::fromStdString(ShortestText(groundY)));
    }
    if (m_hot & 4) {
        ExtractXMax = groundX;
        Edit5->setText(QString::fromStdString(ShortestText(groundX)));
    }
    if (m_hot & 8) {
        ExtractYMax = groundY;
        Edit6->setText(QString::fromStdString(ShortestText(groundY)));
    }
    // Repainting at once also renews the stored edge positions through `previewPaint`.
    preview->repaint();
}

void TMergeDlg::previewMouseDown(QPoint) {
    // The press uses the edges found by the last move; once dragging starts they stay fixed until
    // the release.
    if (m_hot != 0)
        m_dragging = true;
}

void TMergeDlg::previewMouseUp(QPoint) {
    // The extract size is worked out once, at the end of the drag; during it only the edge fields
    // change.
    if (m_dragging)
        ShowSizes();
    m_dragging = false;
}

bool TMergeDlg::SaveMosaicTo(const std::string& target) {
    // The union box gives way to the extract box for the save only.
    const double x1 = Merge.xmin, y1 = Merge.ymin, x2 = Merge.xmax, y2 = Merge.ymax;
    const double m = Merge.metresPerPixel;
    Merge.xmin = ExtractXMin;
    Merge.ymin = ExtractYMin;
    Merge.xmax = ExtractXMax;
    Merge.ymax = ExtractYMax;
    // Setting the same resolution again after changing the box makes the merge's width, height and
    // size those of the extract.
    Merge.SetResolution(m);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = Merge.Save(target);
    QApplication::restoreOverrideCursor();
    // Size and fit are read while the extract box is still in place, because the restoring below
    // changes them back to the union's.
    const uint64_t size = Merge.size;
    const bool fits = TbmpMerge::CanMake(Merge.width, Merge.height, Merge.OutputFormat());
    Merge.xmin = x1;
    Merge.ymin = y1;
    Merge.xmax = x2;
    Merge.ymax = y2;
    Merge.SetResolution(m);
    // A failed save has two messages: an image too large to make is reported with its size,
    // 52428800 bytes as 50.00 Mb, and otherwise the target is named as not written.
    if (!saved && !fits)
        ShowError("Insufficient memory available for image (" +
                  FormatFixed(static_cast<double>(size) / 1048576, 2) + " Mb)");
    else if (!saved)
        ShowError(target + " could not be written");
    return saved;
}

bool TMergeDlg::SaveMosaic() {
    std::string target;
    if (!ChooseSaveFile(5, target, Merge.calibrationMode == 3 ? "tif" : "bmp,tif,jpg"))
        return false;
    return SaveMosaicTo(target);
}

bool OpenMosaicDialog() {
    TKTdlg dialog;
    dialog.setWindowTitle("Mosaic and clip calibrated bitmaps");
    auto* frame = new TMergeDlg;
    dialog.PlaceFrame(frame);
    bool saved = false;
    // The captured locals outlive the handler's use, since `exec` returns before this function
    // does. The modal result is set only after a successful save, so a cancelled file choice or a
    // failed write does not end the dialogue.
    dialog.OnOK = [&](QObject*) {
        if (frame->SaveMosaic()) {
            saved = true;
            dialog.SetModalResult(mrOk);
        }
    };
    dialog.exec();
    // The result comes from the flag set by the handler, not from what `exec` returns.
    return saved;
}
