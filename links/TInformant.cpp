// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/TInformant.h"

#include "app/nScreenConfig.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nScale.h"
#include "base/nTypes.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "links/TCursorOver.h"
#include "links/Telk.h"
#include "links/ThitManager.h"
#include "links/nLinkedProgram.h"
#include "render/nSurfDraw.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace {

// The same number as kElkMove: one pointer move both goes to the link and refreshes the rows.
constexpr int kPointerMoved = 10;
// The objects part of a move message holds at most this many characters.
constexpr size_t kObjectTextLength = 255;

} // namespace

TInformant::TInformant(ThitManager& hitManager, TCursorOver* window, QWidget* parent)
    : QWidget(parent), panelWindow(window), m_hitManager(hitManager) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layers = new QListWidget(this);
    layers->setObjectName("layers");
    // A disabled list accepts no selection or clicks. Qt then paints it with the disabled colour
    // group, which is why the tooltip colours are set for that group below.
    layers->setEnabled(false);
    layers->setFrameShape(QFrame::NoFrame);
    layers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = layers->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::ToolTipText));
    layers->setPalette(palette);
    layout->addWidget(layers);
}

// The hooks in the hit manager capture this object, so they must be removed before it goes.
TInformant::~TInformant() {
    DropLink();
}

void TInformant::DropLink() {
    // The hooks use m_link without testing it, so they are taken away before the link is freed.
    m_hitManager.onHitHook = nullptr;
    m_hitManager.recordsHits = nullptr;
    m_link.reset();
}

int32_t TInformant::Send(int event, const std::string& data) {
    return m_link ? m_link->Send(event, data) : 0;
}

void TInformant::SetProject(const std::string& file) {
    // The old link goes first: its destructor sends the finish event under the old project's
    // number, and no old hook remains if the new configuration has no link.
    DropLink();
    setEnabled(false);
    // Programs a new project names are shown to the user again before they first run.
    ForgetApprovedPrograms();
    projectFile = file;
    projectId = IniColourOr(projectFile, "project", "project ID", 0);
    const std::string configuration = ConfigurationSection();
    if (IniYesNo(PathOfConfigFile(), configuration, "external link", false)) {
        m_link = std::make_unique<Telk>(projectId, configuration, PathOfConfigFile(),
                                        static_cast<intptr_t>(MainFormWindow()));
        // Both hooks rely on m_link being set. That holds because they are installed only here,
        // after the link is made, and DropLink removes them before it resets the link.
        m_hitManager.onHitHook = [this](ThitManager& manager) { m_link->SendHits(manager); };
        m_hitManager.recordsHits = [this] { return m_link->ReportsData(); };
    }
    m_hitManager.projectFile = projectFile;
    // The layer records, their texts and the list's rows share one index, so the three are emptied
    // together and filled together below.
    cursorOverLayers.clear();
    m_texts.clear();
    layers->clear();
    const int32_t count = IniColourOr(projectFile, "map", "layers", 0);
    // Layers are numbered from 1 and those not shown are skipped, so a row number is not a layer
    // number: with layers 1 and 3 shown, row 1 belongs to layer 3.
    for (int32_t i = 1; i <= count; ++i) {
        layerSection = "Map-layer " + std::to_string(i);
        if (!IniYesNo(projectFile, layerSection, "show cursor over", false))
            continue;
        activerec layer;
        layer.layer = i;
        std::string type;
        IniTextOr(projectFile, layerSection, "file type", type, "dra");
        layer.fileType = FileTypeOf(type);
        IniText(projectFile, layerSection, "name", layer.name);
        if (layer.fileType == FileTypeTerrain || layer.fileType == FileTypeTriangularNetwork)
            layer.surface = std::make_shared<TSurfLayer>(projectFile, i);
        auto* item = new QListWidgetItem(QString::fromStdString(layer.name), layers);
        item->setData(Qt::UserRole, i);
        item->setSizeHint(QSize(0, ScaledItemHeight()));
        // The record is moved from here, so everything that reads its name or type has to come
        // earlier.
        cursorOverLayers.push_back(std::move(layer));
        m_texts.push_back(std::make_unique<TCursorOverTexts>());
    }
    // With no rows the panel hides itself.
    if (panelWindow)
        panelWindow->FitRows(static_cast<int>(cursorOverLayers.size()));
}

// Lines show a length, polygons an area and other kinds neither. A point with id 7 on layer Wells
// and the text "dry" gives "Wells: 7,  dry".
std::string TInformant::DrawingRow(activerec& layer, const std::string& id, int kind, double length,
                                   double area, const std::string& text) const {
    std::string row = layer.name + ": " + id;
    if (kind == ObjectLine)
        row += ",  Length: " + GroundLengthTextWithUnit(length);
    else if (kind == ObjectPolygon)
        row += ",  Area: " + AreaTextWithUnit(area);
    return row + ",  " + text;
}

