// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nEMFbook.h"

#include "app/nEMFframe.h"
#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"
#include "data/nIniFile.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "prefs/nLfnLink.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

// Shows a collection of books page by page, with an index tree, contents pages and clickable
// links. AddFile fills Collection, and Open then sets up the controls from it and shows the first
// page. The page box, tree, links and scroll bar timer end in ShowPage, while the document frame's
// own buttons change RequestedPage and leave the loading to Timer1. Page numbers count from 0 in
// the collection but from 1 in the controls, link targets and index entries, hence the many steps
// of one. LayOut places the controls by hand from the window size and their visibility.
constexpr const char* kSettingsSection = "leafnote settings";
constexpr int kNotes = 50000;
constexpr int kBottomPanel = 30;
constexpr int kTabsHeight = 25;
constexpr int kBarWidth = 17;
// Colours are packed with red in the lowest byte, then green, then blue; ColourOf unpacks them in
// that order.
constexpr int32_t kMidGrey = 128 | (128 << 8) | (128 << 16);
// The tree nodes keep a list of page, colour and third value under this role; NodeClicked reads
// the page from it.
constexpr int kRecordRole = Qt::UserRole + 1;

// Gives the first five books a colour each; from the sixth on, books share the first one's colour.
int32_t BookColour(int book) {
    static const int32_t colours[] = {0 | (0 << 8) | (128 << 16), 255, 255 << 8, 128, (255 << 8) | (255 << 16)};
    return book >= 0 && book < 5 ? colours[book] : colours[0];
}

QColor ColourOf(int32_t colour) {
    return QColor(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
}

// The value after its first two comma-separated numbers ("" when there is nothing more).
std::string RestAfterTwo(const std::string& value) {
    size_t comma = value.find(',');
    // In "7,255,3" the second search finds the comma at position 5 and "3" is left; "7,255" has no
    // second comma and gives "".
    if (comma != std::string::npos)
        comma = value.find(',', comma + 1);
    return comma == std::string::npos ? std::string() : value.substr(comma + 1);
}

QToolButton* ToolButton(QWidget* owner, const QString& text, const QString& hint) {
    auto* button = new QToolButton(owner);
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

// The divider between the left panel and the pages: dragged with the left button, its release
// sets the panel's width and lays the viewer out again.
class TbookDivider : public QWidget {
public:
    explicit TbookDivider(TEMFbook* book) : QWidget(book), m_book(book) { setCursor(Qt::SplitHCursor); }

protected:
    // Moves just the bar, never left of 40; the panel and pages keep their places until the
    // release.
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton)
            move(std::max(40, mapToParent(event->position().toPoint()).x()), y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        // Reverses LayOut, which puts the divider at LeftWidth - 3: a bar dropped at 177 means a
        // width of 180.
        m_book->LeftWidth = x() + 3;
        m_book->LayOut();
    }

private:
    TEMFbook* m_book;
};

} // namespace

