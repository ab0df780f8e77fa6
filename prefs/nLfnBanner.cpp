// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nLfnBanner.h"

#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "layout/nMeta98.h"
#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Shows a help book one page at a time, with clickable links and buttons for paging. `ShowPage`
// makes each page change: it has the book extract the page, loads the resulting metafile, turns
// the links into pixel rectangles and asks for a repaint. `Picture` draws from that state and
// `LinkAt` searches the same rectangles, so what is marked is also what can be clicked.
// `LinkRects` runs parallel to the book's `Links`, and an index found in one is used in the other.
constexpr double kOffsetMm = 3;
constexpr int kButtonRow = 30;

} // namespace

// The drawing area. It keeps no state and passes painting and mouse events to the banner, in its
// own pixel coordinates.
class TLfnBanner::Box : public QWidget {
public:
    // Without mouse tracking, move events arrive only while a button is held, and the cursor would
    // not change over a link.
    explicit Box(TLfnBanner* owner) : QWidget(owner), m_owner(owner) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_owner->Picture());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        setCursor(m_owner->LinkAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_owner->ClickAt(event->position().toPoint());
    }

private:
    TLfnBanner* m_owner;
};

// The longer side gets `size` and the other follows from the ratio of width to height: for 500, a
// ratio of 2 gives 500 x 250 and a ratio of 0.5 gives 250 x 500.
QSize BannerPanelSize(double ratio, int size) {
    // Written as a negation so that a ratio that is not a number is caught as well as zero and
    // negative ones; all of them give a square.
    if (!(ratio > 0))
        ratio = 1;
    if (ratio >= 1)
        return QSize(size, static_cast<int>(std::lround(size / ratio)));
    return QSize(static_cast<int>(std::lround(size * ratio)), size);
}

TLfnBanner::TLfnBanner(QWidget* owner, int size, const std::string& bookPath)
    : QWidget(owner), m_book(std::make_unique<TlfnRead>(bookPath)) {
    PaintBox = new Box(this);
    FirstBut = new QPushButton("<<", this);
    FirstBut->setToolTip("Return to first page");
    PreviousBut = new QPushButton("<", this);
    PreviousBut->setToolTip("Previous page");
    NextBut = new QPushButton(">", this);
    NextBut->setToolTip("Next page");
    QObject::connect(FirstBut, &QPushButton::clicked, this, [this] { ShowPage(0); });
    QObject::connect(PreviousBut, &QPushButton::clicked, this, [this] { ShowPage(CurrentPage() - 1); });
    QObject::connect(NextBut, &QPushButton::clicked, this, [this] { ShowPage(CurrentPage() + 1); });

    const QSize panel = BannerPanelSize(m_book->Ratio, size);
    // Pixels per millimetre, used in both directions: a panel 500 pixels wide for a page of 250 mm
    // gives 2.
    Scale = panel.width() / m_book->PageWidth;
    PaintBox->setGeometry(0, 0, panel.width(), panel.height());
    const int single = PageCount() <= 1;
    // A book of one page gets no button row, and the widget is then just as high as the panel.
    const int buttons = single ? 0 : kButtonRow;
    int x = 4;
    for (QPushButton* button : {FirstBut, PreviousBut, NextBut}) {
        button->setGeometry(x, panel.height() + 2, 40, kButtonRow - 4);
        button->setVisible(!single);
        x += 44;
    }
    resize(panel.width(), panel.height() + buttons);
    // Comes last because it needs the scale, the paint box and the buttons.
    ShowPage(0);
}

TLfnBanner::~TLfnBanner() = default;

bool TLfnBanner::IsOpen() const {
    return m_book->IsOpen();
}

const std::string& TLfnBanner::ErrorText() const {
    return m_book->ErrorText();
}

int TLfnBanner::CurrentPage() const {
    return m_book->CurrentPage;
}

int TLfnBanner::PageCount() const {
    return m_book->PageCount();
}

