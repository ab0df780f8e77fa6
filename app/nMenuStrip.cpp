// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMenuStrip.h"

#include "app/MapKeys.h"
#include "app/dButton.h"
#include "app/nCustom.h"
#include "base/bbase_drawing.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nLanguage.h"
#include "base/nUtils.h"
#include "platform/Profile.h"
#include "project/nManage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Runs a floating menu strip that borrows another window's QMenuBar, folds itself to a small
// square and turns clicks and keys into commands posted with PostCommand. SetMainMenu moves the
// bar onto the inner form and sizes the strip to it; PlaceMenu then decides from m_folded and the
// strip's visibility whether that form shows, and the show and resize events run it again. Fold
// switches between m_unfolded and the square, with Animate drawing the frames that FoldFrame
// computes. CreateMenuStrips has to run before MenuStrip and MenuProgress return anything but
// null.
constexpr int32_t kExitCommand = 1001;
constexpr int32_t kMinimiseCommand = 8624;
constexpr int32_t kFoldCommand = 1133;
constexpr int32_t kFilePopupCommand = 1142;
constexpr int32_t kKeyCommand = 1145;
// The drag bar: presses in the top pixels move the strip.
constexpr int kDragBarPixels = 15;
// Both the loop bound in Animate and the divisor in FoldFrame, so the last frame has a share of
// exactly 1 and reaches the target rectangle.
constexpr int kAnimationFrames = 20;
// The clock shows minutes only, so a repaint every 20 seconds keeps it at most about 20 seconds
// behind.
constexpr int kClockMilliseconds = 20000;

// A guarded pointer: when the main window destroys the strip it turns null by itself, so MenuStrip
// returns null then and not a dangling address.
QPointer<TMenuStrip>& StripPointer() {
    static QPointer<TMenuStrip> strip;
    return strip;
}

QPointer<TmenuProgress>& ProgressPointer() {
    static QPointer<TmenuProgress> progress;
    return progress;
}

QColor Colour(TColorRef colour) {
    return QColor(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
}

// -1 stands for a missing or empty entry. The constructor takes any negative number as "no stored
// position", so only coordinates from 0 up are restored.
int IniNumber(const char* key) {
    const std::string text = platform::GetPrivateProfileString("defaults", key, "", PathOfConfigFile());
    return text.empty() ? -1 : ParseInteger(text);
}

// The point `share` of the way, 0 giving `from` and 1 giving `to`. nearbyint rounds halves to even
// in the default mode: from 0 to 5 at 0.5 is 2.5, which becomes 2.
QPoint Interpolated(const QPoint& from, const QPoint& to, double share) {
    return QPoint(static_cast<int>(std::nearbyint(from.x() + (to.x() - from.x()) * share)),
                  static_cast<int>(std::nearbyint(from.y() + (to.y() - from.y()) * share)));
}

// The outline of the animation, drawn over the main window while the strip is hidden: a
// transparent child of the window, so no compositing of the desktop is needed for it.
class TfoldOverlay : public QWidget {
public:
    explicit TfoldOverlay(QWidget* window) : QWidget(window) {
        // The overlay covers the whole window, so mouse events have to pass through it to what
        // lies below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // A child's geometry counts from its parent, so the window's own rectangle covers its
        // whole area.
        setGeometry(window->rect());
    }
    // In screen coordinates.
    QPolygon outline;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1));
        // Takes the overlay's screen origin off the screen coordinates: with the overlay at (100,
        // 50), an outline point at (130, 70) is drawn at (30, 20).
        painter.drawPolyline(outline.translated(-mapToGlobal(QPoint(0, 0))));
    }
};

} // namespace

