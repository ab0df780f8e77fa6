// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/npWait.h"

#include "base/nScale.h"
#include "base/nTypes_colours.h"
#include "base/nUtils.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>
#include <cstdlib>

namespace {

// The windows are top-level widgets; one that got an owner is also deleted with the owner, so
// they are held by guarded pointers and deleted here.
QPointer<TpWait> g_wait;
// PassiveWaitStart creates this window and ProgressClose deletes it. Deleting it by either route,
// here or through an owner, nulls the pointer.
QPointer<TPassiveWait> g_passive;
// Not owned: SetMyProgressBar only lends the strip, and the pointer turns null when the strip is
// destroyed, after which ProgressBarPosition does nothing.
QPointer<TmyProgressBar> g_strip;

QImage LogoBackground() {
    QImage picture(141, 138, QImage::Format_RGB32);
    picture.fill(QColor(236, 242, 250));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(QColor(172, 200, 234));
    painter.drawEllipse(QPointF(70, 50), 38, 38);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(70, 50), 16, 38);
    painter.drawLine(32, 50, 108, 50);
    painter.drawLine(70, 12, 70, 88);
    return picture;
}

// A compass needle at one of three angles.
QImage LogoFrame(int frame) {
    // An opaque picture in the same background colour as LogoBackground, so each frame painted
    // over the logo wipes the needle before it without leaving a visible box.
    QImage picture(80, 40, QImage::Format_RGB32);
    picture.fill(QColor(236, 242, 250));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(40, 20);
    // Frames 0, 1 and 2 turn the needle to -30, 0 and 30 degrees.
    painter.rotate(-30 + frame * 30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 0, 0));
    painter.drawPolygon(QPolygonF({QPointF(-30, 0), QPointF(0, -5), QPointF(0, 5)}));
    painter.setBrush(QColor(0, 0, 128));
    painter.drawPolygon(QPolygonF({QPointF(30, 0), QPointF(0, -5), QPointF(0, 5)}));
    return picture;
}

// A runner in two poses, 24 pixels wide.
QImage Runner(bool second) {
    // The background is transparent and the figure white, because SetPosition draws it on a black
    // track.
    QImage picture(24, 12, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawEllipse(QRect(14, 0, 3, 3));
    painter.drawLine(15, 3, 12, 7);
    if (second) {
        painter.drawLine(12, 7, 16, 11);
        painter.drawLine(12, 7, 9, 11);
        painter.drawLine(14, 5, 18, 6);
    } else {
        painter.drawLine(12, 7, 13, 11);
        painter.drawLine(12, 7, 11, 11);
        painter.drawLine(14, 5, 11, 6);
    }
    return picture;
}

void PlaceLabel(QLabel* label, int left, int top, int width, int height) {
    label->setGeometry(left, top, width, height);
}

// Any handler may run in here, including one that deletes the progress window, so a caller must
// test its guarded pointer again afterwards. Without an application object nothing happens.
void ProcessPendingMessages() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Qt keeps override cursors on a stack and PassiveWaitStart pushes one at every call, so a single
// restore might not reach the bottom. The loop also drops cursors that other code has pushed.
void RestoreArrow() {
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

// Names are matched exactly, case included, and an unknown name gives a null image. The picture is
// drawn anew at each call.
QImage WaitPicture(const std::string& name) {
    if (name == "logowait")
        return LogoBackground();
    if (name == "frame1")
        return LogoFrame(0);
    if (name == "frame2")
        return LogoFrame(1);
    if (name == "frame3")
        return LogoFrame(2);
    if (name == "RUNNING")
        return Runner(false);
    if (name == "RUNNING2")
        return Runner(true);
    return {};
}

// ---- bars

void TProgressBox::paintEvent(QPaintEvent*) {
    // `tag` holds the percentage to show; a negative one leaves just the sunken frame, grey at the
    // top and left, white at the right and bottom.
    platform::PainterCanvas canvas(this);
    const int w = width();
    const int h = height();
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, UiMidGrey});
    canvas.MoveTo(0, h - 1);
    canvas.LineTo(0, 0);
    canvas.LineTo(w - 1, 0);
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, platform::RgbColour(255, 255, 255)});
    canvas.MoveTo(w - 1, 0);
    canvas.LineTo(w - 1, h - 1);
    canvas.LineTo(0, h - 1);
    if (tag < 0)
        return;
    canvas.SelectBrush(
        platform::BrushSpec{platform::BrushStyle::Hatched, UiNavy, platform::HatchStyle::Vertical});
    // The bar scales over the width less a 2-pixel margin at each side. With w = 249 and tag = 50
    // the right edge is 50 * 245 / 100 + 1 = 123; with tag = 100 it is 246.
    FillRect(canvas, TRect{2, 2, tag * (w - 4) / 100 + 1, h - 2});
}

