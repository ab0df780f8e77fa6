// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prefs/nLfnRead.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QPushButton;
namespace platform {
class EnhancedMetafile;
}

// The help panel: one page of a short help book at a time on a white panel, with its link areas
// drawn by style and clickable, and "<<", "<" and ">" to move between pages (hidden for a
// one-page book). The panel is `size` pixels on its longer side with the page's proportions; the
// page sits 3 mm in from the left and the top.
class TLfnBanner : public QWidget {
public:
    TLfnBanner(QWidget* owner, int size, const std::string& bookPath);
    ~TLfnBanner() override;

    bool IsOpen() const;
    // Why the book was refused (empty when it opened).
    const std::string& ErrorText() const;
    void ShowPage(int n);
    int CurrentPage() const;
    int PageCount() const;
    // What the paint box shows.
    QImage Picture() const;
    // A click on the paint box at the pixel: a link area under it turns to its target page.
    void ClickAt(const QPoint& point);
    // The link area under the pixel, -1 when none (the cursor is the hand over one).
    int LinkAt(const QPoint& point) const;

    QWidget* PaintBox = nullptr;
    QPushButton* FirstBut = nullptr; // "<<"
    QPushButton* PreviousBut = nullptr;
    QPushButton* NextBut = nullptr;
    std::vector<QRect> LinkRects;
    double Scale = 1; // pixels per mm

private:
    class Box;
    std::unique_ptr<TlfnRead> m_book;
    std::unique_ptr<platform::EnhancedMetafile> m_page;
};

// The size of the help panel for a page of the ratio (width / height).
QSize BannerPanelSize(double ratio, int size);

// Shows the first page of the book in a modal dialog captioned with the caption less every "&"
// (Cancel hidden, OK reading "Close"); nothing when the file is missing, and the reader's fault
// as a message when the book is refused.
void ShowHelpPage(const std::string& caption, const std::string& bookPath);
