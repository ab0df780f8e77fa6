// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's redraw, visible extent, scroll bars and the zooms to extents.
#include "app/nMapFrame.h"

#include "app/PanelPixels.h"
#include "app/nMapPanel.h"
#include "app/nZoomBar.h"
#include "base/Real48.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_recent.h"
#include "base/nScale.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "links/Telk.h"
#include "live/TliveLay.h"
#include "live/nDlgSelect.h"
#include "render/nScript.h"
#include "vector/nVector.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>

namespace {

// The screen height assumed when neither screen.ini nor the configuration file holds a positive
// one. A panel 720 pixels high is then calibrated at 720 / 180 = 4 pixels per millimetre.
constexpr double kDefaultMapHeightMM = 180;
// Floor, in metres per pixel, for FitToExtent. An extent that is a single point has no range and
// would otherwise end at a scale of practically zero.
constexpr double kSmallestFittedScale = 0.00005;
// Written to the minima as it stands and to the maxima negated, so the first real extent compared
// with the limits replaces all four.
constexpr double kEmptyLimit = 9.9e32;

// FitToExtent shows these types at the resolution found in the process file instead of fitting
// them to the panel.
bool IsRasterImageType(int32_t code) {
    return code == FileTypeBitmap || code == FileTypeTiff || code == FileTypeJpeg ||
           code == FileTypeOrthoquad || code == FileTypeEcw || code == FileTypeJpeg2000;
}

// Their extent depends on which columns hold the coordinates, so ReadFileExtent has to pass the
// layer's column names along.
bool IsTableType(int32_t code) {
    return code == FileTypeDbase || code == FileTypeAccess || code == FileTypeExcel;
}

// The scale that fits ranges onto a panel, by the axis that decides (the y range when the panel
// is at least as wide, for its height, as the ranges are). A zero range fits by the other one;
// with both zero there is nothing to fit and the answer is false.
bool FittedScale(double xRange, double yRange, double panelWidth, double panelHeight, double& m) {
    if (xRange == 0 && yRange == 0)
        return false;
    // The larger of the two possible scales has to win, or one axis would overflow the panel.
    // Ranges of 200 by 100 on 800 by 600 pixels: 800 / 600 = 1.33 is below 200 / 100 = 2, so x
    // decides with 200 / 800 = 0.25, and y takes 400 of the 600 pixels. The zero tests come first
    // to keep the division by yRange valid.
    if (yRange != 0 && (xRange == 0 || panelWidth / panelHeight >= xRange / yRange))
        m = yRange / panelHeight;
    else
        m = xRange / panelWidth;
    return true;
}

// The four numbers of an extent text; false unless all four are there.
bool ParseExtent(const std::string& text, double values[4]) {
    std::string rest = text;
    for (int i = 0; i < 4; ++i) {
        const std::string field = BasicTrimBlanks(SplitFirstComma(rest));
        char* end = nullptr;
        const double value = std::strtod(field.c_str(), &end);
        // A field counts only if strtod consumed it to the end, so "12abc" fails like an empty
        // field. Fields before the bad one have by then been written to values, so a caller must
        // not use the array after a false answer.
        if (field.empty() || *end != '\0')
            return false;
        // Extents are compared as the 6-byte reals the older code held them in.
        values[i] = Real48(value).ToDouble();
    }
    return true;
}

} // namespace

// Turns a view into bar units, where the full range is Max long. A view of 250 in a range of 1000
// that begins 500 from the start gives a page of Max / 4 - 1 and a position of Max / 2. A view as
// large as the range, or limits still inverted, leaves the setting at its defaults.
TscrollSetting ScrollSettingFor(double range, double viewSize, double fromStart) {
    TscrollSetting setting;
    if (range > viewSize) {
        setting.enabled = true;
        setting.pageSize = RoundToPixel(viewSize / range * TscrollSetting::Max) - 1;
        setting.position = RoundToPixel(fromStart / range * TscrollSetting::Max);
    }
    return setting;
}

// Zero stands for a missing panel; the zooms to a dragged box, to an extent and to live objects
// test for it before they divide.
int TMapFrame::PanelWidth() const {
    return m_panel ? m_panel->width() : 0;
}

