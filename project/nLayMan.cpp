// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayMan.h"

#include "app/MapCommands.h"
#include "app/nMapFrame.h"
#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFileUtils.h"
#include "base/nIniList.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "live/TliveLay.h"
#include "project/nLaySetUp.h"
#include "project/nManage.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>

namespace {

// Lists the map layers of a project and keeps a set-up panel beside the list in step with the
// chosen one. Rows run from the highest layer number down, and a row carries its number as item
// data, which LayerOfRow reads back. The list's current row, m_layer and the panel must agree:
// callers set the row, then SelectLayer sets the other two and refreshes the buttons. Deleting and
// moving layers follow a fixed order: free the panel's pages, change the numbered sections, flush
// the INI cache, refill the list and select again.
constexpr int kListWidth = 190;
constexpr int kSetUpTop = 20;
constexpr int kRowHeight = 20;
constexpr int kLayerPickerSlot = 5;
// The list's rows are drawn as list items of this kind.
constexpr int kLayerItemKind = 4;

std::string SectionOf(int layerNumber) {
    return "Map-layer " + std::to_string(layerNumber);
}

bool IsOneOf(int32_t code, std::initializer_list<int32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

TLayMan::TLayMan(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("LayMan"));
    resize(kListWidth + 350, 330);
    Label2 = new QLabel(QStringLiteral("Layers"), this);
    Label2->setGeometry(8, 2, 120, 16);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setGeometry(8, 20, kListWidth - 16, 170);
    // The painter reads the layer's type and flags from the project at each paint, so a repaint is
    // enough to show a changed key.
    SetOwnerDrawnRows(List, kRowHeight, [this](TDC& dc, int index, const TRect& rectangle, int state) {
        QListWidgetItem* row = List->item(index);
        if (row == nullptr)
            return;
        TListItemInfo item;
        item.text = row->text().toStdString();
        item.index = index;
        item.tag = row->data(Qt::UserRole).toInt();
        DrawListItemByKind(dc, item, rectangle, state, kLayerItemKind);
        // Without a map frame there are no icons to draw and the row shows its text alone.
        if (!m_mapFrame)
            return;
        const std::vector<QPixmap>& icons = m_mapFrame->imageList;
        const auto icon = [&](int number, int offset) {
            // A number beyond the icon list, or an empty icon, draws nothing.
            if (number < static_cast<int>(icons.size()) && !icons[number].isNull()) {
                const QImage image = icons[number].toImage();
                dc.StretchImage(rectangle.left + offset, rectangle.top + 2,
                                rectangle.left + offset + image.width(), rectangle.top + 2 + image.height(),
                                image);
            }
        };
        const int32_t type = LayerButtonFileType(m_file, item.tag);
        const std::string section = SectionOf(item.tag);
        // These types get icon 0 at offset 2, and a hit-able layer gets icon 4 beside it at offset
        // 15.
        if (IsOneOf(type, {1, 2, 6, 7, 9})) {
            icon(0, 2);
            if (IniYesNo(m_file, section, "hit-able", false))
                icon(4, 15);
        } else if (IsOneOf(type, {3, 4, 5, 12, 13})) {
            std::string depth;
            IniText(m_file, section, "colour depth", depth);
            // A stored colour depth of "1" picks icon 2; any other text, a missing value included,
            // picks icon 1.
            icon(depth == "1" ? 2 : 1, 2);
        }
    });
    Label1 = new QLabel(QStringLiteral("No passive layers present"), this);
    Label1->setGeometry(16, 60, kListWidth - 32, 16);
    Label1->hide();
    const auto button = [this](const char* name, const char* caption, int top) {
        auto* pressed = new QPushButton(QString::fromLatin1(caption), this);
        pressed->setObjectName(QString::fromLatin1(name));
        pressed->setGeometry(8, top, kListWidth - 16, 24);
        return pressed;
    };
    AddBut = button("AddBut", "Add layer", 196);
    delBut = button("delBut", "Clear layer", 222);
    upBut = button("upBut", "Move up", 248);
    downBut = button("downBut", "Move down", 274);
    hitbox = new QCheckBox(QStringLiteral("Make layer hit-able"), this);
    hitbox->setObjectName(QStringLiteral("hitbox"));
    hitbox->setGeometry(8, 300, kListWidth - 16, 20);
    LiveBut = button("LiveBut", "Copy layer to live layer", 324);
    LiveBut->setEnabled(false);
    Label3 = new QLabel(this);
    Label3->setGeometry(8, 352, kListWidth - 16, 16);
    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::VLine);
    Bevel1->setGeometry(kListWidth - 4, 0, 2, 370);
    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
    Panel1->setAutoFillBackground(true);
    QPalette blue = Panel1->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 128));
    blue.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(blue);
    Panel1->hide();
    resize(kListWidth + 350, 372);
    QObject::connect(List, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { ListClick(List->row(item)); });
    QObject::connect(AddBut, &QPushButton::clicked, this, [this] { AddButClick(); });
    // The button passes true because delButClick(false) deletes nothing and just refills the list.
    QObject::connect(delBut, &QPushButton::clicked, this, [this] { delButClick(true); });
    QObject::connect(upBut, &QPushButton::clicked, this, [this] { upButClick(true); });
    QObject::connect(downBut, &QPushButton::clicked, this, [this] { upButClick(false); });
    QObject::connect(hitbox, &QCheckBox::clicked, this, [this] { hitboxClick(); });
    QObject::connect(LiveBut, &QPushButton::clicked, this, [this] { LiveButClick(); });
    MarkAsFrame(this);
}

