// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QObject;
class QPushButton;
class QFrame;

// Modal results, as buttons carry them and `exec` answers them.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7
};

// The unit's button texts, set when the unit starts.
extern std::string OkCaption;     // "OK"
extern std::string CancelCaption; // "Cancel"

// The one modal dialog of the program. It has no content of its own: the caller makes a frame,
// places it with `PlaceFrame`, sets the handlers it needs, shows the dialog with `exec` and then
// reads the frame and frees the dialog, which frees the frame with it.
//
// OK closes with `mrOk` unless `OnOK` is set: the handler then decides, by calling
// `SetModalResult(mrOk)` when it accepts. Cancel and Escape run `OnCancel` and close with
// `mrCancel`. `rightBut` (at the left end of the button row) runs `OnRight` and closes only when
// the caller gave it a modal result (`SetButtonModalResult`).
class TKTdlg : public QDialog {
public:
    // Sends command 1163 to the main form first, when there is one, so that it clears what it
    // drew on the map before the dialog covers it.
    explicit TKTdlg(QWidget* owner = nullptr);
    ~TKTdlg() override;

    // Scales the frame, puts it into `Container` and sizes the dialog round it.
    void PlaceFrame(QWidget* frame);
    // Places the held frame again and centres the dialog for its new size; nothing without one.
    void RefitFrame();
    void SetSizeable(bool flag);

    // The dialog's modal result; a result other than none closes it (after the running button
    // handler when one runs).
    void SetModalResult(int result);
    int ModalResult() const { return m_modalResult; }
    static void SetButtonModalResult(QPushButton* button, int result);
    static int ButtonModalResult(const QPushButton* button);

    QFrame* Container = nullptr;
    QPushButton* OKBut = nullptr;
    QPushButton* CancelBut = nullptr;
    QPushButton* rightBut = nullptr;
    QWidget* captionBox = nullptr;

    int32_t FittedWidth = 0;
    int32_t FittedHeight = 0;
    bool Sizeable = false;
    TColorRef FrameColour = 0;
    // The frame placed last (owned through `Container`, not by this field).
    QWidget* HostedFrame = nullptr;
    // The form's inner border width (none on this form).
    int BorderWidth = 0;

    std::function<void(TKTdlg&)> OnMove;
    std::function<void(QObject* sender)> OnOK;
    std::function<void(TKTdlg&)> OnCancel;
    std::function<void(QObject* sender)> OnRight;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void reject() override;

private:
    struct Anchored {
        QWidget* control;
        bool left, top, right, bottom;
        QRect designed; // bounds at the designed client size
    };

    void OKButClick();
    void CancelButClick();
    void rightButClick();
    void ButtonClicked(QPushButton* button, void (TKTdlg::*handler)());
    void AnchorControls();
    void ApplyAnchors();

    int m_modalResult = mrNone;
    bool m_inButtonHandler = false;
    std::vector<Anchored> m_anchored;
    QSize m_designedClient;
};

// The picture the caption box shows (our own drawing of the program's name).
QImage CaptionBitmap();