int TMapFrame::PanelHeight() const {
    return m_panel ? m_panel->height() : 0;
}

// Draws the current centre and scale, then records them. Callers set the centre and scale first,
// and call UpdateViewExtent where the edges and bars must follow.
void TMapFrame::Redraw() {
    // The earlier state is remembered because the furniture may already have been hidden; it is
    // put back once the map is drawn, before the panel is asked to update.
    const bool furnitureHidden = m_panel && m_panel->Furniture().Hidden();
    if (m_panel)
        m_panel->Furniture().SetHidden(true);
    repaint();
    const std::string screenIni = ConfigFolder + "screen.ini";
    double mapHeight = IniReal(screenIni, "screen", "mm height");
    // The calibration is kept for every later run, so it is taken only from a panel on the screen:
    // until the frame is shown and fitted to its window, the panel has the few pixels of a new
    // child widget, and every paper size on the map would shrink to nothing.
    if (mapHeight <= 0 && m_panel && m_panel->isVisible()) {
        mapHeight = IniReal(PathOfConfigFile(), "defaults", "mm map height");
        if (mapHeight <= 0)
            mapHeight = kDefaultMapHeightMM;
        IniWriteReal(screenIni, "screen", "mm height", mapHeight);
        // Both values are written together because this ratio belongs to the height stored above
        // it. Once the height is positive, later redraws skip this block.
        IniWriteReal(screenIni, "screen", "pixels per mm", PanelHeight() / mapHeight);
    }
    if (m_panel)
        m_panel->Furniture().SetView(CentreY(), CentreX(), MetresPerPixel());
    paintCount = 0;
    try {
        const double m = MetresPerPixel();
        if (m != 0) {
            if (m_panel)
                m_panel->Draw(m, CentreX(), CentreY());
            // Half the panel in ground units: at 2 metres per pixel, 800 by 600 pixels reach 800
            // metres to either side of the centre and 600 metres up and down.
            const double halfWidth = m * PanelWidth() / 2, halfHeight = m * PanelHeight() / 2;
            SendLinkEvent(kElkBounds, Telk::BoundsData(CentreX() - halfWidth, CentreY() - halfHeight,
                                                       CentreX() + halfWidth, CentreY() + halfHeight));
        } else {
            // Unreachable while the setter turns 0 into 1e-9; kept as the developer's alarm.
            ShowError("zero");
        }
    } catch (const std::exception&) {
        InformUser("Redraw failed [0]");
    }
    if (m_statusPanel)
        m_statusPanel->setVisible(statusVisible);
    if (m_scaleBox)
        m_scaleBox->update();
    ShowCursorPosition();
    // A redraw of an unchanged view adds an entry too, so the last entry is the view just drawn,
    // which the comparison below relies on.
    zoomHistory.push_back({CentreX(), CentreY(), MetresPerPixel()});
    MapScaleChanging = false;
    if (m_panel) {
        m_panel->Furniture().SetHidden(furnitureHidden);
        m_panel->update();
    }
    // Both sides are TzoomEntry values filled from the same getters, so an unmoved view compares
    // equal despite any rounding in the entry's number type. Moving the view of a project with
    // layers counts as a change to save; moving it back does not clear the flag.
    const TzoomEntry& drawn = zoomHistory.back();
    if ((drawn.centreX != m_savedView.centreX || drawn.centreY != m_savedView.centreY ||
         drawn.metresPerPixel != m_savedView.metresPerPixel) &&
        HasLayers())
        modified = true;
}

// Called after a completed save, so that the next redraw of the same view does not mark the
// project as modified again.
void TMapFrame::KeepViewAsSaved() {
    m_savedView = {CentreX(), CentreY(), MetresPerPixel()};
}