// Each drawing row clears and refills the shared hits list, so after a move it holds what the last
// drawing row found. PointerEvent reports that list at the next move.
void TInformant::UpdateDrawingRow(int row, activerec& layer, double x, double y, double metresPerPixel) {
    hits.clear();
    m_hitManager.Find(false, true, x, y, x, y, metresPerPixel, nullptr, -layer.layer, hits, false);
    // Only the first hit counts, and 0 stands for no object. An unchanged position ends the update
    // here, before the text lookup and the measuring.
    const int32_t position = hits.empty() ? 0 : hits.front().position;
    if (position == layer.position)
        return;
    layer.position = position;
    QListWidgetItem* item = layers->item(row);
    if (!item)
        return;
    if (position == 0) {
        item->setText(QString::fromStdString(layer.name));
        return;
    }
    const ThitRec& hit = hits.front();
    const std::string text = m_texts[static_cast<size_t>(row)]->TextOf(
        TempFolder() + "layer" + std::to_string(layer.layer) + ".dat", hit.id);
    // The measures stay 0 when the object cannot be loaded, so the row still appears with its id
    // and text. The manager's work object is read only after LoadHit has succeeded.
    double length = 0, area = 0;
    if (m_hitManager.LoadHit(hit)) {
        const gobRec& object = *m_hitManager.workObject;
        if (object.kind == ObjectLine || object.kind == ObjectPolygon)
            length = ObjectLength(&object).ToDouble();
        if (object.kind == ObjectPolygon)
            area = PolygonArea(&object).ToDouble();
    }
    item->setText(QString::fromStdString(DrawingRow(layer, hit.id, hit.kind, length, area, text)));
}

// The link is served first and the rows after it, so a move message carries the objects of the
// move before. Vertex events return early and never touch the rows.
void TInformant::PointerEvent(int event, double x, double y, double metresPerPixel) {
    if (event == kElkAddVertex) {
        Send(event, "x=" + FormatReal(3, x) + ",y=" + FormatReal(3, y));
        return;
    }
    if (event == kElkDeleteLastVertex) {
        Send(event, "");
        return;
    }
    if (m_link) {
        std::string text = "x=" + FormatReal(3, x) + ",y=" + FormatReal(3, y) + ",z=0";
        // Any other state adds no mouse part to the message.
        if (mouseState == 0)
            text += ",mouse=up";
        else if (mouseState == 1)
            text += ",mouse=down";
        // One hit with id 7 on layer Wells gives objects=1,id="7",layer="Wells".
        if (event == kElkMove && !hits.empty()) {
            std::string objects = "objects=" + std::to_string(hits.size());
            for (const ThitRec& hit : hits)
                objects += ",id=\"" + hit.id + "\",layer=\"" + Telk::HitLayerName(m_hitManager, hit) + "\"";
            // The limit includes the leading count. A long list may be cut in the middle of an
            // entry, while the count still gives the full number of hits.
            text += "," + objects.substr(0, kObjectTextLength);
        }
        Send(event, text);
    }
    if (event != kPointerMoved)
        return;
    // The index serves both the layer record and its row in the list. Layers that are neither
    // drawings nor have a surface keep showing their name.
    for (size_t i = 0; i < cursorOverLayers.size(); ++i) {
        activerec& layer = cursorOverLayers[i];
        if (layer.fileType == FileTypeDrawing)
            UpdateDrawingRow(static_cast<int>(i), layer, x, y, metresPerPixel);
        else if (layer.surface)
            UpdateSurfaceRow(static_cast<int>(i), layer, x, y);
    }
}

// Unlike a drawing row, this one is rewritten at every move, since the height can change with each
// position.
void TInformant::UpdateSurfaceRow(int row, activerec& layer, double x, double y) {
    QListWidgetItem* item = layers->item(row);
    if (!item)
        return;
    double height = 0;
    std::string text = layer.name + ": ";
    // Slope and bearing take no position of their own, so they are read only after HeightAt has
    // succeeded for this point.
    if (layer.surface->HeightAt(height, x, y))
        text += FormatReal(2, height) + " metres   slope: " + FormatReal(1, layer.surface->Slope()) +
                "\u00B0  bearing: " + FormatReal(1, layer.surface->Aspect()) + "\u00B0";
    else
        text += "off edge of surface";
    item->setText(QString::fromStdString(text));
}
