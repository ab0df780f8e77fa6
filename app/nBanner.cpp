// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nBanner.h"

#include "app/ProgramIcon.h"
#include "app/nScreenConfig.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>

namespace {

// Shows the start-up windows one after another: a logo, a picture and a first-time message. A
// single TBanner class serves all three, set up by the Show functions through defaultLogo1 or
// setFilename and the mode fields. A click or the timer frees the banner and moves the chain on,
// by a posted command or by showing the message directly. One shared reference holds the current
// banner, and making a new one frees the old.
constexpr int32_t kBitmapKind = 3;
constexpr int32_t kJpegKind = 5;
constexpr int32_t kTextKind = 20;
constexpr int kLogoSize = 96;
constexpr int kTextWindowSize = 300;
constexpr int kCheckBoxRoom = 25;
constexpr const char* kProgramVersion = "1.0";

// The QPointer turns null by itself when the banner is destroyed. Until then it may still name a
// banner that is hidden and waiting for deletion.
QPointer<TBanner>& BannerReference() {
    static QPointer<TBanner> banner;
    return banner;
}

QColor LightBlue() {
    // Screens of 256 colours or fewer show the nearest colour of the system palette.
    if (platform::ScreenCapabilities().bitsPerPixel <= 8)
        return QColor(166, 202, 240);
    return QColor(172, 200, 234);
}

// Numbers from 1 to 99 take the caption style, the clearing of the banner and the message file
// from the configuration; other numbers use defaults or the user's preferences.
bool InUserConfiguration1To99() {
    const int number = ScreenConfiguration();
    return number >= 1 && number <= 99;
}

// A file named without a folder counts from the program folder.
std::string FromProgramFolder(const std::string& file) {
    if (file.find(':') != std::string::npos || file.find('/') != std::string::npos)
        return file;
    return BaseFolder + file;
}

void FreeBanner(TBanner* banner);

TBanner* NewBanner() {
    // The old banner may be the one whose click leads here: it goes once control is back in the
    // event loop.
    if (TBanner* old = BannerReference().data())
        FreeBanner(old);
    auto* banner = new TBanner;
    BannerReference() = banner;
    return banner;
}

// This may run twice for one banner, as when a clicked picture leads to the message and NewBanner
// finds it still referenced; the steps bear repeating. Stopping the timer keeps it from posting
// another command before the deletion.
void FreeBanner(TBanner* banner) {
    banner->Timer1.stop();
    banner->hide();
    banner->deleteLater();
}

void ShowAndPump(TBanner* banner) {
    banner->show();
    banner->raise();
    // Lets the banner paint before the caller goes on with its work.
    QCoreApplication::processEvents();
}

} // namespace

TBanner::TBanner() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Kartolo banner");
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);
    Image1 = new QLabel(this);
    // The filter passes clicks on the picture to FormClick; for JpegBox it also does the painting.
    Image1->installEventFilter(this);
    const auto label = [this](QColor colour) {
        auto* made = new QLabel(this);
        QFont face("Arial");
        face.setPixelSize(12);
        made->setFont(face);
        made->setAlignment(Qt::AlignCenter);
        QPalette text = made->palette();
        text.setColor(QPalette::WindowText, colour);
        made->setPalette(text);
        made->hide();
        return made;
    };
    Label1 = label(Qt::black);
    Label2 = label(Qt::gray);
    JpegBox = new QWidget(this);
    JpegBox->hide();
    JpegBox->installEventFilter(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->hide();
    CheckBox1 = new QCheckBox("Do not show this message again", this);
    CheckBox1->hide();
    QObject::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    Timer1.setInterval(kTimerMs);
    // One shot per start; the timer stays idle until a Show function starts it.
    Timer1.setSingleShot(true);
    QObject::connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TBanner::~TBanner() = default;

// Uses the present size, so it must follow the resize. Without a primary screen the position stays
// as it is.
void TBanner::Centre() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TBanner::defaultLogo1() {
    // The program's own logo picture stands for the logo resource.
    const QImage logo = ProgramIconImage(kLogoSize);
    Image1->setPixmap(QPixmap::fromImage(logo));
    Image1->setGeometry(4, 4, logo.width(), logo.height());
    // A 96 x 96 logo gives a window of 104 x 140, with the two text lines at y 104 and 120 and 4
    // pixels left below.
    resize(logo.width() + 8, logo.height() + 44);
    Label1->setGeometry(4, logo.height() + 8, logo.width(), 16);
    Label1->setText("K  A  R  T  O  L  O");
    Label1->show();
    Label2->setGeometry(4, logo.height() + 24, logo.width(), 16);
    Label2->setText(QString("Version: ") + kProgramVersion);
    Label2->show();
    // Makes Timer1Timer go on to the picture banner instead of ending the chain.
    timerTag = 1;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, LightBlue());
    setPalette(colours);
    Centre();
}

