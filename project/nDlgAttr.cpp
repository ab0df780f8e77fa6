// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgAttr.h"

#include "base/bIniEdit.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nIniList.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "raster/ImageFacts.h"
#include "styles/nDlgColour.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Edits one layer section of a project file in place, with each control tied to a key.
// SetProjectFile and SetFileType come before LoadLayer, which needs the file name and the type.
// Handlers then write the hidden flag, drop scales and colour as they change, while notes stay in
// the memo until SaveNotes, which the destructor calls. The section name and layer number are
// shared by these writes, so Moved renews both after a move. Clearing the layer sets a flag that
// greys the controls and stops later writes of scales and notes.
constexpr int kDesignedWidth = 330;
constexpr int kDesignedHeight = 250;
constexpr int32_t kProjectChanged = 1041;
constexpr const char* kNoDropIn = "0";
constexpr const char* kNoDropOut = "1000000000";

// A stored drop scale as the edit shows it: the text as stored, or the default when it is
// missing or negative.
std::string DropScaleText(const std::string& file, const std::string& section, const std::string& key,
                          const char* fallback) {
    std::string text;
    IniText(file, section, key, text);
    // The number is used for the sign test alone, and the edit gets the text as stored. A stored
    // "-5" gives the fallback, while "0" passes the test and is shown unchanged.
    if (text == "none" || IniDoubleOr(file, section, key, 0) < 0)
        return fallback;
    return text;
}

// A first filter on the type number. AddColourFrame still measures the image and goes on only at a
// depth of one bit.
bool IsMonoCandidate(int32_t fileType) {
    return fileType == 3 || fileType == 4 || fileType == 5;
}

} // namespace

TDlgAttr::TDlgAttr(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("DlgAttr"));
    resize(kDesignedWidth, kDesignedHeight);
    ScaleLabel = new QLabel(this);
    ScaleLabel->setObjectName(QStringLiteral("ScaleLabel"));
    ScaleLabel->setGeometry(8, 6, 300, 16);
    HideBox = new QCheckBox(this);
    HideBox->setObjectName(QStringLiteral("HideBox"));
    HideBox->setGeometry(8, 26, 150, 20);
    DropInLabel = new QLabel(this);
    DropInLabel->setGeometry(8, 54, 110, 16);
    DropInEdit = new QLineEdit(this);
    DropInEdit->setObjectName(QStringLiteral("DropInEdit"));
    DropInEdit->setGeometry(120, 51, 90, 21);
    DropOutLabel = new QLabel(this);
    DropOutLabel->setGeometry(8, 80, 110, 16);
    DropOutEdit = new QLineEdit(this);
    DropOutEdit->setObjectName(QStringLiteral("DropOutEdit"));
    DropOutEdit->setGeometry(120, 77, 90, 21);
    NotesLabel = new QLabel(this);
    NotesLabel->setGeometry(8, 106, 100, 16);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setGeometry(8, 124, 200, 118);
    ClearBut = new QPushButton(this);
    ClearBut->setObjectName(QStringLiteral("ClearBut"));
    ClearBut->setGeometry(220, 26, 102, 24);
    UpBut = new QPushButton(this);
    UpBut->setObjectName(QStringLiteral("UpBut"));
    UpBut->setGeometry(220, 54, 102, 24);
    DownBut = new QPushButton(this);
    DownBut->setObjectName(QStringLiteral("DownBut"));
    DownBut->setGeometry(220, 82, 102, 24);

    // clicked comes from the user and not from setChecked, so LoadLayer can set the box without
    // writing the key back.
    QObject::connect(HideBox, &QCheckBox::clicked, this, [this] { HideBoxClick(); });
    // Each drop edit needs two signals: textChanged also fires when LoadLayer fills the edit and
    // does the writing, while textEdited fires for typing alone and flags the project as changed.
    QObject::connect(DropInEdit, &QLineEdit::textChanged, this, [this] { DropInChange(false); });
    QObject::connect(DropInEdit, &QLineEdit::textEdited, this, [this] { DropInChange(true); });
    QObject::connect(DropOutEdit, &QLineEdit::textChanged, this, [this] { DropOutChange(false); });
    QObject::connect(DropOutEdit, &QLineEdit::textEdited, this, [this] { DropOutChange(true); });
    QObject::connect(Memo, &QPlainTextEdit::textChanged, this, [this] { MemoChange(); });
    QObject::connect(ClearBut, &QPushButton::clicked, this, [this] { ClearButClick(); });
    QObject::connect(UpBut, &QPushButton::clicked, this, [this] { UpButClick(); });
    QObject::connect(DownBut, &QPushButton::clicked, this, [this] { DownButClick(); });
    MarkAsFrame(this);
    // Runs after all the fixed children exist. The colour frame is made later, so AddColourFrame
    // scales its position itself.
    ScaleControl(this);
}

