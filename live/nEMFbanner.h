// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <string>

class QLabel;

// A picture file shown in a dialog: an enhanced metafile or a bitmap, at 0.85 times its size
// in pixels.
class TEMFbanner : public QWidget {
public:
    explicit TEMFbanner(QWidget* owner = nullptr);

    // Loads the file and sizes the frame; false (frame left empty) when it cannot be read.
    bool LoadPicture(const std::string& file);

    QLabel* Image1 = nullptr;
};

// The frame's size for a picture of the size: 0.85 times, rounded.
QSize BannerFrameSize(const QSize& picture);

namespace nEMFbanner {

// Shows the picture file in the dialog shell under the caption, with "Continue" in place of OK.
// Help-book files (".lfn" in the name) belong to the help-book page dialog.
void ShowBanner(const std::string& caption, const std::string& file);

} // namespace nEMFbanner
