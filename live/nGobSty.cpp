// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nGobSty.h"

#include "base/NumberFormat.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "live/nDlgGob.h"
#include "styles/nLstStLT.h"
#include "styles/nStyleFile.h"
#include "styles/nStyles.h"
#include "vector/btypes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Lets the user pick a style for one object, with the list, the combo and typed text all ending in
// ChooseStyle, which updates the object and the dialog's current style and then brings both
// controls into line. Reload fills the controls, at construction and again after the style set
// editor. Both methods raise m_filling while they set the controls, so that the handlers do not
// take these settings for a user's choice.
constexpr int kPageWidth = 300;
constexpr int kPageHeight = 260;
constexpr int kButtonHeight = 26;

} // namespace

// These four kinds serve unchanged as sample kinds; any other kind gets 0.
int StyleSampleKindOf(int objectKind) {
    switch (objectKind) {
    case ObjectLine:
    case ObjectPolygon:
    case ObjectPoint:
    case ObjectArrow:
        return objectKind;
    default:
        return 0;
    }
}

TGobSty::TGobSty(QWidget* owner, gobRec& object, const std::string& projectFile)
    : QWidget(owner), m_object(object), m_styleSet(StyleSetOfProject(projectFile)) {
    // The widget is still hidden, so Qt holds back the resize event until it is shown, when the
    // button and list that resizeEvent places exist.
    resize(kPageWidth, kPageHeight);
    Label1 = new QLabel("Style number", this);
    Label1->setGeometry(4, 6, 90, 18);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setGeometry(100, 4, 80, 22);
    List = new TLstStLT(this);
    EditButton = new QPushButton("Edit project style set", this);
    EditButton->setObjectName(QStringLiteral("EditButton"));
    EditButton->setVisible(ReadPreference("Editing:Suppress project style sets") != "yes");
    Reload();
    QObject::connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    QObject::connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { ComboBox1Change(); });
    List->OnSelect = [this] { ListClick(); };
    QObject::connect(EditButton, &QPushButton::clicked, this, [this] { EditButtonClick(); });
}

void TGobSty::Reload() {
    m_filling = true;
    List->SetSampleKind(StyleSampleKindOf(m_object.kind));
    List->LoadStyleSet(m_styleSet);
    ComboBox1->clear();
    for (int k = 0; k < List->Count(); ++k)
        ComboBox1->addItem(QString::number(k));
    // A number outside the set is not selected in either control, and the object keeps it until
    // another style is chosen.
    if (m_object.styleNumber >= 0 && m_object.styleNumber < List->Count()) {
        ComboBox1->setCurrentIndex(m_object.styleNumber);
        List->SetSelected(m_object.styleNumber);
    }
    m_filling = false;
}

void TGobSty::ChooseStyle(int number) {
    if (number < 0 || number >= List->Count())
        return;
    m_object.styleNumber = number;
    ReadStyle(GobDialogMemory.currentStyle, m_styleSet, number);
    m_filling = true;
    // Items were added as 0, 1, 2 and so on, so a combo index is also the style number.
    if (ComboBox1->currentIndex() != number)
        ComboBox1->setCurrentIndex(number);
    if (List->Selected() != number)
        List->SetSelected(number);
    m_filling = false;
}

void TGobSty::ComboBox1Change() {
    if (m_filling)
        return;
    int32_t number = -1;
    // Runs at each keystroke: typing 12 in a set of 20 styles chooses style 1 first and then style
    // 12. Text that is no integer leaves the style as it was.
    if (ParseInteger(ComboBox1->currentText().toStdString(), number))
        ChooseStyle(number);
}

void TGobSty::ListClick() {
    if (!m_filling)
        ChooseStyle(List->Selected());
}

void TGobSty::EditButtonClick() {
    RunStyleSetEditor(m_styleSet, m_object.kind, m_object.styleNumber);
    Reload();
}

void TGobSty::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int top = 30;
    EditButton->setGeometry(4, height() - kButtonHeight - 2, 160, kButtonHeight);
    // The list takes the space between the top row and the button: at a height of 260 the button
    // starts at 232 and the list is 198 high. The lower bound of 0 covers a very low page.
    List->setGeometry(0, top, width(), std::max(0, EditButton->y() - top - 4));
}
