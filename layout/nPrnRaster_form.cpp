// SPDX-License-Identifier: GPL-3.0-or-later
// The form "Save to raster file" and its entries.
#include "layout/nPrnRaster.h"

#include "base/aError.h"
#include "base/nFilePick.h"
#include "base/nLanguage.h"
#include "platform/FileSystem.h"
#include "raster/ab_ECW.h"
#include "raster/ab_File.h"
#include "styles/nEmf.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Turns a loaded metafile into an image file of the user's choice of width, colour depth, format
// and calibration. The metafile has to be loaded before anything can be exported, because its page
// proportions give the height for a width. Each edit runs through RefreshLabels, while OK picks a
// file name and passes the settings to Export. Export sends BMP and TIFF to the band writer and
// the other formats to ExportWhole, then adds the calibration, and the form closes as accepted
// when that answers true.
constexpr int kPickerSlot = 5;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Asks a temporary compressor, so the constructor can leave the ECW item out of the list.
bool EcwCompressorPresent() {
    return ab_ECW::TecwCompress().Available();
}

const char* ExtensionOf(int format) {
    switch (format) {
    case TPrnRaster::FormatTiff:
        return "tif";
    case TPrnRaster::FormatJpeg:
        return "jpg";
    case TPrnRaster::FormatEcw:
        return "ecw";
    default:
        return "bmp";
    }
}

// The format's items of the calibration choice: the title's prefix and the items.
std::vector<std::string> CalibrationItems(int format, std::string& title) {
    const std::string none = TextOfId(8437, "None");
    const std::string trailer = TextOfId(8433, "Kartolo calibration");
    // An item's position becomes its button id, and Export acts on that number (1 trailer, 2 world
    // file), so each list must keep this order.
    if (format == TPrnRaster::FormatTiff) {
        title = "TIF ";
        return {none, trailer, TextOfId(8434, "TFW \"world\" file"),
                TextOfId(8435, "GeoTiff baseline calibration")};
    }
    if (format == TPrnRaster::FormatJpeg) {
        title = "JPG ";
        return {none, trailer, TextOfId(8436, "JGW \"world\" file")};
    }
    title = "BMP ";
    return {none, trailer, "BPW \"world\" file"};
}

} // namespace