QPolygon FoldFrame(const QRect& from, const QRect& to, int frame, bool folding) {
    const double share = static_cast<double>(frame) / kAnimationFrames;
    const QPoint topLeft = Interpolated(from.topLeft(), to.topLeft(), share);
    // Adds the size to the corner because QRect::bottomRight() lies one pixel short: a rectangle
    // at x 10 and 40 wide gives 49 there and 50 here.
    const QPoint bottomRight = Interpolated(from.topLeft() + QPoint(from.width(), from.height()),
                                            to.topLeft() + QPoint(to.width(), to.height()), share);
    // Folding at frame 20 gives a full quarter turn: the cosine is 0 and the sine 1, so a corner
    // 40 pixels to the right of the top left one lands 40 pixels above it.
    const double angle = share * std::numbers::pi / 2 * (folding ? 1 : -1);
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    // Turned about the top left corner; y runs down the screen, so anticlockwise takes a point
    // to the right upwards.
    const auto turned = [&](int x, int y) {
        const double dx = x - topLeft.x();
        const double dy = y - topLeft.y();
        return QPoint(static_cast<int>(std::nearbyint(topLeft.x() + dx * cosine + dy * sine)),
                      static_cast<int>(std::nearbyint(topLeft.y() - dx * sine + dy * cosine)));
    };
    // The first corner is repeated at the end because drawPolyline does not close a line by
    // itself.
    QPolygon outline;
    outline << turned(topLeft.x(), topLeft.y()) << turned(bottomRight.x(), topLeft.y())
            << turned(bottomRight.x(), bottomRight.y()) << turned(topLeft.x(), bottomRight.y())
            << turned(topLeft.x(), topLeft.y());
    return outline;
}

// The "ap" in the format also switches Qt to the twelve-hour clock: 15:05 gives "3:05 pm" and the
// blanks.
std::string ClockText(const QTime& time) {
    return time.toString(QStringLiteral("h:mm ap")).toStdString() + "     ";
}

TmenuProgress::TmenuProgress(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    resize(ScaledPixels(489), ScaledPixels(69));
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->setGeometry(rect());
    // A child of the status label, so it lies over the left half of it; the status text is
    // right-aligned and starts from the other side.
    scaleLabel = new QLabel(status);
    scaleLabel->setObjectName(QStringLiteral("scaleLabel"));
    scaleLabel->setGeometry(4, 4, width() / 2, height() - 8);
}

TMenuStrip::TMenuStrip(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("MenuStrip"));
    resize(ScaledPixels(600), MenuBarHeight() + ScaledPixels(16));
    m_inner = new QWidget(this);
    m_inner->setObjectName(QStringLiteral("InnerMenuForm"));
    m_inner->setFocusPolicy(Qt::StrongFocus);
    // The inner form is a plain QWidget without key handling of its own; its key presses reach
    // InnerKeyDown through eventFilter.
    m_inner->installEventFilter(this);
    m_inner->hide();
    // The position counts as stored only when x is there; a missing y keeps the current one.
    // mouseReleaseEvent writes both entries.
    if (const int x = IniNumber("menu x"); x >= 0) {
        const int y = IniNumber("menu y");
        move(x, y >= 0 ? y : this->y());
    }
    // The strip is not shown yet, so this only keeps the inner form hidden; showEvent places it.
    PlaceMenu();
    const int side = ScaledPixels(16);
    // Counts from the right edge: with a side of 16 and a width of 600 the buttons stand at 584,
    // 568 and 552. The order in m_buttons must stay the same, since resizeEvent works out each
    // place from the index.
    int index = 0;
    for (const int32_t command : {kExitCommand, kMinimiseCommand, kFoldCommand}) {
        auto* button = new TmyButton(this);
        button->SetCommand(command);
        button->setToolTip(QString::fromStdString(TextOfId(
            command, command == kExitCommand
                         ? "Exit"
                         : (command == kMinimiseCommand ? "Minimize program" : "Minimize menu bar"))));
        button->setGeometry(width() - (index + 1) * side, 1, side - 2, side - 2);
        button->onClick = [this](TmyButton& pressed) { ButtonClick(pressed); };
        m_buttons.push_back(button);
        ++index;
    }
    clock = true;
    m_verticalFont = QFont(QStringLiteral("Arial"));
    m_verticalFont.setPixelSize(std::max(1, ScaledPixels(11)));
    m_timer.setInterval(kClockMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    m_timer.start();
}

