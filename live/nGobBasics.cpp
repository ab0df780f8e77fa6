// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nGobBasics.h"

#include "base/Real48.h"
#include "base/nUnits.h"
#include "data/nDataRead.h"
#include "live/Tlive.h"
#include "live/nDlgGob.h"
#include "live/nLiveFields.h"
#include "live/nStyNote.h"
#include "platform/ByteOrder.h"
#include "render/nDrawText.h"
#include "styles/nDlgColour.h"
#include "vector/btypes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Builds the panel for an object's basic properties and writes each edit straight into the object.
// The constructor picks one of three layouts by kind (note, text, or the rest), fills the boxes
// from the record and only then connects the signals to the change handlers. Edits of a text also
// go to the shared TextToolSettings, and a new height or justification posts a redraw. The panel
// holds the object by reference, so the object must outlive it.
constexpr int kPageWidth = 300;
constexpr TColorRef kWhite = 0xFFFFFF;

// The code travels with the entry as its item data, so a list's order is free of the numeric
// values; lookups go by code, not by position.
struct TlistEntry {
    const char* text;
    int code;
};

const TlistEntry kJustifications[] = {
    {"Left justified", JustifyLeft},
    {"Centre justified", JustifyCentre},
    {"Right justified", JustifyRight},
    {"Stretched between two points", JustifyStretched},
    {"Curved along an S curve", JustifyCurved},
};

// NoteTypeListCodes is built from this array too, so reordering it changes both the box and those
// codes together.
const TlistEntry kNoteTypes[] = {
    {"simple note", NoteSimple},         {"\"Rich text\"", NoteRichText},
    {"document", NoteDocument},          {"bitmap", NoteBitmap},
    {"Enhanced Metafile", NoteMetafile}, {"external program", NoteExternalProgram},
    {"audio/video", NoteAudioVideo},     {"Web site", NoteWebSite},
};

// The owner is the Qt parent and deletes the label. Labels created at y 0 are moved by the layout
// that shows them.
QLabel* NewLabel(QWidget* owner, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, owner);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(x, y, 120, 18);
    return label;
}

// A display label is never empty: an emptied box stores one blank.
std::string LabelOrBlank(const QString& text) {
    return text.isEmpty() ? std::string(" ") : text.toStdString();
}

} // namespace

// For example 5 is above 3 and not 6, so it becomes 0 (left), while 2 and 6 come back unchanged.
int ShownJustification(int stored) {
    return stored > JustifyStretched && stored != JustifyCurved ? JustifyLeft : stored;
}

const std::vector<int>& NoteTypeListCodes() {
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const std::vector<int> codes = [] {
        std::vector<int> list;
        for (const TlistEntry& entry : kNoteTypes)
            list.push_back(entry.code);
        return list;
    }();
    return codes;
}

void SetObjectTextHeight(gobRec& object, double height) {
    // Writes six bytes, the first four of which hold the flag colour of a note, so this is for
    // text objects only.
    Real48(height).ToBytes(object.params.data());
}

TColorRef ObjectFlagColour(const gobRec& object) {
    // The bytes are read as little-endian on every host: FF 00 00 00 gives 255.
    const uint32_t colour = platform::ReadU32LE(object.params.data());
    // Zero counts as no colour set, so a stored 0 reads back as white.
    return colour == 0 ? kWhite : colour;
}

void SetObjectFlagColour(gobRec& object, TColorRef colour) {
    platform::WriteU32LE(object.params.data(), colour);
}

