// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's keyboard commands, zoom buttons, scale box, status-bar layout, its fitting into
// the owner and the hooks on its own and its owner's resizing.
#include "app/nMapFrame.h"

#include "app/MapCommands.h"
#include "app/MapKeys.h"
#include "app/PanelPixels.h"
#include "app/ScaleQuestion.h"
#include "app/nBanner.h"
#include "app/nCustom.h"
#include "app/nMapPanel.h"
#include "app/nScreenConfig.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "geodesy/ngLL.h"
#include "layout/nScale.h"
#include "live/Tlive.h"
#include "live/TliveBox.h"
#include "live/TliveLay.h"
#include "live/nGobActions.h"
#include "platform/Canvas.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <functional>
#include <utility>

double MapAspectRatio = 0;
int MapAreaWidth = 0;

namespace {

constexpr int kNarrowCoordinates = 200;
constexpr int kWideCoordinates = 400;
// The buttons just behind the coordinate box.
constexpr int32_t kStatusButtons[] = {1112, 1113};
constexpr double kShowBoxShare = 0.8;
constexpr int32_t kEditProjectStyleSetKey = 1134;
constexpr int32_t kLayerSetUpKey = 1131;

// The frame's and its owner's events, each handed to the frame's own routine.
class FrameHooks : public QObject {
public:
    FrameHooks(QObject* owner, std::function<bool(QObject*, QEvent*)> filter)
        : QObject(owner), m_filter(std::move(filter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return m_filter(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_filter;
};

// The paint box of the scale box: its paint and its click are the frame's.
class ScaleBoxWidget : public QWidget {
public:
    ScaleBoxWidget(QWidget* parent, TMapFrame& frame) : QWidget(parent), m_frame(frame) {
        setObjectName("scaleBox");
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        platform::PainterCanvas canvas(this);
        m_frame.scaleBoxPaint(canvas, width(), height());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_frame.scaleBoxClick();
    }

private:
    TMapFrame& m_frame;
};

constexpr int kScaleBarWidth = 200;
constexpr int kScaleBarHeight = 42;
constexpr int kScaleBarFontPoints = 9;
constexpr int kScreenStyle = -6;

// Whether the digit or letter key is the one given.
bool IsKey(int key, char character) {
    return key == static_cast<unsigned char>(character);
}

} // namespace

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (qtKey == Qt::Key_Plus)
            return kKeyPadAdd;
        if (qtKey == Qt::Key_Minus)
            return kKeyPadSubtract;
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
        return kKeyBackspace;
    case Qt::Key_Escape:
        return kKeyEscape;
    case Qt::Key_Space:
        return kKeySpace;
    case Qt::Key_Home:
        return kKeyHome;
    case Qt::Key_Left:
        return kKeyLeft;
    case Qt::Key_Up:
        return kKeyUp;
    case Qt::Key_Right:
        return kKeyRight;
    case Qt::Key_Down:
        return kKeyDown;
    case Qt::Key_Insert:
        return kKeyInsert;
    case Qt::Key_Delete:
        return kKeyDelete;
    default:
        break;
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // Qt's codes of digits and letters are their upper-case characters
    return 0;
}

bool TMapFrame::KeyPress(int key, bool down, bool ctrl, bool shift) {
    rotateFlag = shift;
    // Escape acts on its release as on its press, so that a line being drawn is never left half
    // cleared by a key held down over a dialog.
    if (key == kKeyEscape)
        return EscapeKey();
    if (!down)
        return false;
    FloodKey(ctrl, shift);
    const struct {
        int key;
        int32_t command;
    } viewKeys[] = {{kKeyLeft, 1113}, {kKeyUp, 1117}, {kKeyRight, 1114}, {kKeyDown, 1118}};
    for (const auto& each : viewKeys) {
        if (key == each.key) {
            DoCommand(each.command, 0);
            return true;
        }
    }
    if (key == kKeyHome) {
        DoCommand(kZoomToExtent, 0);
        return true;
    }
    if (key == kKeyPadAdd || key == kKeyPadSubtract) {
        SetMetresPerPixel(key == kKeyPadAdd ? MetresPerPixel() / 2 : MetresPerPixel() * 2);
        DoCommand(kRedraw, 0);
        return true;
    }
    // While an object in edit is stretched, X held keeps its y and Y held keeps its x; the mouse
    // release lets both go.
    if (!ctrl && m_editBox && m_editing && m_editing->HasPoints() && m_panel &&
        m_panel->tool == kEditObjectTool && (IsKey(key, 'X') || IsKey(key, 'Y'))) {
        (IsKey(key, 'X') ? m_editBox->lockY : m_editBox->lockX) = true;
        return true;
    }
    if ((key == kKeyBackspace || key == kKeyDelete) && DeleteKey())
        return true;
    if (key == kKeyInsert)
        return InsertKey();
    if (key >= 'A' && key <= 'Y' && EditingLetterKey(key, ctrl))
        return true;
    if (ctrl)
        return false;
    // A digit opens the set-up of that layer.
    if (key >= '1' && key <= '9' && configurationCode == kFullMenuConfiguration) {
        PostCommand(kLayerSetUpKey, key - '0');
        return true;
    }
    if (IsKey(key, 'S') && configurationCode == kFullMenuConfiguration) {
        // The project's style set in the style set editor.
        PostCommand(kEditProjectStyleSetKey, 0);
        return true;
    }
    if (IsKey(key, 'L')) {
        // The logo banner, kept until clicked.
        PostCommand(kLogoBannerCommand, 1);
        return true;
    }
    if (IsKey(key, 'Z')) {
        PostCommand(kZoomToBoxTool, 0);
        return true;
    }
    if (IsKey(key, 'A') && m_live && m_live->HasContent()) {
        if (ShowLiveLayerActions(*m_live))
            PostCommand(kLiveRepaint, 0);
        return true;
    }
    if (IsKey(key, 'T')) {
        // The tool used before the present one.
        PostCommand(previousMode, 0);
        return true;
    }
    return false;
}

void TMapFrame::ZoomButtonClick(int button) {
    if (button == 0 || button == 1) {
        SetMetresPerPixel(button == 0 ? MetresPerPixel() / 2 : MetresPerPixel() * 2);
        DoCommand(kRedraw, 0);
    } else if (button == 2) {
        ZoomToExtent(2);
    }
    setFocus();
}

void TMapFrame::WheelZoom(int notches, int column, int row) {
    if (notches == 0 || !m_panel)
        return;
    double x = 0;
    double y = 0;
    PixelToGround(x, y, column, row);
    const double m = MetresPerPixel() * std::pow(2.0, -notches);
    SetCentreX(x - (column - PanelWidth() / 2.0) * m);
    SetCentreY(y + (row - PanelHeight() / 2.0) * m);
    SetMetresPerPixel(m);
    DoCommand(kRedraw, 0);
}

int64_t TMapFrame::ScaleBoxValue() {
    return ScaleTextValue(MetresPerPixel());
}

void TMapFrame::ApplyScaleBox(int64_t value) {
    if (value <= 0)
        return;
    SetMetresPerPixel(static_cast<double>(value) * TextMagnification / (PixelsPerMM() * 100000));
    Redraw();
}

void TMapFrame::BuildScaleBar() {
    m_scaleBar = new QFrame(this);
    m_scaleBar->setObjectName("ScaleBar");
    m_scaleBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_scaleBar->setLineWidth(1);
    m_scaleBox = new ScaleBoxWidget(m_scaleBar, *this);
    m_scaleBar->resize(ScaledPixels(kScaleBarWidth), ScaledPixels(kScaleBarHeight));
    m_scaleBox->setGeometry(m_scaleBar->contentsRect());
    m_scaleBar->hide();
}

void TMapFrame::PlaceScaleBar() {
    if (!m_scaleBar || !m_panel)
        return;
    // The lower right corner of the map, clear of the "About" button at its lower left.
    const QRect map = m_panel->geometry();
    m_scaleBar->move(map.right() + 1 - m_scaleBar->width() - 2, map.bottom() + 1 - m_scaleBar->height() - 2);
}

void TMapFrame::ShowScaleBar() {
    if (!m_scaleBar)
        return;
    PlaceScaleBar();
    m_scaleBar->raise();
    m_scaleBar->setVisible(PreferenceSwitches.showScaleBar);
}

void TMapFrame::scaleBoxPaint(platform::DeviceContext& canvas, int width, int height) {
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    const QColor face = palette().color(QPalette::Button);
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid,
                                           platform::RgbColour(face.red(), face.green(), face.blue())});
    canvas.Rectangle(0, 0, width + 1, height + 1);
    // The scale bar speaks the project's linear unit; the program's own is put back after.
    const int savedUnit = LinearUnit;
    LinearUnit = IniColourOr(workingCopy, "units", "linear unit", 0);
    const double zoom = TextMagnification > 0 ? TextMagnification : 100;
    TScaleBarParams params;
    params.fontName = "Arial";
    // The screen style draws in its own 12 scaled pixels whatever height is given.
    params.fontHeight = kScaleBarFontPoints;
    params.height = height;
    params.width = width;
    params.top = 0;
    params.unitsPerMM = PixelsPerMM() * 100 / zoom;
    params.scale = PixelsPerMM() * MetresPerPixel() * 100000 / zoom;
    canvas.SetTextColour(platform::RgbColour(0, 0, 0));
    DrawScaleBar(canvas, kScreenStyle, 0, params);
    LinearUnit = savedUnit;
}

