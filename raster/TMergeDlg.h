// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/TbmpMerge.h"

#include <QImage>
#include <QRect>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// `TMergeDlg`: the mosaic dialogue. Images are added (with or without a mask drawing) and
// removed, the resolution and the extract box typed or the extract rectangle dragged on the
// preview, and OK saves the extract of the mosaic (`SaveMosaic`).
//
// The preview shows the whole mosaic at reduced resolution fitted into its box; a ground point
// (x, y) lies at (round((x - union left) / (m x s)) + covered left, round((union top - y) /
// (m x s)) + covered top), m the resolution and s the preview's reduction.
class TMergeDlg : public QWidget {
public:
    explicit TMergeDlg(QWidget* owner = nullptr);
    ~TMergeDlg() override;

    // The buttons' work after the file choices; false when the image was refused (the user is
    // told "This file has not been calibrated").
    bool AddImage(const std::string& image, const std::string& mask);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void ListBox1Click();
    void Edit1Change();
    void EditExtentChange(int field); // 3 .. 6
    void CheckBox1Click();
    void RadioButtonClick();

    void ShowSizes();
    void RefreshPreview();
    // Asks for the target and saves the extract; false when cancelled or not written (the user
    // is told when the bitmap could not be made).
    bool SaveMosaic();
    // Saves the extract to the target without asking.
    bool SaveMosaicTo(const std::string& target);

    // The preview box's pointer work (also driven by tests), in its pixels.
    void previewMouseDown(QPoint position);
    void previewMouseMove(QPoint position);
    void previewMouseUp(QPoint position);
    void previewPaint(QPainter& painter);
    int HotEdges() const { return m_hot; }

    TbmpMerge Merge;
    QImage PreviewBitmap;
    double ExtractXMin = 0, ExtractYMin = 0, ExtractXMax = 0, ExtractYMax = 0;
    double PreviewScale = 1;
    QRect Covered;

    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr; // Add file
    QPushButton* Button2 = nullptr; // Remove file
    QPushButton* Button3 = nullptr; // Add file with mask
    QLineEdit* Edit1 = nullptr;     // metres per pixel
    QLineEdit* Edit2 = nullptr;     // width
    QLineEdit* Edit3 = nullptr;     // extract min X
    QLineEdit* Edit4 = nullptr;     // extract min Y
    QLineEdit* Edit5 = nullptr;     // extract max X
    QLineEdit* Edit6 = nullptr;     // extract max Y
    QLabel* Label9 = nullptr;       // image height
    QLabel* Label10 = nullptr;      // size
    QLabel* Label11 = nullptr;      // extract size
    QCheckBox* CheckBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QWidget* preview = nullptr;

private:
    void UseUnionBox();
    void ShowItems();
    QPoint PreviewPoint(double x, double y) const;

    int m_hot = 0; // 1 left, 2 bottom, 4 right, 8 top
    bool m_dragging = false;
    int m_left = 0, m_bottom = 0, m_right = 0, m_top = 0; // the extract rectangle in the preview
};

// The dialogue "Mosaic and clip calibrated bitmaps", shown again after every OK until the
// mosaic is saved; Cancel leaves without saving. True when a mosaic was saved.
bool OpenMosaicDialog();
