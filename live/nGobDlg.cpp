// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nGobDlg.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nUnits.h"
#include "data/nDataRead.h"
#include "data/ndDataRec.h"
#include "live/Tlive.h"
#include "live/nDlgGob.h"
#include "live/nGobActions.h"
#include "live/nGobBasics.h"
#include "live/nGobSty.h"
#include "live/nLiveFields.h"
#include "live/nStyDim.h"
#include "live/nStyNote.h"
#include "render/nDrawText.h"
#include "styles/nStyleFile.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"

#include <QPlainTextEdit>
#include <QTabBar>

#include <algorithm>

namespace {

// Runs a tabbed property frame for one object. Bind stores the project file, the editing state and
// the table reader; LoadObject then takes the object and, where a table applies, looks up its
// record; BuildTabs fills the tab bar and opens a page. A tab change goes through TabsChange to
// ShowPage, which stores a shown note, leaves the old page, sets up the new one and fits the frame
// to it. The order matters: LoadObject reads what Bind stored, and ShowPage does nothing until an
// object is loaded.
constexpr int kTabHeight = 24;
constexpr int kDataPageWidth = 300;
constexpr int kDataPageHeight = 240;

// The styles and dimension pages share one caption, so a caption cannot tell which page a tab
// stands for; BuildTabs keeps the page number in the tab's data for that.
const char* PageCaption(int page) {
    switch (page) {
    case GobBasicsPage:
        return "Basics";
    case GobStylesPage:
    case GobDimensionPage:
        return "Styles";
    case GobDataPage:
        return "Data";
    case GobActionsPage:
        return "Actions";
    case GobContentPage:
        return "Content";
    default:
        return "";
    }
}

} // namespace

std::string ObjectStatisticsText(const gobRec& object) {
    if (object.kind == ObjectLine)
        return "Length: " + GroundLengthTextWithUnit(ObjectLength(&object).ToDouble());
    // ObjectLength gives a polygon's perimeter, so lines and polygons share the same call.
    if (object.kind == ObjectPolygon)
        return "Area: " + AreaTextWithUnit(PolygonArea(&object).ToDouble()) +
               "\nPerimeter: " + GroundLengthTextWithUnit(ObjectLength(&object).ToDouble());
    return "";
}