void TMapFrame::scaleBoxClick() {
    int64_t scale = 0;
    if (AskNewScale(MetresPerPixel(), scale))
        ApplyScaleBox(scale);
}

void TMapFrame::ArrangeStatusBar() {
    if (!m_scroll1)
        return;
    const int32_t code = m_converter->ProjectionCode;
    const bool latLong =
        ReadPreference("Screen:Show Lat/Long coordinates") == "yes" && code != 101 && code >= 0;
    const int boxWidth = ScaledPixels(latLong ? kWideCoordinates : kNarrowCoordinates);
    const int item = ScaledItemHeight();
    if (m_statusPanel) {
        m_statusPanel->resize(boxWidth, m_statusPanel->height());
        std::string description;
        m_converter->Description(description);
        m_statusPanel->setToolTip(QString::fromStdString(description));
    }
    int left = boxWidth;
    for (int32_t command : kStatusButtons) {
        if (TmapBut* button = ToolButton(command))
            button->move(left, button->y());
        left += item;
    }
    // The bar keeps its right end and starts behind the two buttons that follow the box.
    const int right = m_scroll1->x() + m_scroll1->width();
    m_scroll1->setGeometry(left, m_scroll1->y(), std::max(0, right - left), m_scroll1->height());
}

void TMapFrame::FitToOwner() {
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    // The owner's client area: below its menu, when it shows one.
    const QRect client = owner->contentsRect();
    // The custom tool box runs down the owner's left edge; the frame lies right of it.
    const int boxWidth = m_custom && m_custom->isVisibleTo(owner) ? m_custom->width() : 0;
    if (m_custom)
        m_custom->setGeometry(client.left(), client.top(), m_custom->width(), client.height());
    int frameWidth = client.width() - boxWidth;
    int frameHeight = client.height();
    // The layer manager's strip lies beside the map, so it counts with the vertical bar.
    const int managerWidth = m_manager && m_manager->isVisibleTo(this) ? m_manager->width() : 0;
    const int barWidth = (m_scroll2 ? m_scroll2->width() : 0) + managerWidth;
    const int barHeight = m_scroll1 ? m_scroll1->height() : 0;
    if (MapAspectRatio > 0) {
        const double mapWidth = frameWidth - barWidth;
        const double mapHeight = frameHeight - barHeight;
        if (mapHeight > 0 && MapAspectRatio < mapWidth / mapHeight)
            frameWidth = RoundToPixel(MapAspectRatio * mapHeight) + barWidth;
        else
            frameHeight = RoundToPixel(mapWidth / MapAspectRatio) + barHeight;
        MapAreaWidth = frameWidth - barWidth;
    }
    setGeometry(client.left() + boxWidth, client.top(), std::max(0, frameWidth), std::max(0, frameHeight));
    // The boxes are placed from the panel's new size.
    if (m_panel && !m_panel->Furniture().Boxes().empty()) {
        const std::string file = m_panel->Furniture().FurnitureFile();
        m_panel->Furniture().Clear();
        m_panel->Furniture().Load(file);
    }
}