TDlgAttr::~TDlgAttr() {
    // The memo is still alive here, because Qt deletes the child widgets in the base class
    // destructor, after this body.
    SaveNotes();
}

void TDlgAttr::SetProjectFile(const std::string& file) {
    m_file = file;
    // Pixels per millimetre times metres per pixel gives metres of ground per millimetre of
    // screen, and 1000 turns that into a ratio. With 4 pixels per mm and 2.5 metres per pixel the
    // label shows 1:10000.
    const double scale = PixelsPerMM() * IniDoubleOr(file, "Map", "metres per pixel", 0) * 1000;
    ScaleLabel->setText(
        QString::fromStdString(TextOfId(8457, "Current screen scale 1:") + " " + FormatReal(0, scale)));
}

// The captions are blank until this call. The type is read once, in LoadLayer, so setting it
// afterwards adds no colour frame.
void TDlgAttr::SetFileType(int32_t fileType) {
    m_fileType = fileType;
    ClearBut->setText(QString::fromStdString(TextOfId(4002, "Clear layer")));
    UpBut->setText(QString::fromStdString(TextOfId(4000, "Move layer up")));
    DownBut->setText(QString::fromStdString(TextOfId(4001, "Move layer down")));
    HideBox->setText(QString::fromStdString(TextOfId(8454, "Hide layer")));
    DropInLabel->setText(QString::fromStdString(TextOfId(8455, "Drop in scale 1:")));
    DropOutLabel->setText(QString::fromStdString(TextOfId(8456, "Drop out scale 1:")));
    NotesLabel->setText(QString::fromStdString(TextOfId(9347, "Notes")));
}

void TDlgAttr::AddColourFrame() {
    std::string directory, first;
    IniText(m_file, m_section, "directory", directory);
    IniText(m_file, m_section, "file 1", first);
    if (directory == "none")
        directory.clear();
    std::string image = PathBesideProject(m_file, directory);
    AddBackslash(image);
    // At any other depth ColourFrame stays null, which is why ClearButClick tests it before use.
    if (ImageBitDepth(image + first) != 1)
        return;
    m_colour = IniColour(m_file, m_section, "colour");
    ColourFrame = new TDlgColour(this);
    ColourFrame->setObjectName(QStringLiteral("ColourFrame"));
    // The frame receives the address of m_colour and ColourChanged writes whatever that member
    // holds, so the stored colour is read before binding.
    ColourFrame->Bind("Bitmap colour", &m_colour, [this](TDlgColour&) { ColourChanged(); });
    ColourFrame->move(ScaledPixels(220), ScaledPixels(124));
    ColourFrame->show();
}

void TDlgAttr::LoadLayer(const std::string& section) {
    m_section = section;
    // The number is what follows the last space: "Map-layer 12" gives 12.
    m_layer = ParseInteger(section.substr(section.rfind(' ') + 1));
    // A negative count becomes 0, which leaves no layer that could move up.
    m_layerCount = std::max<int32_t>(IniColour(m_file, "Map", "layers"), 0);
    // The memo has no separate signal for typing, so this flag keeps MemoChange from reporting the
    // fill as a user's edit. It does not hold back the drop edits, which write into m_section
    // while being filled, so the section must be set before them.
    m_loading = true;
    DropInEdit->setText(QString::fromStdString(DropScaleText(m_file, section, "drop in", kNoDropIn)));
    DropOutEdit->setText(QString::fromStdString(DropScaleText(m_file, section, "drop out", kNoDropOut)));
    std::string hidden;
    IniLower(m_file, section, "hidden", hidden);
    HideBox->setChecked(hidden == "yes");
    const int lines = IniCountWithin(m_file, section, IniColour(m_file, section, "lines"));
    QStringList notes;
    // Keys count from 1 and are joined by newlines, the reverse of the split in SaveNotes.
    for (int k = 1; k <= lines; ++k) {
        std::string line;
        IniTextOr(m_file, section, "line " + std::to_string(k), line, "");
        notes << QString::fromStdString(line);
    }
    Memo->setPlainText(notes.join('\n'));
    m_loading = false;
    if (IsMonoCandidate(m_fileType))
        AddColourFrame();
    EnableMoves();
    EnableDropScales();
}

