// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nStep.h"

#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nKTdlg.h"
#include "base/nScale.h"
#include "base/nTypes_colours.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "platform/MessageService.h"
#include "render/nGobFast.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Runs a wizard in one form, showing one page's frame at a time and a preview after the last.
// `ShowStep` stores the size of a sizeable page as it leaves it, then fits the form to the new
// page; `LayControls` places the controls from the form's size and keeps the preview bitmap as
// large as the container. The preview methods draw into that bitmap, and the preview area paints
// it. Quit, Escape and closing the window all pass through `CloseWith`, where a question to the
// user can hold the form open.
constexpr int kTrayHeight = 35;
constexpr int kContainerTop = 25;
// Measured from the form's bottom: the tray takes 35 of these 60 pixels, which leaves 25 free
// between container and tray.
constexpr int kContainerBottomGap = 60;
// Equal to the 25 that `TopOffset` returns once a help document is set; the two must change
// together or the tabs overlap the step label.
constexpr int kTabsHeight = 25;

// The preview area paints the wizard's preview bitmap at its top-left corner.
class TpreviewArea : public QWidget {
public:
    TpreviewArea(Tstep& step, QWidget* parent) : QWidget(parent), m_step(step) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_step.PreviewBitmap);
    }

private:
    Tstep& m_step;
};

// Clicks and key presses are delivered too, not only repaints, so a handler of the form can run
// before the caller continues.
void LetPendingMessagesRun() {
    QCoreApplication::processEvents();
}

} // namespace

Tstep::Tstep(QWidget* owner, const std::string& helpName) : QDialog(owner) {
    setWindowTitle("Kartolo");
    resize(400, 300);
    Tabs = new QTabBar(this);
    Tabs->addTab("Process");
    Tabs->addTab("Help");
    Tabs->hide();
    // Connected after the tabs are added, because adding the first tab already emits
    // `currentChanged`, and `TabsChange` would then use controls that are still null.
    QObject::connect(Tabs, &QTabBar::currentChanged, this, [this](int tab) { TabsChange(tab); });
    StepLabel = new QLabel(this);
    Container = new QFrame(this);
    PreviewArea = new TpreviewArea(*this, Container);
    PreviewArea->hide();
    HelpView = new QLabel(this);
    HelpView->setWordWrap(true);
    HelpView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HelpView->hide();

    Tray = new QWidget(this);
    EscapeLabel = new QLabel("Press \"Escape\" to abort", Tray);
    EscapeLabel->hide();
    QuitButton = new QPushButton("Quit", Tray);
    PrevButton = new QPushButton("<<< Previous step", Tray);
    NextButton = new QPushButton("Next step >>>", Tray);
    QFont bold = NextButton->font();
    bold.setBold(true);
    NextButton->setFont(bold);
    NextButton->installEventFilter(this);
    ProgressBar = new QProgressBar(Tray);
    ProgressBar->setRange(0, 100);
    ProgressBar->hide();
    QObject::connect(QuitButton, &QPushButton::clicked, this, [this] { QuitButtonClick(); });
    QObject::connect(PrevButton, &QPushButton::clicked, this, [this] { PrevButtonClick(); });
    QObject::connect(NextButton, &QPushButton::clicked, this, [this] { NextButtonClick(); });
    if (!helpName.empty())
        SetHelpDocument(helpName + ".lfn");
    // All controls must exist by now, since the layout places each of them. The call is explicit
    // because Qt delays the resize event of a form that is not yet visible.
    LayControls();
}

Tstep::~Tstep() = default;