TMenuStrip::~TMenuStrip() {
    // Must happen before the base class deletes the children, or the borrowed bar would be
    // destroyed along with the inner form.
    GiveMenuBack();
}

// The taller of the standard height and what the bar asks for, so a large menu font is not cut
// off.
int TMenuStrip::MenuBarHeight() const {
    const int standard = ScaledPixels(20);
    return m_menu ? std::max(standard, m_menu->sizeHint().height()) : standard;
}

void TMenuStrip::GiveMenuBack() {
    // Also covers a bar that was destroyed elsewhere, as the guarded pointer is null then.
    if (!m_menu)
        return;
    m_menu->hide();
    m_menu->setParent(m_menuOwner);
    // Undoes the filters SetMainMenu installed; left in place, "#" in these menus would still be
    // caught by the strip after the bar has gone home.
    for (QMenu* menu : m_menu->findChildren<QMenu*>())
        menu->removeEventFilter(this);
    m_menu = nullptr;
    m_menuOwner = nullptr;
}

// Passing the bar that is already shown skips the change of parent and only measures it again, for
// instance after items were hidden or added.
void TMenuStrip::SetMainMenu(QMenuBar* menu) {
    if (menu != m_menu)
        GiveMenuBack();
    m_inner->hide();
    // Gives the bar a wide form to lay its items out on before they are measured, so the strip's
    // earlier width does not count.
    m_inner->resize(ScaledPixels(600), MenuBarHeight());
    if (!menu) {
        PlaceMenu();
        return;
    }
    if (menu != m_menu) {
        // Noted before setParent below replaces it; GiveMenuBack needs it to return the bar.
        m_menuOwner = menu->parentWidget();
        m_menu = menu;
        menu->setParent(m_inner);
        // "#" in an open menu saves a picture of the main window.
        for (QMenu* each : menu->findChildren<QMenu*>())
            each->installEventFilter(this);
    }
    menu->setGeometry(0, 0, m_inner->width(), MenuBarHeight());
    menu->show();
    int right = 0;
    // The right edge of the last visible top item. QRect::right() is the last pixel inside, hence
    // the 1 added.
    for (QAction* top : menu->actions())
        if (top->isVisible())
            right = std::max(right, menu->actionGeometry(top).right() + 1);
    const int smallCaption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int innerLeft = 1;
    // The items plus one title bar height, less the inner form's left offset: items ending at 350
    // with a title bar of 24 give 373. Short menus still get a scaled 200.
    resize(std::max(ScaledPixels(200), right + smallCaption - innerLeft), MenuBarHeight() + ScaledPixels(16));
    m_unfolded = geometry();
    PlaceMenu();
    if (isVisible())
        m_inner->show();
}

void TMenuStrip::PlaceMenu() {
    if (m_folded || !isVisible()) {
        m_inner->hide();
        return;
    }
    const int menuHeight = MenuBarHeight();
    // Leaves one pixel free on either side for the border paintEvent draws: a strip 373 wide gets
    // an inner form of 371 at x 1.
    m_inner->setGeometry(1, height() - menuHeight, std::max(0, width() - 2), menuHeight);
    if (m_menu)
        m_menu->setGeometry(0, 0, m_inner->width(), menuHeight);
    m_inner->show();
    m_inner->raise();
}

void TMenuStrip::HideButtons(bool flag) {
    // Remembered because Fold hides the buttons itself and consults this flag when it brings them
    // back.
    m_hideButtons = flag;
    for (const QPointer<TmyButton>& button : m_buttons)
        if (button)
            button->setVisible(!flag && !m_folded);
}

void TMenuStrip::ButtonClick(TmyButton& button) {
    if (m_inner)
        m_inner->raise();
    // Folding is the strip's own affair and runs at once; exit and minimise are posted as
    // commands.
    if (button.command == kFoldCommand)
        Fold(true);
    else
        PostCommand(button.command, 0);
}

// In screen coordinates, CustomBoxWidth in from the main window's left edge. It is worked out at
// each fold, so the square follows a window that has moved since.
QRect TMenuStrip::FoldedPlace() const {
    const int side = ScaledPixels(40);
    QPoint corner(CustomBoxWidth, 0);
    if (m_mainWindow)
        corner = m_mainWindow->mapToGlobal(corner);
    return QRect(corner, QSize(side, ScaledPixels(16) - 2));
}

