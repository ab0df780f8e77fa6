// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nLfnBook.h"

#include "app/nEMFframe.h"
#include "base/bbase.h"
#include "base/nCursors.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "platform/FileSystem.h"
#include "prefs/nFastTree.h"
#include "prefs/nLfnRead.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Shows a help book as an outline beside its pages and keeps track of the open book windows.
// Opening a book has TlfnRead write an index file and an outline file: the tree loads the outline,
// and the number of a tree line picks the index record that gives its page. Buttons, scroll bar,
// page box, outline and link areas turn pages through ShowPage, which extracts the page, loads it
// in the viewer and brings the other controls into step. The index must be open before the outline
// loads, because colouring the lines reads it.
constexpr int kBottomPanel = 30;
constexpr int kBarWidth = 17;
const QColor kOutlineBase(220, 240, 255);
const QColor kEntryColour(0, 0, 128);

// The window round a book frame: caption, maximise button and "Close" in its bottom right
// corner. It leaves the list of open book windows when it goes.
class TbookWindow : public QWidget {
public:
    TbookWindow(QWidget* owner, const std::string& key) : QWidget(owner, Qt::Window), m_key(key) {
        // Closing deletes the window and its destructor takes it off the list, so a pointer from
        // OpenHelpBook is good only until the window closes.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        Frame = new TLfnBook(this);
        CloseBut = new QPushButton("Close", this);
        QObject::connect(CloseBut, &QPushButton::clicked, this, &QWidget::close);
    }
    ~TbookWindow() override {
        auto& windows = OpenBookWindows();
        // A window whose book was refused is deleted before it is listed, so the key can be
        // absent; the pointer check keeps another window's entry from being erased.
        const auto found = windows.find(m_key);
        if (found != windows.end() && found->second == this)
            windows.erase(found);
    }
    TLfnBook* Frame = nullptr;
    QPushButton* CloseBut = nullptr;

protected:
    // The button keeps 2 pixels free on either side of its height: in a window 600 high a button
    // 24 high sits at 574 and the frame gets 572.
    void resizeEvent(QResizeEvent*) override {
        const QSize button = CloseBut->sizeHint();
        CloseBut->setGeometry(width() - button.width() - 2, height() - button.height() - 2, button.width(),
                              button.height());
        Frame->setGeometry(0, 0, width(), height() - button.height() - 4);
    }

private:
    std::string m_key;
};

// The divider between the outline and the page: dragging it sets the outline's width.
class TdividerPanel : public QWidget {
public:
    explicit TdividerPanel(TLfnBook* book) : QWidget(book), m_book(book) { setCursor(Qt::SplitHCursor); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        // The position is relative to the divider, which itself moves, so it is mapped to the book
        // frame. The left edge stops at 40, and the panels stay put until the mouse button is
        // released.
        if (event->buttons() & Qt::LeftButton)
            move(std::max(40, mapToParent(event->position().toPoint()).x()), y());
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        // Adds back the 2 pixels LayOut subtracts: width 240 puts the divider at 238, and a click
        // without a drag gives 240 again.
        m_book->OutlineWidth = x() + 2;
        m_book->LayOut();
    }

private:
    TLfnBook* m_book;
};

QToolButton* ToolButton(QWidget* owner, const QString& text, const QString& hint) {
    auto* button = new QToolButton(owner);
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

} // namespace

// Built at the first call. The map holds plain pointers and does not own the windows.
std::map<std::string, QWidget*>& OpenBookWindows() {
    static std::map<std::string, QWidget*> windows;
    return windows;
}

