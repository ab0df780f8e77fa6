// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/DlgBitmap.h"

#include "raster/BMPframe.h"
#include "raster/LargeBitmap.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <filesystem>

namespace {

// Hosts one TBMPframe above a bottom strip that holds the Quit button and a label. The constructor
// builds the fixed controls, and SetFile stores the image name and calls TabsChange, which builds
// the frame, opens the image in it and sets the mode for the code. resizeEvent keeps frame and
// strip in place, and CancelClick closes the form both for the button and for a saved calibration.
constexpr int kBottomStrip = 30;

} // namespace

TDlgBitmap::TDlgBitmap(int32_t code, const std::string& palette, QWidget* owner)
    : QDialog(owner), m_palette(palette), m_code(code) {
    setWindowTitle("Bitmap utilities");
    Label2 = new QLabel(this);
    Label3 = new QLabel("Save calibration data as...", this);
    Label3->hide();
    formatList = new QListWidget(this);
    formatList->addItems(
        {"Part of the raster file (Kartolo format)", "A \"World file\" (*.bmw, *.tfw, *.jpw)"});
    formatList->hide();
    OKBtn = new QPushButton("Quit", this);
    QObject::connect(OKBtn, &QPushButton::clicked, this, [this] { CancelClick(); });
}

void TDlgBitmap::SetFile(const std::string& image) {
    m_image = image;
    setWindowTitle(
        QString::fromStdString("Bitmap utilities: " + std::filesystem::path(image).filename().string()));
    TabsChange();
}

void TDlgBitmap::TabsChange() {
    // Sized before the frame is made, since the frame takes its first geometry from the width and
    // height of the form.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // Lets TabsChange run again: the old frame goes before the new one takes its place, and on the
    // first run the pointer is null, which delete accepts.
    delete m_frame;
    m_frame = new TBMPframe(this);
    m_frame->setGeometry(0, 0, width(), height() - kBottomStrip);
    if (m_code != 0) {
        m_frame->SetCalibrationKind(m_code);
        m_frame->OnCalibrationSaved = [this](TBMPframe&) { CancelClick(); };
    }
    m_frame->ShowStatusBar(true);
    m_frame->SetPaletteFile(m_palette);
    m_frame->OpenImage(m_image);
    if (m_code == TBMPframe::MakeExtractKind)
        m_frame->SetMode(TBMPframe::Extract);
    else if (m_code != 0)
        m_frame->SetMode(TBMPframe::Points);
    m_frame->ShowEntireImage();
    m_frame->show();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TDlgBitmap::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The form can be resized before TabsChange has made a frame, so the pointer is tested.
    if (m_frame)
        m_frame->setGeometry(0, 0, width(), height() - kBottomStrip);
    OKBtn->setGeometry(width() - 88, height() - kBottomStrip + 3, 80, kBottomStrip - 6);
    // The label ends at width - 96, which leaves 8 pixels before the button at width - 88.
    Label2->setGeometry(8, height() - kBottomStrip + 7, width() - 104, 16);
}

void TDlgBitmap::CancelClick() {
    accept();
}