bool Tstep::SetHelpDocument(const std::string& path) {
    std::string found;
    std::error_code error;
    if (path.find(':') == std::string::npos) {
        for (const std::string& candidate : {BaseFolder + path, BaseFolder + "help/" + path}) {
            if (FileIsThere(candidate)) {
                found = candidate;
                break;
            }
        }
    }
    // Reached by paths with a ":" and by those not found in either folder; a relative path is then
    // tried against the working directory.
    if (found.empty() && !path.empty() && FileIsThere(path))
        found = path;
    if (found.empty())
        return false;
    // Taken before the path is stored: only the first document changes `TopOffset` from 0 to 25,
    // so only then must the controls move down.
    const bool first = m_helpDocument.empty();
    m_helpDocument = found;
    HelpView->setText(QString::fromStdString("Help document: " + FileNameOf(found)));
    Tabs->show();
    if (first)
        LayControls();
    return true;
}

int Tstep::AddPage(QWidget* frame, bool sizeable, const std::string& caption) {
    return InsertPage(PageCount(), frame, caption, sizeable);
}

int Tstep::InsertPage(int index, QWidget* frame, const std::string& caption, bool sizeable) {
    index = std::clamp(index, 0, PageCount());
    // Scaling comes before the width and height are read below, so the page stores the scaled
    // size. The 2 added there leaves a one-pixel margin on each side of a frame placed at (1, 1).
    ScaleControl(frame);
    frame->setParent(Container);
    frame->move(1, 1);
    frame->hide();
    TstepPage page;
    page.frame = frame;
    page.sizeable = sizeable;
    page.width = frame->width() + 2;
    page.height = frame->height() + 2;
    page.caption = caption;
    // With page 2 showing, index 1 inserts before it and the current number becomes 3; index 2
    // inserts behind it and the number stays 2.
    m_pages.insert(m_pages.begin() + index, page);
    // A page put before the one showing moves it one place up.
    if (m_current > index)
        ++m_current;
    return index + 1;
}

// The stored flag is applied when `ShowStep` brings the page up, but the button follows at once,
// whichever page is named. A number outside the pages, such as that of the preview step, sets the
// button alone.
void Tstep::SetNextEnabled(int page, bool flag) {
    if (page >= 1 && page <= PageCount())
        m_pages[static_cast<size_t>(page - 1)].nextEnabled = flag;
    NextButton->setEnabled(flag);
}

// `setFixedSize` pins both limits to the present size, so the form must already have its final
// size when a page is not sizeable.
void Tstep::SetSizeableBorder(bool sizeable) {
    if (sizeable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setSizeGripEnabled(true);
    } else {
        setSizeGripEnabled(false);
        setFixedSize(size());
    }
}

void Tstep::ShowStep(int n) {
    n = std::max(n, 1);
    if (m_current >= 1 && m_current <= PageCount()) {
        TstepPage& showing = m_pages[static_cast<size_t>(m_current - 1)];
        // Read before the new page resizes the form, so that coming back restores the size the
        // user gave this page.
        if (showing.sizeable) {
            showing.width = Container->width();
            showing.height = Container->height();
        }
        showing.frame->hide();
    }
    m_current = n;
    PrevButton->setEnabled(n > 1);
    // The preview step keeps the form's size and the button's enabled state from the page before
    // it.
    if (n > PageCount()) {
        StepLabel->setText(QString::fromStdString("Preview " + FileNameOf(TargetName)));
        NextButton->setText("Confirm save");
        PreviewArea->show();
        PreviewArea->raise();
    } else {
        const TstepPage& page = m_pages[static_cast<size_t>(n - 1)];
        StepLabel->setText(QString::fromStdString("Step " + std::to_string(n) + " of " +
                                                  std::to_string(PageCount()) + ": " + page.caption));
        NextButton->setText(n == PageCount() ? "Finish" : "Next step >>>");
        // What the form needs beyond the container. Without help tabs the height is 25 + 60 = 85,
        // so a page 200 high gives a form 285 high.
        const int chromeHeight = height() - Container->height();
        const int chromeWidth = width() - Container->width();
        // A page of fixed size leaves both limits pinned, and `resize` would be held to them
        // unless they are lifted first.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(page.width + chromeWidth, page.height + chromeHeight);
        // Laid out directly, as the resize event comes late on a hidden form and not at all when
        // the size is unchanged.
        LayControls();
        SetSizeableBorder(page.sizeable);
        if (const QScreen* screen =
                this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
        }
        page.frame->show();
        NextButton->setEnabled(page.nextEnabled);
        PreviewArea->hide();
    }
    LetPendingMessagesRun();
    QFont bold = NextButton->font();
    bold.setBold(true);
    NextButton->setFont(bold);
}

