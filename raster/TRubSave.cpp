// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TRubSave.h"

#include "base/bbase.h"
#include "base/nLanguage.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "raster/BatchConversion.h"
#include "raster/TrubberData.h"
#include "raster/nbBitmap.h"
#include "surface/nDlgCalib.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <cstdio>

namespace {

// The spacing, in source pixels, of the border points that are warped; a smaller step follows a
// strongly bent border more closely at the cost of more points.
constexpr int kOutlineStep = 10;

std::string Fixed(double value, int decimals) {
    // A longer number is cut to 63 characters, and the text is terminated in either case.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The preview: the output scaled to the widget.
class PreviewBox : public QWidget {
public:
    // The box keeps a reference, not a copy: it is bound to the form's `m_output`, so a newly
    // assigned output shows at the next repaint. The image must outlive the box.
    PreviewBox(QWidget* parent, const QImage& image) : QWidget(parent), m_image(image) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // The output is null until the first OK has made it.
        if (m_image.isNull())
            return;
        QPainter painter(this);
        // The image is stretched to the whole widget; `OkClick` gives the widget the output's
        // proportions so that this does not distort it.
        painter.drawImage(rect(), m_image);
    }

private:
    const QImage& m_image;
};

// Writes the image as a BMP with the rubber-sheet trailer under a temporary name beside the
// target, which it then replaces whole.
bool WriteBmpWithTrailer(const QImage& image, const std::string& target, double metresPerPixel, double leftX,
                         double lowerY) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Three bytes per pixel make it a 24-bit BMP, which is what `RubberSizeText` counts. Encoding
    // goes to memory first, so a failure here touches no file.
    if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        return false;
    // The trailer is appended to a scratch copy; the target is then replaced whole.
    const std::string scratch = TempFolder() + "rubsave.bmp";
    // The trailer routine works on a file, not on bytes in memory, which is why the image goes
    // through one. It runs only if the scratch was written.
    const bool made = platform::ReplaceFileContent(scratch, std::string(bytes.constData(), bytes.size())) &&
                      SaveRubberTrailer(scratch, metresPerPixel, leftX, lowerY);
    const std::optional<std::string> whole = made ? platform::ReadWholeFile(scratch) : std::nullopt;
    // The scratch is removed after a failure too; its bytes are already in `whole` if all went
    // well.
    platform::RemoveFileAsWritten(scratch);
    return whole && platform::ReplaceFileContent(target, *whole);
}

} // namespace

int RubberSquareSize(double factor, int extraPixels) {
    // A factor of 2.0 gives 2, 2.3 gives 3 and 0.4 gives 1, so that neighbouring squares leave
    // fewer gaps when the output is larger than the source. Negative extra pixels shrink the
    // square, and a side of 0 or less paints nothing.
    const double whole = std::trunc(factor);
    const int side = static_cast<int>(whole) + (factor > whole ? 1 : 0);
    return side + extraPixels;
}

std::string RubberSizeText(int width, int height) {
    // 1000 x 800 x 3 = 2400000 bytes, divided by 1048576, gives "2.29". The conversion to double
    // comes before the products, so large sizes do not overflow an int.
    return Fixed(static_cast<double>(width) * height * 3 / 1048576, 2);
}