TLfnBook::TLfnBook(QWidget* owner) : QWidget(owner) {
    Divider = new TdividerPanel(this);
    Outline = new TFastTree(this);
    Outline->BaseColour = kOutlineBase;
    Outline->OnSelected = [this](TFastTree& tree) { OutlineSelected(tree.SelectedLine); };
    Outline->OnLoaded = [this](TFastTree&) { ColourOutline(); };
    BottomPanel = new QWidget(this);
    CountLabel = new QLabel(BottomPanel);
    PageLabel = new QLabel("Page", BottomPanel);
    PageBox = new QComboBox(BottomPanel);
    SaveBut = new QPushButton("Save page as..", BottomPanel);
    FitBut = ToolButton(BottomPanel, "<->", "Fit page to width");
    ScrollBar = new QScrollBar(Qt::Vertical, this);
    ScrollBar->setToolTip("Scroll through document");
    StartBut = ToolButton(this, "^", "Go to start");
    EndBut = ToolButton(this, "v", "Go to end");
    ExpandBut = ToolButton(this, "+", "Expand index");
    CollapseBut = ToolButton(this, "-", "Collapse index");
    Timer1 = new QTimer(this);
    Timer1->setInterval(150);
    Timer1->setSingleShot(true);

    QObject::connect(StartBut, &QToolButton::clicked, this, [this] { ShowPage(0); });
    QObject::connect(EndBut, &QToolButton::clicked, this, [this] {
        if (m_reader)
            ShowPage(m_reader->PageCount() - 1);
    });
    // While the slider is dragged its values are ignored, so the pages passed over are not
    // extracted; sliderReleased then shows the one it stopped at.
    QObject::connect(ScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!ScrollBar->isSliderDown())
            ShowPage(value);
    });
    QObject::connect(ScrollBar, &QScrollBar::sliderReleased, this, [this] { ShowPage(ScrollBar->value()); });
    // Qt sends activated only for a choice by the user, so ShowPage can set the box without being
    // called back.
    QObject::connect(PageBox, &QComboBox::activated, this, [this](int index) { ShowPage(index); });
    QObject::connect(ExpandBut, &QToolButton::clicked, this, [this] { Outline->ExpandAll(); });
    QObject::connect(CollapseBut, &QToolButton::clicked, this, [this] { Outline->CollapseAll(); });
    QObject::connect(FitBut, &QToolButton::clicked, this, [this] {
        if (Document)
            Document->FitWidth();
    });
    QObject::connect(SaveBut, &QPushButton::clicked, this, [this] {
        std::string target;
        if (ChooseSaveFile(kGeneralPickSlot, target, "emf"))
            SavePageAs(target);
    });
    // OpenHelpBook never shows a new window itself: this callback does, after fitting the page. A
    // frame that is its own top-level window is left as it is.
    QObject::connect(Timer1, &QTimer::timeout, this, [this] {
        if (Document)
            Document->FitWidth();
        if (QWidget* window = this->window(); window && window != this)
            window->show();
    });
}

TLfnBook::~TLfnBook() {
    if (m_index >= 0)
        platform::CloseHandle(m_index);
}

// Drops the old index handle and reader first, so a refused book leaves the frame without a reader
// and ShowPage does nothing. CurrentPage goes to -1 because ShowPage(0) would otherwise return
// early when page 0 of the earlier book was showing.
bool TLfnBook::OpenBook(const std::string& path, bool fitWhenOpened) {
    if (m_index >= 0)
        platform::CloseHandle(m_index);
    m_index = -1;
    m_reader.reset();
    BookPath = path;
    FitWhenOpened = fitWhenOpened;
    CurrentPage = -1;
    if (!Document) {
        Document = new TemfFrame(this);
        // The hit index also picks the link because ShowPage adds the marks in the order of Links.
        // Targets count from 1, so target 5 shows page 4; a target of 0 becomes -1, which ShowPage
        // ignores.
        Document->OnMarkClick = [this](TemfFrame& frame) {
            if (m_reader && frame.HitMarkIndex >= 0 &&
                static_cast<size_t>(frame.HitMarkIndex) < m_reader->Links.size())
                ShowPage(m_reader->Links[static_cast<size_t>(frame.HitMarkIndex)].target - 1);
        };
    }
    // The page height depends on the file name alone: a path containing "3d.lfn", in upper or
    // lower case, gives 27900 and any other 29700.
    const int height = LowerText(path).find("3d.lfn") != std::string::npos ? 279 : 297;
    Document->SetPageSize(21000, height * 100);
    m_reader = std::make_unique<TlfnRead>(path);
    if (!m_reader->IsOpen()) {
        // Copied before the reader that holds the text is destroyed.
        ErrorText = m_reader->ErrorText();
        m_reader.reset();
        return false;
    }
    const int pages = m_reader->PageCount();
    {
        // A new range can move the bar's value, which would call ShowPage before the page box is
        // filled.
        const QSignalBlocker blocker(ScrollBar);
        ScrollBar->setRange(0, std::max(0, pages - 1));
        // A page step is about a tenth of the book and at least 1: 45 pages give 4, a single page
        // gives 1.
        ScrollBar->setPageStep(std::max(static_cast<int>(std::lround((pages - 1) / 10.0)), 1));
    }
    CountLabel->setText(QString("of %1").arg(pages));
    PageBox->clear();
    for (int page = 1; page <= pages; ++page)
        PageBox->addItem(QString::number(page));
    ShowPage(0);
    // Without an index file m_index stays -1, so every record read fails and selecting an outline
    // line turns no page.
    const std::string index = m_reader->WriteIndexFile();
    if (!index.empty())
        m_index = platform::OpenFileHandle(index, platform::OpenMode::Read);
    const std::string outline = m_reader->WriteOutlineFile();
    if (!outline.empty())
        Outline->Load(outline, false);
    // Which controls are visible depends on the new book's page count and outline, so the layout
    // is redone even though the size is unchanged.
    LayOut();
    if (FitWhenOpened)
        Timer1->start();
    return true;
}