// ---- logo

namespace {

// A widget whose repaint is asked for far more often than the screen can show it (on every poll
// of a long loop): a request stands until the paint it asked for has run, and asking again in
// the meantime does nothing. The paint shows the state of its own moment, so the picture is the
// one a fresh request would give; only the cost of marking the widget again is saved.
class PaintOnRequest : public QWidget {
public:
    using QWidget::QWidget;
    // The visibility test matters: a request made while hidden brings no paint, so it must not
    // block a later one.
    void RequestPaint() {
        if (m_requested && isVisible())
            return;
        m_requested = true;
        update();
    }

protected:
    // A derived class must call this from its paintEvent; otherwise the flag stays set and further
    // requests are ignored for as long as the widget is visible.
    void PaintStarts() { m_requested = false; }
    // A hidden widget drops its requests, and showing it paints it whole.
    void showEvent(QShowEvent* event) override {
        m_requested = false;
        QWidget::showEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        m_requested = false;
        QWidget::hideEvent(event);
    }

private:
    bool m_requested = false;
};

// Draws the globe with the current needle frame on top. The logo it refers to is also its parent
// and owner, so the counter can be read at every paint.
class LogoBox : public PaintOnRequest {
public:
    LogoBox(QWidget* parent, const TwaitLogo& logo) : PaintOnRequest(parent), m_logo(logo) {}

protected:
    void paintEvent(QPaintEvent*) override {
        PaintStarts();
        QPainter painter(this);
        painter.drawImage(0, 0, WaitPicture("logowait"));
        static const char* const frames[] = {"frame1", "frame2", "frame3"};
        // The counter runs on and the remainder picks the frame: a counter of 4 gives index 1,
        // "frame2".
        painter.drawImage(30, 65, WaitPicture(frames[m_logo.FrameCounter() % 3]));
    }

private:
    const TwaitLogo& m_logo;
};

} // namespace

TwaitLogo::TwaitLogo(QWidget* parent) : QWidget(parent) {
    resize(141, 138);
    logoBox = new LogoBox(this, *this);
    logoBox->setGeometry(0, 0, 141, 138);
}

// The cast holds because the constructor stores a LogoBox in `logoBox`; putting another kind of
// widget there would break it.
void TwaitLogo::Step() {
    ++m_counter;
    static_cast<LogoBox*>(logoBox)->RequestPaint();
}

void TwaitLogo::mousePressEvent(QMouseEvent*) {
    Step();
}

// ---- progress window

namespace {

// A red dot that moves through six places as TpWait::Animate raises the counter.
class Indicator : public PaintOnRequest {
public:
    Indicator(QWidget* parent, const TpWait& wait) : PaintOnRequest(parent), m_wait(wait) {}

protected:
    void paintEvent(QPaintEvent*) override {
        PaintStarts();
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(Qt::red);
        painter.setBrush(Qt::red);
        // The left edge cycles through 1, 7, 13, 19, 25 and 31; a counter of 8 gives 2 * 6 + 1 =
        // 13.
        const int x = (m_wait.animationCounter % 6) * 6 + 1;
        painter.drawEllipse(QRect(x, (height() - 6) / 2, 6, 6));
    }

private:
    const TpWait& m_wait;
};

} // namespace

