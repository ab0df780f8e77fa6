// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QPointer>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

// The one progress window of long operations, the passive wait window, and the progress strip
// the map panel shows while it draws.
//
// Long loops call the progress routines below; they answer false once the user pressed Abort or
// Escape (the flag stays set until the window is freed), and true, doing nothing, while no
// window is open. `ProgressPercent` processes pending window messages, so the caller must
// tolerate other handlers running in the middle of its work. User-interface thread only.

// A bar of the progress window; `tag` is the percentage it shows, -1 before it was painted.
class TProgressBox : public QWidget {
public:
    using QWidget::QWidget;
    int tag = -1;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The animated logo inside the progress window (141 x 138).
class TwaitLogo : public QWidget {
public:
    explicit TwaitLogo(QWidget* parent);
    // Moves on one frame.
    void Step();
    int FrameCounter() const { return m_counter; }
    QWidget* logoBox = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_counter = 0;
};

class TpWait : public QDialog {
public:
    TpWait();

    QLabel* Title = nullptr;
    QLabel* Subtitle = nullptr;
    QWidget* indicator = nullptr;
    QLabel* BugLabel = nullptr;
    TProgressBox* subProgress1 = nullptr; // the step bar
    TProgressBox* Progress1 = nullptr;    // the overall bar
    QProgressBar* ProgressBar = nullptr;  // hidden: gives the bounds of `Progress1`
    QProgressBar* SubProgress = nullptr;  // hidden: gives the bounds of `subProgress1`
    QPushButton* AbortButton = nullptr;
    TwaitLogo* logo = nullptr;

    int steps = 0;
    int step = 0;
    int stageCounter = 0;
    double percent = 0;
    bool aborted = false;
    int parts = 1;
    int part = 0;
    int animationCounter = 0;

    void Animate();
    void AbortButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;
};

// A borderless message window without progress or abort, on top of the others.
class TPassiveWait : public QWidget {
public:
    TPassiveWait();
    QLabel* Panel1 = nullptr;
};

// The progress strip of the map panel's status area.
class TmyProgressBar : public QFrame {
public:
    explicit TmyProgressBar(QWidget* parent = nullptr);

    void Start(const std::string& caption);
    void SetPosition(double percentage);
    void Finish();
    // A control hidden while the strip runs.
    void SetCompanion(QWidget* companion) { m_companion = companion; }
    int LastPosition() const { return m_position; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_picture;
    int m_position = 0;
    int m_passes = 1;
    int m_finishedPasses = 0;
    int m_animation = 0;
    QPointer<QWidget> m_companion;
    bool m_companionWasVisible = false;
};

// ---- the progress routines

bool ProgressStart(QWidget* owner, const std::string& title, int steps);
// A positive step count drops the owner; a negative one keeps it and means as many steps.
bool ProgressStartEx(QWidget* owner, const std::string& title, int steps, bool hideAbort, bool hideIndicator);
bool ProgressTitle(const std::string& text);
bool ProgressStage(const std::string& text);
bool ProgressPercent(double percentage);
bool ProgressFraction(double done, double total);
bool ProgressPoll();
bool ProgressSetStage(int step, int steps);
bool ProgressSetParts(int n);
bool ProgressSetPart(int n);
bool ProgressHide();
bool ProgressShow();
// Frees the passive wait window when one is open, else the progress window.
void ProgressClose();
// A progress window open for the life of the object, closed however the work it shows ends.
class TprogressScope {
public:
    TprogressScope(const std::string& title, int steps) { ProgressStart(nullptr, title, steps); }
    ~TprogressScope() { ProgressClose(); }
    TprogressScope(const TprogressScope&) = delete;
    TprogressScope& operator=(const TprogressScope&) = delete;
};
void PassiveWaitStart(const std::string& message);
// Moves the map panel's strip, when there is one.
void ProgressBarPosition(double percentage);

// The open windows (none while closed) and the map panel's strip.
TpWait* ProgressWindow();
TPassiveWait* PassiveWaitWindow();
void SetMyProgressBar(TmyProgressBar* strip);
TmyProgressBar* MyProgressBar();

// The pictures the windows show (our own drawings): "logowait", "frame1" to "frame3",
// "RUNNING" and "RUNNING2".
QImage WaitPicture(const std::string& name);