void TLfnBook::ShowPage(int n) {
    if (!m_reader || n == CurrentPage || n < 0 || n >= m_reader->PageCount())
        return;
    CurrentPage = n;
    {
        // Without the blocker, setting the value would call ShowPage again from inside itself.
        const QSignalBlocker blocker(ScrollBar);
        ScrollBar->setValue(n);
    }
    PageBox->setCurrentIndex(n);
    // Must come before PageFile and Links are used below, since they have to describe this page.
    m_reader->ExtractPage(n);
    // The page keeps the zoom and place the previous one had.
    const bool keep = Document->HasPicture();
    // Read before ShowFile replaces the picture, while it is still the previous page's zoom.
    const double zoom = Document->Zoom();
    // Marks left from the previous page would stay clickable and shift the indexes away from
    // Links.
    Document->Marks.clear();
    Document->ShowFile(m_reader->PageFile);
    for (size_t index = 0; index < m_reader->Links.size(); ++index) {
        const TlfnLinkArea& area = m_reader->Links[index];
        // Dividing by 10.0 keeps the fraction: 255 becomes 25.5.
        Document->AddMark(area.target, area.style, area.left / 10.0, area.top / 10.0, area.width / 10.0,
                          area.height / 10.0);
    }
    if (keep)
        Document->SetZoom(zoom);
    Document->Render();
}

// Records have a fixed size, so line n starts at n times that size; the cast makes the product 64
// bits wide. A negative line, no open index or a short read gives false and leaves the record
// untouched.
bool TLfnBook::ReadIndexRecord(int line, TindexRecord& record) {
    uint8_t bytes[kIndexRecordSize];
    if (m_index < 0 || line < 0 ||
        platform::ReadHandleAt(m_index, bytes, kIndexRecordSize, static_cast<int64_t>(line) * kIndexRecordSize) !=
            kIndexRecordSize)
        return false;
    record = DecodeIndexRecord(bytes);
    return true;
}

void TLfnBook::OutlineSelected(int line) {
    TindexRecord record;
    // Page 0 in a record means the line has no page. Others count from 1, so 12 shows page 11.
    if (ReadIndexRecord(line, record) && record.page != 0)
        ShowPage(record.page - 1);
}

void TLfnBook::ColourOutline() {
    for (size_t line = 0; line < Outline->LineColours.size(); ++line) {
        TindexRecord record;
        // A line without a record keeps the colour it has.
        if (ReadIndexRecord(static_cast<int>(line), record))
            Outline->LineColours[line] = record.fifth == kHeadingMark ? QColor(Qt::black) : kEntryColour;
    }
}

bool TLfnBook::SavePageAs(const std::string& target) {
    if (!m_reader || m_reader->PageFile.empty())
        return false;
    return platform::CopyFileReplacing(m_reader->PageFile, target);
}

