// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nNoteVew.h"

#include "base/bbase.h"
#include "layout/nRTFedit.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafilePlayer.h"
#include "raster/LargeBitmap.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// Shows a note's content either as a picture or in a rich-text editor, two children of one widget
// of which one is shown at a time. LoadPicture decodes the file into m_picture, and Draw scales
// that unchanged image to the present frame, so repeated resizing does not add up losses. JPEG
// pictures reach Draw through Timer1, the others directly.
constexpr int kBitmapNote = 2;
constexpr int kMetafileNote = 10;
constexpr int kJpegDelayMs = 50;

std::string LowerExtension(const std::string& file) {
    // Without a dot in the file name, a dot in a folder name is found instead: "a.b/c" gives
    // "b/c", which matches no known extension.
    const size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? std::string() : LowerText(file.substr(dot + 1));
}

} // namespace

TNoteVew::TNoteVew(QWidget* owner) : QWidget(owner) {
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    RichEdit = new TRTFeditor(this);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->hide();
    Timer1.setInterval(kJpegDelayMs);
    // Starting a running timer begins its wait again, so a quick run of resizes ends in a single
    // drawing.
    Timer1.setSingleShot(true);
    QObject::connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TNoteVew::~TNoteVew() {
    if (!m_convertedTiff.empty())
        DeleteFileIfThere(m_convertedTiff);
}

QRect TNoteVew::FittedBox(const QSize& picture, const QSize& frame) {
    if (picture.width() <= 0 || picture.height() <= 0 || frame.width() <= 0 || frame.height() <= 0)
        return QRect();
    // The smaller ratio makes both sides fit. A 400 x 200 picture in a 100 x 100 frame has ratios
    // 0.25 and 0.5, so it becomes 100 x 50 at (0, 25).
    const double scale = std::min(static_cast<double>(frame.width()) / picture.width(),
                                  static_cast<double>(frame.height()) / picture.height());
    const int width = static_cast<int>(std::lround(picture.width() * scale));
    const int height = static_cast<int>(std::lround(picture.height() * scale));
    return QRect((frame.width() - width) / 2, (frame.height() - height) / 2, width, height);
}

void TNoteVew::Clear() {
    m_picture = QImage();
    Image1->clear();
}

bool TNoteVew::LoadPicture(const std::string& file, int noteType) {
    RichEdit->hide();
    Image1->show();
    Clear();
    // Reset before the early returns, so that a failed load does not leave the timer path of an
    // earlier JPEG switched on.
    m_jpeg = false;
    if (!FileIsThere(file))
        return false;
    const std::string extension = LowerExtension(file);
    if (noteType == kMetafileNote) {
        platform::EnhancedMetafile metafile;
        std::string message;
        if (!metafile.LoadFromFile(file, message))
            return false;
        // The metafile is rendered once at its own pixel size, at least 1 x 1, and resizing then
        // scales this image.
        m_picture =
            RenderMetafile(metafile, std::max(1, metafile.PixelWidth()), std::max(1, metafile.PixelHeight()));
        m_smooth = false; // metafiles are drawn, not stretched
    } else if (noteType == kBitmapNote) {
        std::string source = file;
        if (extension == "tif" || extension == "tiff") {
            // The path is set at the first TIFF and kept: later ones overwrite the same file, and
            // the destructor knows from it that there is something to delete.
            if (m_convertedTiff.empty())
                m_convertedTiff = TempDataFolder + "temptiff1.bmp";
            if (!ConvertImageToBmp(file, m_convertedTiff))
                return false;
            source = m_convertedTiff;
        }
        m_picture.load(QString::fromStdString(source));
        m_smooth = true;
        m_jpeg = extension == "jpg" || extension == "jpeg";
    }
    // Catches a file that did not decode as well as a note type that neither branch handles.
    if (m_picture.isNull())
        return false;
    if (m_jpeg)
        Timer1.start();
    else
        Draw();
    return true;
}

void TNoteVew::ShowRichText(const std::string& text) {
    Clear();
    Image1->hide();
    RichEdit->setGeometry(rect());
    // Only text that begins with the RTF mark counts as RTF; even a blank in front makes it plain
    // text.
    if (text.rfind("{\\rtf", 0) == 0)
        SetRtfText(*RichEdit, text);
    else
        RichEdit->RichEdit->setPlainText(QString::fromStdString(text));
    RichEdit->show();
}

std::string TNoteVew::RichText() const {
    return GetRtfText(*RichEdit);
}

void TNoteVew::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RichEdit->setGeometry(rect());
    if (m_jpeg)
        Timer1.start();
    else
        Draw();
}

void TNoteVew::Timer1Timer() {
    Draw();
}

void TNoteVew::Draw() {
    // Also meets a resize before any picture is loaded, and a timer that fires after Clear.
    if (m_picture.isNull())
        return;
    const QRect box = FittedBox(m_picture.size(), size());
    Image1->setGeometry(box);
    Image1->setPixmap(QPixmap::fromImage(m_picture.scaled(
        box.size(), Qt::IgnoreAspectRatio, m_smooth ? Qt::SmoothTransformation : Qt::FastTransformation)));
}