TGobBasics::TGobBasics(QWidget* owner, gobRec& object, Tlive* editing, nDataRead::TdataRead* reader,
                       int currentRecord)
    : QWidget(owner), m_object(object), m_editing(editing), m_reader(reader), m_record(currentRecord) {
    const int kind = object.kind;
    const bool text = kind == ObjectText;
    const bool note = kind == ObjectNote;
    Label1 = NewLabel(this, "Label1", "Display label", 4, 4);
    Label2 = NewLabel(this, "Label2", "Unique ID", 4, 0);
    Label3 = NewLabel(this, "Label3", note ? "Note type" : "Text height", 4, 0);
    Label4 = NewLabel(this, "Label4", "Justification", 4, 0);
    Label5 = NewLabel(this, "Label5", QString::fromStdString(LengthUnitName()), 130, 0);
    DisplayLabel = new QPlainTextEdit(this);
    DisplayLabel->setObjectName(QStringLiteral("DisplayLabel"));
    DisplayLabel1 = new QLineEdit(this);
    DisplayLabel1->setObjectName(QStringLiteral("DisplayLabel1"));
    ID = new QLineEdit(this);
    ID->setObjectName(QStringLiteral("ID"));
    HtEdit = new QLineEdit(this);
    HtEdit->setObjectName(QStringLiteral("HtEdit"));
    JustBox = new QComboBox(this);
    JustBox->setObjectName(QStringLiteral("JustBox"));
    // These controls start hidden, and each layout shows the ones it uses.
    for (QWidget* control :
         std::initializer_list<QWidget*>{DisplayLabel1, HtEdit, JustBox, Label3, Label4, Label5})
        control->hide();

    const std::string name = GetObjectLongString(object.name);
    std::string id = GetObjectLongString(object.id);
    int bottom = 0;
    if (note) {
        // A note still carrying the placeholder ID is called "Note" in both boxes.
        if (id == "id") {
            id = "Note";
            // This changes the object as soon as the panel opens, before any edit by the user.
            SetObjectString(object.id, id);
            SetObjectString(object.name, id);
        }
        Label2->move(4, 4);
        ID->setGeometry(4, 24, kPageWidth - 8, 22);
        Label3->move(4, 52);
        Label3->show();
        JustBox->setGeometry(4, 72, 180, 24);
        for (const TlistEntry& entry : kNoteTypes)
            JustBox->addItem(QString::fromLatin1(entry.text), entry.code);
        // A note keeps its type in the style number. If no entry has that code, findData gives -1
        // and the box shows no choice.
        JustBox->setCurrentIndex(JustBox->findData(object.styleNumber));
        JustBox->show();
        // The colour control works on this member, so it is loaded before the binding;
        // FlagColourChange carries later changes to the object.
        m_flagColour = ObjectFlagColour(object);
        FlagColour = new TDlgColour(this);
        FlagColour->move(4, 102);
        FlagColour->Bind("flag colour", &m_flagColour, [this](TDlgColour&) { FlagColourChange(); });
        DisplayLabel->hide();
        Label1->hide();
        bottom = FlagColour->y() + FlagColour->height();
    } else if (text) {
        DisplayLabel->hide();
        DisplayLabel1->setGeometry(4, 24, kPageWidth - 8, 22);
        DisplayLabel1->setText(QString::fromStdString(name));
        DisplayLabel1->show();
        Label3->move(4, 52);
        HtEdit->setGeometry(4, 72, 120, 22);
        HtEdit->setText(QString::fromStdString(GroundLengthText(TextObjectHeight(object))));
        Label5->move(130, 74);
        Label4->move(4, 100);
        JustBox->setGeometry(4, 120, 220, 24);
        for (const TlistEntry& entry : kJustifications)
            JustBox->addItem(QString::fromLatin1(entry.text), entry.code);
        // The corrected code is stored back as well, so opening the panel on a text with code 5
        // turns it into 0, and the lookup below finds an entry.
        object.placement = static_cast<uint8_t>(ShownJustification(object.placement));
        JustBox->setCurrentIndex(JustBox->findData(static_cast<int>(object.placement)));
        for (QWidget* control : std::initializer_list<QWidget*>{HtEdit, JustBox, Label3, Label4, Label5})
            control->show();
        Label2->hide();
        ID->hide();
        bottom = JustBox->y() + JustBox->height();
    } else {
        DisplayLabel->setGeometry(4, 24, kPageWidth - 8, 60);
        DisplayLabel->setPlainText(QString::fromStdString(name));
        // Only lines, polygons and point symbols show an ID here; other kinds get the label box
        // alone.
        const bool withId = kind == ObjectLine || kind == ObjectPolygon || kind == ObjectPoint;
        Label2->move(4, 90);
        ID->setGeometry(4, 110, kPageWidth - 8, 22);
        Label2->setVisible(withId);
        ID->setVisible(withId);
        bottom = withId ? ID->y() + ID->height() : DisplayLabel->y() + DisplayLabel->height();
    }
    ID->setText(QString::fromStdString(id));
    // The height follows the lowest control of the layout: with an ID box 110 + 22 + 28 = 160,
    // without one 24 + 60 + 28 = 112.
    resize(kPageWidth, bottom + 28);

    // Connected after the boxes are filled, because textChanged also fires when the program sets
    // the text. The combo box uses activated, which fires only on a choice by the user.
    QObject::connect(ID, &QLineEdit::textChanged, this, [this] { IDChange(); });
    QObject::connect(DisplayLabel, &QPlainTextEdit::textChanged, this, [this] { DisplayLabelChange(); });
    QObject::connect(DisplayLabel1, &QLineEdit::textChanged, this, [this] { DisplayLabel1Change(); });
    QObject::connect(HtEdit, &QLineEdit::textChanged, this, [this] { HtEditChange(); });
    QObject::connect(JustBox, &QComboBox::activated, this, [this] { JustBoxChange(); });
    // Until this point the text handlers return at once, so filling the boxes cannot write back
    // into the object.
    m_filling = false;
}