TpWait::TpWait() {
    // CustomizeWindowHint turns off the default title bar buttons, so the window has a title but
    // no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Processing..."));
    setCursor(Qt::WaitCursor);
    QFont font(QString::fromStdString(InterfaceFaceName));
    SetFontHeight(font, -11);
    setFont(font);
    resize(264, 220);

    Title = new QLabel(this);
    PlaceLabel(Title, 8, 5, 249, 16);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(8, 24, 249, 14);
    // The two QProgressBars stay hidden and serve as placeholders: ProgressStartEx copies their
    // geometry to the TProgressBox widgets that are really shown.
    ProgressBar->hide();
    Subtitle = new QLabel(this);
    PlaceLabel(Subtitle, 8, 48, 209, 14);
    BugLabel = new QLabel(this);
    PlaceLabel(BugLabel, 224, 48, 33, 14);
    BugLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BugLabel->setProperty("tag", 9); // its own 9-pixel font, kept through scaling
    QPalette grey = BugLabel->palette();
    grey.setColor(QPalette::WindowText, platform::QColorOf(UiDarkGrey));
    BugLabel->setPalette(grey);
    SubProgress = new QProgressBar(this);
    SubProgress->setGeometry(8, 64, 249, 10);
    SubProgress->hide();
    Progress1 = new TProgressBox(this);
    subProgress1 = new TProgressBox(this);
    AbortButton = new QPushButton(QStringLiteral("Abort process"), this);
    AbortButton->setGeometry(8, 190, 185, 25);
    AbortButton->setCursor(Qt::PointingHandCursor);
    // Keeps Enter from pressing Abort while the button has the focus.
    AbortButton->setAutoDefault(false);
    indicator = new Indicator(this, *this);
    indicator->setGeometry(200, 190, 57, 25);
    QObject::connect(AbortButton, &QPushButton::clicked, this, [this] { AbortButtonClick(); });
}

// Advances both animations without drawing at once; the repaints come when events are next
// handled. The logo is tested because ProgressStartEx attaches it only after the constructor has
// run.
void TpWait::Animate() {
    ++animationCounter;
    if (indicator->isVisible())
        static_cast<Indicator*>(indicator)->RequestPaint();
    if (logo)
        logo->Step();
}

// Nothing is stopped or closed here. The flag makes the progress routines answer false, and the
// working code is expected to end its loop and call ProgressClose.
void TpWait::AbortButtonClick() {
    aborted = true;
    Progress1->hide();
    subProgress1->hide();
    ProgressBar->hide();
    SubProgress->hide();
    AbortButton->hide();
    BugLabel->hide();
    Subtitle->hide();
    Title->setText(QStringLiteral("Closing process..."));
}

// The base class is not called, so no key reaches the dialog's own handling. Escape is instead
// asked for by ProgressPercent and ProgressPoll.
void TpWait::keyPressEvent(QKeyEvent*) {
    QApplication::beep();
}

void TpWait::reject() {
    // No close box and no Escape shortcut: only Abort stops the work.
}

void TpWait::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps the logo's right edge 7 pixels inside the window: a width of 264 puts it at x = 116,
    // and 116 + 141 = 257.
    if (logo)
        logo->setGeometry(width() - 148, SubProgress->y() + SubProgress->height() + 4, 141, 138);
}

// ---- passive wait

TPassiveWait::TPassiveWait() {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("PassiveWait"));
    resize(242, 33);
    Panel1 = new QLabel(this);
    Panel1->setGeometry(0, 0, 242, 33);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAlignment(Qt::AlignCenter);
    // Without this the highlight colour set in the palette below might not be painted behind the
    // text.
    Panel1->setAutoFillBackground(true);
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, platform::QColorOf(UiHighlights[0]));
    Panel1->setPalette(palette);
    move((platform::ScreenWidth() - width()) / 2, (platform::ScreenHeight() - height()) / 2);
}

// ---- routines

TpWait* ProgressWindow() {
    return g_wait.data();
}