void TMapFrame::ShowBox(double x1, double y1, double x2, double y2) {
    if (y2 <= viewTop && y1 >= viewBottom && x2 <= viewRight && x1 >= viewLeft)
        return;
    SetCentreX((x1 + x2) / 2);
    SetCentreY((y1 + y2) / 2);
    const double boxWidth = x2 - x1;
    const double boxHeight = y2 - y1;
    if (boxWidth > MetresPerPixel() * PanelWidth() && PanelWidth() > 0)
        SetMetresPerPixel(boxWidth / (kShowBoxShare * PanelWidth()));
    if (boxHeight > MetresPerPixel() * PanelHeight() && PanelHeight() > 0)
        SetMetresPerPixel(boxHeight / (kShowBoxShare * PanelHeight()));
    UpdateViewExtent();
    Redraw();
}

void TMapFrame::AddView(const std::string& name, double m) {
    savedViews.push_back({CentreX(), CentreY(), m});
    savedViewNames.push_back(name);
}

void TMapFrame::SetScreenConfiguration(int code) {
    configurationCode = code;
    if (CustomBox())
        CustomBox()->SetConfiguration(code);
}

bool TMapFrame::HasLayers() {
    return IniDoubleOr(workingCopy, "Map", "layers", 0) > 0;
}