// The controls and timers get the viewer or one of its panels as parent, so Qt deletes them with
// it.
TEMFbook::TEMFbook(QWidget* owner) : QWidget(owner) {
    Document = new TemfFrame(this);
    Document->setObjectName("mainview");
    Document->PageMode = true;
    // With 5 pages the request stops at 4. An empty collection gives -1, which Timer1Timer ignores
    // because it checks the page count.
    Document->OnNextPage = [this](TemfFrame&) { RequestedPage = std::min(RequestedPage + 1, Collection.PageCount() - 1); };
    Document->OnPreviousPage = [this](TemfFrame&) { RequestedPage = std::max(RequestedPage - 1, 0); };
    Document->OnFirstPage = [this](TemfFrame&) {
        // Tells the next page load to keep the current zoom; ShowPage clears it again.
        m_fromFirstButton = true;
        RequestedPage = 0;
    };
    Document->OnMarkClick = [this](TemfFrame& frame) { LinkClicked(frame.HitMarkIndex); };
    Document->OnBoxDone = [this](TemfFrame&) { DragDone(); };
    Contents = new TemfFrame(this);
    Contents->hide();
    // The contents frame turns pages at once, without RequestedPage, and stays between the book's
    // tocStart and tocFinish, both included.
    Contents->OnNextPage = [this](TemfFrame&) {
        if (ContentsBook >= 0 && ContentsPage < Collection.Files[static_cast<size_t>(ContentsBook)].tocFinish) {
            ++ContentsPage;
            ShowContents(ContentsBook);
        }
    };
    Contents->OnPreviousPage = [this](TemfFrame&) {
        if (ContentsBook >= 0 && ContentsPage > Collection.Files[static_cast<size_t>(ContentsBook)].tocStart) {
            --ContentsPage;
            ShowContents(ContentsBook);
        }
    };
    Contents->OnMarkClick = [this](TemfFrame& frame) {
        if (ContentsBook < 0 || frame.HitMarkId <= 0)
            return;
        // The "Document" tab comes forward first, so the page is shown in a visible frame.
        Tabs->setCurrentIndex(1);
        ShowPage(frame.HitMarkId - 1);
    };

    PagePanel = new QWidget(this);
    PageLabel = new QLabel("Page", PagePanel);
    PageBox = new QComboBox(PagePanel);
    PageBox->setEditable(true);
    CountLabel = new QLabel(PagePanel);
    PrintBut = new QPushButton("Print", PagePanel);
    SaveBut = new QPushButton("Save page as..", PagePanel);
    FitBut = ToolButton(PagePanel, "<->", "Fit page to width");
    PrintIndexBut = new QPushButton("Print index", PagePanel);
    // Printing joins with the printer manager: until then both print buttons stay off.
    PrintBut->setEnabled(false);
    PrintIndexBut->setEnabled(false);
    LeftPanel = new QWidget(this);
    auto* indexLabel = new QLabel("Index", LeftPanel);
    indexLabel->setGeometry(4, 0, 60, 18);
    Tree = new QTreeWidget(LeftPanel);
    Tree->setHeaderHidden(true);
    ExpandBut = ToolButton(LeftPanel, "+", "Expand index");
    CollapseBut = ToolButton(LeftPanel, "-", "Collapse index");
    Divider = new TbookDivider(this);
    ScrollBar = new QScrollBar(Qt::Vertical, this);
    ScrollBar->setToolTip("Page 1");
    HomeBut = ToolButton(this, "|<", "");
    Tabs = new QTabBar(this);
    Tabs->addTab("Table of contents");
    Tabs->addTab("Document");
    Tabs->hide();
    Tabs2 = new QTabBar(this);
    Tabs2->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(250);
    // Timer2 and Timer3 are single-shot, and starting one that is already running begins its wait
    // again. A run of events therefore ends in one timeout.
    Timer2 = new QTimer(this);
    Timer2->setInterval(100);
    Timer2->setSingleShot(true);
    Timer3 = new QTimer(this);
    Timer3->setInterval(1000);
    Timer3->setSingleShot(true);

    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    QObject::connect(Timer2, &QTimer::timeout, this, [this] { Document->Render(); });
    QObject::connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
    // At this signal Qt has moved sliderPosition but not yet value, so the tooltip has to read the
    // position.
    QObject::connect(ScrollBar, &QScrollBar::actionTriggered, this, [this](int) {
        ScrollBar->setToolTip(QString("Page %1").arg(ScrollBar->sliderPosition()));
        Timer3->start();
    });
    QObject::connect(ScrollBar, &QScrollBar::sliderReleased, this, [this] { Timer3->start(); });
    // textActivated comes from the user and not from setCurrentText, so ShowPage can update the
    // box without being called back. Text that is not a number is ignored.
    QObject::connect(PageBox, &QComboBox::textActivated, this, [this](const QString& text) {
        bool ok = false;
        const int page = text.trimmed().toInt(&ok);
        if (!ok)
            return;
        if (Tabs->isVisible())
            Tabs->setCurrentIndex(1);
        ShowPage(page - 1);
    });
    QObject::connect(HomeBut, &QToolButton::clicked, this, [this] { ShowPage(0); });
    QObject::connect(FitBut, &QToolButton::clicked, this, [this] { Document->FitWidth(); });
    QObject::connect(SaveBut, &QPushButton::clicked, this, [this] {
        std::string target;
        if (ChooseSaveFile(kGeneralPickSlot, target, "emf"))
            CopyFileChecked(Collection.CurrentPageFile(), target);
    });
    QObject::connect(ExpandBut, &QToolButton::clicked, Tree, &QTreeWidget::expandAll);
    QObject::connect(CollapseBut, &QToolButton::clicked, Tree, &QTreeWidget::collapseAll);
    QObject::connect(Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) { NodeClicked(node); });
    QObject::connect(Tabs, &QTabBar::currentChanged, this, [this](int tab) { TabChanged(tab); });
    QObject::connect(Tabs2, &QTabBar::currentChanged, this, [this](int tab) {
        // Open empties m_contentsBooks before it removes the old tabs, so the signals from those
        // removals fail this check and load nothing.
        if (tab >= 0 && static_cast<size_t>(tab) < m_contentsBooks.size()) {
            const int book = m_contentsBooks[static_cast<size_t>(tab)];
            // ShowContents reads ContentsPage, so the book's first contents page must be set
            // before the call.
            ContentsPage = Collection.Files[static_cast<size_t>(book)].tocStart;
            ShowContents(book);
        }
    });
    Timer1->start();
}

