// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgFont2.h"

#include "base/nDefault.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "styles/nDlgFont.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Pairs a font list with a height edit and reports accepted user changes through one callback. The
// public `fontName` and `heightMM` hold the last accepted values, which may differ from what the
// controls show while the input is refused. Values set by code go into the controls without a
// callback.
constexpr double kSmallestHeightMM = 1;

} // namespace

TDlgFont2::TDlgFont2(QWidget* owner, std::function<void(TDlgFont2&)> callback, double height,
                     const std::string& font)
    : QWidget(owner), fontName(font), heightMM(height), m_callback(std::move(callback)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QString::fromStdString(TextOfId(10201, "Font")), this), 0, 0);
    FontList = new QComboBox(this);
    grid->addWidget(FontList, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QString::fromStdString(TextOfId(9338, "Label height")), this), 1, 0);
    HeightEdit = new QLineEdit(this);
    grid->addWidget(HeightEdit, 1, 1);
    UnitLabel = new QLabel(QString::fromStdString(LineWidthUnitName()), this);
    grid->addWidget(UnitLabel, 1, 2);

    std::vector<std::string> installed;
    ListInstalledFonts(installed);
    m_filling = true;
    for (const TfontEntry& entry : FontListEntries(ReadPreference("Fonts:Commonly used fonts"), installed))
        FontList->addItem(QString::fromStdString(entry.name));
    // The first row is the fallback when `SelectFont` finds no match; `fontName` still keeps the
    // font passed in.
    FontList->setCurrentIndex(0);
    SelectFont(font);
    SetHeight(height);
    m_filling = false;
    connect(FontList, &QComboBox::activated, this, [this](int row) { FontChosen(row); });
    connect(HeightEdit, &QLineEdit::textChanged, this, [this] { HeightEdited(); });
}

void TDlgFont2::SetHeight(double height) {
    heightMM = height;
    // The earlier flag is put back rather than cleared, so a call from the constructor does not
    // end its filling phase early. The flag also stops the formatted text from being parsed back
    // over the exact height.
    const bool filling = m_filling;
    m_filling = true;
    HeightEdit->setText(QString::fromStdString(LineWidthText(height)));
    m_filling = filling;
}

void TDlgFont2::SelectFont(const std::string& name) {
    const int row = FontList->findText(QString::fromStdString(name));
    if (row >= 0)
        FontList->setCurrentIndex(row);
}

void TDlgFont2::FontChosen(int row) {
    if (row < 0)
        return;
    const std::string name = FontList->itemText(row).toStdString();
    // The list can also offer commonly used fonts that are not installed; choosing one changes
    // neither `fontName` nor the record.
    if (!FontInstalled(name))
        return;
    fontName = name;
    if (m_callback)
        m_callback(*this);
}

void TDlgFont2::HeightEdited() {
    if (m_filling || !HeightEdit->hasFocus())
        return;
    const double height = ParseLineWidth(HeightEdit->text().toStdString());
    // The limit itself is refused: 1 is dropped, 1.01 is taken. Writing the test as a negated
    // "greater than" also rejects NaN.
    if (height == kNoLineWidth || !(height > kSmallestHeightMM))
        return;
    heightMM = height;
    if (m_callback)
        m_callback(*this);
}