TRubSave::TRubSave(QWidget* parent, TrubberData& model, const std::string& output)
    : QDialog(parent), m_model(model), m_outputFile(output) {
    setObjectName("TRubSave");
    setWindowTitle("Rubber sheet");
    // The extent comes first because every later size is worked out from it.
    model.WarpedExtent(xmin, ymin, xmax, ymax);
    auto* metresLabel = new QLabel(QString::fromStdString(TextOfId(9604, "Metres per pixel")), this);
    metresLabel->setGeometry(8, 8, 110, 20);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(120, 6, 100, 22);
    auto* widthLabel = new QLabel("Width", this);
    widthLabel->setGeometry(230, 8, 50, 20);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName("Edit3");
    Edit3->setGeometry(280, 6, 70, 22);
    auto* pixelsLabel = new QLabel(QString::fromStdString(TextOfId(8426, "pixels")), this);
    pixelsLabel->setGeometry(356, 8, 50, 20);
    auto* extraLabel = new QLabel("Extra pixels", this);
    extraLabel->setGeometry(8, 34, 110, 20);
    Edit2 = new QLineEdit("0", this);
    Edit2->setObjectName("Edit2");
    Edit2->setGeometry(120, 32, 40, 22);
    Label2 = new QLabel(this);
    Label2->setGeometry(8, 58, 300, 20);
    Label4 = new QLabel(this);
    Label4->setGeometry(310, 58, 110, 20);
    Preview = new PreviewBox(this, m_output);
    Preview->hide();
    OKBtn = new QPushButton("OK", this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    Button1 = new QPushButton("Re do", this);
    resize(430, ScaledPixels(90) + 30);
    // Kept as a function because `OkClick` changes the form's height; the OK handler holds a copy
    // and calls it again.
    const auto placeButtons = [this] {
        OKBtn->setGeometry(width() - 170, height() - 30, 80, 25);
        CancelBtn->setGeometry(width() - 86, height() - 30, 80, 25);
        Button1->setGeometry(8, height() - 30, 80, 25);
    };
    placeButtons();
    m_width = 1000;
    // The form starts with an output 1000 pixels wide: an extent of 5000 metres gives 5 metres per
    // pixel.
    SetPixelSize((xmax - xmin) / 1000);
    Edit1->setText(QString::fromStdString(Fixed(m_pixelSize, 4)));
    ShowSizes();
    connect(Edit1, &QLineEdit::textEdited, this, [this] {
        bool ok = false;
        // The C locale reads a decimal point whatever the system's settings. Text that is no
        // positive finite number keeps the last good size.
        const double value = QLocale::c().toDouble(Edit1->text().trimmed(), &ok);
        if (ok && value > 0 && std::isfinite(value))
            SetPixelSize(value);
        ShowSizes();
    });
    connect(Edit3, &QLineEdit::textEdited, this, [this] {
        bool ok = false;
        const int value = Edit3->text().trimmed().toInt(&ok);
        if (ok && value > 0) {
            // The width is only another way to give the pixel size: 2000 pixels over 5000 metres
            // give 2.5. The full value is kept, while `Edit1` shows 4 decimals. Setting that text
            // does not fire `textEdited`, so the two fields do not chase each other.
            SetPixelSize((xmax - xmin) / value);
            Edit1->setText(QString::fromStdString(Fixed(m_pixelSize, 4)));
        }
        ShowSizes();
    });
    connect(OKBtn, &QPushButton::clicked, this, [this, placeButtons] {
        OkClick();
        placeButtons();
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        // Clicks can arrive while a render is running, because `Render` lets events through, and a
        // second render must not start inside the first.
        if (m_rendering || !m_shown)
            return;
        bool ok = false;
        const int extra = Edit2->text().trimmed().toInt(&ok);
        // Text that is not a whole number counts as no extra pixels.
        extraPixels = ok ? extra : 0;
        // A fresh white image, so that nothing painted by the previous render shows through.
        m_output = QImage(m_width, m_height, QImage::Format_RGB32);
        m_output.fill(Qt::white);
        Render();
    });
}

void TRubSave::SetPixelSize(double metresPerPixel) {
    m_pixelSize = metresPerPixel;
    // Both sides are rounded to whole pixels, 5000 / 3 to 1667. The pixel size must be above zero,
    // which the field handlers check. A very large one can round a side to 0, which `OkClick`
    // refuses.
    m_width = static_cast<int>(std::lround((xmax - xmin) / m_pixelSize));
    m_height = static_cast<int>(std::lround((ymax - ymin) / m_pixelSize));
}

void TRubSave::ShowSizes() {
    Label2->setText(QString::fromStdString(TextOfId(8655, "width") + ": " + std::to_string(m_width) + " " +
                                           TextOfId(8426, "pixels") + "  " + TextOfId(8656, "height") + ": " +
                                           std::to_string(m_height) + " " + TextOfId(8426, "pixels")));
    Label4->setText(QString::fromStdString("Size: " + RubberSizeText(m_width, m_height) + " Mb"));
    // A field being typed in keeps its text.
    if (!Edit3->hasFocus())
        Edit3->setText(QString::number(m_width));
}

void TRubSave::OkClick() {
    // OK can be clicked while `Render` runs events; accepting then would close the form on an
    // unfinished image.
    if (m_rendering)
        return;
    if (m_shown) {
        accept();
        return;
    }
    // Refused before `m_shown` is set, so the fields stay visible and the size can still be
    // changed.
    if (m_width <= 0 || m_height <= 0)
        return;
    m_shown = true;
    // The size fields and labels give way to the preview. `findChildren` also finds nested
    // widgets, and the parent test limits the hiding to the form's own.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != OKBtn && w != CancelBtn && w != Button1 && w != Preview && w->parent() == this)
            w->hide();
    // The output's proportions at the form's width: 1000 x 800 pixels in a form 430 wide give a
    // height of 344.
    const int previewHeight =
        static_cast<int>(std::lround(static_cast<double>(width()) * m_height / m_width));
    resize(width(), ScaledPixels(30) + previewHeight);
    Preview->setGeometry(0, 0, width(), previewHeight);
    Preview->show();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_output = QImage(m_width, m_height, QImage::Format_RGB32);
    m_output.fill(Qt::white);
    Render();
}

void TRubSave::CancelClick() {
    // `reject` alone would not stop a render in progress; the flag ends the loops of `Render` and
    // `RenderRow`, and the file is then not written.
    cancelled = true;
    reject();
}

bool TRubSave::Render() {
    const QImage* source = m_model.LiveBitmap();
    if (!source || m_output.isNull())
        return false;
    m_rendering = true;
    // Cleared first, so that a repeated render that fails is not taken for the earlier one that
    // succeeded.
    m_written = false;
    const int sourceWidth = source->width(), sourceHeight = source->height();
    // The bitmap's border, every 10 pixels, warped into output pixels.
    QPolygon outline;
    // From source pixel to ground, through the warp, to output pixel. With `xmin` 1000 and a pixel
    // size of 5, a warped x of 1250 becomes column 50. Rows count down from `ymax`.
    const auto add = [&](int x, int y) {
        double wx = 0, wy = 0;
        m_model.PixelToWorld(x, y, wx, wy);
        m_model.WarpPoint(wx, wy);
        outline << QPoint(static_cast<int>(std::lround((wx - xmin) / m_pixelSize)),
                          static_cast<int>(std::lround((ymax - wy) / m_pixelSize)));
    };
    // The four loops go round the border in one direction. Each starts exactly on a corner, so all
    // four corners are in the outline even when a side is no multiple of the step.
    for (int x = 0; x <= sourceWidth; x += kOutlineStep)
        add(x, 0);
    for (int y = 0; y <= sourceHeight; y += kOutlineStep)
        add(sourceWidth, y);
    for (int x = sourceWidth; x >= 0; x -= kOutlineStep)
        add(x, sourceHeight);
    for (int y = sourceHeight; y >= 0; y -= kOutlineStep)
        add(0, y);
    {
        // The block ends the painter before `RenderRow` writes to the image's lines directly.
        QPainter painter(&m_output);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawPolygon(outline);
    }
    // The clip: the pixels inside the outline.
    m_mask = QImage(m_width, m_height, QImage::Format_Grayscale8);
    m_mask.fill(0);
    {
        QPainter painter(&m_mask);
        // Without a pen only the filled inside is marked; elsewhere the mask stays 0 and
        // `RenderRow` paints nothing.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPolygon(outline);
    }
    // Lets the empty outline appear before the first row is drawn.
    QCoreApplication::processEvents();
    // Output pixels per source pixel: 1000 over a source 400 wide gives 2.5, which
    // `RubberSquareSize` makes a square of 3.
    const double factor = static_cast<double>(m_width) / sourceWidth;
    for (int row = 0; row < sourceHeight && !cancelled; ++row) {
        RenderRow(row, factor);
        Preview->update();
        if (rowDone)
            rowDone(row);
        // Events run between rows, so that Cancel answers while the image is drawn.
        QCoreApplication::processEvents();
    }
    // The mask serves one render only, so its memory is released here, also after a cancel.
    m_mask = QImage();
    m_rendering = false;
    if (cancelled)
        return false;
    {
        // The squares have painted over parts of the outline, so its line is drawn once more on
        // top.
        QPainter painter(&m_output);
        painter.setPen(Qt::black);
        painter.drawPolyline(outline);
    }
    Preview->update();
    // `xmin` and `ymin` place the lower left corner of the image for the trailer.
    m_written = WriteBmpWithTrailer(m_output, m_outputFile, m_pixelSize, xmin, ymin);
    return m_written;
}

void TRubSave::RenderRow(int row, double factor) {
    // Works on the output and mask that `Render` has prepared at the same size; it is not meant to
    // run before them.
    const QImage* source = m_model.LiveBitmap();
    if (!source || row < 0 || row >= source->height())
        return;
    const int side = RubberSquareSize(factor, extraPixels);
    // The line is read as 32-bit pixels, so the live bitmap has to be in such a format.
    const auto* sourceLine = reinterpret_cast<const QRgb*>(source->constScanLine(row));
    for (int x = 0; x < source->width() && !cancelled; ++x) {
        double wx = 0, wy = 0;
        m_model.PixelToWorld(x, row, wx, wy);
        m_model.WarpPoint(wx, wy);
        const int column = static_cast<int>(std::lround((wx - xmin) / m_pixelSize));
        const int top = static_cast<int>(std::lround((ymax - wy) / m_pixelSize));
        // The alpha byte is set because the RGB32 output expects it to be 0xFF.
        const QRgb colour = sourceLine[x] | 0xFF000000u;
        // The square is centred across but grows downwards from its row: side 3 at column 50
        // covers columns 49 to 51 and the rows from `top` to `top` + 2.
        const int left = side == 1 ? column : column - side / 2;
        const int width = side == 1 ? 1 : side;
        // The limits are clamped to the image, since a warped point or its square can reach over
        // the border.
        for (int q = std::max(top, 0); q < std::min(top + width, m_height); ++q) {
            auto* out = reinterpret_cast<QRgb*>(m_output.scanLine(q));
            const uchar* mask = m_mask.constScanLine(q);
            for (int c = std::max(left, 0); c < std::min(left + width, m_width); ++c)
                if (mask[c])
                    out[c] = colour;
        }
    }
}

bool TRubSave::ConvertFromBmp(const std::string& target, int option) const {
    Tmapbits bitmap;
    // Reads back the BMP that `Render` wrote, so it is of use only after a successful render.
    bitmap.LoadImage(m_outputFile);
    if (bitmap.isNull())
        return false;
    // The placement is set before saving, so that the chosen calibration describes the warped
    // extent.
    bitmap.SetMetresPerPixel(m_pixelSize);
    bitmap.SetLeft(xmin);
    bitmap.SetBottom(ymin);
    return bitmap.SaveImage(target, option);
}

bool SaveRubberSheetedImage(TrubberData& model) {
    const std::string target = model.targetImage;
    const int32_t kind = FileTypeOf(target);
    // A target that is the live bitmap is left alone until the form has finished, since rendering
    // still reads from that bitmap.
    const bool diverted = target == model.bitmapFile || kind != FileTypeBitmap;
    const std::string scratch = TempFolder() + "savebmp.bmp";
    TRubSave form(nullptr, model, diverted ? scratch : target);
    // The second OK accepts the form even if the file could not be written, so `Rendered` is asked
    // as well.
    bool ok = form.exec() == QDialog::Accepted && form.Rendered();
    if (ok && diverted) {
        if (kind == FileTypeBitmap) {
            // The bytes are copied as they are, which keeps the calibration trailer at the end of
            // the BMP.
            const std::optional<std::string> bytes = platform::ReadWholeFile(scratch);
            ok = bytes && platform::ReplaceFileContent(target, *bytes);
        } else if (kind == FileTypeTiff || kind == FileTypeJpeg) {
            const int option = AskCalibrationOption(kind, true);
            // A cancelled choice leaves no output: nothing was saved.
            ok = option >= 0 && form.ConvertFromBmp(target, option);
        } else {
            ok = false;
        }
    }
    // Reached after success, failure and cancel alike, so the scratch file does not stay behind.
    if (diverted)
        platform::RemoveFileAsWritten(scratch);
    model.saved = ok;
    return ok;
}