TEMFbook::~TEMFbook() {
    Collection.Clear();
}

// The manual fit button has no use while every resize fits the width, so it is hidden then. LayOut
// closes the gap in the bottom row when it next runs.
void TEMFbook::SetFitWidth(bool flag) {
    FitWidth = flag;
    FitBut->setVisible(!flag);
    Document->FitWidthOnResize = flag;
}

// Call this before Open, which takes the page range, index and contents tabs from the collection
// as it stands at that moment.
bool TEMFbook::AddFile(const std::string& path) {
    if (Collection.AddFile(path, true))
        return true;
    TellUser(Collection.ErrorText());
    return false;
}

// Reads the working settings file that BuildIndexTree writes, so it finds the values of the last
// Open. A book's own settings section gets there only when the collection has one book.
std::string TEMFbook::Setting(const std::string& key, const std::string& fallback) const {
    return platform::GetPrivateProfileString(kSettingsSection, key, fallback, Collection.SettingsFile());
}

void TEMFbook::Open() {
    const int pages = Collection.PageCount();
    if (!Collection.Files.empty()) {
        const tEMFmulti::TbookFile& first = Collection.Files[0];
        // The first book sets the page size for the document frame; a missing or negative measure
        // falls back to 210 by 297, passed on as 21000 by 29700.
        const double width = first.width > 0 ? first.width : 210;
        const double height = first.height > 0 ? first.height : 297;
        Document->SetPageSize(static_cast<int>(std::lround(width * 100)), static_cast<int>(std::lround(height * 100)));
    }
    PageBox->clear();
    for (int page = 1; page <= pages; ++page)
        PageBox->addItem(QString::number(page));
    PageBox->setCurrentText("1");
    {
        const QSignalBlocker blocker(ScrollBar);
        // The bar counts from 1, like the page box, and its range stays valid at 1 to 1 for an
        // empty collection.
        ScrollBar->setRange(1, std::max(1, pages));
        ScrollBar->setPageStep(1);
        ScrollBar->setSingleStep(1);
    }
    const bool single = pages <= 1;
    ScrollBar->setVisible(!single);
    HomeBut->setVisible(!single);
    BuildIndexTree();
    // Must follow BuildIndexTree, since it counts the nodes just made. Several books show the
    // panel even without an index.
    ShowLeft = Tree->topLevelItemCount() > 0 || Collection.Files.size() > 1;
    m_contentsBooks.clear();
    while (Tabs2->count() > 0)
        Tabs2->removeTab(0);
    for (size_t book = 0; book < Collection.Files.size(); ++book)
        if (Collection.Files[book].tocStart > 0) {
            // Stored before its tab is added: the first addTab makes that tab current, and the
            // handler of Tabs2 then looks the book up here.
            m_contentsBooks.push_back(static_cast<int>(book));
            std::string title = "unknown";
            {
                TmyIniFile settings(Collection.Files[book].settingsFile);
                settings.ReadString(kSettingsSection, "title", title, "unknown");
            }
            Tabs2->addTab(QString::fromStdString(title));
        }
    Tabs->setVisible(!m_contentsBooks.empty());
    if (!m_contentsBooks.empty()) {
        Contents->SetPageSize(static_cast<int>(std::lround(Collection.PageWidth * 100)),
                              static_cast<int>(std::lround(Collection.PageHeight * 100)));
        // Selects the "Document" tab without running TabChanged; LayOut follows below in any case.
        const QSignalBlocker blocker(Tabs);
        Tabs->setCurrentIndex(1);
    }
    CountLabel->setText(QString("of %1 ").arg(pages));
    LayOut();
    // Without this, ShowPage(0) would return early if page 0 of the previous state were still
    // current.
    Collection.CurrentPage = -1;
    RequestedPage = 0;
    ShowPage(0);
}