// The centre and scale are the source here; the four edges, the live layer's view and both scroll
// bars are derived from them. Call it after changing either, since the edges otherwise still
// describe the old view.
void TMapFrame::UpdateViewExtent() {
    if (!controlsBuilt)
        return;
    const double m = MetresPerPixel();
    const double wx = m * PanelWidth();
    viewLeft = CentreX() - wx / 2;
    viewRight = CentreX() + wx / 2;
    const double wy = m * PanelHeight();
    viewBottom = CentreY() - wy / 2;
    viewTop = CentreY() + wy / 2;
    if (m_live) {
        m_live->SetCentreX(CentreX());
        m_live->SetCentreY(CentreY());
        m_live->SetMetresPerPixel(m);
    }
    // Both distances run from the end where the bar starts: the left limit for the horizontal bar,
    // the top limit for the vertical one, as Y grows upwards while the bar counts downwards.
    m_horizontal = ScrollSettingFor(XMaxLimit() - XMinLimit(), wx, viewLeft - XMinLimit());
    m_vertical = ScrollSettingFor(YMaxLimit() - YMinLimit(), wy, YMaxLimit() - viewTop);
    ApplyScrollSetting(m_scroll1, m_horizontal);
    ApplyScrollSetting(m_scroll2, m_vertical);
    if (m_scroll2)
        m_scroll2->move(width() - ScaledItemHeight(), m_scroll2->y());
}

// Puts a computed setting on the bar. A bar that has nothing to scroll is disabled and keeps its
// old range and value.
void TMapFrame::ApplyScrollSetting(QScrollBar* bar, const TscrollSetting& setting) {
    if (!bar)
        return;
    // ScrollAction ignores whatever arrives while this is set, so adjusting a bar to the view
    // cannot start another scroll.
    m_settingBars = true;
    bar->setEnabled(setting.enabled);
    if (setting.enabled) {
        // The bar's positions run to Max less the page, as the handle covers the page.
        bar->setMaximum(std::max(0, TscrollSetting::Max - setting.pageSize + 1));
        // The page was rounded and then reduced by one, so a view that is tiny against the range
        // can give 0 or -1.
        bar->setPageStep(std::max(1, setting.pageSize));
        bar->setValue(setting.position);
    }
    m_settingBars = false;
}

// Translates Qt's slider actions to scroll codes and passes them on with the place the bar is
// moving to.
void TMapFrame::ScrollAction(QScrollBar* bar, int action) {
    if (m_settingBars)
        return;
    int code = ScrollPosition;
    const TscrollSetting& setting = bar == m_scroll1 ? m_horizontal : m_vertical;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = ScrollLineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = ScrollLineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = ScrollPageUp;
        // Replaces the step Qt has made by the setting's own. It counts from value(), which still
        // holds the place before the action.
        bar->setSliderPosition(bar->value() - setting.largeChange);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = ScrollPageDown;
        bar->setSliderPosition(bar->value() + setting.largeChange);
        break;
    case QAbstractSlider::SliderToMinimum:
        code = ScrollTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = ScrollBottom;
        break;
    case QAbstractSlider::SliderMove:
        code = ScrollTrack;
        break;
    default:
        return;
    }
    // The slider position already includes the action, while the value follows after it; passing
    // value() would scroll to the old place.
    if (bar == m_scroll1)
        HorizontalScroll(code, bar->sliderPosition());
    else
        VerticalScroll(code, bar->sliderPosition());
}

