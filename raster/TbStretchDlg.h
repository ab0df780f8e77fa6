// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/TbStretch.h"

#include <QRect>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

// `TbStretchDlg`: the frame of the four-corner stretch. The ground positions of the four
// corners and the resolution are typed; the view shows the quadrilateral on the ground (or the
// stretched image once applied); "Apply stretch" stretches the image and saves it.
class TbStretchDlg : public QWidget {
public:
    explicit TbStretchDlg(QWidget* owner = nullptr);
    ~TbStretchDlg() override;

    // Opens the image; false when it could not be loaded. The corner fields show the corners
    // without decimals and the resolution field "1.0".
    bool Load(const std::string& path);
    // A field typed in (all nine).
    void Edit2Change(QLineEdit* field);
    void ShowSizes();
    // "Apply stretch": stretches under the progress window, then asks for the target.
    void Button1Click();
    // Stretches with the progress window and saves to the target (nothing when empty).
    bool ApplyStretch(const std::string& target);
    void viewPaint(QPainter& painter);
    bool Applied() const { return m_applied; }

    TbStretch Stretch;
    QLineEdit* Edit1 = nullptr; // top-left X
    QLineEdit* Edit2 = nullptr; // top-left Y
    QLineEdit* Edit3 = nullptr; // top-right X
    QLineEdit* Edit4 = nullptr; // top-right Y
    QLineEdit* Edit5 = nullptr; // bottom-left X
    QLineEdit* Edit6 = nullptr; // bottom-left Y
    QLineEdit* Edit7 = nullptr; // bottom-right X
    QLineEdit* Edit8 = nullptr; // bottom-right Y
    QLineEdit* Edit9 = nullptr; // metres per pixel
    QLabel* Label22 = nullptr;
    QLabel* Label23 = nullptr;
    QLabel* Label24 = nullptr;
    QWidget* view = nullptr;
    QPushButton* Button1 = nullptr;

private:
    // Makes the output and stretches into it; false ("Insufficient memory" shown) when the
    // output cannot be made.
    bool RunStretch();
    QPoint ViewPoint(double x, double y) const;
    double m_left = 0, m_bottom = 0, m_right = 0, m_top = 0, m_step = 1;
    QRect m_extentRect;
    bool m_applied = false;
};

// Action 4405: the "Four corner stretch" dialogue for the image (asked for when the path is
// empty or "none"; nothing happens when that choice is cancelled). An image the frame cannot
// take gives "\"<path>\" is not a valid format".
void OpenStretchDialog(const std::string& path);