// Rebuilds the frame's marks from the enabled links of the page. For the document frame it also
// fills m_frameLinks in the same order: if links 0 and 3 lie on the page, it holds {0, 3} and a
// click on mark 1 means link 3. The contents frame leaves that list alone.
void TEMFbook::ShowLinksOf(TemfFrame* frame, int page) {
    frame->Marks.clear();
    if (frame == Document)
        m_frameLinks.clear();
    for (size_t index = 0; index < Collection.Links.size(); ++index) {
        const tEMFmulti::TcollectionLink& link = Collection.Links[index];
        if (!link.enabled || link.page != page)
            continue;
        // Link areas are stored in tenths of the frame's unit: 125 becomes 12.5. DragDone does the
        // reverse.
        frame->AddMark(link.area.target, link.area.style, link.area.left / 10.0, link.area.top / 10.0,
                       link.area.width / 10.0, link.area.height / 10.0);
        if (frame == Document)
            m_frameLinks.push_back(static_cast<int>(index));
    }
}

// Loads a page and brings all the controls into line with it. The page already shown and numbers
// outside the collection do nothing; a note leaves the shown page as it is.
void TEMFbook::ShowPage(int page) {
    if (page == Collection.CurrentPage)
        return;
    // Must come before the range check, which would drop such a number. Page 50007 shows the
    // setting "link 7", or an empty text if there is none.
    if (page > kNotes) {
        TellUser(Setting("link " + std::to_string(page - kNotes), ""));
        // Puts the request back on the shown page, so that Timer1 does not ask for the note again.
        RequestedPage = std::max(Collection.CurrentPage, 0);
        return;
    }
    if (page < 0 || page >= Collection.PageCount())
        return;
    Collection.LoadPage(page);
    // Direct jumps must move the request too, or the next tick of Timer1 would turn back to the
    // old one.
    RequestedPage = page;
    // Draws the page once more 100 ms after the last page change, in addition to the Render at the
    // end.
    Timer2->start();
    CountLabel->setText(QString(" of %1 ").arg(Collection.PageCount()));
    PageBox->setCurrentText(QString::number(page + 1));
    ScrollBar->setToolTip(QString("Page %1").arg(page + 1));
    // Read before ShowFile, so both values describe the page being left.
    const double zoom = Document->Zoom();
    const bool hadPicture = Document->HasPicture();
    Document->ShowFile(Collection.CurrentPageFile());
    ShowLinksOf(Document, page);
    // The first-page button keeps the zoom even in fit-width mode, but not when no picture was
    // shown before, as there is no zoom worth keeping.
    if (m_fromFirstButton && hadPicture)
        Document->SetZoom(zoom);
    else if (FitWidth)
        Document->FitWidth();
    m_fromFirstButton = false;
    // While the bar has the focus its value is left alone, so a move the user is still making is
    // not overwritten.
    if (!ScrollBar->hasFocus()) {
        const QSignalBlocker blocker(ScrollBar);
        ScrollBar->setValue(page + 1);
    }
    Document->Render();
}

