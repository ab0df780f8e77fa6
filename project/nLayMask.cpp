// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayMask.h"

#include "base/bPolyIni.h"
#include "base/nFilePick.h"
#include "base/nScale.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// Edits how a layer is masked: a mode from 0 to 4, a polygon file and an intensity. LoadLayer
// fills the controls from the layer's section, and the click and slider handlers write changes
// back to that section. SetProjectFile has to come before LoadLayer. A mode above 0 needs a
// polygon file, so choosing one without a file opens the file chooser, and cancelling it returns
// the mode to 0.
constexpr int kDesignedWidth = 330;
constexpr int kDesignedHeight = 250;
constexpr int kPolygonFileSlot = 5;
constexpr int kModeCount = 5;
constexpr int kModeTag = 0; // the dynamic property index of a button's mode

constexpr const char* kModeCaptions[kModeCount] = {
    "No mask", "Mask out areas outside polygons", "Mask out areas in polygons",
    "Show areas outside polygons in pale colours", "Show areas outside polygons in pale grey scale"};

} // namespace

TLayMask::TLayMask(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("LayMask"));
    resize(kDesignedWidth, kDesignedHeight);
    for (int mode = 0; mode < kModeCount; ++mode) {
        auto* button = new QRadioButton(QString::fromLatin1(kModeCaptions[mode]), this);
        button->setObjectName(QStringLiteral("ModeButton%1").arg(mode));
        button->setProperty("tag", mode + kModeTag);
        button->setGeometry(8, 6 + 20 * mode, 310, 20);
        // The signal is clicked, which setChecked does not emit, so SelectMode can change the
        // buttons without writing the mode or opening the chooser.
        QObject::connect(button, &QRadioButton::clicked, this, [this, button] { RadioButton1Click(button); });
        ModeButtons[mode] = button;
    }
    Button1 = new QPushButton(QStringLiteral("Choose polygon file"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 112, 130, 24);
    FileLabel = new QLabel(this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setGeometry(8, 140, 310, 16);
    IntensityLabel = new QLabel(QStringLiteral("Intensity"), this);
    IntensityLabel->setGeometry(8, 166, 100, 16);
    FullLabel = new QLabel(QStringLiteral("100%"), this);
    FullLabel->setGeometry(8, 186, 34, 16);
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 100);
    TrackBar1->setGeometry(44, 184, 230, 22);
    NoneLabel = new QLabel(QStringLiteral("0%"), this);
    NoneLabel->setGeometry(280, 186, 30, 16);
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    QObject::connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

int TLayMask::Mode() const {
    for (int mode = 0; mode < kModeCount; ++mode) {
        if (ModeButtons[mode]->isChecked())
            return mode;
    }
    // With no button checked, as before the first LoadLayer, the mode counts as 0.
    return 0;
}

void TLayMask::SelectMode(int mode) {
    if (mode >= 0 && mode < kModeCount)
        ModeButtons[mode]->setChecked(true);
}

void TLayMask::EnableControls() {
    const int mode = Mode();
    Button1->setEnabled(mode > 0);
    // The intensity applies to the two pale modes, 3 and 4, so its slider and labels are off in
    // the others.
    const bool pale = mode == 3 || mode == 4;
    for (QWidget* control : std::initializer_list<QWidget*>{TrackBar1, IntensityLabel, FullLabel, NoneLabel})
        control->setEnabled(pale);
}

void TLayMask::LoadLayer(const std::string& section) {
    m_section = section;
    // Setting the slider below emits valueChanged; this flag keeps TrackBar1Change from writing
    // the value straight back.
    m_loading = true;
    IniTextOr(m_file, section, "mask file", m_maskFile, "");
    if (m_maskFile == "none")
        m_maskFile.clear();
    FileLabel->setText(QString::fromStdString(m_maskFile));
    int32_t mode = IniColour(m_file, section, "mask");
    // A stored mode outside 0 to 4 is shown as "No mask", while the key itself is left as it is.
    if (mode < 0 || mode >= kModeCount)
        mode = 0;
    SelectMode(mode);
    // The slider runs backwards, with 100% at its left end. An intensity of 75 puts it at 25, and
    // TrackBar1Change turns that back into 100 - 25 = 75. A fraction is cut off first: 62.5 counts
    // as 62.
    TrackBar1->setValue(100 - static_cast<int>(IniDoubleOr(m_file, section, "mask intensity", 75)));
    m_loading = false;
    EnableControls();
    // This may open a dialog, so it comes last, with the controls filled and m_loading off again.
    if (mode > 0 && m_maskFile.empty())
        Button1Click();
}

void TLayMask::RadioButton1Click(QRadioButton* button) {
    const int mode = button->property("tag").toInt() - kModeTag;
    IniWriteInteger(m_file, m_section, "mask", mode);
    EnableControls();
    if (mode > 0 && m_maskFile.empty())
        Button1Click();
}

void TLayMask::Button1Click() {
    // The chooser works on a copy, so a cancelled choice leaves m_maskFile unchanged.
    std::string chosen = m_maskFile;
    if (ChooseFile(kPolygonFileSlot, chosen, "dra")) {
        m_maskFile = chosen;
        FileLabel->setText(QString::fromStdString(m_maskFile));
        IniWriteText(m_file, m_section, "mask file", m_maskFile);
    } else if (m_maskFile.empty()) {
        // Cancelling with no file undoes the mode that RadioButton1Click has already written. With
        // a file present, cancelling changes nothing.
        SelectMode(0);
        IniWriteInteger(m_file, m_section, "mask", 0);
        EnableControls();
    }
}

void TLayMask::TrackBar1Change() {
    if (!m_loading)
        IniWriteInteger(m_file, m_section, "mask intensity", 100 - TrackBar1->value());
}
