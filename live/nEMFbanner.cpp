// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nEMFbanner.h"

#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafilePlayer.h"
#include "prefs/nLfnBanner.h"
#include "styles/nEmf.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

namespace {

// Shows a picture file in a modal dialog at a reduced size. ShowBanner passes help-book files on
// and otherwise makes a TEMFbanner, whose LoadPicture must succeed before the shell takes the
// frame and runs. Metafiles are drawn at the reduced size, while other formats are loaded whole
// and shrunk by the label.
constexpr double kBannerScale = 0.85;

// Only the ending counts, in either case: "MAP.EMF" passes, "a.emf.png" does not. The length test
// keeps size() - 4 from wrapping on short names.
bool IsMetafile(const std::string& file) {
    const std::string lower = LowerText(file);
    return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".emf") == 0;
}

} // namespace

QSize BannerFrameSize(const QSize& picture) {
    // A 200 x 101 picture gives 170 x 86 (85.85 rounded).
    return QSize(static_cast<int>(std::lround(picture.width() * kBannerScale)),
                 static_cast<int>(std::lround(picture.height() * kBannerScale)));
}

TEMFbanner::TEMFbanner(QWidget* owner) : QWidget(owner) {
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
}

bool TEMFbanner::LoadPicture(const std::string& file) {
    QImage picture;
    QSize natural;
    if (IsMetafile(file)) {
        int width = 0;
        int height = 0;
        platform::EnhancedMetafile metafile;
        std::string message;
        if (!EmfFileSizePixels(file, width, height) || !metafile.LoadFromFile(file, message))
            return false;
        natural = QSize(width, height);
        const QSize frame = BannerFrameSize(natural);
        // A side of 0 pixels stays 0 when scaled, so at least 1 is asked for.
        picture = RenderMetafile(metafile, std::max(1, frame.width()), std::max(1, frame.height()));
    } else {
        if (!picture.load(QString::fromStdString(file)))
            return false;
        natural = picture.size();
    }
    const QSize frame = BannerFrameSize(natural);
    resize(frame);
    Image1->setGeometry(0, 0, frame.width(), frame.height());
    Image1->setPixmap(QPixmap::fromImage(picture));
    return true;
}

namespace nEMFbanner {

void ShowBanner(const std::string& caption, const std::string& file) {
    // Help-book pages have a dialog of their own.
    if (LowerText(file).find(".lfn") != std::string::npos) {
        ShowHelpPage(caption, file);
        return;
    }
    TKTdlg shell;
    shell.setWindowTitle(QString::fromStdString(caption));
    auto* frame = new TEMFbanner;
    // The frame has no owner and the shell has not taken it yet, so a failed load must delete it
    // here.
    if (!frame->LoadPicture(file)) {
        delete frame;
        InformUser(file + " could not be shown");
        return;
    }
    shell.PlaceFrame(frame);
    shell.CancelBut->hide();
    shell.OKBut->setText("Continue");
    shell.exec();
}

} // namespace nEMFbanner
