// SPDX-License-Identifier: GPL-3.0-or-later
// The "3D materials" editor frame and its dialog.
#include "base/bPolyIni.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "platform/MessageService.h"
#include "styles/nDlgColour.h"
#include "view3d/nsMaterials.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <sstream>

namespace {

constexpr size_t kNameLength = 40;
constexpr int kPreviewCell = 10;

// A box painted by a function of the frame.
class PaintBox : public QWidget {
public:
    // The function runs at each paint event, so it should look up its data then, not capture a
    // pointer to an entry that may since have moved or gone.
    PaintBox(QWidget* parent, QSize size, std::function<void(QPainter&)> paint)
        : QWidget(parent), m_paint(std::move(paint)) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

QSlider* TrackBar(QWidget* parent, int maximum) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setRange(0, maximum);
    // Qt's default page step of ten is wider than the ranges used here, 6 and 8, so a click in the
    // groove would jump from end to end.
    bar->setPageStep(1);
    return bar;
}

// The grain with the decimals it needs.
QString GrainText(double grain) {
    // The classic locale gives the decimal point that ParseNumber expects. Ten significant digits
    // hide binary noise, and the default format drops trailing zeros: 0.1 + 0.2 shows as 0.3.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(10);
    text << grain;
    return QString::fromStdString(text.str());
}

// Empty or half-typed text fails, and isfinite turns away infinities and NaN. value is overwritten
// even on failure, so use it only after a true result.
bool ParseNumber(const QString& text, double& value) {
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

} // namespace

TMaterials::TMaterials(QWidget* parent) : QWidget(parent) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Materials", this), 0, 0);
    ListBox1 = new QListWidget(this);
    ListBox1->setMinimumWidth(160);
    layout->addWidget(ListBox1, 1, 0, 12, 1);

