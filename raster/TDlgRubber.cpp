// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TDlgRubber.h"

#include "app/nMapFrame.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nLanguage.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "live/TliveLay.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"
#include "raster/ImageCalibration.h"
#include "raster/ImageFacts.h"
#include "raster/LargeBitmap.h"
#include "raster/TRubber.h"
#include "raster/TrubberData.h"

#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

// Opens, lays out and closes the one rubber sheet manager window. OpenRubberSheetManager has an
// image chosen, makes the window, gives the live layer a TrubberData model, sets the view of map
// and live layer, and then fills the settings frame. The guarded pointer in OpenWindow is the
// shared state that tells whether a window exists. The destructor undoes the setup, so every way
// of closing, a failed opening included, ends there.
constexpr int kFileSlot = 5;
constexpr int32_t kRedrawLive = 8637;
constexpr int32_t kPlaceMenuStrip = 1028;
constexpr int kButtonRow = 30;

// QPointer turns null by itself when the window is destroyed, so it cannot point to a deleted
// window.
QPointer<TDlgRubber>& OpenWindow() {
    static QPointer<TDlgRubber> window;
    return window;
}

std::string RubBmp() {
    return TempFolder() + "rub.bmp";
}

bool IsTiffOrJpeg(int32_t kind) {
    return kind == FileTypeTiff || kind == FileTypeJpeg;
}

} // namespace

TDlgRubber::TDlgRubber(QWidget* parent, TliveLay* live, int32_t imageKind)
    : QDialog(parent), m_live(live), m_imageKind(imageKind) {
    setObjectName("TDlgRubber");
    setWindowTitle("Rubber sheet manager");
    setModal(false);
    // close() also deletes the window, so it has to be created with new. Qt defers that deletion
    // to the event loop, so a frame that calls doneEvent still exists when close() returns.
    setAttribute(Qt::WA_DeleteOnClose);
    m_frame = new TRubber(this, live);
    m_frame->move(1, 1);
    Button1 = new QPushButton("Close", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QString::fromStdString(TextOfId(8637, "Refresh display")), this);
    Button2->setObjectName("Button2");
    Button3 = new QPushButton("Apply rubber sheet transformation permanently", this);
    Button3->setObjectName("Button3");
    // The frame is given the button itself, so this has to come after Button2 is made.
    m_frame->refreshButton = Button2;
    m_frame->doneEvent = [this] { close(); };
    connect(Button1, &QPushButton::clicked, this, [this] { close(); });
    connect(Button2, &QPushButton::clicked, this, [this] { m_frame->Refresh(); });
    connect(Button3, &QPushButton::clicked, this, [this] { m_frame->ApplyPermanently(); });
}

TDlgRubber::~TDlgRubber() {
    // The frame is a child widget and is destroyed after this body, when the model is already
    // gone.
    if (m_live)
        m_live->FreeRubber();
    // Only these kinds were converted; a BMP is used from the user's own file, which stays.
    if (IsTiffOrJpeg(m_imageKind))
        platform::RemoveFileAsWritten(RubBmp());
    PostCommand(kRedrawLive, 0);
    // CloseRubberSheetManager has already cleared the pointer when it deletes the window; in the
    // other cases it is cleared here.
    if (OpenWindow() == this)
        OpenWindow() = nullptr;
    PostCommand(kPlaceMenuStrip, 0);
}

void TDlgRubber::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(255, 255, 0));
    // drawRect with a thin pen reaches one pixel beyond the given width and height, hence the -1
    // to keep the right and bottom lines inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TDlgRubber::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int top = height() - kButtonRow + 2;
    Button1->setGeometry(4, top, 60, 25);
    // Placed before Button3, whose width is taken from this x. In a window 500 wide, Button2
    // starts at 376 and Button3 covers 68 to 372.
    Button2->setGeometry(width() - 124, top, 120, 25);
    // The Apply button reaches to 4 pixels short of "Refresh display".
    Button3->setGeometry(68, top, Button2->x() - 4 - 68, 25);
}

TDlgRubber* RubberSheetWindow() {
    return OpenWindow().data();
}

void CloseRubberSheetManager() {
    if (TDlgRubber* window = OpenWindow().data()) {
        // Cleared first, so RubberSheetWindow gives none while the window is being destroyed. The
        // delete takes effect at once, unlike close().
        OpenWindow() = nullptr;
        delete window;
    }
}

