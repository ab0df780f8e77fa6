// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;
class TBMPframe;

// The form "Bitmap utilities": a full-screen page that hosts a calibration view on one image, in
// the mode of its utility code (0 view, 1 one point and scale, 2 two points and a distance, 5 two
// points with rotation, 9 extract). A stored calibration closes the form.
class TDlgBitmap : public QDialog {
public:
    TDlgBitmap(int32_t code, const std::string& palette, QWidget* owner = nullptr);
    void SetFile(const std::string& image);
    void TabsChange();
    void CancelClick();

    TBMPframe* Frame() const { return m_frame; }

    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* OKBtn = nullptr;
    QListWidget* formatList = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::string m_image;
    std::string m_palette;
    int32_t m_code;
    TBMPframe* m_frame = nullptr;
};