void TMapFrame::ConnectZoomButtons() {
    for (int index = 0; index < 3; ++index) {
        if (QAbstractButton* button = ZoomButton(index))
            connect(button, &QAbstractButton::clicked, this, [this, index] { ZoomButtonClick(index); });
    }
}

void TMapFrame::InstallHooks() {
    if (m_hooks)
        return;
    m_sizingTimer = new QTimer(this);
    m_sizingTimer->setSingleShot(true);
    m_sizingTimer->setInterval(kSizingQuietMs);
    connect(m_sizingTimer, &QTimer::timeout, this, [this] { SizingEnded(); });
    QWidget* owner = parentWidget();
    m_hooks = new FrameHooks(this, [this, owner](QObject* watched, QEvent* event) {
        if (event->type() != QEvent::Resize)
            return false;
        if (watched == this) {
            // The frame lays out its controls first, so that the view is worked out for the
            // panel's new size.
            static_cast<QObject*>(this)->event(event);
            FrameResize();
            return true;
        }
        if (watched == owner)
            OwnerResized();
        return false;
    });
    installEventFilter(m_hooks);
    if (owner)
        owner->installEventFilter(m_hooks);
}

void TMapFrame::FrameResize() {
    UpdateViewExtent();
    if (controlsBuilt) {
        ArrangeStatusBar();
        Redraw();
    }
}

void TMapFrame::OwnerResized() {
    // While the owner is being sized the map only moves its last picture; the quiet after the
    // last resize ends the sizing.
    if (m_panel)
        m_panel->quickPreview = true;
    if (m_sizingTimer)
        m_sizingTimer->start();
}

void TMapFrame::SizingEnded() {
    if (!m_panel || !m_panel->quickPreview)
        return;
    m_panel->quickPreview = false;
    Redraw();
}
