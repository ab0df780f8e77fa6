// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "links/ThitList.h"
#include "links/nCursorOverText.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class TCursorOver;
class Telk;
class ThitManager;
class TSurfLayer;

// One layer of the cursor-over panel: a layer whose "show cursor over" is "yes".
struct activerec {
    int32_t layer = 0;
    int32_t fileType = 0;
    std::string name;
    // The position of the object the row shows; 0 for none.
    int32_t position = 0;
    // The surfaces of a terrain layer (file types 11 and 64); null for other layers.
    std::shared_ptr<TSurfLayer> surface;
};

// The map frame's messenger: at each project opening it lists the layers that show the object
// under the pointer, and at each pointer move it rewrites their rows of the cursor-over panel. A
// drawing layer's row changes only when the object under the pointer changes, and only then is
// the layer's text looked up. The hit manager is the frame's (not owned); the panel window hosts
// this frame.
class TInformant : public QWidget {
public:
    TInformant(ThitManager& hitManager, TCursorOver* panelWindow, QWidget* parent = nullptr);
    ~TInformant() override;

    // Frees the old project's external link and, when the current screen configuration of the
    // main configuration file has "external link" = "yes", makes the new project's link and hands
    // it the hit manager's hits.
    void SetProject(const std::string& projectFile);
    // Event 10: the pointer moved to (x, y) in ground metres, the map at `metresPerPixel`; it
    // goes to the link with the mouse state and the objects found at the previous move. Events
    // 20 (vertex added at x, y) and 21 (last vertex taken back) go to the link only.
    void PointerEvent(int event, double x, double y, double metresPerPixel);
    // Forwards the event to the external link; 0 without a link or with the event's flag off.
    int32_t Send(int event, const std::string& data);
    Telk* ExternalLink() const { return m_link.get(); }

    QListWidget* layers = nullptr;
    ThitList hits;
    std::vector<activerec> cursorOverLayers;
    std::string layerSection;
    std::string projectFile;
    int32_t projectId = 0;
    TCursorOver* panelWindow = nullptr;
    // Set by the map frame before a move: 0 button up, 1 button down, other values neither.
    uint8_t mouseState = 2;

    // The row of a drawing layer for the object found (its text looked up); the layer name for
    // none.
    std::string DrawingRow(activerec& layer, const std::string& id, int kind, double length, double area,
                           const std::string& text) const;

private:
    // Frees the link and takes its hooks back from the hit manager.
    void DropLink();
    void UpdateDrawingRow(int row, activerec& layer, double x, double y, double metresPerPixel);
    // The row of a terrain layer: the height, slope and uphill bearing under the pointer, or
    // "off edge of surface".
    void UpdateSurfaceRow(int row, activerec& layer, double x, double y);

    ThitManager& m_hitManager;
    std::vector<std::unique_ptr<TCursorOverTexts>> m_texts;
    std::unique_ptr<Telk> m_link;
};