TPrnRaster::TPrnRaster(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Q(TextOfId(8439, "Save to raster file")));
    auto* layout = new QVBoxLayout(this);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(new QLabel(Q(TextOfLayoutId(32)), this));
    Edit1 = new QLineEdit(this);
    widthRow->addWidget(Edit1);
    widthRow->addWidget(new QLabel(Q(TextOfId(8426, "pixels")), this));
    layout->addLayout(widthRow);
    HeightLabel = new QLabel(this);
    layout->addWidget(HeightLabel);
    SizeLabel = new QLabel(this);
    layout->addWidget(SizeLabel);
    layout->addWidget(new QLabel(Q(TextOfId(8427, "Colour depth")), this));
    ColourBox = new QComboBox(this);
    ColourBox->addItem(Q(TextOfId(8428, "1 bit (mono)")));
    ColourBox->addItem(Q(TextOfId(8429, "8 bit (256 colours)")));
    ColourBox->addItem(Q(TextOfId(8430, "24 bit (16 million colours)")));
    ColourBox->setCurrentIndex(2);
    layout->addWidget(ColourBox);
    layout->addWidget(new QLabel(Q(TextOfId(8432, "File format")), this));
    Format = new QComboBox(this);
    // The format code travels as the item's data rather than its position, so FormatCode stays
    // right whether or not ECW is listed.
    Format->addItem(Q(TextOfId(9902, "Windows bitmaps (scanned image),*.bmp")), FormatBmp);
    Format->addItem(Q(TextOfId(9903, "Tagged Image File Format (scanned image),*.tif")), FormatTiff);
    Format->addItem(Q(TextOfId(9906, "JPEG (compressed scanned image),*.jpg")), FormatJpeg);
    if (EcwCompressorPresent())
        Format->addItem("ECW compressed wavelet file", FormatEcw);
    layout->addWidget(Format);
    Calibration = new QGroupBox(this);
    m_calibrationLayout = new QVBoxLayout(Calibration);
    m_calibrationItems = new QButtonGroup(this);
    Calibration->hide();
    layout->addWidget(Calibration);
    auto* buttons = new QHBoxLayout;
    OKButton = new QPushButton("OK", this);
    CancelButton = new QPushButton("Cancel", this);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // Connected last: RefreshLabels reads both boxes and writes both labels, so a signal sent
    // while the form was still being built would meet null pointers.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { RefreshLabels(); });
    connect(ColourBox, &QComboBox::currentIndexChanged, this, [this] { RefreshLabels(); });
    connect(Format, &QComboBox::currentIndexChanged, this, [this] { FormatChange(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where Temf is a complete type; the header has just a forward declaration, with
// which unique_ptr could not delete it.
TPrnRaster::~TPrnRaster() = default;

bool TPrnRaster::SetMetafile(const std::string& file) {
    // Loaded into a local object and moved to the member after success, so a failed load keeps the
    // metafile and proportions of before.
    auto metafile = std::make_unique<Temf>();
    if (!metafile->LoadFromFile(file)) {
        ShowError(metafile->FileError());
        return false;
    }
    const int pageWidth = metafile->Metafile().HundredthMmWidth();
    // A page 21000 x 29700 hundredths of a millimetre gives the ratio 1.414 and, below, a width of
    // 2100 pixels, hence a height of 2970. The ratio must be set before SetWidth, which computes
    // the height from it.
    m_ratio = pageWidth > 0 ? static_cast<double>(metafile->Metafile().HundredthMmHeight()) / pageWidth : 1;
    m_metafile = std::move(metafile);
    SetWidth(static_cast<int>(std::lround(pageWidth / 10.0)));
    return true;
}

void TPrnRaster::SetExtent(double rightX, double bottomY, double leftX) {
    m_rightX = rightX;
    m_bottomY = bottomY;
    m_leftX = leftX;
    m_georeferenced = true;
    FillCalibration();
}

void TPrnRaster::SetWidth(int pixels) {
    Edit1->setText(QString::number(pixels));
    // The text box sends no signal when its text stays the same, yet the ratio may have changed,
    // so the labels are refreshed explicitly.
    RefreshLabels();
}

int TPrnRaster::FormatCode() const {
    return Format->currentData().toInt();
}

int TPrnRaster::Bits() const {
    const int index = ColourBox->currentIndex();
    return index == 0 ? 1 : index == 1 ? 8 : 24;
}

int TPrnRaster::CalibrationIndex() const {
    const int checked = m_calibrationItems->checkedId();
    // The group answers -1 while no button is checked, as for a page without ground position; that
    // counts as no calibration.
    return checked < 0 ? 0 : checked;
}

void TPrnRaster::RefreshLabels() {
    const int format = FormatCode();
    // JPEG and ECW are fixed at 24 bits. Setting the box can signal and re-enter this method once;
    // the second pass finds the index unchanged and sends nothing more.
    const bool forced = format == FormatJpeg || format == FormatEcw;
    if (forced)
        ColourBox->setCurrentIndex(2);
    ColourBox->setEnabled(!forced);
    bool whole = false;
    // An empty or non-numeric text leaves the labels and m_height at their last values.
    const int width = Edit1->text().trimmed().toInt(&whole);
    if (!whole)
        return;
    m_height = static_cast<int>(std::lround(m_ratio * width));
    HeightLabel->setText(
        Q(TextOfLayoutId(33) + " " + std::to_string(m_height) + " " + TextOfId(8426, "pixels")));
    if (forced) {
        SizeLabel->hide();
        return;
    }
    // Dividing by 1024.0 first keeps the product in floating point, where large images cannot
    // overflow an int. 2100 x 2970 pixels at 24 bits give 18272; headers and row padding are not
    // counted.
    const long long kilobytes = std::llround(width / 1024.0 * m_height * Bits() / 8.0);
    SizeLabel->setText(Q(TextOfId(8431, "Approximate size") + ": " + std::to_string(kilobytes) + " Kbs"));
    SizeLabel->show();
}

void TPrnRaster::FormatChange() {
    RefreshLabels();
    if (m_georeferenced && m_leftX != m_rightX)
        FillCalibration();
}

void TPrnRaster::FillCalibration() {
    // buttons() returns a list of its own, so buttons can be removed from the group during the
    // loop. Deleting a button also takes it out of the layout.
    for (QAbstractButton* button : m_calibrationItems->buttons()) {
        m_calibrationItems->removeButton(button);
        delete button;
    }
    const int format = FormatCode();
    if (!m_georeferenced || format == FormatEcw) {
        Calibration->hide();
        return;
    }
    std::string title;
    const std::vector<std::string> items = CalibrationItems(format, title);
    Calibration->setTitle(Q(title + TextOfId(8438, "Calibration options")));
    for (size_t index = 0; index < items.size(); ++index) {
        auto* item = new QRadioButton(Q(items[index]), Calibration);
        m_calibrationItems->addButton(item, static_cast<int>(index));
        m_calibrationLayout->addWidget(item);
    }
    // Every list starts with "None", so button 0 exists; a change of format therefore resets an
    // earlier choice.
    m_calibrationItems->button(0)->setChecked(true);
    Calibration->show();
    adjustSize();
}

void TPrnRaster::OkClick() {
    bool whole = false;
    const int width = Edit1->text().trimmed().toInt(&whole);
    // Without a whole number or a metafile the click does nothing and the form stays open.
    if (!whole || !m_metafile)
        return;
    const int height = static_cast<int>(std::lround(m_ratio * width));
    const int format = FormatCode();
    std::string file;
    if (!ChooseSaveFile(kPickerSlot, file, ExtensionOf(format)))
        return;
    // After a failed or aborted export the form stays open with its settings, ready for another
    // try.
    if (Export(file, format, height, width, Bits()))
        accept();
}

bool TPrnRaster::ExportWhole(const std::string& file, int format, int height, int width, int bits) {
    QImage image(width, height, QImage::Format_RGB32);
    // QImage is null when the size is not valid or the memory cannot be had.
    if (image.isNull()) {
        ShowError(file + ": no memory for an image of " + std::to_string(width) + " x " +
                  std::to_string(height) + " pixels");
        return false;
    }
    // A new QImage holds undefined pixels, and the metafile need not cover the whole page.
    image.fill(Qt::white);
    {
        // The inner block ends the canvas before the image is converted or encoded.
        platform::PainterCanvas canvas(&image);
        m_metafile->Play(canvas, platform::CanvasRect{0, 0, width, height});
    }
    // Thresholding leaves pure black and white; the way back to RGB32 gives the encoders below the
    // same pixel format as for other depths.
    if (bits == 1)
        image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                    .convertToFormat(QImage::Format_RGB32);
    if (format == FormatEcw) {
        ab_ECW::TecwCompress compressor;
        compressor.SetBitmap(image.convertToFormat(QImage::Format_RGB888));
        compressor.SetWidth(width);
        // With left 1000, right 3100, bottom 5000 and 2100 x 2970 pixels the cell is 1 m and the
        // top 7970. Without an extent a pixel counts as one unit and the bottom lies at 0.
        const bool extent = m_leftX != m_rightX;
        compressor.CellSize = extent ? (m_rightX - m_leftX) / width : 1;
        compressor.LeftX = extent ? m_leftX : 0;
        compressor.TopY = extent ? m_bottomY + height * compressor.CellSize : height;
        if (!compressor.Compress(file)) {
            ShowError(file + ": the ECW image could not be written");
            return false;
        }
        return true;
    }
    // Encoded in memory first, so a failed encoding never touches the target file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    if (!writer.write(image) || !platform::ReplaceFileContent(file, bytes.toStdString())) {
        ShowError(file + ": the JPEG image could not be written");
        return false;
    }
    return true;
}

bool TPrnRaster::Export(const std::string& file, int format, int height, int width, int bits) {
    if (!m_metafile)
        return false;
    // Taken from the extent, not from the caller's first scale: 2100 m over 4200 pixels give 0.5.
    // Zero tells the band writer that there is no ground position.
    const double metresPerPixel = m_leftX != m_rightX ? (m_rightX - m_leftX) / width : 0;
    if (format == FormatBmp || format == FormatTiff) {
        std::string message;
        const TlargeBitmap result =
            WriteLargeBitmap(file, bits, width, metresPerPixel, m_bottomY, m_leftX, *m_metafile, message);
        if (result == TlargeBitmap::Failed)
            ShowError(message);
        // An abort returns false without a message, since the user asked for it.
        if (result != TlargeBitmap::Written)
            return false;
    } else if (!ExportWhole(file, format, height, width, bits)) {
        return false;
    }
    // The ECW compressor has already been given the cell size and origin.
    if (m_leftX == m_rightX || format == FormatEcw)
        return true;
    // The GeoTIFF item adds nothing: the tags are written whenever the extent is known.
    const int calibration = CalibrationIndex();
    TbitmapFile calibrator;
    // Starts true so that items 0 and 3, which need no further step, count as success. The other
    // two need the finished image; if they fail, the image stays but the answer is false.
    bool calibrated = true;
    if (calibration == 1)
        calibrated = calibrator.AppendTrailer(file, width, metresPerPixel, m_bottomY, m_leftX, height);
    else if (calibration == 2)
        calibrated = calibrator.WriteWorldFile(file, width, metresPerPixel, m_bottomY, m_leftX, height);
    if (!calibrated)
        ShowError(file + ": the calibration could not be written");
    return calibrated;
}

bool ShowRasterExport(const std::string& metafileFile, int width, double metresPerPixel, double bottomY,
                      double leftX) {
    TPrnRaster form;
    if (!form.SetMetafile(metafileFile))
        return false;
    // The width is set after loading because SetMetafile puts in its own 10 pixels per millimetre.
    form.SetExtent(leftX + width * metresPerPixel, bottomY, leftX);
    form.SetWidth(width);
    return form.exec() == QDialog::Accepted;
}

bool ShowPageRasterExport(const std::string& metafileFile) {
    TPrnRaster form;
    if (!form.SetMetafile(metafileFile))
        return false;
    // No extent is set, so left and right both stay 0: the calibration box remains hidden and
    // Export skips that step.
    return form.exec() == QDialog::Accepted;
}
