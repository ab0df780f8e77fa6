// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgFurn1.h"

#include "base/bPolyIni.h"
#include "base/nUnits.h"
#include "styles/nDlgColour.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace {

// Edits the look of a box's panel: fill and border colours, background opacity, border style and
// gutter width. The constructor reads the section into the controls, replacing missing or unknown
// values with defaults on screen only. After that, each handler writes its keys to the same
// section as the user makes a change. List rows are translated to stored words through parallel
// arrays, so row order and word order must stay in step.
constexpr int32_t kWhite = 0xFFFFFF;
// Index of "transparent" in both background arrays. It must follow that entry if the rows are
// reordered, as it decides when the fill colour is inactive.
constexpr int kTransparentRow = 3;

constexpr std::array<const char*, 4> kBackgroundRows = {"Opaque", "Semi-translucent", "Translucent", "Transparent"};
constexpr std::array<const char*, 4> kBackgroundWords = {"opaque", "semitranslucent", "translucent", "transparent"};
constexpr std::array<const char*, 7> kBorderRows = {"none",        "narrow line",           "medium line", "thick line",
                                                    "double line", "asymetric double line", "shadow"};
// The stored words differ from the captions in places: row 0 shows "none" but is stored as "no
// line", and row 5 drops "double". Compare and write these words, not the captions.
constexpr std::array<const char*, 7> kBorderWords = {"no line",     "narrow line",    "medium line", "thick line",
                                                     "double line", "asymetric line", "shadow"};

bool ReadsAsNumber(const QString& text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

TDlgFurn1::TDlgFurn1(QWidget* owner, const std::string& iniFile, const std::string& section)
    : QWidget(owner), m_file(iniFile), m_section(section) {
    auto* form = new QFormLayout(this);
    // A negative result counts as no colour set, giving a white fill and, below, a border of 0.
    m_fill = IniColour(iniFile, section, "colour");
    if (m_fill < 0)
        m_fill = kWhite;
    m_border = IniColour(iniFile, section, "border colour");
    if (m_border < 0)
        m_border = 0;
    FillColourFrame = new TDlgColour(this);
    // The frame changes m_fill through the pointer before the callback writes it, so the member
    // must hold its starting value before Bind.
    FillColourFrame->Bind("Choose background colour", &m_fill, [this](TDlgColour&) { WriteColours(); });
    BorderColourFrame = new TDlgColour(this);
    BorderColourFrame->Bind("Choose border colour", &m_border, [this](TDlgColour&) { WriteColours(); });
    // The colour frames place their controls themselves: the layout keeps their made size.
    FillColourFrame->setMinimumSize(FillColourFrame->size());
    BorderColourFrame->setMinimumSize(BorderColourFrame->size());
    form->addRow(FillColourFrame);
    form->addRow(BorderColourFrame);

    BackgroundList = new QComboBox(this);
    for (const char* row : kBackgroundRows)
        BackgroundList->addItem(row);
    std::string background;
    IniLower(iniFile, section, "background", background);
    // A missing or unrecognised word leaves row 0, "Opaque".
    int backgroundRow = 0;
    for (size_t k = 0; k < kBackgroundWords.size(); ++k)
        if (background == kBackgroundWords[k])
            backgroundRow = static_cast<int>(k);
    BackgroundList->setCurrentIndex(backgroundRow);
    FillColourFrame->SetActive(backgroundRow != kTransparentRow);
    form->addRow("Background", BackgroundList);

    BorderList = new QComboBox(this);
    for (const char* row : kBorderRows)
        BorderList->addItem(row);
    std::string border;
    IniLower(iniFile, section, "border style", border);
    // With no match the combo stays on row 0, which it selected when its first item was added.
    for (size_t k = 0; k < kBorderWords.size(); ++k)
        if (border == kBorderWords[k])
            BorderList->setCurrentIndex(static_cast<int>(k));
    form->addRow("Border style", BorderList);

    auto* widthRow = new QWidget(this);
    auto* widthLayout = new QHBoxLayout(widthRow);
    widthLayout->setContentsMargins(0, 0, 0, 0);
    WidthEdit = new QLineEdit(QString::fromStdString(PaperSizeText(IniReal(iniFile, section, "border width mm"))),
                              widthRow);
    WidthUnit = new QLabel(QString::fromStdString(PaperSizeUnitName()), widthRow);
    widthLayout->addWidget(WidthEdit);
    widthLayout->addWidget(WidthUnit);
    form->addRow("Width of border gutter", widthRow);

    // activated fires only for the user's own choice, so setting the index from code above or
    // elsewhere writes nothing.
    connect(BackgroundList, &QComboBox::activated, this, [this] { BackgroundChange(); });
    connect(BorderList, &QComboBox::activated, this, [this] { BorderChange(); });
    connect(WidthEdit, &QLineEdit::textEdited, this, [this] { WidthEdited(); });
}

// Serves both colour frames and writes both keys, so changing one colour also stores the other,
// even if that is still a default: picking a fill with no border colour stored writes the border
// as 0.
void TDlgFurn1::WriteColours() {
    IniWriteInteger(m_file, m_section, "colour", m_fill);
    IniWriteInteger(m_file, m_section, "border colour", m_border);
}

void TDlgFurn1::BackgroundChange() {
    const int row = BackgroundList->currentIndex();
    if (row < 0)
        return;
    IniWriteText(m_file, m_section, "background", kBackgroundWords[static_cast<size_t>(row)]);
    FillColourFrame->SetActive(row != kTransparentRow);
}

void TDlgFurn1::BorderChange() {
    const int row = BorderList->currentIndex();
    if (row >= 0)
        IniWriteText(m_file, m_section, "border style", kBorderWords[static_cast<size_t>(row)]);
}

void TDlgFurn1::WidthEdited() {
    double value = 0;
    // The number test only guards the write, so an empty or half-typed width leaves the stored
    // value alone. ParsePaperSize then converts the text from the displayed paper unit, the
    // reverse of PaperSizeText in the constructor.
    if (ReadsAsNumber(WidthEdit->text(), value))
        IniWriteReal6(m_file, m_section, "border width mm", ParsePaperSize(WidthEdit->text().trimmed().toStdString()));
}