TGobDlg::TGobDlg(QWidget* owner) : QWidget(owner) {
    Tabs = new QTabBar(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setGeometry(0, 0, kDataPageWidth, kTabHeight);
    Statistics = new QPlainTextEdit(this);
    Statistics->setObjectName(QStringLiteral("Statistics"));
    Statistics->setReadOnly(true);
    Statistics->hide();
    QObject::connect(Tabs, &QTabBar::currentChanged, this, [this] { TabsChange(); });
}

TGobDlg::~TGobDlg() = default;

void TGobDlg::Bind(const std::string& projectFile, Tlive* editing, nDataRead::TdataRead* reader) {
    m_projectFile = projectFile;
    m_editing = editing;
    m_reader = reader;
}

bool TGobDlg::LiveData() const {
    return IniYesNo(PathOfConfigFile(), "live fields", "use live data", true);
}

void TGobDlg::LoadObject(gobRec* object) {
    m_object = object;
    if (object == nullptr)
        return;
    // A style carried by the object itself goes before its style number, which is looked up in the
    // project's style set only when there is no own style.
    if (object->ownStyle)
        GobDialogMemory.currentStyle = TStyleRec(*object->ownStyle);
    else
        ReadStyle(GobDialogMemory.currentStyle, StyleSetOfProject(m_projectFile), object->styleNumber);
    if (object->kind == ObjectText) {
        TextToolSettings.height = TextObjectHeight(*object);
        TextToolSettings.justification = object->placement;
    }
    Statistics->setPlainText(QString::fromStdString(ObjectStatisticsText(*object)));
    const int kind = object->kind;
    // Only these three kinds have records in the live table; for others the data page falls back
    // to the statistics text set above.
    if (m_reader != nullptr && LiveData() &&
        (kind == ObjectLine || kind == ObjectPolygon || kind == ObjectPoint))
        BindTable();
}

// Needs both a reader and a loaded object, which LoadObject has checked before calling.
void TGobDlg::BindTable() {
    std::string link = "ID";
    LiveLinkColumnName(link);
    // The link column holds the ID, which the basics page already shows.
    IniWriteText(m_projectFile, "live layer", "display-" + link, "no");
    DataPage = new TDataRec(this);
    DataPage->SettingsFile = m_projectFile;
    DataPage->SettingsSection = "live layer";
    DataPage->BuildEditors(m_reader);
    DataPage->MarkAutomaticField(LiveAreaColumn(m_reader), 1);
    DataPage->hide();
    // Without the link column, or without a match for the object's id, the record stays -1 and
    // ShowPage opens the data page without choosing a record.
    const int column = m_reader->ColumnIndex(link);
    m_record = column >= 0 ? m_reader->FindRecord(column, GetObjectString(m_object->id)) : -1;
    // The link column is shared by all live table functions, so setting it here makes their
    // searches use the column this dialog used.
    if (column >= 0)
        SetLiveLinkColumn(column);
}

void TGobDlg::BuildTabs(int openingPage) {
    // Removing and adding tabs changes the bar's current index and so emits currentChanged; the
    // flag keeps TabsChange from opening pages while the list is half built.
    m_building = true;
    while (Tabs->count() > 0)
        Tabs->removeTab(0);
    m_pages = GobTabOrder(m_object ? m_object->kind : 0, LiveData(), true);
    for (int page : m_pages) {
        const int index = Tabs->addTab(QString::fromLatin1(PageCaption(page)));
        Tabs->setTabData(index, page);
    }
    m_building = false;
    auto found = std::find(m_pages.begin(), m_pages.end(), openingPage);
    // An opening page that is not offered falls back to the first tab.
    const int index = found != m_pages.end() ? static_cast<int>(found - m_pages.begin()) : 0;
    // The tab bar emits no signal when the index stays the same. The first tab added becomes
    // current by itself, so an opening page at index 0 has to be shown directly, while one at
    // index 2 is shown through the signal.
    if (Tabs->currentIndex() == index)
        ShowPage(m_pages.empty() ? 0 : m_pages[static_cast<size_t>(index)]);
    else
        Tabs->setCurrentIndex(index);
}

void TGobDlg::TabsChange() {
    if (m_building || Tabs->currentIndex() < 0)
        return;
    ShowPage(Tabs->tabData(Tabs->currentIndex()).toInt());
}

// Relies on m_page still naming the page held in Page, so ShowPage calls it before changing
// either.
void TGobDlg::SaveNote() {
    if (m_page == GobContentPage)
        if (auto* note = dynamic_cast<TstyNote*>(Page))
            note->Save();
}

TGobActions* TGobDlg::ActionsPage() const {
    return m_page == GobActionsPage ? dynamic_cast<TGobActions*>(Page) : nullptr;
}

void TGobDlg::ShowPage(int page) {
    if (m_object == nullptr)
        return;
    SaveNote();
    if (StylePage)
        StylePage->hide();
    if (DataPage)
        DataPage->hide();
    Statistics->hide();
    if (Page != nullptr && Page == ActionsPage()) {
        // A double click in its list may be what changes the page: the frame goes once its
        // handler has returned.
        Page->hide();
        Page->deleteLater();
    } else if (Page != nullptr && Page != StylePage && Page != DataPage) {
        delete Page;
    }
    // Cleared before the switch, so a page number without a case leaves no page and PageSize falls
    // back to a height of 0 below the tabs.
    Page = nullptr;
    m_page = page;
    gobRec& object = *m_object;
    switch (page) {
    case GobBasicsPage:
        Page = new TGobBasics(this, object, m_editing, m_reader, m_record);
        break;
    case GobStylesPage:
        if (!StylePage)
            StylePage = new TGobSty(this, object, m_projectFile);
        Page = StylePage;
        break;
    case GobDataPage:
        if (DataPage) {
            DataPage->resize(kDataPageWidth, kDataPageHeight);
            if (m_record >= 0)
                DataPage->ShowRecord(m_record);
            Page = DataPage;
        } else {
            Statistics->resize(kDataPageWidth, 60);
            Page = Statistics;
        }
        break;
    case GobActionsPage: {
        auto* actions = new TGobActions(this);
        actions->editing = m_editing;
        // The callback is looked up at the click, not when the page is made, so it may be set or
        // changed while the page is shown.
        actions->onDoubleClick = [this] {
            if (OnActionsDoubleClick)
                OnActionsDoubleClick();
        };
        actions->FillActions(&object);
        Page = actions;
        break;
    }
    case GobContentPage:
        Page = new TstyNote(this, object);
        break;
    case GobDimensionPage:
        Page = new TStyDim(this, object);
        break;
    default:
        break;
    }
    if (Page != nullptr) {
        Page->move(0, kTabHeight);
        Page->show();
        Tabs->resize(std::max(Page->width(), Tabs->sizeHint().width()), kTabHeight);
    }
    // Comes after the tab bar was widened, because PageSize reads its width. A page of 300 by 260
    // under a bar no wider than 300 gives a frame of 300 by 284.
    resize(PageSize());
    // Called last, so a listener finds the new page and the final size in place.
    if (OnPageChanged)
        OnPageChanged();
}

QSize TGobDlg::PageSize() const {
    const QSize page = Page ? Page->size() : QSize(kDataPageWidth, 0);
    return QSize(std::max(page.width(), Tabs->width()), kTabHeight + page.height());
}