void TEMFbook::Timer1Timer() {
    ++Ticks;
    // Three quick clicks on "next" from page 2 leave the request at 5, and this loads page 5
    // without loading 3 and 4.
    if (RequestedPage != Collection.CurrentPage && Collection.PageCount() > 0)
        ShowPage(RequestedPage);
}

void TEMFbook::Timer3Timer() {
    // The bar's position 1 is page 0. Scroll actions and the slider's release restart the same
    // timer, so together they turn the page once.
    ShowPage(ScrollBar->sliderPosition() - 1);
}

// A click follows the link, except in the zoom box mode, where it opens the link for editing.
void TEMFbook::LinkClicked(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_frameLinks.size())
        return;
    // Goes from the mark to its collection link. It is a reference, so the edits below change the
    // collection itself.
    tEMFmulti::TcollectionLink& link = Collection.Links[static_cast<size_t>(m_frameLinks[static_cast<size_t>(index)])];
    if (Document->ToolMode != ToolZoomBox) {
        ShowPage(link.area.target - 1);
        return;
    }
    // The dialog works on a copy; on cancel the stored link keeps its old values.
    TlfnLinkArea area = link.area;
    const int result =
        EditLink(area.target, area.style, area.left, area.top, area.width, area.height, Collection.PageCount());
    // Deleting clears the enabled flag and leaves the entry in place, so the positions of the
    // other links do not shift. ShowLinksOf skips it from then on.
    if (result == LinkOk)
        link.area = area;
    else if (result == LinkDelete)
        link.enabled = false;
    if (result != LinkCancel) {
        ShowLinksOf(Document, Collection.CurrentPage);
        Document->Render();
    }
}

// Turns the dragged box into tenths, so 12.34 is stored as 123, and asks for the target and style.
// Any answer but OK adds nothing.
void TEMFbook::DragDone() {
    double left = 0, top = 0, width = 0, height = 0;
    Document->DragBox(left, top, width, height);
    TlfnLinkArea area;
    area.left = static_cast<int32_t>(std::lround(left * 10));
    area.top = static_cast<int32_t>(std::lround(top * 10));
    area.width = static_cast<int32_t>(std::lround(width * 10));
    area.height = static_cast<int32_t>(std::lround(height * 10));
    if (EditLink(area.target, area.style, area.left, area.top, area.width, area.height, Collection.PageCount()) !=
        LinkOk)
        return;
    // The new link belongs to the page on show and becomes a mark when ShowLinksOf runs next.
    Collection.Links.push_back(tEMFmulti::TcollectionLink{area, Collection.CurrentPage, true});
    ShowLinksOf(Document, Collection.CurrentPage);
    Document->Render();
}

// Shows contents page ContentsPage of the book, which the caller sets first. CurrentPage and
// RequestedPage stay untouched, so the document keeps its place behind the tab.
void TEMFbook::ShowContents(int book) {
    if (book < 0 || static_cast<size_t>(book) >= Collection.Files.size())
        return;
    ContentsBook = book;
    // ContentsPage counts from 1 within the book: with firstPage 10, contents page 2 is collection
    // page 11.
    const int page = Collection.Files[static_cast<size_t>(book)].firstPage + ContentsPage - 1;
    const std::string file = Collection.ScratchFolder() + "toctemp.emf";
    // One scratch file serves all contents pages, so the previous one is removed before the next
    // is written.
    DeleteFileIfThere(file);
    Collection.SavePageData(page, file);
    Contents->ShowFile(file);
    ShowLinksOf(Contents, page);
    Contents->Render();
}

// Swaps the document and the contents frame, along with the controls that belong to each. Tabs2
// appears when there is a choice between books.
void TEMFbook::TabChanged(int tab) {
    const bool document = tab == 1;
    Document->setVisible(document);
    ScrollBar->setVisible(document && Collection.PageCount() > 1);
    HomeBut->setVisible(document && Collection.PageCount() > 1);
    Contents->setVisible(!document);
    Tabs2->setVisible(!document && m_contentsBooks.size() > 1);
    // Applies while no contents page has been loaded; later visits find the last one still in the
    // frame.
    if (!document && !m_contentsBooks.empty() && ContentsBook < 0) {
        ContentsPage = Collection.Files[static_cast<size_t>(m_contentsBooks[0])].tocStart;
        ShowContents(m_contentsBooks[0]);
    }
    // The scroll bar and second tab row take room only while visible, so the frames need new
    // places.
    LayOut();
}