    Button1 = new QPushButton("Choose first colour", this);
    Button2 = new QPushButton("Choose second colour", this);
    // PaintBox1 is read through this when painting happens, after the assignment is done, so the
    // function can name the widget it is given to.
    PaintBox1 = new PaintBox(this, QSize(40, 20), [this](QPainter& painter) {
        if (const MaterialRec* entry = Entry())
            painter.fillRect(PaintBox1->rect(), platform::QColorOf(entry->colour1));
    });
    PaintBox2 = new PaintBox(this, QSize(40, 20), [this](QPainter& painter) {
        if (const MaterialRec* entry = Entry())
            painter.fillRect(PaintBox2->rect(), platform::QColorOf(entry->colour2));
    });
    PaintBox3 = new PaintBox(this, QSize(12 * kPreviewCell, 12 * kPreviewCell), [this](QPainter& painter) {
        const MaterialRec* entry = Entry();
        if (!entry)
            return;
        // The 12 by 12 cells of 10 pixels fill the box of 120 by 120. The cell at row 2, column 3
        // starts at (30, 20) and mixes the two colours by grainTile[2][3].
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < 12; ++column)
                painter.fillRect(column * kPreviewCell, row * kPreviewCell, kPreviewCell, kPreviewCell,
                                 platform::QColorOf(BlendColours(entry->colour1, entry->colour2,
                                                                 List.grainTile[row][column])));
    });
    layout->addWidget(Button1, 1, 1);
    layout->addWidget(PaintBox1, 1, 2);
    layout->addWidget(Button2, 2, 1);
    layout->addWidget(PaintBox2, 2, 2);
    layout->addWidget(PaintBox3, 3, 1, 1, 2);

    GrainLabel = new QLabel("Grain", this);
    Edit1 = new QLineEdit(this);
    MetresLabel = new QLabel("metres", this);
    layout->addWidget(GrainLabel, 4, 1);
    layout->addWidget(Edit1, 4, 2);
    layout->addWidget(MetresLabel, 4, 3);
    layout->addWidget(new QLabel("Name", this), 5, 1);
    Edit2 = new QLineEdit(this);
    Edit2->setMaxLength(static_cast<int>(kNameLength));
    layout->addWidget(Edit2, 5, 2, 1, 2);
    layout->addWidget(new QLabel("Shape type", this), 6, 1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({"None", "Coniferous", "Deciduous", "Oval tree"});
    layout->addWidget(ComboBox1, 6, 2, 1, 2);
    SpacingLabel = new QLabel("Irregularity of spacing", this);
    TrackBar1 = TrackBar(this, 6);
    HeightLabel = new QLabel("Irregularity of height", this);
    TrackBar2 = TrackBar(this, 8);
    NoneLabel = new QLabel("None", this);
    MaxLabel = new QLabel("Max", this);
    layout->addWidget(SpacingLabel, 7, 1);
    layout->addWidget(TrackBar1, 7, 2, 1, 2);
    layout->addWidget(HeightLabel, 8, 1);
    layout->addWidget(TrackBar2, 8, 2, 1, 2);
    layout->addWidget(NoneLabel, 9, 2);
    layout->addWidget(MaxLabel, 9, 3);

    Button3 = new QPushButton("Add material", this);
    Button4 = new QPushButton("Delete material", this);
    Button5 = new QPushButton("Move up", this);
    Button6 = new QPushButton("Move down", this);
    Button7 = new QPushButton("Reset default styles", this);
    Button8 = new QPushButton("Import library", this);
    Button9 = new QPushButton("Export library", this);
    int buttonRow = 10;
    for (QPushButton* button : {Button3, Button4, Button5, Button6, Button7, Button8, Button9})
        layout->addWidget(button, buttonRow++, 1, 1, 3);

    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            ShowEntry(ListBox1->row(item));
    });
    connect(Button1, &QPushButton::clicked, this, [this] { ChooseColour(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { ChooseColour(2); });
    // textEdited comes from typing and not from setText, so ShowEntry can fill the field without
    // causing a write. Text that does not parse leaves the last good grain in force.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        MaterialRec* entry = Entry();
        double grain = 0;
        if (!entry || !ParseNumber(text, grain))
            return;
        entry->grain = grain;
        // Sections count from 1 while m_shown counts from 0: entry 2 goes to "texture 3". The
        // typed text is written, not the converted number, so its digits stay as entered.
        IniWriteText(List.file, "texture " + std::to_string(m_shown + 1), "grain",
                     text.trimmed().toStdString());
    });
    connect(Edit2, &QLineEdit::textEdited, this, [this](const QString& text) {
        MaterialRec* entry = Entry();
        if (!entry)
            return;
        std::string name = text.toStdString();
        // The field's maximum length counts UTF-16 units, but this limit counts UTF-8 bytes: 40
        // letters of two bytes each make 80 bytes and are cut to 40.
        if (name.size() > kNameLength)
            name.resize(kNameLength);
        entry->name = name;
        List.WriteEntry(static_cast<size_t>(m_shown));
        SetListLine(m_shown);
        m_changed = true;
    });
    // activated is raised by the user's choice and not by setCurrentIndex, so no m_filling test is
    // needed. The shape decides which controls apply, hence the call to UpdateControls.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        if (MaterialRec* entry = Entry()) {
            entry->shape = index;
            List.WriteEntry(static_cast<size_t>(m_shown));
            UpdateControls();
        }
    });
    // valueChanged also fires when ShowEntry calls setValue, so m_filling must be tested. Without
    // it, a stored 0.75 would round to position 8, be held at the slider's maximum of 6 and be
    // saved as 0.6.
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int position) {
        if (MaterialRec* entry = Entry(); entry && !m_filling) {
            entry->randomness = position / 10.0;
            List.WriteEntry(static_cast<size_t>(m_shown));
        }
    });
    connect(TrackBar2, &QSlider::valueChanged, this, [this](int position) {
        if (MaterialRec* entry = Entry(); entry && !m_filling) {
            entry->heightRandomness = position / 10.0;
            List.WriteEntry(static_cast<size_t>(m_shown));
        }
    });
    connect(Button3, &QPushButton::clicked, this, [this] { AddMaterial(); });
    connect(Button4, &QPushButton::clicked, this, [this] { DeleteMaterial(); });
    connect(Button5, &QPushButton::clicked, this, [this] { MoveEntry(-1); });
    connect(Button6, &QPushButton::clicked, this, [this] { MoveEntry(1); });
    connect(Button7, &QPushButton::clicked, this, [this] { ResetDefaultStyles(); });
    connect(Button8, &QPushButton::clicked, this, [this] { ImportLibrary(); });
    connect(Button9, &QPushButton::clicked, this, [this] { ExportLibrary(); });
}