TPassiveWait* PassiveWaitWindow() {
    return g_passive.data();
}

bool ProgressStart(QWidget* owner, const std::string& title, int steps) {
    return ProgressStartEx(owner, title, steps, false, false);
}

// The sign of `steps` decides about the owner: 3 gives three steps and ignores the owner, -3 gives
// three steps and attaches the window to it. An existing window is reused, with its texts, bars
// and step counters set back. The answer is false once the work is to be aborted.
bool ProgressStartEx(QWidget* owner, const std::string& title, int steps, bool hideAbort,
                     bool hideIndicator) {
    if (steps > 0)
        owner = nullptr;
    steps = std::abs(steps);
    if (!g_wait) {
        // An Escape pressed before the work began (to close a menu or a dialog) is no abort of
        // it; one held down still is.
        EscapePressed();
        g_wait = new TpWait();
        TpWait& made = *g_wait;
        // The logo is added before ScaleControl so that it is already a child of the window when
        // the window is scaled.
        made.logo = new TwaitLogo(&made);
        ScaleControl(&made);
        made.logo->move(ScaledPixels(made.width() - 146),
                        made.SubProgress->y() + made.SubProgress->height() + 4);
    }
    TpWait& wait = *g_wait;
    wait.Title->setText(QString::fromStdString(title));
    wait.step = 0;
    if (hideAbort)
        wait.AbortButton->hide();
    if (hideIndicator)
        wait.indicator->hide();
    // Copied after the scaling, so the drawn bars take the scaled places.
    wait.Progress1->setGeometry(wait.ProgressBar->geometry());
    wait.subProgress1->setGeometry(wait.SubProgress->geometry());
    // -1 means nothing shown yet: the box paints its frame alone, and the first percentage from 0
    // up differs from it and causes a repaint.
    wait.Progress1->tag = -1;
    wait.subProgress1->tag = -1;
    if (steps < 1) {
        wait.subProgress1->hide();
        wait.Subtitle->hide();
        wait.BugLabel->hide();
    }
    wait.SubProgress->hide();
    // The flags are passed along because setParent would otherwise make the dialog a plain child
    // inside the owner. Changing the parent also hides the window, so this has to come before
    // show(). From here on the owner deletes it too.
    if (owner && wait.parentWidget() != owner)
        wait.setParent(owner, wait.windowFlags());
    wait.Subtitle->clear();
    wait.BugLabel->clear();
    wait.steps = steps;
    wait.parts = 1;
    wait.part = 0;
    CentreOnScreen(&wait, wait.width(), wait.height());
    wait.show();
    wait.raise();
    wait.AbortButton->update();
    wait.Title->update();
    wait.Subtitle->update();
    wait.indicator->hide();
    wait.AbortButton->setGeometry(2, wait.height() - ScaledPixels(25), ScaledPixels(100), ScaledPixels(22));
    wait.AbortButton->setText(QStringLiteral("Abort"));
    wait.Animate();
    return ProgressPercent(1);
}

// Moves on to the next step and drops any division into parts. Like the other routines it answers
// true without a window, so the same work can run with no display.
bool ProgressTitle(const std::string& text) {
    if (!g_wait)
        return true;
    TpWait& wait = *g_wait;
    ++wait.step;
    wait.Title->setText(QString::fromStdString(text));
    wait.Subtitle->clear();
    wait.BugLabel->clear();
    wait.parts = 1;
    wait.part = 0;
    wait.update();
    wait.Animate();
    return !wait.aborted;
}

// Numbers a stage by its part, with a letter from the second stage on: part 1 of 3 gives "2: " for
// counter 0 and "2b: " for counter 2. Undivided work gets no prefix.
static std::string StagePrefix(int parts, int part, int stageCounter) {
    if (parts <= 1)
        return {};
    std::string prefix = std::to_string(part + 1);
    if (stageCounter >= 1)
        prefix += static_cast<char>('a' + stageCounter - 1);
    return prefix + ": ";
}