int TLayMan::LayerOfRow(int row) const {
    QListWidgetItem* item = List->item(row);
    // Layers count from 1, so 0 can stand for "no such row"; SelectLayer takes it as a request to
    // hide the set-up.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool TLayMan::FillList() {
    List->clear();
    // A layer takes a section of its own, so no more layers than the file has bytes.
    m_count =
        static_cast<int>(std::clamp<int64_t>(IniColour(m_file, "Map", "layers"), 0, SizeOfFile(m_file)));
    // Counting down puts the highest number in row 0: with 3 layers, rows 0, 1 and 2 are tagged 3,
    // 2 and 1.
    for (int n = m_count; n >= 1; --n) {
        std::string name;
        IniText(m_file, SectionOf(n), "name", name);
        auto* item = new QListWidgetItem(QString::fromStdString(name), List);
        item->setData(Qt::UserRole, n);
    }
    Label1->setVisible(m_count == 0);
    return m_count > 0;
}

void TLayMan::Load(const std::string& projectFile) {
    m_file = projectFile;
    AddBut->setText(QStringLiteral("Add layer"));
    if (FillList()) {
        List->setCurrentRow(0);
        // Row 0 holds layer m_count, so this number matches the row selected just before.
        SelectLayer(m_count);
    } else {
        SelectLayer(0);
    }
}

void TLayMan::SetMapFrame(TMapFrame* frame) {
    m_mapFrame = frame;
    const TliveLay* live = frame ? frame->LiveLayer() : nullptr;
    // The label shows the state of the live layer at the time of this call.
    Label3->setText(live && live->HasContent() ? QStringLiteral("Live layer present") : QString());
}

void TLayMan::SelectLayer(int layerNumber) {
    // The list's current row is not touched here. Callers set it first, as UpdateButtons at the
    // end works from it.
    m_layer = layerNumber;
    std::string name;
    if (layerNumber >= 1)
        IniText(m_file, SectionOf(layerNumber), "name", name);
    if (layerNumber < 1) {
        if (m_setUp)
            m_setUp->hide();
        Panel1->hide();
    } else if (m_setUp) {
        // One panel serves all layers. SetLayer also rebuilds pages that FreePages took away, so
        // the delete and move handlers can free them and rely on this call to bring them back.
        m_setUp->SetLayer(layerNumber);
        Panel1->setText(QString::fromStdString("Set up: " + name));
        m_setUp->show();
        Panel1->show();
    } else {
        // The type passed here has no effect: with newLayer false the panel reads the type from
        // the layer's section itself.
        m_setUp = new TLaySetUp(this, false, layerNumber, m_file, LayerButtonFileType(m_file, layerNumber));
        // ProjectPath, Embedded and OnLayerChanged must be set before ShowPage, because a page
        // takes them over when it is made.
        m_setUp->ProjectPath = m_file;
        m_setUp->Embedded = true;
        m_setUp->OnLayerChanged = [this] { SetUpChanged(); };
        // The panel is set against the right edge, and the title bar takes the same left edge and
        // width above it.
        const int setUpLeft = width() - m_setUp->width();
        m_setUp->move(setUpLeft, ScaledPixels(kSetUpTop));
        Panel1->setGeometry(setUpLeft, 0, m_setUp->width(), ScaledPixels(kSetUpTop));
        Panel1->setText(QString::fromStdString("Set up: " + name));
        Panel1->show();
        m_setUp->show();
        m_setUp->ShowPage(kPageStyle);
    }
    UpdateButtons();
}

void TLayMan::UpdateButtons() {
    const int rows = List->count();
    const int row = List->currentRow();
    delBut->setEnabled(rows > 0);
    // Row 0 is the top layer and cannot go up, and the last row cannot go down; with no current
    // row (-1) both buttons are off.
    upBut->setEnabled(row > 0);
    downBut->setEnabled(row >= 0 && row < rows - 1);
    // UpdateLayerControls is called for its answer and also for its effect on the live button and
    // the check mark.
    hitbox->setEnabled(rows > 0 && UpdateLayerControls());
}

