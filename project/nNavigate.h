// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nMapFrame.h"
#include "base/bbase_drawing.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TKTdlg;
class TNavGaz;
class TownerDrawTabs;

// Saved views and the guide map's keys in a project file.
//
// Saved views live in [views]: "views" is the count, "view N" (N from 1) holds centre x and y
// (6 decimals), metres per pixel (10 decimals) and the name, joined by ","; the name is the rest
// of the line and may itself hold commas. A missing "view N" reads as "unnamed".

// Replaces the names and views with those of the project file (the arrays stay parallel).
void LoadViews(const std::string& projectFile, std::vector<std::string>& names, TzoomList& views);
// Writes one "view N" per name; with no names the whole [views] section goes.
void SaveViews(const std::string& projectFile, const std::vector<std::string>& names, const TzoomList& views);
// Deletes saved view `index` (from 0) from the file: the following views move one number down
// and the count drops by one. An index outside the stored views changes nothing.
void DeleteSavedView(const std::string& projectFile, int index);

// The guide map's size in pixels for the limits, and its metres per pixel. A wide area (aspect
// 1 included) is ScaledPixels(450) wide, a tall one ScaledPixels(380) high, both cut to 70% of
// the given screen height; the other side follows the aspect.
double GuideMapSize(int& width, int& height, double xMin, double yMin, double xMax, double yMax,
                    int screenHeight);
// True when the limits the guide map was made for ([Navigate]) differ from the [Map] limits.
bool LimitsChangedSinceGuideMap(const std::string& projectFile);
// The guide's grid step: the smallest power of ten from 1 up that spans the width in at most
// 20 steps.
double GuideGridStep(double width);
// The metres per pixel of a typed scale denominator: "," are thousands separators; a text that
// starts or ends with "." or is no number gives false and leaves the value alone.
bool ScaleTextToMetresPerPixel(const std::string& text, double pixelsPerMM, double& metresPerPixel);

// Makes the guide map of the project: the whole area of the [Map] limits drawn without
// furniture onto a bitmap of `GuideMapSize`, saved as the bitmap file; the view keys of [Map]
// are put back afterwards. On success [Navigate] "guide map" and the limits it was made for are
// written into the project (and into the file of [project] "filename" when that exists and may
// be written). False, with nothing written to [Navigate], when the bitmap could not be saved.
bool MakeGuideMap(const std::string& projectFile, const std::string& bitmapFile);

// The pages of the navigation dialog; each code is also the command that opens the dialog on it.
enum NavigationPage : int {
    kNavigationGoToXY = 8603,
    kNavigationGazetteer = 8602,
    kNavigationGuideMap = 8612,
    kNavigationGoToView = 6029,
    // Not a page: the page shown last, the guide map the first time.
    kNavigationLastPage = 1111,
};

// Whether the map sets a marker "Go to" at the centre it goes to (shared with the map frame for
// the whole run).
extern bool PlaceMarkerOnGoTo;

class TguideBox;

// The "Navigation" dialog's frame: a centre by coordinates, by gazetteer, by a click on the
// guide map (with a scale), or one of the saved views. Its answer is `centreX`, `centreY` and
// `metresPerPixel`; on "Go to view" the chosen view's index in `centreX` and 0 in
// `metresPerPixel`.
class TNavigate : public QWidget {
public:
    explicit TNavigate(QWidget* owner = nullptr);
    ~TNavigate() override;

    void Load(const std::string& projectFile);
    void SetPage(int code);
    // The shell's OK: closes it with OK unless the place lies outside the project area.
    void OnOK();
    void PaintGuide(TDC& dc, int width, int height);

    void TabsChange(int index);
    void XeditChange();
    void YeditChange();
    void mpeditChange();
    void InButClick();
    void OutButClick();
    void GuideMouseMove(int x, int y);
    void GuideMouseDown(int x, int y);
    void MarkerBoxClick();
    void Button1Click();

    // The ground point under a pixel of the guide.
    void GuidePointAt(int x, int y, double& groundX, double& groundY) const;
    int CurrentPage() const { return m_page; }
    TguideBox* GuideBox() const { return m_guideBox; }
    TNavGaz* GazetteerFrame() const { return m_gazetteer; }
    const std::string& GuideMapFile() const { return m_guideFile; }
    double GuideMetresPerPixel() const { return m_guideScale; }
    double GridStep() const { return m_gridStep; }

    TownerDrawTabs* Tabs = nullptr;
    QLabel* Xlabel = nullptr;
    QLabel* Ylabel = nullptr;
    QLineEdit* Xedit = nullptr;
    QLineEdit* Yedit = nullptr;
    QLabel* mpLabel = nullptr;
    QComboBox* mpEdit = nullptr;
    QToolButton* InBut = nullptr;
    QToolButton* OutBut = nullptr;
    QLabel* status = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QCheckBox* MarkerBox = nullptr;

    // The dialog's answer.
    double centreX = 0;
    double centreY = 0;
    double metresPerPixel = 0;
    // Given by the caller: the shell (its OK button and modal result) and the map panel's client
    // rectangle.
    TKTdlg* Shell = nullptr;
    QPushButton* OKButton = nullptr;
    QRect PanelRect;

private:
    void RepaintGuide();
    void ShowScale();
    void PlaceInShell();

    QImage m_guide;
    TNavGaz* m_gazetteer = nullptr;
    TguideBox* m_guideBox = nullptr;
    int m_page = 0;
    std::string m_projectFile;
    std::string m_guideFile;
    bool m_placeMarker = false;
    double m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0; // the limits widened by 1 metre
    double m_gridStep = 1;
    double m_guideScale = 1;
    int m_screenWidth = 0, m_screenHeight = 0;
    int m_guideWidth = 0, m_guideHeight = 0;
};

// Runs the navigation dialog on the page (`NavigationPage`); true on OK, with the answer in x, y
// and metres per pixel as `TNavigate` gives it. The page shown is remembered for the next 1111.
bool ShowNavigation(int page, const std::string& projectFile, double& x, const QRect& panel,
                    const std::vector<std::string>& viewNames, double& metresPerPixel, double& y);

// The map frame's navigation commands (1111, 6029, 8602, 8603, 8611, 8612): the panel's size
// and the saved views go into the working copy, the dialog runs, and on OK the map goes to the
// place or the saved view chosen. The saved views are read back whatever the answer.
void NavigateFromMapFrame(TMapFrame& frame, int32_t command);