TMaterials::~TMaterials() {
    // Moves and deletions reach the file here, because their handlers change just the list in
    // memory.
    List.WriteMatFile(List.file);
}

// Gives null when m_shown lies outside the list, for instance when the list is empty. Use the
// pointer at once: inserting, erasing or swapping entries can leave it on another material or on
// none.
MaterialRec* TMaterials::Entry() {
    if (m_shown < 0 || static_cast<size_t>(m_shown) >= List.entries.size())
        return nullptr;
    return &List.entries[static_cast<size_t>(m_shown)];
}

void TMaterials::ReadMatFile(const std::string& file) {
    List.ReadMatFile(file);
    // The rows must exist before ShowEntry can select one.
    FillList();
    ShowEntry(0);
}

void TMaterials::WriteMatFile(const std::string& file) {
    List.WriteMatFile(file);
}

// An index without a row or an entry is ignored. The index is part of the text, so rows after an
// insertion or deletion must be relabelled too.
void TMaterials::SetListLine(int index) {
    QListWidgetItem* item = ListBox1->item(index);
    if (!item || static_cast<size_t>(index) >= List.entries.size())
        return;
    const MaterialRec& entry = List.entries[static_cast<size_t>(index)];
    item->setText(QString::number(index) + "  " + QString::fromStdString(entry.name));
    item->setData(Qt::UserRole, entry.id);
}

// Rebuilds the rows but leaves m_shown alone, so callers follow it with ShowEntry to land on a
// valid entry.
void TMaterials::FillList() {
    m_filling = true;
    ListBox1->clear();
    for (size_t i = 0; i < List.entries.size(); ++i) {
        ListBox1->addItem(QString());
        SetListLine(static_cast<int>(i));
    }
    m_filling = false;
}

void TMaterials::ShowEntry(int index) {
    if (List.entries.empty())
        return;
    // The early return matters to clamp, whose upper bound would be -1 for an empty list, below
    // its lower one. With 5 entries, index 7 shows entry 4.
    m_shown = std::clamp(index, 0, static_cast<int>(List.entries.size()) - 1);
    const MaterialRec& entry = List.entries[static_cast<size_t>(m_shown)];
    m_filling = true;
    ListBox1->setCurrentRow(m_shown);
    Edit1->setText(GrainText(entry.grain));
    Edit2->setText(QString::fromStdString(entry.name));
    // A shape outside 0 to 3 appears as the nearest choice, while the entry keeps its own value
    // until the user picks another.
    ComboBox1->setCurrentIndex(std::clamp(entry.shape, 0, 3));
    TrackBar1->setValue(static_cast<int>(std::lround(entry.randomness * 10)));
    TrackBar2->setValue(static_cast<int>(std::lround(entry.heightRandomness * 10)));
    m_filling = false;
    RepaintBoxes();
    UpdateControls();
}

void TMaterials::UpdateControls() {
    const MaterialRec* entry = Entry();
    const int shape = entry ? entry->shape : 0;
    for (QWidget* grainControl : {static_cast<QWidget*>(GrainLabel), static_cast<QWidget*>(MetresLabel),
                                  static_cast<QWidget*>(Edit1)})
        grainControl->setEnabled(shape == 0);
    // Grain applies to shape 0 and the irregularity sliders to shapes 1 to 3; another value
    // disables both groups.
    const bool treed = shape >= 1 && shape <= 3;
    for (QWidget* treeControl : {static_cast<QWidget*>(SpacingLabel), static_cast<QWidget*>(HeightLabel),
                                 static_cast<QWidget*>(NoneLabel), static_cast<QWidget*>(MaxLabel),
                                 static_cast<QWidget*>(TrackBar1), static_cast<QWidget*>(TrackBar2)})
        treeControl->setEnabled(treed);
    const int count = static_cast<int>(List.entries.size());
    // One material must remain, and the end entries cannot move outwards. DeleteMaterial and
    // MoveEntry check the same limits themselves.
    Button4->setEnabled(count > 1);
    Button5->setEnabled(m_shown > 0);
    Button6->setEnabled(m_shown < count - 1);
}