bool TLayMan::UpdateLayerControls() {
    const bool movable = m_layer >= 1 && IsOneOf(LayerButtonFileType(m_file, m_layer), {1, 2, 6, 8});
    LiveBut->setEnabled(movable);
    // setChecked does not emit clicked, so showing the stored flag does not run hitboxClick and
    // writes nothing.
    hitbox->setChecked(m_layer >= 1 && IniYesNo(m_file, SectionOf(m_layer), "hit-able", false));
    return movable;
}

void TLayMan::SetUpChanged() {
    const int row = List->currentRow();
    if (row < 0 || m_layer < 1)
        return;
    std::string name;
    // The name is read back from the project, where the set-up page has written it before calling.
    // Changing the row's text in place leaves the selection alone.
    IniText(m_file, SectionOf(m_layer), "name", name);
    List->item(row)->setText(QString::fromStdString(name));
    Panel1->setText(QString::fromStdString("Set up: " + name));
}

void TLayMan::ListClick(int row) {
    if (row < 0)
        return;
    List->setCurrentRow(row);
    SelectLayer(LayerOfRow(row));
    UpdateButtons();
}

void TLayMan::AddButClick() {
    std::string file;
    if (!m_mapFrame || !ChooseLayerFile(kLayerPickerSlot, file))
        return;
    m_mapFrame->AddLayer(file, true, false);
    FlushIniCache();
    FillList();
    // After the refill the top row is selected, which is layer m_count; an empty list gets no
    // current row.
    List->setCurrentRow(m_count > 0 ? 0 : -1);
    SelectLayer(m_count);
    UpdateButtons();
}

void TLayMan::ShowSetUpOf(int row) {
    if (List->count() == 0) {
        List->setCurrentRow(-1);
        SelectLayer(0);
        return;
    }
    // Callers may pass a row just outside the list: after the top layer is cleared, row - 1 is -1
    // and becomes 0.
    row = std::clamp(row, 0, List->count() - 1);
    List->setCurrentRow(row);
    SelectLayer(LayerOfRow(row));
}

void TLayMan::delButClick(bool fromButton) {
    // This path serves callers that have already changed the project, such as LiveButClick: the
    // list is read again and the top row selected.
    if (!fromButton) {
        FillList();
        ShowSetUpOf(0);
        UpdateButtons();
        return;
    }
    const int row = List->currentRow();
    if (row < 0 || m_layer < 1)
        return;
    // The set-up's pages hold the section that goes: they are freed before it is removed.
    if (m_setUp)
        m_setUp->FreePages();
    // The count key and the list's file are set before IniListDelete, which is given nothing but
    // the layer number.
    IniListSetCountKey("layers");
    IniListSetFile("Map", "layer", m_file);
    IniListDelete(m_layer);
    FlushIniCache();
    FillList();
    // The selection goes to the row above the cleared one: clearing row 2 selects row 1.
    ShowSetUpOf(row - 1);
    UpdateButtons();
}

void TLayMan::SelectRowOfLayer(int layerNumber) {
    for (int row = 0; row < List->count(); ++row)
        if (LayerOfRow(row) == layerNumber) {
            List->setCurrentRow(row);
            SelectLayer(layerNumber);
            return;
        }
}

// Moving up the list means a higher layer number, since the top row holds the highest. With 5
// layers, layer 3 in row 2 moves up to become layer 4 in row 1, or down to become layer 2 in row
// 3.
void TLayMan::upButClick(bool up) {
    const int n = m_layer;
    if (n < 1)
        return;
    // Freeing the Visibility page saves its notes, so this has to happen while the layer still has
    // its old number.
    if (m_setUp)
        m_setUp->FreePages();
    IniListSetCountKey("layers");
    IniListSetFile("Map", "layer", m_file);
    // At either end of the list nothing is swapped and follow stays n. The refill and selection
    // still run, because the freed pages must be built again.
    int follow = n;
    if (up && n < m_count) {
        IniListSwapDown(n);
        follow = n + 1;
    } else if (!up && n > 1) {
        IniListMoveUp(n);
        follow = n - 1;
    }
    FlushIniCache();
    FillList();
    SelectRowOfLayer(follow);
    UpdateButtons();
}

void TLayMan::LiveButClick() {
    if (m_layer < 1)
        return;
    // The pages are freed before the command is sent, so that their last notes are in the section
    // before the layer leaves the project.
    if (m_setUp)
        m_setUp->FreePages();
    SendCommand(kMoveLayerToLive, m_layer);
    FlushIniCache();
    delButClick(false);
}

void TLayMan::hitboxClick() {
    if (m_layer < 1)
        return;
    IniWriteYesNo(m_file, SectionOf(m_layer), "hit-able", hitbox->isChecked());
    // The icon for hit-able is read from the project while painting, so the rows need no refill.
    List->viewport()->update();
}