bool TMapFrame::eventFilter(QObject* watched, QEvent* event) {
    // The end of a scroll: the bar is let go, and the project is drawn at the place reached.
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_scroll1 || watched == m_scroll2)) {
        auto* bar = static_cast<QScrollBar*>(watched);
        // The filter sees the release before the bar does. Queued, the call runs after the bar has
        // handled it and reads the final value. The QPointer covers a bar deleted in between, and
        // the event itself still goes on to the bar.
        QMetaObject::invokeMethod(
            this,
            [this, bar = QPointer<QScrollBar>(bar)] {
                if (!bar || !bar->isEnabled())
                    return;
                if (bar == m_scroll1)
                    HorizontalScroll(ScrollEnd, bar->value());
                else
                    VerticalScroll(ScrollEnd, bar->value());
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Inverse of ScrollSettingFor: with limits 0 to 1000 and the bar at Max / 2, the left edge is 500;
// a view 250 wide then ends at 750 and is centred on 625. The centre must be set before
// UpdateViewExtent, which works the edges out from it again.
void TMapFrame::HorizontalScroll(int scrollCode, int position) {
    viewLeft = XMinLimit() + (XMaxLimit() - XMinLimit()) * position / TscrollSetting::Max;
    viewRight = viewLeft + MetresPerPixel() * PanelWidth();
    SetCentreX((viewLeft + viewRight) / 2);
    // Set before Redraw so that it applies to this drawing. Paging and dragging ask for the quick
    // preview; single steps and the ScrollEnd sent on release do not.
    if (m_panel)
        m_panel->quickPreview =
            scrollCode == ScrollPageUp || scrollCode == ScrollPageDown || scrollCode == ScrollTrack;
    UpdateViewExtent();
    Redraw();
}

void TMapFrame::VerticalScroll(int scrollCode, int position) {
    // Position 0 is the top limit, so the share is subtracted: with limits 0 to 1000, a quarter of
    // Max puts the top edge at 750.
    viewTop = YMaxLimit() - (YMaxLimit() - YMinLimit()) * position / TscrollSetting::Max;
    viewBottom = viewTop - MetresPerPixel() * PanelHeight();
    SetCentreY((viewTop + viewBottom) / 2);
    if (m_panel)
        m_panel->quickPreview =
            scrollCode == ScrollPageUp || scrollCode == ScrollPageDown || scrollCode == ScrollTrack;
    UpdateViewExtent();
    Redraw();
}

// Kind 0 shows the map's limits, 1 the live layer, 2 both together. With another kind, or kind 1
// without live content, the view is just redrawn.
void TMapFrame::ZoomToExtent(int kind) {
    const double width = PanelWidth();
    const double height = PanelHeight();
    double liveMinX = 0, liveMinY = 0, liveMaxX = 0, liveMaxY = 0;
    // The extents are read only when there is content; if reading fails, live is false and the
    // zeros above are not used.
    const bool live = m_live && m_live->HasContent() &&
                      VectorFileExtents(m_live->LiveDrawing(), liveMinX, liveMinY, liveMaxX, liveMaxY);
    if (kind == 1) {
        // A margin of 30 pixels all round.
        if (live) {
            SetCentreX((liveMinX + liveMaxX) / 2);
            SetCentreY((liveMinY + liveMaxY) / 2);
            double m = 0;
            // The margins take 60 pixels off each axis, so the panel must be larger than that.
            // Content of 800 by 600 metres on 860 by 660 pixels gives exactly 1 metre per pixel.
            // When nothing can be fitted, the present scale stays.
            if (width > 60 && height > 60 &&
                FittedScale(liveMaxX - liveMinX, liveMaxY - liveMinY, width - 60, height - 60, m))
                SetMetresPerPixel(m);
            // Widens the view by a thousandth, so that the extent ends just inside the space it
            // was fitted to.
            SetMetresPerPixel(MetresPerPixel() * 1.001);
        }
    } else if (kind == 0 || kind == 2) {
        double minX = XMinLimit();
        double minY = YMinLimit();
        double maxX = XMaxLimit();
        double maxY = YMaxLimit();
        if (kind == 2) {
            // The limits are merged as two opposite corners, because GrowExtents takes in one
            // point at a time; the live extent joins in the same way.
            ResetExtents(minX, minY, maxX, maxY);
            GrowExtents(XMinLimit(), YMinLimit(), minX, minY, maxX, maxY);
            GrowExtents(XMaxLimit(), YMaxLimit(), minX, minY, maxX, maxY);
            if (live) {
                GrowExtents(liveMinX, liveMinY, minX, minY, maxX, maxY);
                GrowExtents(liveMaxX, liveMaxY, minX, minY, maxX, maxY);
            }
        }
        SetCentreX((minX + maxX) / 2);
        SetCentreY((minY + maxY) / 2);
        double m = 0;
        // With no panel area or a single point there is no scale to compute: the old one stays,
        // and the edges and bars are moved to the new centre.
        if (width > 0 && height > 0 && FittedScale(maxX - minX, maxY - minY, width, height, m))
            SetMetresPerPixel(m);
        else
            UpdateViewExtent();
        if (kind == 2)
            SetMetresPerPixel(MetresPerPixel() * 1.001);
    }
    Redraw();
}

// A negative index zooms to the whole selection; any other centres that one item and keeps the
// scale.
void TMapFrame::ZoomToLiveObjects(int index) {
    if (!m_live)
        return;
    if (index < 0) {
        double minX = 9.9e32, minY = 9.9e32, maxX = -9.9e32, maxY = -9.9e32;
        SelectionExtent(*m_live, minX, minY, maxX, maxY);
        // An empty list leaves the minima above the maxima: nothing to zoom to.
        if (minX > maxX || minY > maxY)
            return;
        SetCentreX((minX + maxX) / 2);
        SetCentreY((minY + maxY) / 2);
        const double width = PanelWidth();
        const double height = PanelHeight();
        double m = 0.1;
        // The selection may fill at most 80 percent of either axis. For 400 by 150 metres on 800
        // by 600 pixels, y needs 150 / 480 = 0.31 and x 400 / 640 = 0.625, so x decides. The floor
        // of 0.1 gives a single point a usable scale.
        if (width > 0 && height > 0)
            m = std::max({(maxY - minY) / (height * 0.8), (maxX - minX) / (width * 0.8), 0.1});
        SetMetresPerPixel(m);
        Redraw();
        return;
    }
    double x = 0, y = 0;
    if (!SelectionItemCentre(*m_live, index, x, y))
        return;
    SetCentreX(x);
    SetCentreY(y);
    SetMetresPerPixel(MetresPerPixel());
    Redraw();
}

// The process file carries both request and answer: the file's name and type go in, the request is
// run, and WidenLimitsByFile reads the extent from the same file. Another request would overwrite
// the answer, so it has to be read first.
void TMapFrame::ReadFileExtent(const std::string& file) {
    const int32_t type = FileTypeOf(file);
    IniWriteText(processIni, "process", "type", "8");
    IniWriteText(processIni, "process", "file name", file);
    IniWriteInteger(processIni, "process", "file type", type);
    // The columns come from the section named by layerSection, which must already be that of the
    // layer concerned. Table files in one list are therefore read with the same columns.
    if (IsTableType(type)) {
        const std::pair<const char*, const char*> keys[] = {{"data layer table", "table"},
                                                            {"data layer x col", "x col"},
                                                            {"data layer y col", "y col"},
                                                            {"data layer link", "link col"}};
        for (const auto& [layerKey, processKey] : keys) {
            std::string value;
            IniText(workingCopy, layerSection, layerKey, value);
            IniWriteText(processIni, "process", processKey, value);
        }
    }
    RunFileInfoRequest(processIni);
}

// Widens the map's limits by one file, or by those named in a list file, one to a line. On a map
// that counts as empty the limits start afresh and the view may be fitted as well.
void TMapFrame::TakeInFileExtent(const std::string& file, bool isList) {
    const int layers = static_cast<int>(IniDoubleOr(workingCopy, "Map", "layers", 0));
    const bool liveContent = m_live && m_live->HasContent();
    // A single layer without live content still counts as empty; two layers do not, and their
    // limits are then only widened.
    emptyMap = ProjectKind(workingCopy) == 0 && (layers <= 0 || (layers == 1 && !liveContent));
    if (emptyMap) {
        // Minima above maxima mean "no limits yet", so what an earlier project left cannot survive
        // the comparisons in WidenLimitsByFile.
        SetXMinLimit(kEmptyLimit);
        SetYMinLimit(kEmptyLimit);
        SetXMaxLimit(-kEmptyLimit);
        SetYMaxLimit(-kEmptyLimit);
        if (m_panel) {
            // A negative colour means none is set, and the picture is cleared to white.
            const int32_t colour = IniColour(workingCopy, "Map", "background colour");
            m_panel->Picture().fill(colour < 0 ? QColor(Qt::white) : platform::QColorOf(colour));
        }
    }
    std::vector<std::string> files;
    if (isList) {
        std::ifstream list(file);
        for (std::string line; std::getline(list, line);) {
            // Lists with CR LF line ends keep the CR after getline, and it would become part of
            // the file name.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!BasicTrimBlanks(line).empty())
                files.push_back(BasicTrimBlanks(line));
        }
    } else {
        files.push_back(file);
    }
    bool found = false;
    double last[4] = {0, 0, 0, 0};
    int32_t lastType = 0;
    for (const std::string& each : files) {
        // A file without a usable extent is passed over, so it does not stop the rest of the list.
        if (!WidenLimitsByFile(each, last))
            continue;
        lastType = FileTypeOf(each);
        found = true;
    }
    // A map that already had layers keeps its view, as does one with keepView set; for them only
    // the limits and bars change.
    if (emptyMap && !keepView && found)
        FitToExtent(last[0], last[1], last[2], last[3], lastType);
    UpdateViewExtent();
    CheckLatLongLimits();
}

bool TMapFrame::WidenLimitsByFile(const std::string& file, double extent[4]) {
    ReadFileExtent(file);
    std::string text;
    IniText(processIni, "process", "extent", text);
    if (text == "none" || !ParseExtent(text, extent))
        return false;
    // A file without objects reports its empty extent, min above max: there is nothing to show.
    if (extent[0] > extent[2] || extent[1] > extent[3])
        return false;
    // Limits move outwards only: with x from 0 to 100, a file from 50 to 150 raises the maximum to
    // 150 and leaves the minimum at 0.
    if (extent[0] < XMinLimit())
        SetXMinLimit(extent[0]);
    if (extent[2] > XMaxLimit())
        SetXMaxLimit(extent[2]);
    if (extent[1] < YMinLimit())
        SetYMinLimit(extent[1]);
    if (extent[3] > YMaxLimit())
        SetYMaxLimit(extent[3]);
    return true;
}

void TMapFrame::FitToExtent(double minX, double minY, double maxX, double maxY, int fileType) {
    SetCentreX((minX + maxX) / 2);
    SetCentreY((minY + maxY) / 2);
    // Images get the resolution that the file request reported, or 1 when there is none, whether
    // or not the whole image then fits the panel.
    if (IsRasterImageType(fileType)) {
        SetMetresPerPixel(IniDoubleOr(processIni, "process", "metres per pixel", 1));
        return;
    }
    const double xRange = maxX - minX;
    const double yRange = maxY - minY;
    const double width = PanelWidth();
    const double height = PanelHeight();
    // The deciding axis is chosen as in FittedScale, with one percent to spare: 1000 by 500 metres
    // on 800 by 600 pixels gives 1000 * 1.01 / 800 = 1.2625. A zero yRange must be ruled out
    // before the division.
    if (yRange != 0 && width / height >= xRange / yRange)
        SetMetresPerPixel(yRange * 1.01 / height);
    else
        SetMetresPerPixel(xRange * 1.01 / width);
    if (MetresPerPixel() < kSmallestFittedScale)
        SetMetresPerPixel(kSmallestFittedScale);
}

// Shows a ring at a moving point and recentres the map only when the point nears the edge, which
// spares a full redraw for small moves.
void TMapFrame::TrackPoint(double x, double y) {
    // Taken from the stored edges, so these must match the current centre and scale.
    const double w = viewRight - viewLeft;
    const double h = viewTop - viewBottom;
    cursorX = x;
    cursorY = y;
    ShowCursorPosition();
    if (m_panel) {
        Tanimate& overlay = m_panel->Animation();
        overlay.centreX = CentreX();
        overlay.centreY = CentreY();
        overlay.metresPerPixel = MetresPerPixel();
        overlay.ringX = x;
        overlay.ringY = y;
        overlay.ringShown = true;
    }
    // The point may roam the middle two thirds of the view: for one 900 metres wide centred on
    // 1000, from 700 to 1300.
    const bool kept =
        CentreX() - w / 3 <= x && x <= CentreX() + w / 3 && CentreY() - h / 3 <= y && y <= CentreY() + h / 3;
    if (!kept) {
        SetCentreX(x);
        SetCentreY(y);
        UpdateViewExtent();
        Redraw();
    }
    // Needed even when the view is kept, as nothing else here would show the ring at its new
    // place.
    if (m_panel)
        m_panel->Paint();
}
