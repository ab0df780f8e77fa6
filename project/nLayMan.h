// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class TLaySetUp;
class TMapFrame;

// The "Layers" page of the project manager: the project's layers, the top layer first, with the
// layer set-up of the selected layer beside the list. Its buttons add a layer (through the map
// frame, without a redraw and without the set-up dialog), clear the selected one, move it up or
// down and make it hit-able; every change is written into the project at once.
class TLayMan : public QWidget {
public:
    explicit TLayMan(QWidget* owner = nullptr);

    void Load(const std::string& projectFile);
    void SetMapFrame(TMapFrame* frame);
    // [Map-layer N] "name" for N = [Map] "layers" down to 1, each row tagged N; true when there
    // are layers.
    bool FillList();
    // Shows the set-up of layer N (made on first use); N < 1 hides it.
    void SelectLayer(int layerNumber);
    void UpdateButtons();
    // Whether the selected layer's file type can go to the live layer (drawings, location lists,
    // shapefiles, MIF files); checks "Make layer hit-able" as the layer is.
    bool UpdateLayerControls();
    // The set-up told the page that its layer changed: the row shows the layer's name again.
    void SetUpChanged();

    void ListClick(int row);
    void AddButClick();
    // "Clear layer". Without a sender it only refills the list and selects the first row.
    void delButClick(bool fromButton = true);
    // "Move up" (up) and "Move down".
    void upButClick(bool up);
    void hitboxClick();
    // Sends 8690 with the layer (the map frame moves it into the live layer and out of the
    // project), then refills the list as "Clear layer" without a sender does.
    void LiveButClick();

    int SelectedLayer() const { return m_layer; }
    int LayerCount() const { return m_count; }
    // The row's layer number (its tag).
    int LayerOfRow(int row) const;
    TLaySetUp* SetUp() const { return m_setUp; }

    QListWidget* List = nullptr;
    QPushButton* AddBut = nullptr;
    QLabel* Panel1 = nullptr;
    QPushButton* delBut = nullptr;
    QPushButton* upBut = nullptr;
    QPushButton* downBut = nullptr;
    QCheckBox* hitbox = nullptr;
    QPushButton* LiveBut = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* Bevel1 = nullptr;

private:
    void SelectRowOfLayer(int layerNumber);
    void ShowSetUpOf(int row);

    std::string m_file;
    QPointer<TMapFrame> m_mapFrame;
    TLaySetUp* m_setUp = nullptr;
    int m_count = 0;
    int m_layer = 0;
};
