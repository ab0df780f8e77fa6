// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nDlgFurn2.h"

#include "base/bPolyIni.h"
#include "layout/nFurniture.h"
#include "base/nUnits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Shows six distances and an anchor corner of one ini section and writes each accepted change
// straight back. The field index 0 to 5 ties everything together: it picks the key, the caption,
// the grid row and the entries in Fields and Units. Typing goes through DistanceEdited, a new
// corner through AnchorChange, which also decides which edges can be edited. Anchor writes are
// held back until the page is first shown.
constexpr const char* kKeys[6] = {"left mm", "top mm", "width mm", "height mm", "right mm", "bottom mm"};
constexpr const char* kCaptions[6] = {"Left edge", "Top edge", "Width", "Height", "Right edge", "Bottom edge"};
constexpr const char* kAnchorRows[4] = {"Top left corner of map", "Bottom left corner of map",
                                        "Top right corner of map", "Bottom right corner of map"};
// Width and height (2 and 3) have no name here because the anchor never disables them.
constexpr int kLeft = 0, kTop = 1, kRight = 4, kBottom = 5;

} // namespace

const char* LocationKey(int field) {
    return field >= 0 && field < 6 ? kKeys[field] : "";
}

TDlgFurn2::TDlgFurn2(QWidget* owner, const std::string& iniFile, const std::string& section)
    : QWidget(owner), m_file(iniFile), m_section(section) {
    auto* grid = new QGridLayout(this);
    for (int field = 0; field < 6; ++field) {
        grid->addWidget(new QLabel(kCaptions[field], this), field, 0);
        Fields[static_cast<size_t>(field)] =
            new QLineEdit(QString::fromStdString(PaperSizeText(IniReal(iniFile, section, kKeys[field]))), this);
        Fields[static_cast<size_t>(field)]->setObjectName(kKeys[field]);
        grid->addWidget(Fields[static_cast<size_t>(field)], field, 1);
        Units[static_cast<size_t>(field)] = new QLabel(QString::fromStdString(PaperSizeUnitName()), this);
        grid->addWidget(Units[static_cast<size_t>(field)], field, 2);
        // Connected after the stored text is in place, so filling the field does not call
        // DistanceEdited.
        connect(Fields[static_cast<size_t>(field)], &QLineEdit::textChanged, this,
                [this, field] { DistanceEdited(field); });
    }
    AnchorList = new QComboBox(this);
    for (const char* row : kAnchorRows)
        AnchorList->addItem(row);
    std::string anchor;
    IniLower(iniFile, section, "anchor", anchor);
    AnchorList->setCurrentIndex(FurnitureAnchorCode(anchor));
    grid->addWidget(new QLabel("Anchor", this), 6, 0);
    grid->addWidget(AnchorList, 6, 1, 1, 2);
    connect(AnchorList, &QComboBox::currentIndexChanged, this, [this] { AnchorChange(); });
    // Sets the enabled edges for the stored anchor; m_anchorWritten is still false, so nothing is
    // written yet.
    AnchorChange();
}

void TDlgFurn2::DistanceEdited(int field) {
    QLineEdit* edit = Fields[static_cast<size_t>(field)];
    if (!edit->hasFocus())
        return;
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    // Half-typed text such as "-" or an empty field leaves the stored distance as it was.
    if (!ok || value < 0)
        return;
    IniWriteReal6(m_file, m_section, kKeys[field], ParsePaperSize(edit->text().trimmed().toStdString()));
}

void TDlgFurn2::AnchorChange() {
    // A list without a selection reports -1, which counts as row 0. Row 2, top right, gives
    // leftSide false and topSide true, so Right and Top are enabled.
    const int anchor = std::max(0, AnchorList->currentIndex());
    const bool leftSide = anchor == 0 || anchor == 1;
    const bool topSide = anchor == 0 || anchor == 2;
    Fields[kLeft]->setEnabled(leftSide);
    Fields[kRight]->setEnabled(!leftSide);
    Fields[kTop]->setEnabled(topSide);
    Fields[kBottom]->setEnabled(!topSide);
    if (m_anchorWritten)
        IniWriteText(m_file, m_section, "anchor", FurnitureAnchorWord(anchor));
}

void TDlgFurn2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first showing stores the anchor even if the user never touches it; later changes are
    // stored by AnchorChange.
    if (!m_anchorWritten) {
        m_anchorWritten = true;
        IniWriteText(m_file, m_section, "anchor", FurnitureAnchorWord(std::max(0, AnchorList->currentIndex())));
    }
}
