// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TBlendDlg.h"

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "base/nTypes_colours.h"
#include "platform/FileSystem.h"
#include "raster/BMPframe.h"
#include "raster/nbRead.h"
#include "styles/nDlgColour.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>

#include <cmath>
#include <filesystem>

namespace {

// White and black read the same in either byte order, so they can be compared directly with a
// layer's colour value.
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0;

// Colour field that asks the dialog for its colour at each paint. The owner is passed separately
// because the widget's parent is the Settings page, not the dialog.
class Tswatch : public QWidget {
public:
    explicit Tswatch(TBlendDlg* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setBrush(m_owner->SwatchColour());
        // An outline is drawn one pixel beyond the rectangle's width and height, so without the -1
        // its right and bottom sides would fall outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mousePressEvent(QMouseEvent*) override {
        // RadioButton4 is enabled only for layers above the base, so its state also decides
        // whether a click on the swatch counts.
        if (m_owner->RadioButton4->isEnabled())
            m_owner->TransparencyClick(4);
    }

private:
    TBlendDlg* m_owner;
};

QColor ColourOf(platform::ColourRef colour) {
    return QColor(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
}

std::string TempBlendFile() {
    return TempFolder() + "tempblend.bmp";
}

} // namespace

TBlendDlg::TBlendDlg(QWidget* owner) : QWidget(owner) {
    resize(520, 380);
    Tabs = new QTabBar(this);
    Tabs->addTab("Settings");
    Tabs->addTab("Extent");
    Tabs->addTab("View");
    Tabs->setGeometry(0, 0, 520, 26);
    Settings = new QWidget(this);
    Settings->setGeometry(0, 28, 520, 352);
    layerList = new QListWidget(Settings);
    layerList->setGeometry(8, 8, 300, 200);
    Button1 = new QPushButton("Add layer", Settings);
    Button1->setGeometry(320, 8, 100, 25);
    Button2 = new QPushButton("Delete layer", Settings);
    Button2->setGeometry(320, 38, 100, 25);
    Button3 = new QPushButton("Move down", Settings);
    Button3->setGeometry(320, 78, 100, 25);
    Button4 = new QPushButton("Move up", Settings);
    Button4->setGeometry(320, 108, 100, 25);
    IntensityLabel = new QLabel("Layer intensity", Settings);
    IntensityLabel->setGeometry(8, 218, 200, 16);
    TrackBar1 = new QSlider(Qt::Horizontal, Settings);
    TrackBar1->setRange(0, 100);
    TrackBar1->setTickInterval(5);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setGeometry(8, 236, 300, 30);
    TransparencyLabel = new QLabel("Transparency", Settings);
    TransparencyLabel->setGeometry(8, 272, 200, 16);
    RadioButton1 = new QRadioButton("None", Settings);
    RadioButton1->setGeometry(8, 290, 200, 18);
    RadioButton2 = new QRadioButton("White is transparent", Settings);
    RadioButton2->setGeometry(8, 308, 200, 18);
    RadioButton3 = new QRadioButton("Black is transparent", Settings);
    RadioButton3->setGeometry(210, 290, 200, 18);
    RadioButton4 = new QRadioButton("Other colour is transparent", Settings);
    RadioButton4->setGeometry(210, 308, 200, 18);
    PaintBox1 = new Tswatch(this, Settings);
    PaintBox1->setGeometry(420, 296, 40, 24);

    // Connected only after the tabs and controls exist: adding the first tab already changes the
    // current index, and the handlers use controls created later.
    connect(Tabs, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
    connect(layerList, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    // valueChanged also fires when the program moves the slider, which is why TrackBar1Change
    // checks m_updating.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    const std::pair<QRadioButton*, int> choices[] = {
        {RadioButton1, 1}, {RadioButton2, 2}, {RadioButton3, 3}, {RadioButton4, 4}};
    // `clicked` comes from the user and not from setChecked, so UpdateControls can set the buttons
    // without changing the layer.
    for (const auto& [button, choice] : choices)
        connect(button, &QRadioButton::clicked, this, [this, c = choice] { TransparencyClick(c); });
    UpdateControls();
}

TBlendDlg::~TBlendDlg() = default;

// List rows and layer indices run in parallel, so the current row is the layer number, or -1 for
// none. The upper bound matters while the two differ briefly, as in Button2Click between removing
// the layer and removing its entry.
int TBlendDlg::Selected() const {
    const int row = layerList->currentRow();
    return row >= 0 && row < Blend.LayerCount() ? row : -1;
}

QColor TBlendDlg::SwatchColour() const {
    const int row = Selected();
    if (row < 0)
        return ColourOf(UiButtonFace);
    // The cast is needed to call Layer from a const method; the layer is only read.
    const int32_t colour = const_cast<nBlend::Tblend&>(Blend).Layer(row).TransparentColour();
    return colour == nBlend::kNoTransparentColour ? ColourOf(UiButtonFace)
                                                   : ColourOf(static_cast<platform::ColourRef>(colour));
}

// Writes the current composite for the View tab. The old file goes first, so an empty blend does
// not leave an earlier picture behind to be shown.
void TBlendDlg::ComposeToTemp() {
    const QImage& composite = Blend.Compose();
    const std::string file = TempBlendFile();
    // A file that was not there to remove is no fault, so the error code is not looked at.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (composite.isNull())
        return;
    TbmRead writer;
    writer.SaveBitmap(composite.convertToFormat(QImage::Format_RGB888), file, Blend.Left(), Blend.Bottom(),
                      Blend.Right(), Blend.Top(), 1, TbmRead::SaveUncalibrated);
}

void TBlendDlg::SelectTab(int tab) {
    if (Tabs->currentIndex() != tab) {
        // The signal runs the whole method again with the index now equal, so this outer call must
        // return or the work would be done twice.
        Tabs->setCurrentIndex(tab); // comes back here through the signal
        return;
    }
    Settings->setVisible(tab != 2);
    if (tab != 2) {
        if (ViewFrame)
            ViewFrame->hide();
        return;
    }
    // The file has to be written before the new frame opens it. The frame is rebuilt on each visit
    // to the tab so that it shows the layers as they are now; on the first visit the delete acts
    // on null.
    ComposeToTemp();
    delete ViewFrame;
    ViewFrame = new TBMPframe(this);
    ViewFrame->setGeometry(0, Tabs->height(), width(), height() - Tabs->height());
    ViewFrame->show();
    ViewFrame->OpenImage(TempBlendFile());
}

void TBlendDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Tabs->setGeometry(0, 0, width(), Tabs->height());
    if (ViewFrame)
        ViewFrame->setGeometry(0, Tabs->height(), width(), height() - Tabs->height());
}

// Brings the buttons, slider and swatch into line with the selected layer. Call it after any
// change to the layers or the selection.
void TBlendDlg::UpdateControls() {
    // While this is set TrackBar1Change ignores the slider. Otherwise setValue below would write
    // the rounded position back into the layer as its opacity.
    m_updating = true;
    const int row = Selected();
    Button2->setEnabled(row >= 0);
    // Move down exchanges with the next entry, Move up with the previous one: each is offered
    // only where that neighbour exists.
    Button3->setEnabled(row >= 0 && row + 1 < Blend.LayerCount());
    Button4->setEnabled(row > 0);
    // Row 0 is the base, for which neither intensity nor transparency can be set.
    const bool tunable = row > 0;
    for (QWidget* control : std::initializer_list<QWidget*>{TrackBar1, IntensityLabel, TransparencyLabel, RadioButton1,
                                                            RadioButton2, RadioButton3, RadioButton4})
        control->setEnabled(tunable);
    if (tunable) {
        nBlend::Tlayer& layer = Blend.Layer(row);
        TrackBar1->setValue(static_cast<int>(std::nearbyint(layer.GetOpacity())));
        const int32_t colour = layer.TransparentColour();
        (colour == nBlend::kNoTransparentColour ? RadioButton1
         : colour == kBlack                     ? RadioButton3
         : colour == kWhite                     ? RadioButton2
                                                : RadioButton4)
            ->setChecked(true);
    }
    PaintBox1->update();
    m_updating = false;
}

bool TBlendDlg::AddLayer(const std::string& image) {
    // The blend decides first, so a refused image adds no list entry and rows and layers stay in
    // step.
    if (!Blend.AddLayer(image))
        return false;
    layerList->addItem(QString::fromStdString(std::filesystem::path(image).filename().string()));
    layerList->setCurrentRow(layerList->count() - 1);
    UpdateControls();
    return true;
}

void TBlendDlg::Button1Click() {
    std::string image;
    if (ChooseFile(5, image, "bmp,tif,jpg"))
        AddLayer(image);
}

void TBlendDlg::Button2Click() {
    const int row = Selected();
    if (row < 0)
        return;
    Blend.RemoveLayer(row);
    // takeItem hands the entry over to the caller, so it must be deleted here.
    delete layerList->takeItem(row);
    // The entry that moved up into the gap is selected, or the new last one: after deleting row 2
    // of three, min(2, 1) selects row 1.
    if (layerList->count() > 0)
        layerList->setCurrentRow(std::min(row, layerList->count() - 1));
    // Called directly because the row number can stay the same while the layer behind it, or its
    // place as the last one, has changed.
    UpdateControls();
}

// Swaps two layers and their list texts, then selects `b`, so the selection follows the moved
// layer. The bounds test also absorbs the callers' edge cases: with nothing selected `a` is -1,
// and moving row 0 up makes `b` -1. A layer that lands on row 0 becomes the base and loses its
// controls.
void TBlendDlg::Exchange(int a, int b) {
    if (a < 0 || b < 0 || a >= Blend.LayerCount() || b >= Blend.LayerCount())
        return;
    Blend.SwapLayers(a, b);
    QListWidgetItem* first = layerList->item(a);
    QListWidgetItem* second = layerList->item(b);
    const QString text = first->text();
    first->setText(second->text());
    second->setText(text);
    layerList->setCurrentRow(b);
    UpdateControls();
}

void TBlendDlg::Button3Click() {
    const int row = Selected();
    Exchange(row, row + 1);
}

void TBlendDlg::Button4Click() {
    const int row = Selected();
    Exchange(row, row - 1);
}

void TBlendDlg::TrackBar1Change() {
    const int row = Selected();
    // Skips changes made by UpdateControls, and the base layer.
    if (m_updating || row <= 0)
        return;
    Blend.Layer(row).SetOpacity(std::min(TrackBar1->value(), 100));
}

void TBlendDlg::TransparencyClick(int choice) {
    const int row = Selected();
    if (row <= 0)
        return;
    nBlend::Tlayer& layer = Blend.Layer(row);
    if (choice == 1)
        layer.SetTransparentColour(nBlend::kNoTransparentColour);
    else if (choice == 2)
        layer.SetTransparentColour(kWhite);
    else if (choice == 3)
        layer.SetTransparentColour(kBlack);
    else {
        // A click on the swatch arrives here without the button being checked. setChecked does not
        // emit `clicked`, so this does not call the method again.
        RadioButton4->setChecked(true);
        const int32_t now = layer.TransparentColour();
        // A layer with no transparent colour starts the colour choice at white; otherwise it
        // starts at the present colour.
        const TColorRef start = now == nBlend::kNoTransparentColour ? static_cast<TColorRef>(kWhite)
                                                                    : static_cast<TColorRef>(now);
        layer.SetTransparentColour(static_cast<int32_t>(PickColour(start, "Choose transparent colour")));
    }
    PaintBox1->update();
}

bool BlendBitmaps(const std::string& target) {
    nOS::EnsureOS();
    TKTdlg dialog;
    dialog.setWindowTitle("Blend bitmaps");
    dialog.SetSizeable(true);
    auto* frame = new TBlendDlg;
    dialog.PlaceFrame(frame);
    // Tab 0 is already current, so this goes straight to showing the Settings page.
    frame->SelectTab(0);
    // The frame is still read after exec returns, so it must live as long as the dialog. A single
    // layer is nothing to blend and ends here, before a file name is asked for.
    if (dialog.exec() != mrOk || frame->Blend.LayerCount() < 2)
        return false;
    std::string file = target;
    if (file.empty() && !ChooseSaveFile(5, file, "bmp,tif"))
        return false;
    // Composed afresh from the layers, so the result does not depend on the View tab or its
    // temporary file.
    const QImage& composite = frame->Blend.Compose();
    if (composite.isNull())
        return false;
    // The format the name's extension says, replacing an old file only once the new one is whole.
    TbmRead writer;
    return writer.SaveBitmap(composite.convertToFormat(QImage::Format_RGB888), file, frame->Blend.Left(),
                             frame->Blend.Bottom(), frame->Blend.Right(), frame->Blend.Top(), 1,
                             TbmRead::SaveUncalibrated);
}
