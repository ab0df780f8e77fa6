// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dButton.h"
#include "project/nManage.h"

#include <QFont>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPolygon>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

// The menu progress strip: a borderless stay-on-top form with the status line and the scale,
// shown where the main window's own status bar is not.
class TmenuProgress : public QWidget {
public:
    explicit TmenuProgress(QWidget* owner = nullptr);

    QLabel* status = nullptr;
    QLabel* scaleLabel = nullptr;
};

// The floating menu strip of the screens without a menu bar of their own: a borderless
// stay-on-top form with a drag bar, a title, a clock and three buttons (exit, minimise, fold)
// that carries a main menu on its inner form along its bottom edge. Folded it is a small square
// at the map's top left corner that unfolds with a click. The main window owns it; it borrows the
// menu bar it shows and gives it back to its own window when it shows another or none.
class TMenuStrip : public QWidget {
public:
    explicit TMenuStrip(QWidget* mainWindow);
    ~TMenuStrip() override;

    // Shows the menu bar on the strip; none gives the strip's menu back.
    void SetMainMenu(QMenuBar* menu);
    // The inner form along the bottom when unfolded and shown; hidden otherwise.
    void PlaceMenu();
    void Fold(bool fold);
    void HideButtons(bool flag);
    void SetLayerManager(Tmanager* manager) { m_manager = manager; }
    // The clock's repaint: true when it repainted (the clock is on and the strip unfolded).
    bool TimerTimer();
    // The inner form's keys: "#" saves a picture of the main window, every other key goes to
    // the main window as command 1145 (key in the low word, Shift bit 0 and Ctrl bit 1 above).
    void InnerKeyDown(int key, Qt::KeyboardModifiers modifiers, const QString& text);

    bool Folded() const { return m_folded; }
    QWidget* InnerForm() const { return m_inner; }
    QMenuBar* Menu() const { return m_menu; }
    const std::vector<QPointer<TmyButton>>& Buttons() const { return m_buttons; }
    // The height of one menu bar (scaled).
    int MenuBarHeight() const;

    bool clock = true;
    // Called with each frame of the fold animation as it is drawn (for the animation's look).
    std::function<void(const QPolygon&)> onAnimationFrame;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ButtonClick(TmyButton& button);
    void GiveMenuBack();
    void Animate(const QRect& from, const QRect& to, bool folding);
    QRect FoldedPlace() const;

    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_inner;
    QPointer<QMenuBar> m_menu;
    QPointer<QWidget> m_menuOwner;
    QPointer<Tmanager> m_manager;
    std::vector<QPointer<TmyButton>> m_buttons;
    QTimer m_timer;
    QFont m_verticalFont;
    bool m_dragging = false;
    QPoint m_grab;
    bool m_folded = false;
    bool m_hideButtons = false;
    QRect m_unfolded;
};

// The frame i (1 to 20) of the fold animation from one screen rectangle to another: the
// rectangle i/20 of the way (rounded), turned by i/20 of a right angle about its top left corner
// (anticlockwise when folding, clockwise when unfolding), as a closed outline of five points.
QPolygon FoldFrame(const QRect& from, const QRect& to, int frame, bool folding);
// The strip's clock: "h:mm am" or "h:mm pm" and five blanks.
std::string ClockText(const QTime& time);

// The program's strips, made at start-up after the main window (the progress strip first) and
// kept until the program ends; none before.
void CreateMenuStrips(QWidget* mainWindow);
TMenuStrip* MenuStrip();
TmenuProgress* MenuProgress();
