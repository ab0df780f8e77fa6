// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

// The start-up banner: a small borderless window in the middle of the screen that shows in turn
// the logo banner, a picture banner and, once, the first-time message, each closed by a click or
// after a short time. The chain runs on internal commands: the logo's expiry posts 1998 (the
// picture banner), a clicked picture banner leads to the first-time message, and the last step
// posts 1158. At most one banner exists at a time.
inline constexpr int32_t kLogoBannerCommand = 1135;
inline constexpr int32_t kPictureBannerCommand = 1998;
inline constexpr int32_t kBannerChainEndCommand = 1158;

class TBanner : public QWidget {
public:
    static constexpr int kTimerMs = 2500;

    TBanner();
    ~TBanner() override;

    // The logo, the program's name and its version; its expiry posts the picture banner.
    void defaultLogo1();
    // Loads a ".bmp", ".jpg" or ".txt" file and sizes the window to it.
    void setFilename(const std::string& file);

    void FormClick();
    void Timer1Timer();
    void CheckBox1Click();

    QTimer Timer1;
    int timerTag = 0;
    bool firstTimeMode = false;
    int backgroundMode = 0; // 0 plain, 2 the first-time message
    int32_t fileKind = 0;
    int captionTop = 0;
    QImage jpegPicture;
    bool pictureMode = false;
    std::string fileName;
    // The text written over a picture banner. The window's own title stays "Kartolo banner",
    // by which the desktop (and a screen test) tells the banner from the main window.
    std::string caption;

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QWidget* JpegBox;
    QPlainTextEdit* Memo1;
    QCheckBox* CheckBox1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void JpegBoxPaint();
    void Centre();
};

// The banner on screen, if any.
TBanner* CurrentBanner();

void ShowLogoBanner(bool keep);
void ShowBanner(const std::string& file, const std::string& caption);
void ShowCustomBanner();
// "custombanner.jpg" of the program folder when it exists, else the configured banner.
void ShowPictureBanner();
void ShowFirstTimeMessage();
