// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"
#include "links/nGwb.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QTabBar;

namespace platform {
class DeviceContext;
}

// The "News layer" window's frame: the pages of a web layer store drawn as marks on the map,
// filtered by theme (feature), lowest priority and age. Every choice is written back to the
// store's settings file and section and asks the map for a repaint.
class TWebLayer : public QWidget {
public:
    TWebLayer(QWidget* owner, const std::string& settingsFile, const std::string& section);
    ~TWebLayer() override;

    // The pages' marks for the view (left and top of the view in map units); `now` is the
    // moment the ages are counted to.
    void Draw(platform::DeviceContext& canvas, double left, double top, double metresPerPixel, TDateTime now);

    // The radius of a page's mark in pixels, and its fill for an age fraction (0 new, 1 the age
    // limit).
    static int MarkRadius(int32_t priority);
    static uint32_t MarkShade(double ageFraction);

    QTabBar* TabControl1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* PriorityBox = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* NumBox = nullptr;
    QComboBox* UnitBox = nullptr;
    QTimer Timer1;

    std::unique_ptr<Tgwb> store;
    int page = 1;
    double ageLimit = 7;        // days
    double ageFraction = 0;     // of the page being drawn
    int32_t minimumPriority = 0; // 0 to 4

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void TabChange(int index);
    void AgeChange();
    void FeatureClick(QListWidgetItem* item);
    void PriorityClick();
    void SelectShownFeatures();
    bool FeatureSelected(const std::string& feature) const;
    bool m_filling = true; // while the controls are being set up
};

// The one web layer window of the program and its frame; null while it is closed.
QWidget* WebLayerWindow();
TWebLayer* WebLayerFrame();

// Opens the "News layer" tool window over the store of the settings file's section (the main
// configuration and the current configuration's section at start-up). Closing it by the user
// ends the program.
void OpenWebLayerWindow(const std::string& settingsFile, const std::string& section);
// Frees the window with its frame and store; the program goes on.
void CloseWebLayerWindow();
// Draws the open window's marks onto the map picture; nothing when it is closed.
void DrawWebLayer(platform::DeviceContext& canvas, int width, int height, double left, double top,
                  double metresPerPixel);
// A click at the map point: true when it hit a shown page of the open window, which is then
// shown with its title and date as caption.
bool WebLayerHit(double x, double y, double tolerance);

// A page's date and time as the caption shows it: "d/mm/yyyy  h:mm am" or "... pm".
std::string WebPageDateText(TDateTime when);