int Tstep::Run() {
    ShowStep(1);
    return exec();
}

void Tstep::PrevButtonClick() {
    if (m_current > 1)
        ShowStep(m_current - 1);
}

void Tstep::NextButtonClick() {
    NextStep();
}

void Tstep::QuitButtonClick() {
    setSizeGripEnabled(false);
    CloseWith(mrAbort);
}

bool Tstep::FormCloseQuery(int result) {
    if (result == mrOk || result == mrYes)
        return true;
    // A form without pages has 0 >= 0, so the second test keeps it from counting as at its end.
    // The preview step, one beyond the page count, does count.
    const bool atEnd = m_current >= PageCount() && PageCount() > 0;
    if (!atEnd || !NextButton->isEnabled())
        return true;
    platform::MessageBoxRequest request;
    request.caption = "Kartolo";
    request.text = "Abandon operation";
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    return platform::ShowMessageBox(request) == platform::AnswerYes;
}

void Tstep::CloseWith(int result) {
    if (FormCloseQuery(result))
        done(result);
}

// `QDialog::reject` is not called: when the query refuses, the dialog stays visible and Qt ignores
// the close.
void Tstep::reject() {
    CloseWith(mrCancel); // the window closed or Escape pressed
}

void Tstep::TabsChange(int tab) {
    const bool process = tab == 0;
    StepLabel->setVisible(process);
    Container->setVisible(process);
    Tray->setVisible(process);
    HelpView->setVisible(!process);
}

// The larger ratio is used so that the whole extent fits, centred. For x 0 to 1000 and y 0 to 500
// on 400 x 215 pixels the ratios are 2.5 and about 2.33, so the scale is 2.5, the left 0 and the
// top 250 + 268.75 = 518.75. Ground y grows upwards, hence the plus. An extent of no size gets
// scale 1.
void Tstep::StartPreview(double xMin, double yMin, double xMax, double yMax) {
    const int width = std::max(1, PreviewBitmap.width());
    const int height = std::max(1, PreviewBitmap.height());
    double scale = std::max((xMax - xMin) / width, (yMax - yMin) / height);
    if (scale == 0 || !std::isfinite(scale))
        scale = 1;
    PreviewScale = scale;
    PreviewLeft = (xMin + xMax) / 2 - width * scale / 2;
    PreviewTop = (yMin + yMax) / 2 + height * scale / 2;
    PreviewBitmap.fill(Qt::white);
    ProgressBar->show();
    EscapeLabel->show();
    LetPendingMessagesRun();
}

void Tstep::DrawPreviewObject(const gobRec& object) {
    if (PreviewBitmap.isNull())
        return;
    {
        platform::PainterCanvas canvas(&PreviewBitmap);
        platform::BrushSpec brush;
        brush.colour = UiLightGrey;
        canvas.SelectBrush(brush);
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        // Objects drawn over each other darken where they overlap rather than hide each other.
        canvas.SetMixMode(platform::MixMaskPen);
        DrawObjectFast(canvas, object, PreviewLeft, PreviewTop, PreviewScale);
    }
    PreviewArea->update();
}

void Tstep::ShowPreviewBitmap(const QImage& bitmap) {
    if (bitmap.isNull() || PreviewBitmap.isNull())
        return;
    // The smaller ratio keeps the proportions: 800 x 400 into 400 x 215 gives 0.5, so 400 x 200
    // drawn at (0, 7). The strips left over keep what they held.
    const double scale = std::min(static_cast<double>(PreviewBitmap.width()) / bitmap.width(),
                                  static_cast<double>(PreviewBitmap.height()) / bitmap.height());
    const int width = static_cast<int>(std::lround(bitmap.width() * scale));
    const int height = static_cast<int>(std::lround(bitmap.height() * scale));
    const int left = (PreviewBitmap.width() - width) / 2;
    const int top = (PreviewBitmap.height() - height) / 2;
    {
        QPainter painter(&PreviewBitmap);
        painter.drawImage(QRect(left, top, width, height), bitmap);
    }
    PreviewArea->update();
}