// Runs to its end before returning, with no event loop in between. The strip is hidden meanwhile
// and only the outline shows; without a visible main window the frames are computed but not drawn.
void TMenuStrip::Animate(const QRect& from, const QRect& to, bool folding) {
    hide();
    std::unique_ptr<TfoldOverlay> overlay;
    if (m_mainWindow && m_mainWindow->isVisible()) {
        overlay = std::make_unique<TfoldOverlay>(m_mainWindow);
        overlay->show();
        overlay->raise();
    }
    // Starts at 1 because frame 0 would be the starting rectangle itself.
    for (int frame = 1; frame <= kAnimationFrames; ++frame) {
        const QPolygon outline = FoldFrame(from, to, frame, folding);
        if (onAnimationFrame)
            onAnimationFrame(outline);
        if (overlay) {
            overlay->outline = outline;
            // repaint() draws immediately; update() would wait for the event loop, which does not
            // run until the animation is over.
            overlay->repaint();
        }
        // Each frame lasts at least one millisecond, the whole animation therefore at least 20.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 1)
            QThread::usleep(200);
    }
    overlay.reset();
    show();
}

void TMenuStrip::Fold(bool fold) {
    if (fold && !m_folded) {
        // Unfolding returns to this place and size, so it has to be taken before the geometry
        // changes.
        m_unfolded = geometry();
        for (const QPointer<TmyButton>& button : m_buttons)
            if (button)
                button->hide();
        m_inner->hide();
        const QRect square = FoldedPlace();
        Animate(m_unfolded, square, true);
        // Set after Animate and before setGeometry. The show() in Animate brought the inner form
        // back while this was still false; the resize event now runs PlaceMenu, which hides it
        // again.
        m_folded = true;
        setGeometry(square);
        setToolTip(QStringLiteral("Click to show menu bar"));
        update();
    } else if (!fold && m_folded) {
        const QRect square = geometry();
        Animate(square, m_unfolded, false);
        // Cleared before setGeometry and PlaceMenu, since PlaceMenu keeps the inner form hidden
        // while the strip counts as folded.
        m_folded = false;
        setGeometry(m_unfolded);
        update();
        for (const QPointer<TmyButton>& button : m_buttons)
            if (button)
                button->setVisible(!m_hideButtons);
        setToolTip(QString());
        PlaceMenu();
    } else {
        // Already in the wanted state, so the layer manager is not rebuilt for nothing.
        return;
    }
    if (m_manager && m_manager->IsShown())
        m_manager->Rebuild();
}

bool TMenuStrip::TimerTimer() {
    if (!clock || m_folded)
        return false;
    update();
    return true;
}

void TMenuStrip::InnerKeyDown(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (text == QStringLiteral("#")) {
        // Falls back to MainFormWidget() when the window given to the constructor no longer
        // exists.
        if (QWidget* window = m_mainWindow ? m_mainWindow.data() : MainFormWidget())
            GrabToTempFile(window, false);
        return;
    }
    const int code = VirtualKeyOf(key, modifiers);
    if (code == 0)
        return;
    // Ctrl and Shift together give 3; with a key code of 65 the argument is 65 + 3 * 65536 =
    // 196673.
    const int high = ((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0);
    PostCommand(kKeyCommand, static_cast<intptr_t>((code & 0xFFFF) | (high << 16)));
}

bool TMenuStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_inner) {
        InnerKeyDown(key->key(), key->modifiers(), key->text());
        // Stops the event here. Passed on, an unhandled key would climb to the parent strip, whose
        // keyPressEvent would send the same command again.
        return true;
    }
    // An open menu keeps its own keys, but "#" is the picture's.
    if (key->text() == QStringLiteral("#")) {
        InnerKeyDown(key->key(), key->modifiers(), key->text());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TMenuStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Colour(BasePanelGrey));
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawLine(1, 1, width() - 2, 1);
    painter.drawLine(1, 1, 1, height() - 2);
    painter.setPen(Qt::black);
    if (m_folded) {
        painter.setFont(m_verticalFont);
        painter.save();
        // Moves the origin to the bottom left and turns it a quarter anticlockwise, so the text
        // runs up the square and its ascent is measured rightwards from the left edge.
        painter.translate(2, height() - 2);
        painter.rotate(-90);
        painter.drawText(QPoint(0, painter.fontMetrics().ascent()), QStringLiteral("Menu"));
        painter.restore();
        return;
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, ScaledPixels(11)));
    painter.setFont(font);
    const int baseline = 2 + painter.fontMetrics().ascent();
    painter.drawText(5, baseline, QStringLiteral("K A R T O L O"));
    if (clock)
        painter.drawText(width() - ScaledPixels(100), baseline,
                         QString::fromStdString(ClockText(QTime::currentTime())));
}