// Works in two passes: it first merges the index sections of all books into the working settings
// file, then reads that file back and makes the sorted tree from it.
void TEMFbook::BuildIndexTree() {
    Tree->clear();
    PrintIndexBut->setEnabled(false);
    // The collection's working settings: every book's index entries with their pages moved to the
    // collection's numbering and coloured by book, written as text so that equal keys all stay.
    std::string text;
    for (size_t book = 0; book < Collection.Files.size(); ++book) {
        const tEMFmulti::TbookFile& file = Collection.Files[book];
        if (!FileIsThere(file.settingsFile))
            continue;
        TmyIniFile settings(file.settingsFile);
        for (size_t section = 0; section < settings.Sections.size(); ++section) {
            const std::string& name = settings.SectionNames[section].text;
            const bool own = LowerText(BasicTrimBlanks(name)) == kSettingsSection;
            // With several books their own settings are left out, as they would mix under one
            // section name. A single book's are copied unchanged, which is where Setting finds its
            // notes.
            if (own && Collection.Files.size() != 1)
                continue;
            text += "[" + name + "]\n";
            const TiniSection& pairs = settings.Sections[section];
            for (size_t key = 0; key < pairs.keys.size() && key < pairs.values.size(); ++key) {
                const std::string& value = pairs.values[key].text;
                if (own) {
                    text += pairs.keys[key] + "=" + value + "\n";
                    continue;
                }
                const TindexRecord record = ParseIndexValue(value);
                const std::string rest = RestAfterTwo(value);
                // In the second book, with firstPage 20, an entry for page 5 with "1" after its
                // colour becomes "25,255,1". Page 0 means no page: it is not shifted and turns
                // grey.
                if (record.page != 0)
                    text += pairs.keys[key] + "=" + std::to_string(record.page + file.firstPage) + "," +
                            std::to_string(BookColour(static_cast<int>(book))) + "," + rest + "\n";
                else
                    text += pairs.keys[key] + "=0," + std::to_string(kMidGrey) + "," + rest + "\n";
            }
        }
    }
    const std::string working = Collection.SettingsFile();
    // Without a working file the tree stays empty, and Open shows the left panel only for several
    // books.
    if (working.empty() || !platform::ReplaceFileContent(working, text))
        return;
    // Written after the file is replaced, since the replacement would wipe it out.
    platform::WritePrivateProfileString(kSettingsSection, "colours", std::to_string(Collection.Files.size()), working);
    TmyIniFile settings(working);
    // Each name is paired with its position, so sections of the same name sort in file order and
    // still find their own entries.
    std::vector<std::pair<std::string, size_t>> sections;
    for (size_t section = 0; section < settings.Sections.size(); ++section)
        if (LowerText(BasicTrimBlanks(settings.SectionNames[section].text)) != kSettingsSection)
            sections.emplace_back(settings.SectionNames[section].text, section);
    std::stable_sort(sections.begin(), sections.end());
    for (const auto& [name, section] : sections) {
        auto* top = new QTreeWidgetItem(Tree, QStringList(QString::fromStdString(name)));
        const TiniSection& pairs = settings.Sections[section];
        std::vector<std::pair<std::string, std::string>> entries;
        for (size_t key = 0; key < pairs.keys.size() && key < pairs.values.size(); ++key)
            entries.emplace_back(pairs.keys[key], pairs.values[key].text);
        // Equal keys sort by their value as text, so "10,..." comes before "9,...".
        std::stable_sort(entries.begin(), entries.end());
        for (const auto& [key, value] : entries) {
            TindexRecord record = ParseIndexValue(value);
            const QList<QVariant> stored = {record.page, record.colour, record.third};
            // A "self" entry describes the heading: it gives the section's own node a page and
            // colour and adds no child.
            if (LowerText(key) == "self") {
                if (record.page != 0)
                    top->setText(0, QString::fromStdString(name + ",  page " + std::to_string(record.page)));
                else
                    record.colour = kMidGrey;
                top->setData(0, kRecordRole, QList<QVariant>{record.page, record.colour, record.third});
                top->setForeground(0, ColourOf(record.colour));
                continue;
            }
            auto* child = new QTreeWidgetItem(
                top, QStringList(QString::fromStdString(key + ",  page " + std::to_string(record.page))));
            child->setData(0, kRecordRole, stored);
            child->setForeground(0, ColourOf(record.colour));
        }
    }
    // Printing the index joins with the printer manager; the button stays off until then.
}