void TDlgAttr::EnableMoves() {
    // Up means a higher number: of 3 layers, layer 3 cannot go up and layer 1 cannot go down.
    UpBut->setEnabled(!m_cleared && m_layer < m_layerCount);
    DownBut->setEnabled(!m_cleared && m_layer > 1);
    ClearBut->setEnabled(!m_cleared);
}

void TDlgAttr::EnableDropScales() {
    const bool shown = !HideBox->isChecked() && !m_cleared;
    for (QWidget* control :
         std::initializer_list<QWidget*>{DropInLabel, DropInEdit, DropOutLabel, DropOutEdit})
        control->setEnabled(shown);
}

void TDlgAttr::HideBoxClick() {
    // clicked arrives after the box has toggled, so isChecked is already the new state, here and
    // in EnableDropScales.
    IniWriteText(m_file, m_section, "hidden", HideBox->isChecked() ? "yes" : "no");
    EnableDropScales();
    PostCommand(kProjectChanged, 0);
}

void TDlgAttr::DropInChange(bool byUser) {
    if (byUser) {
        PostCommand(kProjectChanged, 0);
        return; // the text change itself was written by the change signal
    }
    if (!m_cleared)
        IniWriteText(m_file, m_section, "drop in", DropInEdit->text().toStdString());
}

void TDlgAttr::DropOutChange(bool byUser) {
    if (byUser) {
        PostCommand(kProjectChanged, 0);
        return;
    }
    if (!m_cleared)
        IniWriteText(m_file, m_section, "drop out", DropOutEdit->text().toStdString());
}

void TDlgAttr::MemoChange() {
    if (!m_loading)
        PostCommand(kProjectChanged, 0);
}

void TDlgAttr::ColourChanged() {
    IniWriteInteger(m_file, m_section, "colour", m_colour);
}

// Number and section change before the callbacks run, so a listener asking LayerNumber or Section
// gets the new place. Moved(4) selects "Map-layer 4", and notes still in the memo will be saved
// there; 0 leaves the section empty.
void TDlgAttr::Moved(int newNumber) {
    m_layer = newNumber;
    m_section = newNumber > 0 ? "Map-layer " + std::to_string(newNumber) : std::string();
    EnableMoves();
    EnableDropScales();
    if (OnLayerChanged)
        OnLayerChanged();
    if (OnLayerMoved)
        OnLayerMoved(newNumber);
    PostCommand(kProjectChanged, 0);
}

void TDlgAttr::ClearButClick() {
    // IniListDelete is given just a number, so the count key, section names and file have to be
    // set first. The two move handlers do the same.
    IniListSetCountKey("layers");
    IniListSetFile("Map", "layer", m_file);
    IniListDelete(m_layer);
    FlushListFileCache();
    m_layerCount = IniListCount();
    // Set before Moved(0), whose enabling routines read the flag to grey the buttons and drop
    // scales.
    m_cleared = true;
    for (QWidget* control : std::initializer_list<QWidget*>{HideBox, Memo})
        control->setEnabled(false);
    if (ColourFrame)
        ColourFrame->SetGreyed(true);
    Moved(0);
}

void TDlgAttr::UpButClick() {
    if (m_cleared || m_layer >= m_layerCount)
        return;
    IniListSetCountKey("layers");
    IniListSetFile("Map", "layer", m_file);
    // Moving up on the page means swapping with the next higher number: layer 2 becomes 3, and
    // Moved follows it there.
    IniListSwapDown(m_layer);
    Moved(m_layer + 1);
}

void TDlgAttr::DownButClick() {
    if (m_cleared || m_layer <= 1)
        return;
    IniListSetCountKey("layers");
    IniListSetFile("Map", "layer", m_file);
    IniListMoveUp(m_layer);
    Moved(m_layer - 1);
}

void TDlgAttr::SaveNotes() {
    // A cleared layer has no section left: writing its notes would make it again.
    if (m_cleared || m_section.empty() || m_file.empty())
        return;
    const int stored = IniCountWithin(m_file, m_section, IniColour(m_file, m_section, "lines"));
    if (stored > 0) {
        for (int k = 1; k <= stored; ++k)
            IniDeleteKey(m_file, m_section, "line " + std::to_string(k));
        IniDeleteKey(m_file, m_section, "lines");
    }
    const QString text = Memo->toPlainText();
    if (Memo->isHidden() || text.isEmpty())
        return;
    // Blank lines count too: "a", an empty line and "b" are stored as three lines, which keeps the
    // spacing on reloading.
    const QStringList lines = text.split('\n');
    IniWriteInteger(m_file, m_section, "lines", lines.size());
    for (int k = 0; k < lines.size(); ++k)
        IniWriteText(m_file, m_section, "line " + std::to_string(k + 1), lines[k].toStdString());
}