void TLfnBanner::ShowPage(int n) {
    // Requests outside the book are ignored, so the buttons and the links can pass a page number
    // without checking it first.
    if (n < 0 || n >= PageCount())
        return;
    m_book->ExtractPage(n);
    m_page = std::make_unique<platform::EnhancedMetafile>();
    std::string message;
    // When the metafile does not load, `m_page` stays empty and `Picture` leaves the page white,
    // though the links are still marked.
    if (!m_page->LoadFromFile(m_book->PageFile, message))
        m_page.reset();
    FirstBut->setEnabled(n > 0);
    PreviousBut->setEnabled(n > 0);
    NextBut->setEnabled(n < PageCount() - 1);
    LinkRects.clear();
    for (const TlfnLinkArea& area : m_book->Links) {
        // Link areas are in tenths of a millimetre, with heights measured upwards from the bottom
        // of the page.
        const double left = area.left / 10.0, top = area.top / 10.0;
        const double right = left + area.width / 10.0, bottom = top - area.height / 10.0;
        const auto column = [this](double mm) { return static_cast<int>(std::lround((mm + kOffsetMm) * Scale)); };
        // Turns the upward measure into pixel rows counted downwards. On a page 297 mm high with a
        // scale of 2, a top of 290 mm gives (297 + 3 - 290) * 2 = row 20.
        const auto row = [this](double mm) {
            return static_cast<int>(std::lround((m_book->PageHeight + kOffsetMm - mm) * Scale));
        };
        LinkRects.emplace_back(QPoint(column(left), row(top)), QPoint(column(right), row(bottom)));
    }
    PaintBox->update();
    PaintBox->setFocus();
}

QImage TLfnBanner::Picture() const {
    QImage image(PaintBox->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (m_page) {
        platform::PainterCanvas canvas(&image);
        // The page is moved by the same 3 mm as the link rectangles, right and down, so the two
        // stay aligned.
        const int left = static_cast<int>(std::lround(kOffsetMm * Scale));
        const int right = static_cast<int>(std::lround((kOffsetMm + m_book->PageWidth) * Scale));
        const int bottom = static_cast<int>(std::lround((kOffsetMm + m_book->PageHeight) * Scale));
        PlayMetafileClipped(canvas, *m_page, platform::CanvasRect{left, left, right, bottom}, true);
    }
    QPainter painter(&image);
    for (size_t index = 0; index < LinkRects.size() && index < m_book->Links.size(); ++index) {
        const QRect area = LinkRects[index].normalized();
        // A link of any other style gets no mark but can still be clicked.
        switch (m_book->Links[index].style) {
        case 1:
            // Light grey anded with the page, so that the page shows through.
            painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            // White paper (255) turns into 220, while black text (0) stays black.
            painter.fillRect(area, QColor(220, 220, 220));
            // Without going back to normal drawing, the marks of later links would be anded with
            // the page too.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            break;
        case 2:
            painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(area);
            break;
        case 3:
            painter.setPen(QPen(QColor(255, 0, 0), 1));
            painter.drawLine(area.bottomLeft(), area.bottomRight());
            break;
        default:
            break;
        }
    }
    return image;
}

// Where areas overlap, the first link in the book's order wins; -1 means there is none at the
// point.
int TLfnBanner::LinkAt(const QPoint& point) const {
    for (size_t index = 0; index < LinkRects.size(); ++index)
        if (LinkRects[index].normalized().contains(point))
            return static_cast<int>(index);
    return -1;
}

void TLfnBanner::ClickAt(const QPoint& point) {
    const int link = LinkAt(point);
    // Targets count from 1 and pages from 0, so target 3 shows page index 2.
    if (link >= 0 && static_cast<size_t>(link) < m_book->Links.size())
        ShowPage(m_book->Links[static_cast<size_t>(link)].target - 1);
}

void ShowHelpPage(const std::string& caption, const std::string& bookPath) {
    if (!FileIsThere(bookPath))
        return;
    std::string title = caption;
    // The caption may be a menu text, where '&' marks the shortcut letter: "&Help" becomes "Help".
    title.erase(std::remove(title.begin(), title.end(), '&'), title.end());
    TKTdlg shell;
    shell.setWindowTitle(QString::fromStdString(title));
    // Created without a parent, so it has to be deleted by hand when the book cannot be opened.
    auto* banner = new TLfnBanner(nullptr, 500, bookPath);
    if (!banner->IsOpen()) {
        TellUser(banner->ErrorText());
        delete banner;
        return;
    }
    shell.PlaceFrame(banner);
    shell.CancelBut->hide();
    shell.OKBut->setText("Close");
    shell.exec();
}
