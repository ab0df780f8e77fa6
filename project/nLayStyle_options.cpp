// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayStyle.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase_drawing.h"
#include "base/nScale.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleSample.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace {

// Edits three keys in a layer's section of the project file: "Boundary mode", "Boundary style" and
// "Boundary minor style". A mode of -1 means no override, and the tick box is a view of that. The
// project file and then the style file have to be set before LoadLayer, because SetStyleFile fills
// the two style lists and puts both back on "None", while LoadLayer picks entries from what the
// lists hold. After that, each choice by the user goes through Write straight into the file.
constexpr int kSampleLeft = 50;

} // namespace

TLayOptions::TLayOptions(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("LayOptions"));
    CheckBox1 = new QCheckBox(QStringLiteral("Override polygon line styles"), this);
    Label1 = new QLabel(QStringLiteral("Use primary line style for ..."), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("All boundaries"), QStringLiteral("External boundaries"),
                         QStringLiteral("External boundaries and between polygons of different styles")});
    ComboBox1->setCurrentIndex(-1);
    Label2 = new QLabel(QStringLiteral("Primary line style"), this);
    ComboBox2 = new TownerDrawCombo(this);
    Label3 = new QLabel(QStringLiteral("Secondary line style"), this);
    ComboBox3 = new TownerDrawCombo(this);
    // Both lists draw their own rows through the same method. The list is captured so that its
    // enabled state is read at each drawing and a disabled list can be painted grey.
    for (TownerDrawCombo* list : {ComboBox2, ComboBox3}) {
        list->SetOwnerDrawnRows(ScaledPixels(18),
                                [this, list](TDC& dc, int index, const TRect& rectangle, int state) {
                                    DrawLineStyleItem(dc, index, rectangle, state, list->isEnabled());
                                });
    }
    // The signals used here, clicked and activated, come from the user and not from setChecked or
    // setCurrentIndex, so filling the controls from code does not run these handlers.
    QObject::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(true); });
    QObject::connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this,
                     [this] { ComboBox1Click(); });
    QObject::connect(ComboBox2, QOverload<int>::of(&QComboBox::activated), this,
                     [this] { ComboBox2Click(); });
    QObject::connect(ComboBox3, QOverload<int>::of(&QComboBox::activated), this,
                     [this] { ComboBox3Click(); });
    resize(ScaledPixels(340), ScaledPixels(240));
}

// Drops the value while m_loading is set, so that showing a layer cannot write back into it.
void TLayOptions::Write(const std::string& key, int value) {
    if (!m_loading)
        IniWriteInteger(m_projectFile, m_section, key, value);
}

void TLayOptions::SetStyleFile(const std::string& file) {
    m_styleFile = file;
    // A negative count is treated as an empty set, which leaves "None" as the only entry.
    const int count = std::max<int32_t>(StyleCount(file), 0);
    for (QComboBox* list : {static_cast<QComboBox*>(ComboBox2), static_cast<QComboBox*>(ComboBox3)}) {
        const QSignalBlocker quiet(list);
        list->clear();
        // "None" takes entry 0, so style n sits at entry n + 1: a set of 3 styles gives 4 entries,
        // with style 2 at entry 3.
        list->addItem(QStringLiteral("None"));
        for (int i = 0; i < count; ++i)
            list->addItem(QString::number(i));
        list->setCurrentIndex(0);
    }
}