void OpenRubberSheetManager(TMapFrame* frame, bool withoutImage) {
    if (OpenWindow()) {
        platform::MessageBoxRequest request;
        request.caption = "Rubber sheet";
        request.text = "The Rubber sheet manager is already open";
        request.icon = platform::MessageIcon::Information;
        platform::ShowMessageBox(request);
        return;
    }
    TliveLay* live = frame ? frame->LiveLayer() : nullptr;
    if (!live)
        return;
    std::string image;
    bool calibrated = false;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0, metresPerPixel = 0;
    if (!withoutImage) {
        if (!ChooseFile(kFileSlot, image, "bmp,tif,jpg"))
            return;
        if (!TiffCompressionSupported(image)) {
            platform::MessageBoxRequest request;
            request.caption = "Rubber sheet";
            request.text = "This TIFF compression is not supported";
            request.icon = platform::MessageIcon::Warning;
            platform::ShowMessageBox(request);
            return;
        }
        if (ImageExtentViaReader(image)) {
            platform::MessageBoxRequest request;
            request.caption = "Calibrated bitmap";
            request.text =
                "This bitmap is calibrated. Do you want to  initialize the image to this calibration?";
            request.icon = platform::MessageIcon::Question;
            request.buttons = platform::MessageButtons::YesNo;
            if (platform::ShowMessageBox(request) == platform::AnswerYes) {
                // Fills the bounds and returns the metres per pixel; without a positive value the
                // image is treated as uncalibrated even after a Yes.
                metresPerPixel = ImageExtent(image, xmin, ymin, xmax, ymax);
                calibrated = metresPerPixel > 0;
            }
        }
    }
    // Taken from the chosen file before `image` is switched to the BMP copy, because the
    // destructor decides by this kind whether there is a copy to delete.
    const int32_t kind = image.empty() ? 0 : FileTypeOf(image);
    auto* window = new TDlgRubber(frame, live, kind);
    OpenWindow() = window;
    if (IsTiffOrJpeg(kind)) {
        if (!ConvertImageToBmp(image, RubBmp())) {
            platform::MessageBoxRequest request;
            request.caption = "Rubber sheet";
            request.text = image + " could not be read";
            request.icon = platform::MessageIcon::Warning;
            platform::ShowMessageBox(request);
            // The destructor also clears OpenWindow and removes what was written of the copy, so
            // the command can be run again.
            delete window;
            return;
        }
        image = RubBmp();
        // The later steps read the copy, so the accepted calibration is stored for it as well.
        if (calibrated)
            SaveImageCalibration(image, false, xmin, ymin, xmax, ymax, metresPerPixel);
    }
    TRubber* rubber = window->Frame();
    rubber->SetMode(withoutImage);
    rubber->liveDrawing = live->LiveDrawing();

    auto model = std::make_unique<TrubberData>();
    model->SetActive(true);
    // The live layer owns the model from here on; `sheet` is valid until FreeRubber.
    live->SetRubber(std::move(model));
    TrubberData* sheet = live->Rubber();
    if (calibrated) {
        const double width = xmax - xmin, height = ymax - ymin;
        double x = 0, y = 0, m = 0;
        // The longer side is made to span 500 pixels. A tall image with xmin 0, ymin 0, width 400
        // and height 1000 gives the centre (500, 500) and 2 metres per pixel, so its left edge is
        // the left edge of the square shown. A wide image is aligned to the top in the same way.
        if (height >= width) {
            y = (ymin + ymax) / 2;
            x = xmin + height / 2;
            m = height / 500;
        } else {
            x = (xmin + xmax) / 2;
            y = ymax - width / 2;
            m = width / 500;
        }
        // Map frame and live layer get the same centre and scale, so that both show the same
        // place.
        frame->SetCentreX(x);
        frame->SetCentreY(y);
        frame->SetMetresPerPixel(m);
        live->SetCentreX(x);
        live->SetCentreY(y);
        live->SetMetresPerPixel(m);
        sheet->SetActive(false);
        frame->UpdateViewExtent();
        frame->Redraw();
        sheet->SetActive(true);
    }
    // Has to follow the block above, so that the model takes over the view just set.
    sheet->SetView(live->metresPerPixel, live->centreX, live->centreY);

    std::string layers;
    IniTextOr(frame->workingCopy, "Map", "layers", layers, "0");
    const bool projectHasLayers = std::atoi(layers.c_str()) > 0;
    // Where the map or the live layer already holds something, the grid is set up without the
    // image and the present view stays.
    if (projectHasLayers || live->HasContent() || image.empty()) {
        rubber->SetupGrid("");
    } else {
        rubber->SetupGrid(image);
        // SetupGrid comes first, as the view is then copied from the sheet to the map and the live
        // layer. A calibrated image has had its view set above.
        if (!calibrated) {
            frame->SetCentreX(sheet->viewCentreX);
            frame->SetCentreY(sheet->viewCentreY);
            frame->SetMetresPerPixel(sheet->viewMetresPerPixel);
            live->SetCentreX(sheet->viewCentreX);
            live->SetCentreY(sheet->viewCentreY);
            live->SetMetresPerPixel(sheet->viewMetresPerPixel);
            frame->UpdateViewExtent();
        }
    }
    // Unlike a failed conversion, this only warns: the window opens all the same.
    if (!image.empty() && !sheet->SetBitmap(image)) {
        platform::MessageBoxRequest request;
        request.caption = "Rubber sheet";
        request.text = image + " could not be loaded as the live bitmap";
        request.icon = platform::MessageIcon::Warning;
        platform::ShowMessageBox(request);
    }
    rubber->ShowValues();
    // The frame sits at (1, 1), so 2 more pixels leave room for the border. A frame 400 high gives
    // a window of 434 with the buttons at 406, below the frame's end at 401.
    window->resize(rubber->width() + 2, rubber->height() + 34);
    window->show();
    PostCommand(kRedrawLive, 0);
}