bool ProgressStage(const std::string& text) {
    if (!g_wait)
        return true;
    TpWait& wait = *g_wait;
    const std::string shown = StagePrefix(wait.parts, wait.part, wait.stageCounter) + text;
    // Raised after the prefix is built, so the first stage of a part carries no letter.
    // ProgressSetPart sets it back to 0.
    ++wait.stageCounter;
    wait.BugLabel->clear();
    wait.Progress1->show();
    wait.subProgress1->show();
    wait.Subtitle->setText(QString::fromStdString(shown + " ..."));
    return !wait.aborted;
}

static int OverallPercent(int steps, int step, int parts, int part, double percentage) {
    // A job started with no steps still has its one running step.
    const double stepShare = 100.0 / (steps < 1 ? 1 : steps);
    double done = 0;
    if (parts > 1)
        done = step + (part + percentage / 100) / parts;
    else
        done = step + percentage / 100;
    return static_cast<int>(std::lround(stepShare * done));
}

// Updates both bars and lets waiting events run, which is how a click on Abort gets through during
// a long loop. The answer is false when the work should stop; callers have to check it.
bool ProgressPercent(double percentage) {
    if (!g_wait)
        return true;
    if (percentage > 100)
        percentage = 100;
    TpWait& wait = *g_wait;
    wait.percent = percentage;
    if (wait.aborted) {
        wait.Animate();
    } else {
        wait.Progress1->show();
        const int overall = OverallPercent(wait.steps, wait.step, wait.parts, wait.part, percentage);
        // Bars are repainted only when the whole number changes, since loops may call this far
        // more often than that.
        if (overall != wait.Progress1->tag) {
            wait.Progress1->tag = overall;
            wait.Progress1->update();
        }
        if (wait.subProgress1->isHidden() && wait.steps > 1)
            wait.subProgress1->show();
        const int rounded = static_cast<int>(std::lround(percentage));
        if (rounded != wait.subProgress1->tag) {
            wait.subProgress1->tag = rounded;
            wait.subProgress1->update();
        }
        wait.Animate();
        ProcessPendingMessages();
        // After a deletion the reference `wait` is dangling, which is why the code below goes
        // through g_wait again.
        if (!g_wait)
            return true; // closed while its messages were handled
    }
    if (EscapePressed())
        g_wait->aborted = true;
    return !g_wait->aborted;
}

bool ProgressFraction(double done, double total) {
    // Avoids a division by zero: 0 of 0 gives 0 per cent, and 5 of 0 gives 500, which
    // ProgressPercent cuts to 100.
    if (total <= 0)
        total = 1;
    return ProgressPercent(done / total * 100);
}

// A lighter check for tight loops: it animates and looks for Escape, but leaves the bars alone and
// does not call ProcessPendingMessages as ProgressPercent does.
bool ProgressPoll() {
    if (!g_wait)
        return true;
    g_wait->Animate();
    if (EscapePressed())
        g_wait->aborted = true;
    return !g_wait->aborted;
}

// Just stores the numbers; the bars follow at the next ProgressPercent. `step` counts from 0.
bool ProgressSetStage(int step, int steps) {
    if (!g_wait)
        return true;
    g_wait->step = step;
    g_wait->steps = steps;
    return !g_wait->aborted;
}

bool ProgressSetParts(int n) {
    if (!g_wait)
        return true;
    g_wait->parts = n;
    return !g_wait->aborted;
}

// `n` counts from 0, while StagePrefix shows it plus one. The stage letters start afresh with each
// part.
bool ProgressSetPart(int n) {
    if (!g_wait)
        return true;
    g_wait->part = n;
    g_wait->stageCounter = 0;
    return !g_wait->aborted;
}

// The window and its counters are kept, so ProgressShow can carry on where the work was;
// ProgressClose is what deletes it.
bool ProgressHide() {
    if (!g_wait)
        return true;
    g_wait->hide();
    return !g_wait->aborted;
}

bool ProgressShow() {
    if (!g_wait)
        return true;
    g_wait->show();
    return !g_wait->aborted;
}