void TMaterials::RepaintBoxes() {
    PaintBox1->update();
    PaintBox2->update();
    PaintBox3->update();
}

void TMaterials::ChooseColour(int which) {
    MaterialRec* entry = Entry();
    if (!entry)
        return;
    // This refers into the entry itself, so the assignment below updates the list before
    // WriteEntry saves it.
    TColorRef& colour = which == 1 ? entry->colour1 : entry->colour2;
    colour = PickColour(colour, "Choose colour");
    List.WriteEntry(static_cast<size_t>(m_shown));
    RepaintBoxes();
}

void TMaterials::AddMaterial() {
    // The new entry takes the place of the shown one and pushes it down. With entry 2 of five (0
    // to 4) shown, the new one becomes 2, the old one 3, and rows 2 to 5 are relabelled. A
    // negative m_shown counts as 0.
    const size_t at = std::min(static_cast<size_t>(std::max(m_shown, 0)), List.entries.size());
    List.entries.insert(List.entries.begin() + static_cast<std::ptrdiff_t>(at), MaterialRec{});
    List.SetDefault(at, -1);
    ListBox1->insertItem(static_cast<int>(at), QString());
    for (int i = static_cast<int>(at); i < static_cast<int>(List.entries.size()); ++i)
        SetListLine(i);
    m_changed = true;
    ShowEntry(static_cast<int>(at));
}

void TMaterials::DeleteMaterial() {
    if (List.entries.size() <= 1 || !Entry())
        return;
    List.entries.erase(List.entries.begin() + m_shown);
    // takeItem detaches the row and hands over its ownership, so it has to be deleted here.
    delete ListBox1->takeItem(m_shown);
    for (int i = m_shown; i < static_cast<int>(List.entries.size()); ++i)
        SetListLine(i);
    m_changed = true;
    // The following entry slides into the gap and is shown. After deleting entry 4 of 0 to 4 none
    // follows, so entry 3 is shown.
    ShowEntry(std::min(m_shown, static_cast<int>(List.entries.size()) - 1));
}

// Swapping neighbours affects two rows only. Showing the other index afterwards keeps the moved
// material selected, so repeated clicks carry it further.
void TMaterials::MoveEntry(int step) {
    const int other = m_shown + step;
    if (!Entry() || other < 0 || other >= static_cast<int>(List.entries.size()))
        return;
    std::swap(List.entries[static_cast<size_t>(m_shown)], List.entries[static_cast<size_t>(other)]);
    SetListLine(m_shown);
    SetListLine(other);
    m_changed = true;
    ShowEntry(other);
}

void TMaterials::ResetDefaultStyles() {
    platform::MessageBoxRequest request;
    request.caption = "3D materials";
    request.text = "Are you sure you want to delete the current styles?";
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    if (platform::ShowMessageBox(request) != platform::AnswerYes)
        return;
    List.ResetToDefaults();
    FillList();
    ShowEntry(0);
}

void TMaterials::ImportLibrary() {
    std::string name;
    if (!ChooseFile(kGeneralPickSlot, name, "mat"))
        return;
    // Importing replaces the entries but not the destination: with List.file put back, later edits
    // and the destructor's save go to the library being edited, not to the imported file.
    const std::string keep = List.file;
    ReadMatFile(name);
    List.file = keep;
}

void TMaterials::ExportLibrary() {
    std::string name;
    // Writes the entries as they stand in memory, including moves and deletions not yet saved to
    // the library's own file.
    if (ChooseSaveFile(kGeneralPickSlot, name, "mat"))
        List.WriteMatFile(name);
}

void ShowMaterials(const std::string& file) {
    TKTdlg dialog;
    dialog.setWindowTitle("3D materials");
    auto* frame = new TMaterials;
    dialog.PlaceFrame(frame);
    frame->ReadMatFile(file);
    // Field edits are written as they are made and the frame's destructor saves the rest, so
    // Cancel would have nothing to undo.
    dialog.CancelBut->hide();
    dialog.exec();
}

void MaterialsEditor(const std::string& file) {
    ShowMaterials(file);
}