// Places everything from the current size, OutlineWidth and the reader. Without a reader the page
// count is 0 and the outline is hidden, which leaves the save and fit buttons and the viewer, if
// there is one.
void TLfnBook::LayOut() {
    const int pages = m_reader ? m_reader->PageCount() : 0;
    const bool outline = m_reader && !m_reader->NoIndex;
    const int bottom = height() - kBottomPanel;
    BottomPanel->setGeometry(0, bottom, width(), kBottomPanel);
    Divider->setVisible(outline);
    Outline->setVisible(outline);
    ExpandBut->setVisible(outline);
    CollapseBut->setVisible(outline);
    const bool several = pages > 1;
    for (QWidget* control : {static_cast<QWidget*>(ScrollBar), static_cast<QWidget*>(StartBut),
                             static_cast<QWidget*>(EndBut), static_cast<QWidget*>(PageBox),
                             static_cast<QWidget*>(CountLabel), static_cast<QWidget*>(PageLabel)})
        control->setVisible(several);
    int left = 0;
    int x = 4;
    if (outline) {
        // The divider is centred on OutlineWidth: at 240 the tree is 237 wide, the divider covers
        // 238 to 241 and the page starts at 242.
        Divider->setGeometry(OutlineWidth - 2, 0, 4, bottom);
        ExpandBut->setGeometry(0, 0, 16, 16);
        CollapseBut->setGeometry(18, 0, 16, 16);
        Outline->SetBounds(0, 16, std::max(1, OutlineWidth - 3), std::max(1, bottom - 16));
        left = OutlineWidth + 2;
    }
    if (several) {
        PageLabel->setGeometry(x, 4, 34, 22);
        PageBox->setGeometry(x + 36, 4, 60, 22);
        CountLabel->setGeometry(x + 100, 4, 60, 22);
        // The save and fit buttons follow the page controls, or move to the left edge when a book
        // of one page hides them.
        x += 164;
    }
    SaveBut->setGeometry(x, 4, 100, 22);
    FitBut->setGeometry(x + 104, 4, 30, 22);
    const int right = several ? width() - kBarWidth : width();
    if (several) {
        StartBut->setGeometry(right, 0, kBarWidth, kBarWidth);
        EndBut->setGeometry(right, bottom - kBarWidth, kBarWidth, kBarWidth);
        // The bar fills what the two square buttons leave, and the minimum of 1 keeps the height
        // positive in a very low window.
        ScrollBar->setGeometry(right, kBarWidth, kBarWidth, std::max(1, bottom - 2 * kBarWidth));
    }
    if (Document)
        Document->setGeometry(left, 0, std::max(1, right - left), std::max(1, bottom));
}

void TLfnBook::resizeEvent(QResizeEvent*) {
    LayOut();
}

// The file is checked before the list, so a book whose file has gone gives the message even while
// its window is open. The lower-case key lets paths that differ only in case share a window.
QWidget* OpenHelpBook(const std::string& path) {
    if (!FileIsThere(path)) {
        TellUser("file not found");
        return nullptr;
    }
    const std::string key = LowerText(path);
    auto& windows = OpenBookWindows();
    if (const auto found = windows.find(key); found != windows.end()) {
        // Brings the window back from a minimised state before it is raised.
        found->second->showNormal();
        found->second->raise();
        found->second->activateWindow();
        return found->second;
    }
    auto* window = new TbookWindow(MainFormWidget(), key);
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                       : QRect(0, 0, 1024, 768);
    // Leaves 20 pixels on each side: an available area of 1920 by 1040 gives 1880 by 1000.
    window->setGeometry(20, 20, std::max(200, screen.width() - 40), std::max(200, screen.height() - 40));
    if (!window->Frame->OpenBook(path, true)) {
        // The text belongs to the frame, so it is shown before the window is deleted.
        TellUser(window->Frame->ErrorText);
        delete window;
        return nullptr;
    }
    // Listed only once the book has opened, so a later call cannot find a window without a book.
    windows[key] = window;
    window->setWindowTitle(QString::fromStdString("Kartolo Leafnote: " + window->Frame->Reader()->Title));
    return window;
}