// Closes one window per call, the passive one first, so a passive wait opened during a progress
// run can end without closing the progress window. The override cursors are all dropped in either
// case, even when no window is open.
void ProgressClose() {
    if (g_passive)
        delete g_passive.data();
    else if (g_wait)
        delete g_wait.data();
    RestoreArrow();
}

void PassiveWaitStart(const std::string& message) {
    if (!g_passive)
        g_passive = new TPassiveWait();
    g_passive->Panel1->setText(QString::fromStdString(message + "..."));
    g_passive->show();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the new window a chance to paint before the caller starts work that blocks the event
    // loop.
    ProcessPendingMessages();
}

void SetMyProgressBar(TmyProgressBar* strip) {
    g_strip = strip;
}

TmyProgressBar* MyProgressBar() {
    return g_strip.data();
}

void ProgressBarPosition(double percentage) {
    if (g_strip)
        g_strip->SetPosition(std::round(percentage));
}

// ---- status strip

TmyProgressBar::TmyProgressBar(QWidget* parent) : QFrame(parent) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(8);
    setFont(font);
}

// The strip is drawn into a picture that paintEvent merely copies, so a resize must carry the old
// drawing over. New area gets the window colour; a smaller size cuts the drawing off.
void TmyProgressBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    QImage grown(size(), QImage::Format_RGB32);
    grown.fill(palette().window().color());
    if (!m_picture.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(0, 0, m_picture);
    }
    m_picture = grown;
}

void TmyProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawImage(0, 0, m_picture);
}

void TmyProgressBar::Start(const std::string& caption) {
    if (m_companion) {
        // Remembered so that Finish can put the companion back as it was; Start therefore has to
        // come before Finish.
        m_companionWasVisible = m_companion->isVisible();
        m_companion->hide();
    }
    m_position = 0;
    m_passes = 1;
    m_finishedPasses = 0;
    m_animation = 0;
    m_picture = QImage(size(), QImage::Format_RGB32);
    m_picture.fill(palette().window().color());
    const int w = width();
    const int middle = w / 2;
    QPainter painter(&m_picture);
    // The track fills the right half and the caption the left. The corners are inclusive: a width
    // of 200 gives x from 100 to 197.
    painter.fillRect(QRect(QPoint(middle, 2), QPoint(w - 3, height() - 3)), Qt::black);
    painter.setFont(font());
    painter.setPen(palette().windowText().color());
    painter.drawText(QRect(0, 0, middle - 5, height()), Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(caption));
    painter.end();
    update();
}

void TmyProgressBar::SetPosition(double percentage) {
    const int position =
        static_cast<int>(std::lround((percentage / m_passes + m_finishedPasses) * (1.0 / m_passes)));
    // Redrawn about every 3 per cent only.
    if (position / 3 == m_position / 3 || m_picture.isNull())
        return;
    m_position = position;
    const int w = width();
    const int h = height();
    const int middle = w / 2;
    // Offset of the runner from the middle, with its 24 pixels of width added to the run so that
    // it enters and leaves completely. For w = 200, position 0 gives -24, 50 gives 61 - 24 = 37,
    // and 100 gives 98, just past the track.
    const int b = static_cast<int>(std::lround((w / 2.0 - 2 + 24) * position / 100)) - 24;
    QPainter painter(&m_picture);
    // Clips to the right half, because at low positions the runner starts left of the middle and
    // would be drawn over the caption.
    painter.setClipRect(QRect(middle, 0, w - middle, h));
    painter.fillRect(QRect(QPoint(middle, 2), QPoint(middle + b - 1, h - 3)), Qt::black);
    painter.drawImage(middle + b, 2, WaitPicture(m_animation % 2 == 1 ? "RUNNING" : "RUNNING2"));
    ++m_animation;
    painter.end();
    update();
}

void TmyProgressBar::Finish() {
    ++m_finishedPasses;
    if (m_companion)
        m_companion->setVisible(m_companionWasVisible);
}
