// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nKTdlg.h"

#include "base/nCursors.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "platform/Screen.h"
#include "platform/WindowMessages.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

// Builds the shell of a modal dialog and runs its life from construction to close. The constructor
// lays out a content frame and a button row at designed coordinates, scales them and records the
// scaled bounds as anchors. PlaceFrame then resizes the window round the caller's frame, and
// ApplyAnchors moves or stretches the controls by the difference from the recorded size. Clicks on
// the three buttons go through ButtonClicked, which stores the button's result, runs the handler
// and closes the dialog unless the result is back at none. Scaling must come before the anchors
// are recorded, and recording before a resize.
std::string OkCaption = "OK";
std::string CancelCaption = "Cancel";

namespace {

constexpr int kDesignedClientWidth = 315;
constexpr int kDesignedClientHeight = 200;
// Buttons carry their result as a Qt dynamic property under this name. A button without the
// property reads as 0, which is mrNone, so it leaves the dialog open.
constexpr const char* kModalResultProperty = "modalResult";

// The paint box that shows the program's caption picture (the about box shows it).
class CaptionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage bitmap = CaptionBitmap();
        QPainter painter(this);
        // At scale 1 the picture is copied pixel for pixel, so it stays sharp; other scales need
        // resampling.
        if (ScreenScalingFactor == 1.0) {
            painter.drawImage(0, 2, bitmap);
            return;
        }
        // At scale 1.5 the 236 x 21 picture becomes 354 x 32, since lround takes 31.5 up. The top
        // offset of 2 is not scaled.
        const QRect target(0, 2, static_cast<int>(std::lround(bitmap.width() * ScreenScalingFactor)),
                           static_cast<int>(std::lround(bitmap.height() * ScreenScalingFactor)));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, bitmap);
    }
};

QPushButton* MakeButton(QWidget* parent, const QString& caption, const QRect& bounds) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(bounds);
    // Qt makes buttons inside a dialog auto-default, so the focused one would take over Enter.
    // With this off, Enter stays with the button marked as default, OKBut.
    button->setAutoDefault(false);
    return button;
}

} // namespace

