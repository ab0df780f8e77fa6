// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MetafileClipboard.h"

#include "platform/MetafilePlayer.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>

namespace platform {

// Offers the metafile to other programs in two forms at once, its file bytes and a picture made by
// playing it, so that whoever pastes can take either. Without a running QGuiApplication it returns
// false before the metafile is read.
bool CopyMetafileToClipboard(const EnhancedMetafile& metafile) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const std::vector<uint8_t> bytes = metafile.FileBytes();
    auto data = std::make_unique<QMimeData>();
    data->setData(kMetafileMimeType, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<qsizetype>(bytes.size())));
    // A picture beyond this many pixels a side is drawn smaller, keeping its proportions.
    constexpr int kLargestSide = 4096;
    int width = std::max(1, metafile.PixelWidth());
    int height = std::max(1, metafile.PixelHeight());
    // A metafile of 8192 by 2048 pixels gets a shrink of 0.5 and a picture of 4096 by 1024; the
    // lower bound of 1 keeps a very thin one from losing a side.
    if (std::max(width, height) > kLargestSide) {
        const double shrink = static_cast<double>(kLargestSide) / std::max(width, height);
        width = std::max(1, static_cast<int>(width * shrink));
        height = std::max(1, static_cast<int>(height * shrink));
    }
    data->setImageData(RenderMetafile(metafile, width, height));
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

} // namespace platform