// Fills the banner by file type; another type leaves the contents alone and only centres the
// window. firstTimeMode must be set before the call, because the text layout reads it.
void TBanner::setFilename(const std::string& file) {
    fileName = file;
    fileKind = FileTypeOf(file);
    if (fileKind == kBitmapKind) {
        const QImage picture(QString::fromStdString(file));
        Image1->setPixmap(QPixmap::fromImage(picture));
        Image1->setGeometry(0, 0, picture.width(), picture.height());
        resize(picture.size());
    } else if (fileKind == kJpegKind) {
        Image1->hide();
        // Kept as an image, since JpegBoxPaint draws it at each paint with the caption on top. A
        // bitmap goes into the label instead and gets no caption.
        jpegPicture = QImage(QString::fromStdString(file));
        resize(jpegPicture.size());
        JpegBox->setGeometry(0, 0, jpegPicture.width(), jpegPicture.height());
        JpegBox->show();
        JpegBox->update();
    } else if (fileKind == kTextKind) {
        // Changing the flags of a window hides it, so it must be shown afterwards, which
        // ShowAndPump does.
        setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                       Qt::WindowStaysOnTopHint);
        setWindowTitle("Kartolo");
        resize(kTextWindowSize, kTextWindowSize);
        Image1->hide();
        // With the check box the text takes 275 of the 300 pixels; the box goes below it, at y
        // 279.
        Memo1->setGeometry(0, 0, width(), height() - (firstTimeMode ? kCheckBoxRoom : 0));
        QFile text(QString::fromStdString(file));
        if (text.open(QIODevice::ReadOnly))
            Memo1->setPlainText(QString::fromUtf8(text.readAll()));
        QPalette colours = Memo1->palette();
        colours.setColor(QPalette::Base, LightBlue());
        Memo1->setPalette(colours);
        Memo1->show();
        CheckBox1->setGeometry(4, height() - kCheckBoxRoom + 4, width() - 8, kCheckBoxRoom - 8);
    }
    Centre();
}

void TBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (backgroundMode == 2) {
        painter.fillRect(rect(), LightBlue());
        QFont face("Arial");
        face.setPixelSize(16);
        face.setBold(true);
        painter.setFont(face);
        painter.setPen(QColor(0, 0, 128));
        // The text is placed by its baseline, so the ascent is added to put its top at 5.
        painter.drawText(5, 5 + QFontMetrics(face).ascent(), "Application built on");
    } else {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(Qt::gray);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// Must run inside a paint event of JpegBox, as Qt allows no painter on a widget outside one;
// eventFilter sees to that.
void TBanner::JpegBoxPaint() {
    QPainter painter(JpegBox);
    painter.drawImage(0, 0, jpegPicture);
    if (caption.empty() || captionTop <= 0)
        return;
    const QString text = QString::fromStdString(caption);
    QFont face("Arial");
    face.setPixelSize(16);
    QColor colour = Qt::black;
    if (InUserConfiguration1To99()) {
        const auto value = [](const char* key, const std::string& fallback) {
            const std::string text = ConfigurationValue(key);
            return text.empty() ? fallback : text;
        };
        face.setFamily(QString::fromStdString(value("banner font", "Arial")));
        // Qt accepts no pixel size of 0 or less, which a bad setting could give.
        face.setPixelSize(std::max(1, ParseInteger(value("banner font size", "16"))));
        face.setBold(LowerText(value("banner bold", "no")) == "yes");
        face.setItalic(LowerText(value("banner italic", "no")) == "yes");
        // Red is in the lowest byte: 255 is pure red and 16711680 pure blue.
        const int32_t bgr = ParseInteger(value("banner font colour", "0"));
        colour = QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    }
    painter.setFont(face);
    painter.setPen(colour);
    const QFontMetrics metrics(face);
    // A text 100 pixels wide in a window of 400 starts at 150.
    const int x = width() / 2 - metrics.horizontalAdvance(text) / 2;
    painter.drawText(x, captionTop + metrics.ascent(), text);
}

bool TBanner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == JpegBox && event->type() == QEvent::Paint) {
        JpegBoxPaint();
        // Stops the event here: the widget's own painting is skipped, and a click, ended the same
        // way below, does not go on to mousePressEvent and run FormClick twice.
        return true;
    }
    if ((watched == JpegBox || watched == Image1) && event->type() == QEvent::MouseButtonPress) {
        FormClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TBanner::mousePressEvent(QMouseEvent*) {
    FormClick();
}

// A click on the picture banner leads to the first-time message; on the logo or the message it
// ends the chain.
void TBanner::FormClick() {
    Timer1.stop();
    const bool picture = pictureMode;
    FreeBanner(this);
    if (picture)
        ShowFirstTimeMessage();
    else
        PostCommand(kBannerChainEndCommand, 0);
}

void TBanner::Timer1Timer() {
    // The logo leads on to the picture banner; a picture banner that times out skips the
    // first-time message.
    PostCommand(timerTag == 1 ? kPictureBannerCommand : kBannerChainEndCommand, 0);
    // Runs inside the signal of a timer that is a member of the banner, so the deletion has to
    // wait for the event loop.
    FreeBanner(this);
}

void TBanner::CheckBox1Click() {
    // Inverted, because a checked box means do not show. It is stored at the click, under the key
    // ShowFirstTimeMessage reads.
    WritePreference("Start up:show first time message", kPreferenceBoolean, !CheckBox1->isChecked());
}

TBanner* CurrentBanner() {
    return BannerReference().data();
}

// With keep set the timer is not started, so the logo stays until it is clicked, closed or
// replaced.
void ShowLogoBanner(bool keep) {
    TBanner* banner = NewBanner();
    banner->defaultLogo1();
    if (!keep)
        banner->Timer1.start();
    ShowAndPump(banner);
}

void ShowBanner(const std::string& givenFile, const std::string& caption) {
    if (TBanner* old = BannerReference().data())
        FreeBanner(old);
    // The paths below may return without a new banner, and CurrentBanner must not give the freed
    // one then.
    BannerReference() = nullptr;
    // A name without a dot stands for no picture and goes straight to the message; a named file
    // that is absent ends the chain.
    if (givenFile.find('.') == std::string::npos) {
        ShowFirstTimeMessage();
        return;
    }
    const int top = caption.empty() ? 0 : BannerTop();
    const std::string file = FromProgramFolder(givenFile);
    if (!FileIsThere(file)) {
        PostCommand(kBannerChainEndCommand, 0);
        return;
    }
    TBanner* banner = NewBanner();
    banner->setFilename(file);
    banner->captionTop = top;
    banner->caption = caption;
    banner->pictureMode = true;
    const bool clears = InUserConfiguration1To99()
                            ? ClearStartBanner()
                            : ReadPreference("Start up:Clear start up banner") == "yes";
    // Without clearing, the picture waits for a click.
    if (clears)
        banner->Timer1.start();
    ShowAndPump(banner);
}

void ShowCustomBanner() {
    const std::string file = BaseFolder + "custombanner.jpg";
    if (FileIsThere(file))
        ShowBanner(file, "");
}

// A custom picture in the program folder goes before the configured one and is shown without a
// caption. The test here is needed because ShowCustomBanner does nothing when the file is absent.
void ShowPictureBanner() {
    if (FileIsThere(BaseFolder + "custombanner.jpg"))
        ShowCustomBanner();
    else
        ShowBanner(BannerFile(), BannerUserName());
}

void ShowFirstTimeMessage() {
    if (ReadPreference("Start up:show first time message") == "no") {
        PostCommand(kBannerChainEndCommand, 0);
        return;
    }
    std::string file =
        InUserConfiguration1To99() ? StartUpMessageFile() : ReadPreference("Start up:first time message");
    // The word "none", in any case, is kept out of the path building so the next test can still
    // recognise it.
    if (!file.empty() && LowerText(file) != "none")
        file = FromProgramFolder(file);
    if (file.empty() || LowerText(file) == "none" || !FileIsThere(file))
        return;
    TBanner* banner = NewBanner();
    QPalette colours = banner->palette();
    colours.setColor(QPalette::Window, LightBlue());
    banner->setPalette(colours);
    banner->CheckBox1->show();
    // Set before setFilename, which leaves room for the check box only in this mode.
    banner->firstTimeMode = true;
    banner->setFilename(file);
    banner->Timer1.stop();
    banner->backgroundMode = 2;
    ShowAndPump(banner);
}
