// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStlFont.h"

#include "base/OwnerDrawItems.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "styles/nDlgColour.h"
#include "styles/nDlgFont.h"

#include <QComboBox>
#include <QLabel>

namespace {

// Label background codes run from 0 to 7. The constructor asks BackgroundStyleName for the name of
// each and adds it with its code as the tag.
constexpr int kBackgroundKinds = 8;
constexpr int kTextObjectKind = 4;
// The order is part of the data format: a text's position in this array is the value stored in the
// text option byte, so "Outline text" is stored as 1. New texts belong at the end, since moving
// one would change what existing styles show.
const char* const kTextOptions[] = {"Solid text",
                                    "Outline text",
                                    "Translucent fill",
                                    "Outline with translucent fill",
                                    "Solid text with white outline",
                                    "Solid text with black outline",
                                    "Solid text with outline using current line colour"};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The font frame and the background colour field both report to FontChanged, while the two lists
// have handlers of their own. The lists are connected through activated, which Qt emits only for a
// choice by the user, so selecting an entry in LoadStyle does not write to the style.
TStlFont::TStlFont(QWidget* owner, int objectKind) : QWidget(owner), m_objectKind(objectKind) {
    setObjectName(QStringLiteral("StlFont"));
    resize(281, 300);
    FontFrame = new TDlgFont(this);
    FontFrame->ShowUnitChoice(true);
    FontFrame->SetSampleKind(objectKind);
    FontFrame->OnChange = [this](TDlgFont&) { FontChanged(); };
    BackgroundLabel = new QLabel(Q(TextOfId(9473, "Label background")), this);
    BackgroundList = ListStyleCombo(this);
    for (int code = 0; code < kBackgroundKinds; ++code) {
        std::string name;
        BackgroundStyleName(code, name);
        AddTagged(BackgroundList, name, code);
    }
    BackgroundColour = new TDlgColour(this);
    TextOptionLabel = new QLabel(QStringLiteral("Additional Text object options"), this);
    TextOptionList = ListStyleCombo(this);
    for (const char* option : kTextOptions)
        TextOptionList->addItem(QString::fromUtf8(option));
    // On other pages the option list is only hidden. It is still filled and loaded, so LoadStyle
    // needs no special case.
    const bool textOptions = objectKind == 0 || objectKind == kTextObjectKind;
    TextOptionLabel->setVisible(textOptions);
    TextOptionList->setVisible(textOptions);

    QObject::connect(BackgroundList, &QComboBox::activated, this, [this] { BackgroundChange(); });
    QObject::connect(TextOptionList, &QComboBox::activated, this, [this] { TextOptionChange(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

void TStlFont::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = ScaledPixels(4);
    const int w = width() - 2 * side;
    const int row = ScaledPixels(22);
    FontFrame->setGeometry(0, 0, width(), FontFrame->height());
    int y = FontFrame->height() + side;
    BackgroundLabel->setGeometry(side, y, w, row - 6);
    y += row - 6;
    BackgroundList->setGeometry(side, y, w, row);
    y += row + 2;
    BackgroundColour->setGeometry(side, y, w, BackgroundColour->height());
    y += BackgroundColour->height() + side;
    TextOptionLabel->setGeometry(side, y, w, row - 6);
    y += row - 6;
    TextOptionList->setGeometry(side, y, w, row);
}

// Keeps a pointer to the style and hands the font frame addresses inside its bytes for bold and
// italic, so the record must stay alive and in place while the page is bound to it.
void TStlFont::LoadStyle(TStyleRec& style) {
    // While this is set, a change report from the frame or the colour field ends at once in
    // FontChanged, so half-loaded values are not written back.
    m_binding = true;
    m_style = &style;
    m_textColour = style.LabelColour();
    FontFrame->Bind(style.FontName(), style.bytes.data() + StyleOffset::Bold,
                    static_cast<double>(style.LabelHeight()), &m_textColour,
                    style.bytes.data() + StyleOffset::Italic);
    m_backgroundColour = style.LabelBackgroundColour();
    BackgroundColour->Bind("Background colour", &m_backgroundColour, [this](TDlgColour&) { FontChanged(); });
    BackgroundList->setCurrentIndex(IndexOfTag(BackgroundList, style.Byte(StyleOffset::LabelBackground)));
    const int option = style.Byte(StyleOffset::TextOption);
    // With seven entries, a stored 7 or more selects nothing. The byte keeps its value until the
    // user picks an option.
    TextOptionList->setCurrentIndex(option < TextOptionList->count() ? option : -1);
    m_binding = false;
}

// Writes name, height and both colours whichever of them changed, because the frame and the colour
// field share this one callback. The colours come from the members whose addresses LoadStyle gave
// to those controls.
void TStlFont::FontChanged() {
    if (m_binding || m_style == nullptr)
        return;
    m_style->SetFontName(FontFrame->FontName);
    m_style->SetLabelHeight(FontFrame->Height);
    m_style->SetLabelColour(m_textColour);
    m_style->SetColour(StyleOffset::LabelBackgroundColour, m_backgroundColour);
    ReportStyleChange(OnChange, *this);
}

void TStlFont::BackgroundChange() {
    if (m_binding || m_style == nullptr || BackgroundList->currentIndex() < 0)
        return;
    // The tag is stored, not the list position.
    m_style->SetByte(StyleOffset::LabelBackground,
                     static_cast<uint8_t>(TagAt(BackgroundList, BackgroundList->currentIndex())));
    ReportStyleChange(OnChange, *this);
}

void TStlFont::TextOptionChange() {
    if (m_binding || m_style == nullptr || TextOptionList->currentIndex() < 0)
        return;
    m_style->SetByte(StyleOffset::TextOption, static_cast<uint8_t>(TextOptionList->currentIndex()));
    ReportStyleChange(OnChange, *this);
}