void TLayOptions::LoadLayer(const std::string& section) {
    m_section = section;
    m_loading = true;
    // A missing key reads as -1, the same as a stored "no override".
    const int mode = IniColourOr(m_projectFile, section, "Boundary mode", -1);
    {
        const QSignalBlocker quiet(ComboBox1);
        // A mode past the end of the list, such as 3, leaves the list blank although the box below
        // is still ticked.
        ComboBox1->setCurrentIndex(mode >= 0 && mode < ComboBox1->count() ? mode : -1);
    }
    CheckBox1->setChecked(mode >= 0);
    const auto select = [this, &section](QComboBox* list, const char* key) {
        // Turns a stored style number into its entry: -1 gives 0, "None", and 4 gives 5. A number
        // the style set does not have also shows as "None", while the stored key stays as it is.
        const int entry = IniColourOr(m_projectFile, section, key, -1) + 1;
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(entry >= 0 && entry < list->count() ? entry : 0);
    };
    select(ComboBox2, "Boundary style");
    select(ComboBox3, "Boundary minor style");
    m_loading = false;
    // Runs after m_loading is cleared, so a layer without an override gets -1 written as its mode.
    // Passing false keeps the mode just loaded from being replaced by "All boundaries".
    CheckBox1Click(false);
}

void TLayOptions::Enable() {
    const bool on = CheckBox1->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label1, Label2, Label3, ComboBox1, ComboBox2, ComboBox3})
        control->setEnabled(on);
}

void TLayOptions::CheckBox1Click(bool byUser) {
    Enable();
    if (CheckBox1->isChecked()) {
        if (byUser) {
            // Setting the index from code does not emit activated, so the mode has to be written
            // here as well.
            ComboBox1->setCurrentIndex(0);
            Write("Boundary mode", 0);
        }
    } else {
        ComboBox1->setCurrentIndex(-1);
        Write("Boundary mode", -1);
    }
}

void TLayOptions::ComboBox1Click() {
    Write("Boundary mode", ComboBox1->currentIndex());
}

void TLayOptions::ComboBox2Click() {
    // The reverse of the shift in LoadLayer: entry 0 is stored as -1 and entry 5 as style 4.
    Write("Boundary style", ComboBox2->currentIndex() - 1);
}

void TLayOptions::ComboBox3Click() {
    Write("Boundary minor style", ComboBox3->currentIndex() - 1);
}

void TLayOptions::DrawLineStyleItem(TDC& dc, int index, const TRect& rectangle, int state, bool enabled) {
    // Covers the "None" row and also an index of -1, a list with nothing selected.
    if (index <= 0) {
        DrawListEntry(dc, "TComboBox", {"None", index, 0, enabled}, rectangle, state);
        return;
    }
    const int number = index - 1;
    SelectNewBrush(dc, enabled ? BaseWhite : BaseLightGrey);
    FillWholeRect(dc, rectangle);
    RestoreWhiteBrush(dc);
    dc.SetTextColour(BaseBlack);
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.TextOut(rectangle.left + 5, rectangle.top + 1, std::to_string(number));
    ResetStyleCache();
    TStyleRec style;
    ReadStyle(style, m_styleFile, number);
    // The sample starts kSampleLeft to the right of the row's edge, which leaves room for the
    // style number drawn before it.
    DrawStyleSample(nullptr, dc, SampleLine, 0, "Abc", style,
                    {rectangle.left + kSampleLeft, rectangle.top, rectangle.right, rectangle.bottom});
}

// Only the widths follow the panel, with a margin of 5 scaled pixels on either side; the vertical
// positions are fixed.
void TLayOptions::resizeEvent(QResizeEvent*) {
    const int w = width() - ScaledPixels(10);
    const int x = ScaledPixels(5);
    CheckBox1->setGeometry(x, ScaledPixels(5), w, ScaledPixels(20));
    Label1->setGeometry(x, ScaledPixels(30), w, ScaledPixels(16));
    ComboBox1->setGeometry(x, ScaledPixels(48), w, ScaledPixels(22));
    Label2->setGeometry(x, ScaledPixels(78), w, ScaledPixels(16));
    ComboBox2->setGeometry(x, ScaledPixels(96), w, ScaledPixels(22));
    Label3->setGeometry(x, ScaledPixels(126), w, ScaledPixels(16));
    ComboBox3->setGeometry(x, ScaledPixels(144), w, ScaledPixels(22));
}