void Tstep::BeginBusy() {
    QuitButton->hide();
    PrevButton->hide();
    NextButton->hide();
    EscapeLabel->setText("Determining bounding box...");
    EscapeLabel->show();
    ProgressBar->setValue(0);
    ProgressBar->show();
    // Without this the work could start before the hidden buttons and the bar are repainted.
    LetPendingMessagesRun();
}

void Tstep::SetProgress(double percent) {
    ProgressBar->setValue(static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0))));
}

// 30 of 120 gives 25; a total of 0 or less leaves the bar where it is, which avoids the division.
void Tstep::SetProgressOf(int64_t done, int64_t total) {
    if (total > 0)
        SetProgress(static_cast<double>(done) / static_cast<double>(total) * 100);
}

void Tstep::EndBusy() {
    ProgressBar->hide();
    EscapeLabel->hide();
    // `BeginBusy` replaced this text, and `StartPreview` shows the label without setting it.
    EscapeLabel->setText("Press \"Escape\" to abort");
    QuitButton->show();
    PrevButton->show();
    NextButton->show();
}

void Tstep::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayControls();
}

void Tstep::LayControls() {
    const int top = TopOffset();
    const int formWidth = width();
    const int formHeight = height();
    Tabs->setGeometry(0, 0, formWidth, kTabsHeight);
    StepLabel->setGeometry(8, top + 4, std::max(0, formWidth - 16), 18);
    Container->setGeometry(0, kContainerTop + top, formWidth,
                           std::max(0, formHeight - kContainerTop - top - kContainerBottomGap));
    HelpView->setGeometry(8, kTabsHeight + 4, std::max(0, formWidth - 16),
                          std::max(0, formHeight - kTabsHeight - 8));
    // Placed in the container's own coordinates, and after the container, whose new size it takes.
    PreviewArea->setGeometry(0, 0, Container->width(), Container->height());
    Tray->setGeometry(0, formHeight - kTrayHeight, formWidth, kTrayHeight);
    const int buttonTop = 5;
    const int buttonHeight = 25;
    NextButton->setGeometry(formWidth - 128, buttonTop, 120, buttonHeight);
    PrevButton->setGeometry(formWidth - 256, buttonTop, 120, buttonHeight);
    QuitButton->setGeometry(8, buttonTop, 75, buttonHeight);
    // Covers the place of the previous and next buttons, up to the same right edge, so the bar and
    // those buttons are shown in turn.
    ProgressBar->setGeometry(formWidth - 256, buttonTop + 4, 248, buttonHeight - 8);
    EscapeLabel->setGeometry(90, buttonTop, std::max(0, formWidth - 350), buttonHeight);
    const QSize previewSize(std::max(1, Container->width()), std::max(1, Container->height()));
    // A new size discards whatever was drawn, so a preview has to be drawn again after it. The
    // fill is needed because a new `QImage` starts with undefined pixels.
    if (PreviewBitmap.size() != previewSize) {
        PreviewBitmap = QImage(previewSize, QImage::Format_RGB32);
        PreviewBitmap.fill(Qt::white);
    }
}

// The key press is reported and then passed on to the base class rather than swallowed, so the
// button can still act on it.
bool Tstep::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NextButton && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        int shift = 0;
        if (key->modifiers() & Qt::ShiftModifier)
            shift |= ssShift;
        if (key->modifiers() & Qt::ControlModifier)
            shift |= ssCtrl;
        if (key->modifiers() & Qt::AltModifier)
            shift |= ssAlt;
        ScreenGrabKey(NextButton, key->key(), shift);
    }
    return QDialog::eventFilter(watched, event);
}