QImage CaptionBitmap() {
    QImage bitmap(236, 21, QImage::Format_RGB32);
    bitmap.fill(QColor(220, 220, 220));
    QPainter painter(&bitmap);
    QLinearGradient band(0, 0, bitmap.width(), 0);
    band.setColorAt(0, QColor(0, 0, 128));
    band.setColorAt(1, QColor(172, 200, 234));
    painter.fillRect(QRect(0, 0, bitmap.width(), bitmap.height()), band);
    QFont font(QString::fromStdString(InterfaceFaceName));
    // A pixel size, not a point size, keeps the text within the 21 rows whatever the screen's
    // resolution.
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(6, 0, bitmap.width() - 6, bitmap.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Kartolo"));
    return bitmap;
}

TKTdlg::TKTdlg(QWidget* owner) {
    const platform::WindowId mainForm = MainFormWindow();
    if (mainForm != 0 && platform::IsWindow(mainForm))
        SendCommand(DialogOpeningCommand, 0);

    // The base class was built without a parent, so the main form gets its command before the
    // dialog belongs to its owner. Qt::Dialog keeps it a window of its own despite the parent.
    setParent(owner, Qt::Dialog);
    setObjectName(QStringLiteral("KTdlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    setModal(true);
    QFont font(QString::fromStdString(InterfaceFaceName));
    SetFontHeight(font, -11);
    setFont(font);
    // paintEvent draws the background and the frame itself.
    setAutoFillBackground(false);
    resize(kDesignedClientWidth, kDesignedClientHeight);

    Container = new QFrame(this);
    Container->setObjectName(QStringLiteral("Container"));
    Container->setGeometry(2, 2, 311, 168);
    OKBut = MakeButton(this, QStringLiteral("OK"), QRect(240, 172, 73, 25));
    OKBut->setObjectName(QStringLiteral("OKBut"));
    OKBut->setDefault(true);
    SetButtonModalResult(OKBut, mrOk);
    CancelBut = MakeButton(this, QStringLiteral("Cancel"), QRect(164, 172, 73, 25));
    CancelBut->setObjectName(QStringLiteral("CancelBut"));
    SetButtonModalResult(CancelBut, mrCancel);
    rightBut = MakeButton(this, QStringLiteral("rightBut"), QRect(2, 172, 73, 25));
    rightBut->setObjectName(QStringLiteral("rightBut"));
    rightBut->hide();
    // captionBox and rightBut share the left end of the button row, so both start hidden.
    captionBox = new CaptionBox(this);
    captionBox->setObjectName(QStringLiteral("captionBox"));
    captionBox->setGeometry(0, 172, 236, 25);
    captionBox->hide();
    setTabOrder(Container, OKBut);
    setTabOrder(OKBut, CancelBut);
    setTabOrder(CancelBut, rightBut);

    // The clicks go through ButtonClicked rather than straight to the handlers, so that the result
    // is set before and acted on after each of them.
    QObject::connect(OKBut, &QPushButton::clicked, this,
                     [this] { ButtonClicked(OKBut, &TKTdlg::OKButClick); });
    QObject::connect(CancelBut, &QPushButton::clicked, this,
                     [this] { ButtonClicked(CancelBut, &TKTdlg::CancelButClick); });
    QObject::connect(rightBut, &QPushButton::clicked, this,
                     [this] { ButtonClicked(rightBut, &TKTdlg::rightButClick); });

    OKBut->setText(QString::fromStdString(OkCaption));
    CancelBut->setText(QString::fromStdString(CancelCaption));
    FrameColour = BaseBlue;
    // Scaled before the size is fixed: a fixed form keeps its designed size however it is
    // resized, and its anchored controls would be placed for the wrong size.
    ScaleControl(this);
    SetSizeable(false);
    AnchorControls();
    setFixedSize(size());
}

TKTdlg::~TKTdlg() = default;

void TKTdlg::SetButtonModalResult(QPushButton* button, int result) {
    if (button)
        button->setProperty(kModalResultProperty, result);
}

int TKTdlg::ButtonModalResult(const QPushButton* button) {
    return button ? button->property(kModalResultProperty).toInt() : mrNone;
}

// While a button handler runs the result is just stored, and ButtonClicked closes the dialog
// afterwards. Closing here as well would call done twice.
void TKTdlg::SetModalResult(int result) {
    m_modalResult = result;
    if (result != mrNone && !m_inButtonHandler)
        done(result);
}

void TKTdlg::ButtonClicked(QPushButton* button, void (TKTdlg::*handler)()) {
    // As with a button that carries a modal result, the result is set before the handler runs;
    // the handler may take it back.
    m_modalResult = ButtonModalResult(button);
    m_inButtonHandler = true;
    (this->*handler)();
    m_inButtonHandler = false;
    // An OnOK handler that rejects the input leaves mrNone here, and the dialog stays open for
    // another try.
    if (m_modalResult != mrNone)
        done(m_modalResult);
}

// Without OnOK the mrOk stored by ButtonClicked stands. With it the result is cleared first, so
// the handler has to accept explicitly.
void TKTdlg::OKButClick() {
    if (!OnOK)
        return;
    m_modalResult = mrNone;
    OnOK(OKBut);
}

void TKTdlg::CancelButClick() {
    if (OnCancel)
        OnCancel(*this);
    // Set after OnCancel, so a result stored by that handler is overwritten and cannot keep the
    // dialog open.
    m_modalResult = ButtonModalResult(CancelBut);
}

void TKTdlg::rightButClick() {
    if (OnRight)
        OnRight(rightBut);
}

void TKTdlg::reject() {
    // The window's close box: closes with Cancel without running the Cancel button.
    m_modalResult = mrCancel;
    done(mrCancel);
}

// At scale 1 a 400 x 300 frame gives a 404 x 335 dialog. Against the designed 315 x 200 that is 89
// wider and 135 higher, so Container grows from 311 x 168 to 400 x 303.
void TKTdlg::PlaceFrame(QWidget* frame) {
    if (!frame)
        return;
    MarkAsFrame(frame); // a frame placed again is not scaled twice
    ScaleControl(frame);
    frame->setParent(Container);
    const int width = frame->width();
    const int height = frame->height();
    const int buttonRow = static_cast<int>(std::lround(31 * ScreenScalingFactor));
    // A fixed-size dialog has equal minimum and maximum sizes, which would hold back the resize
    // below. The limits are fixed again at the end.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(width + 4, buttonRow + height + 4);
    ApplyAnchors(); // a hidden window gets its resize event only when shown
    // The outer size, with borders and caption, which RefitFrame needs for centring.
    FittedWidth = width + 4 + 2 * BorderWidth;
    FittedHeight = buttonRow + height + 4 + BorderWidth + SystemCaptionHeight;
    HostedFrame = frame;
    // Moving a widget to a new parent hides it, so it has to be shown again.
    frame->show();
    if (!Sizeable)
        setFixedSize(size());
}

void TKTdlg::RefitFrame() {
    if (!HostedFrame)
        return;
    PlaceFrame(HostedFrame);
    CentreOnScreen(this, FittedWidth, FittedHeight);
}

void TKTdlg::SetSizeable(bool flag) {
    Sizeable = flag;
    // Read before setWindowFlags, which hides the window; a visible dialog is shown again at the
    // end.
    const bool wasVisible = isVisible();
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (!flag)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
    if (flag) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
    if (wasVisible)
        show();
}

void TKTdlg::AnchorControls() {
    // Must run after scaling: these bounds are the base for the later layouts.
    m_designedClient = size();
    m_anchored = {
        {Container, true, true, true, true, Container->geometry()},
        {OKBut, false, false, true, true, OKBut->geometry()},
        {CancelBut, false, false, true, true, CancelBut->geometry()},
        {rightBut, true, false, false, true, rightBut->geometry()},
        {captionBox, true, false, true, true, captionBox->geometry()},
    };
}

void TKTdlg::ApplyAnchors() {
    const int dx = width() - m_designedClient.width();
    const int dy = height() - m_designedClient.height();
    for (const Anchored& anchored : m_anchored) {
        // Starts from the recorded bounds rather than the current ones, so repeated calls do not
        // add up. For a dialog 100 wider, Container widens by 100, OKBut moves right by 100 and
        // rightBut stays.
        QRect bounds = anchored.designed;
        if (anchored.right && anchored.left)
            bounds.setWidth(bounds.width() + dx);
        else if (anchored.right)
            bounds.moveLeft(bounds.left() + dx);
        if (anchored.bottom && anchored.top)
            bounds.setHeight(bounds.height() + dy);
        else if (anchored.bottom)
            bounds.moveTop(bounds.top() + dy);
        anchored.control->setGeometry(bounds);
    }
}

void TKTdlg::keyPressEvent(QKeyEvent* event) {
    ScreenGrabKey(this, event->key(), ShiftBits(event->modifiers()));
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape presses the Cancel button, as long as the button can be pressed.
        if (CancelBut->isVisibleTo(this) && CancelBut->isEnabled())
            CancelBut->click();
        // Returns even when Cancel cannot be pressed; otherwise QDialog would turn Escape into
        // reject and close the dialog.
        return;
    }
    QDialog::keyPressEvent(event);
}

void TKTdlg::moveEvent(QMoveEvent* event) {
    if (OnMove)
        OnMove(*this);
    QDialog::moveEvent(event);
}

void TKTdlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The list is empty until AnchorControls has run, so earlier resizes leave the controls alone.
    if (!m_anchored.empty())
        ApplyAnchors();
    // In a fixed dialog the hosted frame keeps its own size; a sizeable one stretches it over
    // Container.
    if (Sizeable && HostedFrame)
        HostedFrame->setGeometry(0, 0, Container->width(), Container->height());
    update();
}

void TKTdlg::paintEvent(QPaintEvent*) {
    platform::PainterCanvas canvas(this);
    PaintFormFrame(canvas, TRect{0, 0, width(), height()}, platform::ButtonFaceColour(), FrameColour,
                   Sizeable);
}
