// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"
#include "links/TCursorOver.h"
#include "links/Telk.h"
#include "links/ThitManager.h"

#include "app/nCustom.h"
#include "app/nMapPanel.h"
#include "app/nMenuStrip.h"
#include "app/nScreenConfig.h"
#include "app/nZoomBar.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nLanguage.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "geodesy/ngLL.h"
#include "live/Tlive.h"
#include "live/TliveBox.h"
#include "live/TliveLay.h"
#include "live/nUndo.h"
#include "platform/Screen.h"
#include "project/nManage.h"
#include "raster/TDlgRubber.h"

#include <QFrame>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Holds the map view (scale, centre and limits) and keeps the working copy's [Map] section in step
// with it. A getter fills an unset field from the file and a setter writes field and file at once,
// so SetWorkingCopy has to come before both; BuildControls already reads the scale. The centre and
// scale setters also pass the value to the panel and the live layer where these exist. GoTo and
// ReturnToView combine the setters and finish with a redraw, while ShowCursorPosition turns the
// cursor's ground point into the status texts.
double MapMetresPerPixel = 1;
bool MapScaleChanging = false;
bool MapInDegrees = false;

namespace {

constexpr int kScaleNotifyCommand = 1143;
constexpr int kEditVertexCursor = 80;
constexpr int kEditCursor = 60;
// Widths in pixels below which the status line leaves out the latitude and longitude.
constexpr int kWideFrame = 700;

// The number the whole text holds (blanks round it allowed); false for anything else.
bool ParseWholeReal(const std::string& text, double& value) {
    const std::string trimmed = BasicTrimBlanks(text);
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    // The end pointer has to reach the terminator: "12.5 m" parses as 12.5 but stops at the blank,
    // so it is refused. The caller's value changes only on success.
    const double parsed = std::strtod(trimmed.c_str(), &end);
    // "nan" and "inf" are texts strtod takes, but no view can be built on them.
    if (end == trimmed.c_str() || *end != '\0' || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

} // namespace

TMapFrame::TMapFrame(QWidget* owner) : QWidget(owner), m_converter(std::make_unique<TgLL>()) {
    MarkAsFrame(this);
    ScaleControl(this);
    processIni = TempFolder() + "process.ini";
    if (owner)
        m_custom = new TCustom(owner);
}

TCustom* TMapFrame::CustomBox() const {
    return m_custom.data();
}

// Keeps the mode and tells the tool box, but moves no control. BuildControls looks at the mode
// once, to show the layer manager in mode 1, so it has to be set before that.
void TMapFrame::SetWindowMode(int mode) {
    windowMode = mode;
    if (m_custom)
        m_custom->SetCleanScreen(mode == 1);
}

// Close-down marks each step with a trace, shown only while close-down tracing is on, so that a
// close-down that hangs tells where.
TMapFrame::~TMapFrame() {
    TraceMessage("closing down 2.1");
    // The informant searches with the hit manager; the hit manager lets go of the live layer's
    // selection before the layer goes.
    m_cursorOver.reset();
    m_hits.reset();
    // The rubber-sheet window works on the live layer: it closes before the layer goes.
    if (const TDlgRubber* rubber = RubberSheetWindow(); rubber && rubber->Live() == m_live.get())
        CloseRubberSheetManager();
    // The live layer goes with its frame, and with it the journal of its changes.
    m_live.reset();
    UndoClear();
    TraceMessage("closing down 2.2");
    try {
        m_converter.reset();
    } catch (...) {
        TraceMessage("latLong error");
    }
    TraceMessage("closing down 2.3");
    TraceMessage("closing down 2.4");
    savedViewNames.clear();
    TraceMessage("closing down 2.5");
}

// Fields already read keep their values from the former copy; they are read from the new one only
// once they are back at their unset value.
void TMapFrame::SetWorkingCopy(const std::string& path, int number) {
    workingCopy = path;
    frameNumber = number;
    processIni = TempFolder() + "process.ini";
    if (m_panel)
        m_panel->projectFile = path;
}

void TMapFrame::BuildControls() {
    if (controlsBuilt)
        return;
    const int item = ScaledItemHeight();
    const int zoomPlace = ScaledPixels(112);
    const int statusWidth = ScaledPixels(200);
    const int w = std::max(width(), 4 * item);
    const int h = std::max(height(), zoomPlace + item);

    imageList = MakeLayerKindIcons();
    m_manager = new Tmanager(this);
    m_manager->SetImageList(&imageList);
    m_manager->notInUse = !layerManagerOn;
    m_manager->setGeometry(0, 0, item, hideBorders ? h : h - item);
    m_manager->setVisible(layerManagerOn || windowMode == 1); // 1: full screen

    m_panel = new TMapPanel(this);
    m_panel->setGeometry(0, 0, w - item, h - item);
    m_panel->projectFile = workingCopy;
    m_panel->afterDraw = [this] { PanelDrawn(); };
    m_panel->wheel = [this](int notches, int column, int row) { WheelZoom(notches, column, row); };
    m_panel->SetTool(0);
    m_panel->SetFrameWindow(FrameWindow());
    // A zoom box's ground point under the pointer is the point commands 1146 and 1147 use.
    m_panel->setClickedPoint = [this](double x, double y) {
        zoomQueryX1 = zoomQueryX2 = x;
        zoomQueryY1 = zoomQueryY2 = y;
    };

    m_statusPanel = new QLabel(this);
    m_statusPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont statusFont(QString::fromStdString(InterfaceFaceName));
    statusFont.setPixelSize(std::max(1, ScaledBaseFontHeight()));
    m_statusPanel->setFont(statusFont);
    QPalette palette = m_statusPanel->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    // A panel of its own, in the colour of buttons: what lies behind it must not show through.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    m_statusPanel->setPalette(palette);
    m_statusPanel->setAutoFillBackground(true);
    BuildScaleBar();
    m_statusPanel->setGeometry(0, h - item, statusWidth, item);

    m_zoomBar = new TzoomBar(this);
    m_zoomBar->setGeometry(w - item, h - zoomPlace, item, zoomPlace - 3 * item);
    m_zoomBar->SetValue(MetresPerPixel());
    m_zoomBar->SetUnitWords(TextOfId(9604, "Metres per pixel"));
    m_zoomBar->SetZoomWords(TextOfId(9608, "Zoom in"), TextOfId(9607, "Zoom out"));
    m_zoomBar->SetMapPanel(m_panel);
    m_zoomBar->setCursor(ScreenCursor(kStockHandPoint));

    m_scroll1 = new QScrollBar(Qt::Horizontal, this);
    m_scroll1->setObjectName("scroll1");
    m_scroll1->setFocusPolicy(Qt::NoFocus);
    m_scroll1->setGeometry(statusWidth, h - item, w - statusWidth - item, item);
    m_scroll2 = new QScrollBar(Qt::Vertical, this);
    m_scroll2->setObjectName("scroll2");
    m_scroll2->setFocusPolicy(Qt::NoFocus);
    m_scroll2->setGeometry(w - item, 0, item, h - zoomPlace);
    for (QScrollBar* bar : {m_scroll1.data(), m_scroll2.data()}) {
        bar->setRange(0, TscrollSetting::Max);
        bar->installEventFilter(this);
        // This signal comes with the user's scrolling and not with setValue, and it arrives when
        // the slider has moved but the bar's value has not yet followed.
        connect(bar, &QScrollBar::actionTriggered, this,
                [this, bar](int action) { ScrollAction(bar, action); });
    }
    BuildLiveLayer();
    controlsBuilt = true;
    InstallHooks();
}

double TMapFrame::ReadMapReal(const std::string& key, double defaultValue) {
    std::string text;
    IniText(workingCopy, "Map", key, text);
    if (text != "none") {
        double value = 0;
        // A text that is no number gives the default and is left as it stands.
        return ParseWholeReal(text, value) ? value : defaultValue;
    }
    IniWriteReal(workingCopy, "Map", key, defaultValue);
    return defaultValue;
}

// The field is passed by reference so that the value read stays there: with the key missing, the
// first CentreX() stores and writes 5000, and later calls return the field without touching the
// file.
double TMapFrame::Limit(double& field, const char* key, double defaultValue) {
    if (field == Unset)
        field = ReadMapReal(key, defaultValue);
    return field;
}

double TMapFrame::MetresPerPixel() {
    if (metresPerPixel == 0)
        metresPerPixel = ReadMapReal("metres per pixel", 1);
    return metresPerPixel;
}

double TMapFrame::XMinLimit() {
    return Limit(xMinLimit, "x min limit", 0);
}
double TMapFrame::YMinLimit() {
    return Limit(yMinLimit, "y min limit", 0);
}
double TMapFrame::XMaxLimit() {
    return Limit(xMaxLimit, "x max limit", 10000);
}
double TMapFrame::YMaxLimit() {
    return Limit(yMaxLimit, "y max limit", 10000);
}
double TMapFrame::CentreX() {
    return Limit(centreX, "centre x", 5000);
}
double TMapFrame::CentreY() {
    return Limit(centreY, "centre y", 5000);
}

void TMapFrame::WriteMapReal(const char* key, double value) {
    IniWriteReal(workingCopy, "Map", key, value);
}

// The four limit setters change the field and the file and nothing else: no check against the
// opposite limit, no new extent, no redraw. MapInDegrees follows only when CheckLatLongLimits is
// called.
void TMapFrame::SetXMinLimit(double x) {
    xMinLimit = x;
    WriteMapReal("x min limit", x);
}
void TMapFrame::SetYMinLimit(double y) {
    yMinLimit = y;
    WriteMapReal("y min limit", y);
}
void TMapFrame::SetXMaxLimit(double x) {
    xMaxLimit = x;
    WriteMapReal("x max limit", x);
}
void TMapFrame::SetYMaxLimit(double y) {
    yMaxLimit = y;
    WriteMapReal("y max limit", y);
}

// The visible extent still belongs to the old centre afterwards; a caller has to run
// UpdateViewExtent once both coordinates are set, as GoTo does.
void TMapFrame::SetCentreX(double x) {
    centreX = x;
    WriteMapReal("centre x", x);
    if (m_panel)
        m_panel->Animation().centreX = x;
    if (m_live)
        m_live->SetCentreX(x);
}

void TMapFrame::SetCentreY(double y) {
    centreY = y;
    WriteMapReal("centre y", y);
    if (m_panel)
        m_panel->Animation().centreY = y;
    if (m_live)
        m_live->SetCentreY(y);
}

// Hands a new scale to the objects that draw with it but does not redraw. That is left to the
// caller, and the next redraw also clears MapScaleChanging.
void TMapFrame::SetMetresPerPixel(double m) {
    MapScaleChanging = true;
    // Taken from the field and not the getter, so it is 0 while no scale has been read or set; the
    // zoom boxes are then not resized.
    const double old = metresPerPixel;
    // Zero is the marker of an unset scale, so a stored zero would send the getter back to the
    // file.
    if (m == 0)
        m = 1e-9;
    metresPerPixel = m;
    IniWriteExtended(workingCopy, "Map", "metres per pixel", m);
    IniWriteText(workingCopy, "project", "screen",
                 std::to_string(platform::ScreenWidth()) + "x" + std::to_string(platform::ScreenHeight()));
    MapMetresPerPixel = m;
    if (m_panel) {
        // Screen pixels per metre times ground metres per pixel is the scale's denominator: 4
        // pixels per mm at 2.5 metres per pixel give 4 * 1000 * 2.5 = 10000, or 1:10000.
        m_panel->Furniture().SetScale(PixelsPerMM() * 1000 * m);
        if (old != 0)
            m_panel->Furniture().ScaleZoomBoxes(m / old);
    }
    if (m_panel)
        m_panel->Animation().metresPerPixel = m;
    if (m_live)
        m_live->SetMetresPerPixel(m);
    if (m_zoomBar)
        m_zoomBar->ShowValue(m);
    SendLinkEvent(kElkMetresPerPixel, Telk::MetresPerPixelData(m));
    // The manager's buttons show scale-dependent visibility.
    if (m_manager)
        m_manager->update();
    PostCommand(kScaleNotifyCommand, 0);
    UpdateViewExtent();
    if (m_scaleBox)
        m_scaleBox->update();
}

// Rows count downwards and ground y upwards, hence the minus: with viewLeft 1000, viewTop 5000 and
// 2 metres per pixel, column 100 and row 50 give (1200, 4900). It uses the fields directly, so the
// scale has to be read and the extent worked out beforehand.
void TMapFrame::PixelToGround(double& x, double& y, int column, int row) const {
    x = viewLeft + column * metresPerPixel;
    y = viewTop - row * metresPerPixel;
}

void TMapFrame::GoTo(double x, double y) {
    SetCentreX(x);
    SetCentreY(y);
    UpdateViewExtent();
    Redraw();
}

bool TMapFrame::CheckLatLongLimits() {
    // Any answer but "no" counts as consent. One degree of slack is allowed: -180 to 180 by -90 to
    // 90 passes and the default limit of 10000 does not, while a small metric plan of 0 to 50
    // passes as well unless the preference is "no".
    const bool inRange = ReadPreference("Miscellaneous:Assume Lat/Long if in range") != "no" &&
                         XMinLimit() >= -181 && YMinLimit() >= -91 && XMaxLimit() <= 181 && YMaxLimit() <= 91;
    MapInDegrees = inRange;
    return inRange;
}

void TMapFrame::SetEditCursor(int mode) {
    editCursorMode = mode;
    if (m_panel)
        m_panel->setCursor(ScreenCursor(mode == 1 ? kEditVertexCursor : kEditCursor));
}

void TMapFrame::PanelDrawn() {
    ++paintCount;
}

void TMapFrame::ShowCursorPosition() {
    DrawMeasuringLabels();
    if (furnitureMode) {
        // Both values are program-wide and are not put back here; MapInDegrees is worked out again
        // by CheckLatLongLimits.
        PlainCoordinates = true;
        MapInDegrees = false;
    }
    std::string text =
        MapInDegrees ? CoordinateTextIn(LatLongFormat, cursorX, cursorY) : CoordinateText(cursorX, cursorY);
    if (ReadPreference("Screen:Show Lat/Long coordinates") == "yes" && !MapInDegrees &&
        width() > kWideFrame && ProjectionCode >= 0 && ProjectionCode != 100 && ProjectionCode != 101) {
        double longitude = 0;
        double latitude = 0;
        // A failed conversion adds nothing. Otherwise a LatLongFormat below 100 is replaced by 102
        // for this text, while 104, say, is used as it is.
        if (m_converter->GridToLatLongD(longitude, latitude, cursorX, cursorY))
            text +=
                "    " + CoordinateTextIn(LatLongFormat >= 100 ? LatLongFormat : 102, longitude, latitude);
    }
    if (m_statusPanel)
        m_statusPanel->setText(QString::fromStdString(text));
    std::string scale = ScaleText(MetresPerPixel());
    if (!scale.empty())
        scale = "Scale:  1: " + scale;
    TmenuProgress* strip = MenuProgress();
    if (strip)
        strip->scaleLabel->setText(QString::fromStdString(scale));
    // Where the frame's own status bar is not shown, the progress strip or the tool box carries
    // the texts.
    if (configurationCode == kViewingConfiguration || configurationCode == kViewAndPrintConfiguration ||
        hideBorders) {
        if (strip && strip->isVisible())
            strip->status->setText(QString::fromStdString(text + "  "));
        else if (m_custom)
            m_custom->ShowPosition(text, scale);
    } else if (layerManagerOn && (configurationCode != 0 || windowMode == 1)) {
        if (strip)
            strip->status->clear();
        // With the scale bar in sight the text is left empty, so that the scale is not shown
        // twice.
        if (m_custom)
            m_custom->ShowText(m_scaleBar && m_scaleBar->isVisible() ? std::string() : scale);
    }
}

void TMapFrame::ReturnToView(int index) {
    if (zoomHistory.empty())
        return;
    // ReturnToPreviousView asks for the count less 2, which is -1 with a single view; the clamp
    // turns that into 0.
    index = std::clamp(index, 0, static_cast<int>(zoomHistory.size()) - 1);
    const TzoomEntry view = zoomHistory[index];
    // The scale goes last because its setter updates the extent, which then uses the new centre.
    SetCentreX(static_cast<double>(view.centreX));
    SetCentreY(static_cast<double>(view.centreY));
    SetMetresPerPixel(static_cast<double>(view.metresPerPixel));
    // The chosen view goes too, because the redraw appends it again. With five views, going back
    // picks index 3, cuts the list to three and ends with four, the last being the view now shown.
    zoomHistory.resize(index);
    Redraw();
}

void TMapFrame::ReturnToPreviousView() {
    ReturnToView(static_cast<int>(zoomHistory.size()) - 2);
}

void TMapFrame::ReturnToFirstView() {
    ReturnToView(0);
}