void TMenuStrip::mousePressEvent(QMouseEvent* event) {
    if (m_folded) {
        if (event->button() == Qt::LeftButton) {
            Fold(false);
        } else if (event->button() == Qt::RightButton) {
            const QPoint corner = mapToGlobal(QPoint(width(), 0));
            // Packs the square's top right corner as x in the low 16 bits and y in the next 16:
            // (300, 200) gives 300 + 200 * 65536 = 13107500. The masks keep a negative coordinate
            // from spilling into the other half.
            PostCommand(kFilePopupCommand,
                        static_cast<intptr_t>((corner.x() & 0xFFFF) | ((corner.y() & 0xFFFF) << 16)));
        }
        return;
    }
    if (event->position().y() < kDragBarPixels) {
        m_dragging = true;
        m_grab = event->position().toPoint();
        // Keeps the moves and the release coming even when the pointer runs ahead of the strip;
        // mouseReleaseEvent lets go again.
        grabMouse();
    } else if (m_inner) {
        m_inner->raise();
    }
}

void TMenuStrip::mouseMoveEvent(QMouseEvent* event) {
    // Keeps the grabbed point under the pointer: taken at (10, 5) with the pointer now at (210,
    // 105), the strip goes to (200, 100).
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_grab);
}

void TMenuStrip::mouseReleaseEvent(QMouseEvent*) {
    if (!m_dragging)
        return;
    m_dragging = false;
    releaseMouse();
    // A drag begins only on an unfolded strip, so this is the full geometry, and the position
    // saved below is not the folded square's.
    m_unfolded = geometry();
    platform::WritePrivateProfileString("defaults", "menu x", std::to_string(x()), PathOfConfigFile());
    platform::WritePrivateProfileString("defaults", "menu y", std::to_string(y()), PathOfConfigFile());
}

void TMenuStrip::resizeEvent(QResizeEvent*) {
    const int side = ScaledPixels(16);
    // The constructor's formula again, so the buttons stay at the right edge when SetMainMenu
    // changes the width.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i])
            m_buttons[i]->move(width() - static_cast<int>(i + 1) * side, 1);
    PlaceMenu();
    update();
}

void TMenuStrip::showEvent(QShowEvent*) {
    // PlaceMenu does nothing but hide while the strip is invisible, so the inner form is placed
    // now.
    PlaceMenu();
}

void TMenuStrip::hideEvent(QHideEvent*) {
    if (m_inner)
        m_inner->hide();
}

void TMenuStrip::keyPressEvent(QKeyEvent* event) {
    // Reached when the strip itself has the focus and not the inner form.
    InnerKeyDown(event->key(), event->modifiers(), event->text());
}

// Each strip is made only while its pointer is null, so a further call does not make a second one.
void CreateMenuStrips(QWidget* mainWindow) {
    if (!ProgressPointer())
        ProgressPointer() = new TmenuProgress(mainWindow);
    if (!StripPointer())
        StripPointer() = new TMenuStrip(mainWindow);
}

TMenuStrip* MenuStrip() {
    return StripPointer().data();
}

TmenuProgress* MenuProgress() {
    return ProgressPointer().data();
}