void TGobBasics::IDChange() {
    if (m_filling)
        return;
    const std::string id = ID->text().toStdString();
    SetObjectString(m_object.id, id);
    // Runs at each change of the text, so the object and its record keep the same ID. Without a
    // reader, or with a negative record, only the object changes.
    if (m_reader != nullptr && m_record >= 0)
        m_reader->SetText(LiveLinkColumn(), m_record, id);
}

void TGobBasics::DisplayLabelChange() {
    if (!m_filling)
        SetObjectString(m_object.name, LabelOrBlank(DisplayLabel->toPlainText()));
}

void TGobBasics::DisplayLabel1Change() {
    if (m_filling)
        return;
    const std::string text = LabelOrBlank(DisplayLabel1->text());
    SetObjectString(m_object.name, text);
    TextToolSettings.text = text;
}

void TGobBasics::HtEditChange() {
    // Only what the user types counts: the box is also filled by the program.
    if (m_filling || !HtEdit->hasFocus() || m_object.kind != ObjectText)
        return;
    double height = 0;
    // Text that does not parse, such as a half-typed number, leaves the last valid height in
    // place.
    if (!TryParseGroundLength(HtEdit->text().toStdString(), height))
        return;
    SetObjectTextHeight(m_object, height);
    TextToolSettings.height = height;
    PostCommand(kLiveRedrawCommand, 0);
}

void TGobBasics::JustBoxChange() {
    const int code = JustBox->currentData().toInt();
    if (m_object.kind == ObjectNote) {
        m_object.styleNumber = code;
        // Choosing a type empties the note's name, even when the same entry is chosen again, since
        // activated fires then too. The return keeps notes away from the text settings below.
        SetObjectString(m_object.name, "");
        return;
    }
    m_object.placement = static_cast<uint8_t>(code);
    TextToolSettings.justification = code;
    // Only a curved text follows all its points; the others run between the first and the last.
    if (code != JustifyCurved && m_editing != nullptr && m_editing->points.size() > 2) {
        TliveList& points = m_editing->points;
        // Both ends are copied into the braced list before the old points are replaced: A, B, C, D
        // becomes A, D. Going back to the curved setting does not restore the dropped points.
        points = {points.front(), points.back()};
    }
    PostCommand(kLiveRedrawCommand, 0);
}

void TGobBasics::FlagColourChange() {
    // Overwrites only the first four parameter bytes and, unlike the text handlers, posts no
    // redraw.
    SetObjectFlagColour(m_object, m_flagColour);
}