// A node with a page turns to it; a heading without one, having page 0 or no record, opens or
// closes instead.
void TEMFbook::NodeClicked(QTreeWidgetItem* node) {
    if (!node)
        return;
    const QList<QVariant> record = node->data(0, kRecordRole).toList();
    if (!record.isEmpty() && record[0].toInt() != 0)
        ShowPage(record[0].toInt() - 1);
    else if (node->childCount() > 0)
        node->setExpanded(!node->isExpanded());
}

// Depends on nothing but the window size, LeftWidth and what is visible, so it can run at any time
// and must run after a change to one of these.
void TEMFbook::LayOut() {
    const int tabs = Tabs->isVisible() ? kTabsHeight : 0;
    const int bottom = height() - kBottomPanel;
    PagePanel->setGeometry(0, bottom, width(), kBottomPanel);
    int x = 4;
    for (QWidget* control : std::initializer_list<QWidget*>{PageLabel, PageBox, CountLabel, PrintBut, SaveBut, FitBut,
                                                            PrintIndexBut}) {
        // Hidden controls take no room, so the row closes up. With all shown, the label starts at
        // 4, the page box at 42, the count at 106 and "Print" at 200.
        if (!control->isVisibleTo(PagePanel) && control != PageLabel)
            continue;
        const int wide = control == PageLabel ? 34 : control == FitBut ? 26 : control == PageBox ? 60 : 90;
        control->setGeometry(x, 4, wide, 22);
        x += wide + 4;
    }
    int left = 0;
    LeftPanel->setVisible(ShowLeft);
    Divider->setVisible(ShowLeft);
    if (ShowLeft) {
        // A LeftWidth of 180 gives the panel 177 pixels, the divider the next 3, and starts the
        // pages at 180.
        LeftPanel->setGeometry(0, tabs, LeftWidth - 3, bottom - tabs);
        ExpandBut->setGeometry(LeftWidth - 48, 0, 20, 18);
        CollapseBut->setGeometry(LeftWidth - 26, 0, 20, 18);
        Tree->setGeometry(0, 20, LeftWidth - 3, std::max(1, bottom - tabs - 20));
        Divider->setGeometry(LeftWidth - 3, tabs, 3, bottom - tabs);
        left = LeftWidth;
    }
    Tabs->setGeometry(left, 0, std::max(1, width() - left), kTabsHeight);
    Tabs2->setGeometry(left, tabs, std::max(1, width() - left), Tabs2->isVisible() ? kTabsHeight : 0);
    const int right = ScrollBar->isVisibleTo(this) ? width() - kBarWidth : width();
    // Stops 17 pixels short of the bottom panel, which leaves the corner for the home button.
    ScrollBar->setGeometry(right, tabs, kBarWidth, std::max(1, bottom - tabs - kBarWidth));
    HomeBut->setGeometry(right, bottom - kBarWidth, kBarWidth, kBarWidth);
    const int top = tabs + (Tabs2->isVisible() ? kTabsHeight : 0);
    // The contents frame starts below the second tab row but the document does not, as TabChanged
    // hides that row with it. The lower limit of 1 keeps sizes positive in a very small window.
    Document->setGeometry(left, tabs, std::max(1, right - left), std::max(1, bottom - tabs));
    Contents->setGeometry(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

void TEMFbook::resizeEvent(QResizeEvent*) {
    LayOut();
}
