// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nStyles.h"

#include "base/NumberFormat.h"
#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nScale.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "styles/nLstStLT.h"
#include "styles/nStlFill.h"
#include "styles/nStlFont.h"
#include "styles/nStlFx.h"
#include "styles/nStlLine.h"
#include "styles/nStlMan.h"
#include "styles/nStlSymbols.h"
#include "styles/nStyleLib.h"
#include "styles/nStyleSample.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace {

// The values double as tab tags and as ShowPage arguments. Codes from PageFill up belong to the
// fill group: ShowPage and PlacePage test for them with `>= PageFill`, so a new top-level page
// needs a code below 10.
enum PageCode {
    PageFillGroup = 1,
    PageLine = 2,
    PageLabel = 3,
    PageSymbol = 4,
    PageArrow = 5,
    PageFill = 10,
    PageHatch = 11,
    PagePattern = 12,
};

constexpr int kListWidth = 230;
constexpr int kListTop = 48;
constexpr int kTabRowHeight = 24;
constexpr int kFrameWidth = 560;
constexpr int kFrameHeight = 440;

// The length test has to come first, since std::equal reads as many characters from b as a holds.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Gives the page the editor opens on. A kind without a case of its own opens the fill group.
int FirstPageOf(int objectKind) {
    switch (objectKind) {
    case ObjectLine:
        return PageLine;
    case ObjectPoint:
        return PageSymbol;
    case 4:
        return PageLabel;
    case 5:
        return PageArrow;
    default:
        return PageFillGroup;
    }
}

} // namespace

TStyles::TStyles(QWidget* owner, int firstStyle, int objectKind, const std::string& path)
    : QWidget(owner), m_objectKind(objectKind) {
    MarkAsFrame(this);
    List = new TLstStLT(this);
    Heading = new QLabel(this);
    TopTabs = new TownerDrawTabs(this);
    TopTabs->AddTaggedTab("Style edit", 0);
    TopTabs->AddTaggedTab("Style management", 1);
    MainTabs = new TownerDrawTabs(this);
    MainTabs->AddTaggedTab("Fill", PageFillGroup);
    MainTabs->AddTaggedTab("Line", PageLine);
    MainTabs->AddTaggedTab("Label", PageLabel);
    MainTabs->AddTaggedTab("Symbol", PageSymbol);
    MainTabs->AddTaggedTab("Arrow", PageArrow);
    FillTabs = new TownerDrawTabs(this);
    ManTabs = new TownerDrawTabs(this);
    ManTabs->AddTaggedTab("Edit set", 0);
    ManTabs->AddTaggedTab("Edit ranges", 1);
    NameLabel = new QLabel(QStringLiteral("Name"), this);
    NameEdit = new QLineEdit(this);
    NumberLabel = new QLabel(QStringLiteral("Style"), this);
    NumberBox = new QComboBox(this);
    NumberBox->setEditable(true);

    // A failed load of a missing file is not reported here, because that case becomes a new set
    // below. With an existing file the fault is shown and m_loaded stays false, which stops
    // SaveStyleSet from writing over a file that was not read.
    m_loaded = List->LoadStyleSet(path);
    if (!m_loaded && FileIsThere(path))
        ShowError(List->LastError());
    // A new set (its file missing or empty) starts with one default style; the editor always
    // has a style selected.
    if (List->Count() == 0 && List->FileType() == FileTypeStyleSet && !FileIsThere(path)) {
        List->InsertNew(0);
        List->SetName(0, "default");
        m_loaded = true;
    }
    // The inner max keeps the upper bound from falling below 0 on an empty list, which std::clamp
    // does not allow. With 5 styles a firstStyle of 12 selects style 4.
    List->SetSelected(std::clamp(firstStyle, 0, std::max(List->Count() - 1, 0)));
    // Hooked up only after the first selection is made; the constructor calls StyleSelected itself
    // once the number box is filled.
    List->OnSelect = [this] { StyleSelected(); };

    TopTabs->SelectQuietly(0);
    ManTabs->SelectQuietly(0);
    // m_page is left alone while the management side is open, so going back to "Style edit" shows
    // the page that was open before. ShowPage reads the side from TopTabs.
    TopTabs->OnChange = [this](int) {
        ManTabs->setVisible(TopTabs->SelectedTab() == 1);
        ShowPage(m_page);
    };
    MainTabs->OnChange = [this](int index) { ShowPage(MainTabs->TagOfTab(index)); };
    FillTabs->OnChange = [this](int index) {
        m_fillSubPage = FillTabs->TagOfTab(index);
        ShowPage(m_fillSubPage);
    };
    ManTabs->OnChange = [this](int) { ShowPage(m_page); };
    QObject::connect(NameEdit, &QLineEdit::textEdited, this, [this] { NameEdited(); });
    // One entry can arrive through both signals, a pick from the list and the end of typing.
    // NumberChosen ignores the second because that style is then already selected.
    QObject::connect(NumberBox, QOverload<int>::of(&QComboBox::activated), this, [this] { NumberChosen(); });
    QObject::connect(NumberBox->lineEdit(), &QLineEdit::editingFinished, this, [this] { NumberChosen(); });

    FillNumberBox();
    StyleSelected();
    // Set after StyleSelected, which has no pages to bind yet; ShowPage at the end makes the first
    // one and binds it.
    m_page = FirstPageOf(objectKind);
    MainTabs->SelectQuietly(MainTabs->IndexOfTabTag(m_page));
    resize(kFrameWidth, kFrameHeight);
    ManTabs->hide();
    ShowPage(m_page);
}

// Only the page on view is placed here. The others get their geometry when ShowPage brings them
// up, so a hidden page may keep an outdated size until then.
void TStyles::resizeEvent(QResizeEvent*) {
    const int listWidth = ScaledPixels(kListWidth);
    const int left = width() - listWidth - 4;
    List->setGeometry(left, ScaledPixels(kListTop), listWidth, height() - ScaledPixels(kListTop) - 4);
    Heading->setGeometry(left, 4, listWidth, 18);
    NumberLabel->setGeometry(left, 24, 40, 20);
    NumberBox->setGeometry(left + 42, 22, 70, 22);
    const int tabWidth = left - 8;
    TopTabs->setGeometry(4, 4, tabWidth, kTabRowHeight);
    NameLabel->setGeometry(4, 4 + kTabRowHeight + 4, 40, 20);
    NameEdit->setGeometry(48, 4 + kTabRowHeight + 2, tabWidth - 48, 22);
    MainTabs->setGeometry(4, 4 + 2 * kTabRowHeight + 8, tabWidth, kTabRowHeight);
    // Shares the strip under TopTabs with the name field: ManTabs starts at 28 and NameEdit at 30.
    // This works because the name shows only on the editing side and ManTabs only on the
    // management side.
    ManTabs->setGeometry(4, 4 + kTabRowHeight, tabWidth, kTabRowHeight);
    FillTabs->setGeometry(4, 4 + 3 * kTabRowHeight + 8, tabWidth, kTabRowHeight);
    if (m_shownPage)
        PlacePage(m_shownPage, TopTabs->SelectedTab() == 1);
}

// False for rows that have a name but no record. Binding, page edits and name edits all depend on
// this test.
bool TStyles::HasRecord() const {
    return List->Record(List->Selected()) != nullptr;
}

void TStyles::FillNumberBox() {
    // Filled again whenever the number of styles changes, so that new styles can be chosen.
    if (NumberBox->count() == List->Count())
        return;
    const QSignalBlocker quiet(NumberBox);
    NumberBox->clear();
    for (int i = 0; i < List->Count(); ++i)
        NumberBox->addItem(QString::number(i));
}

void TStyles::UpdateHeading() {
    Heading->setText(QStringLiteral("Style set: %1 entries").arg(List->Count()));
}

// Brings the whole editor in line with the list's selected row. It also runs after the management
// pages change the list, so the number of rows may differ from the last call.
void TStyles::StyleSelected() {
    // While this flag is set, NameEdited and NumberChosen return at once, so filling the fields
    // cannot be taken for user input.
    m_updating = true;
    const int selected = List->Selected();
    // Without a record m_record keeps the previous style's values; BindPage then disables the
    // pages and does not hand them that stale copy.
    if (const TStyleRec* record = List->Record(selected))
        m_record = *record;
    for (QWidget* page : std::initializer_list<QWidget*>{FillPage, HatchPage, PatternPage, LinePage,
                                                         LabelPage, SymbolPage, ArrowPage})
        if (page != nullptr)
            BindPage(page);
    RefreshManagement();
    // Has to come before the index is set, since a newly added style has no entry in the box until
    // it is refilled.
    FillNumberBox();
    {
        const QSignalBlocker quiet(NumberBox);
        NumberBox->setCurrentIndex(selected);
    }
    NameEdit->setText(QString::fromStdString(List->Name(selected)));
    NameEdit->setEnabled(HasRecord());
    UpdateHeading();
    m_updating = false;
}

// Enabling comes first so that a page without a record is still greyed out. The page is found by
// comparing pointers because QWidget has no Bind, and the label page takes the record through
// LoadStyle instead.
void TStyles::BindPage(QWidget* page) {
    page->setEnabled(HasRecord());
    if (!HasRecord())
        return;
    if (page == FillPage)
        FillPage->Bind(m_record);
    else if (page == HatchPage)
        HatchPage->Bind(m_record);
    else if (page == PatternPage)
        PatternPage->Bind(m_record);
    else if (page == LinePage)
        LinePage->Bind(m_record);
    else if (page == LabelPage)
        LabelPage->LoadStyle(m_record);
    else if (page == SymbolPage)
        SymbolPage->Bind(m_record);
    else if (page == ArrowPage)
        ArrowPage->Bind(m_record);
}

// Nothing is read from the page here: its edit must already be in m_record when it reports the
// change. The whole record is then copied to the selected row.
void TStyles::StyleChanged(QWidget& page) {
    if (!HasRecord())
        return;
    List->PutRecord(m_record);
    // The fill and custom hatch pages both edit the fill type and share fields.
    if (&page == FillPage && HatchPage != nullptr)
        HatchPage->Bind(m_record);
    else if (&page == HatchPage && FillPage != nullptr)
        FillPage->Bind(m_record);
}

// The name is kept in three places: the row, the row's record and the working copy. If m_record
// were left out, the next StyleChanged would put the old name back into the row's record.
void TStyles::NameEdited() {
    if (m_updating || !HasRecord())
        return;
    const std::string name = NameEdit->text().toStdString();
    const int selected = List->Selected();
    List->SetName(selected, name);
    List->Record(selected)->SetName(name);
    m_record.SetName(name);
}

// Takes a typed or picked number. In a set of 10 styles, "12", "-1" and "abc" are ignored and the
// selection stays, while "3" selects style 3.
void TStyles::NumberChosen() {
    if (m_updating)
        return;
    int32_t number = 0;
    if (!ParseInteger(NumberBox->currentText().toStdString(), number) || number < 0 ||
        number >= NumberBox->count() || number >= List->Count() || number == List->Selected())
        return;
    List->SetSelected(number);
    StyleSelected();
}

void TStyles::HideAllPages() {
    for (QWidget* page :
         std::initializer_list<QWidget*>{FillPage, HatchPage, PatternPage, LinePage, LabelPage, SymbolPage,
                                         ArrowPage, SetPage, RangePage})
        if (page != nullptr)
            page->hide();
    // Cleared so that resizeEvent does not place a hidden page. ShowPage sets it again once the
    // new page is visible.
    m_shownPage = nullptr;
}

// Puts the page below the tab rows in use, left of the list. Whether the fill row counts is read
// from m_page, so that must be set before the call. At a scale of 1 the top is 56 for management,
// 88 for line, label, symbol and arrow, and 112 for the fill pages.
void TStyles::PlacePage(QWidget* page, bool management) {
    const int rowTop = management ? 4 + kTabRowHeight : 4 + 2 * kTabRowHeight + 8;
    int top = rowTop + ScaledPixels(kTabRowHeight);
    if (!management && (m_page == PageFillGroup || m_page >= PageFill))
        top += ScaledPixels(kTabRowHeight);
    top += 4;
    const int listLeft = width() - ScaledPixels(kListWidth) - 4;
    // The lower limit of 40 keeps the size positive in a very small window. At 560 by 440 and a
    // scale of 1 a fill page is 314 wide and 320 high.
    page->setGeometry(ScaledPixels(4), top, std::max(listLeft - 8 - ScaledPixels(4), 40),
                      std::max(height() - top - ScaledPixels(8), 40));
}

void TStyles::RefreshManagement() {
    if (SetPage != nullptr)
        SetPage->UpdateButtons();
}

// Shows one page and hides the rest. On the management side the code is only remembered, and
// ManTabs decides between the two management pages.
void TStyles::ShowPage(int code) {
    m_page = code;
    HideAllPages();
    const bool management = TopTabs->SelectedTab() == 1;
    NameLabel->setVisible(!management);
    NameEdit->setVisible(!management);
    MainTabs->setVisible(!management);
    FillTabs->setVisible(!management && (code == PageFillGroup || code >= PageFill));
    if (management) {
        // Both management pages are made together, so testing SetPage covers RangePage too. The
        // default-set flag and the project path are read only at this moment; SetDefaultSet and
        // SetProjectPath have no effect on these pages if called later.
        if (SetPage == nullptr) {
            SetPage = new TstlMan(this);
            SetPage->SetList(List);
            SetPage->OnChange = [this] { StyleSelected(); };
            SetPage->SaveAsDefaultButton->setVisible(!m_defaultSet);
            SetPage->notDefault = !SameIgnoringCase(List->Path(), DefaultStyleSetPath());
            // Swaps the last three characters, so "town.abc" gives "town.stl". This counts on a
            // three-letter extension.
            if (!m_projectPath.empty() && m_projectPath.size() >= 3)
                SetPage->printCaption = m_projectPath.substr(0, m_projectPath.size() - 3) + "stl";
            RangePage = new TStlMan1(this);
            RangePage->SetList(List);
            RangePage->OnChange = [this] { StyleSelected(); };
        }
        RefreshManagement();
        QWidget* page = ManTabs->SelectedTab() == 1 ? static_cast<QWidget*>(RangePage) : SetPage;
        PlacePage(page, true);
        page->show();
        m_shownPage = page;
        List->SetSampleKind(SamplePolygonAndSymbol);
        return;
    }
    if (code == PageFillGroup) {
        // The tabs are added once, on the first visit to the fill group; the count test prevents
        // duplicates later.
        if (FillTabs->count() == 0) {
            FillTabs->AddTaggedTab("Fill", PageFill);
            FillTabs->AddTaggedTab("Custom hatch", PageHatch);
            FillTabs->AddTaggedTab("Pattern fill", PagePattern);
        }
        // Zero means that no fill page has been shown yet; otherwise the group reopens on the one
        // last used.
        const int sub = m_fillSubPage == 0 ? PageFill : m_fillSubPage;
        FillTabs->SelectQuietly(FillTabs->IndexOfTabTag(sub));
        // The inner call shows the page but also sets m_page to its code, so the group code is put
        // back afterwards. A click on FillTabs skips this step and leaves m_page at 10 to 12,
        // which is why layout tests accept both forms.
        ShowPage(sub);
        m_page = PageFillGroup;
        return;
    }
    QWidget* page = nullptr;
    // Stays in force for the three fill pages, which set no sample kind of their own.
    int sampleKind = SamplePolygon;
    const TstylePageChanged onChange = [this](QWidget& changed) { StyleChanged(changed); };
    switch (code) {
    case PageLine:
        if (LinePage == nullptr) {
            LinePage = new TStlLine(this);
            LinePage->OnChange = onChange;
        }
        page = LinePage;
        sampleKind = SampleLine;
        break;
    case PageLabel:
        if (LabelPage == nullptr) {
            LabelPage = new TStlFont(this, 0);
            LabelPage->OnChange = onChange;
        }
        page = LabelPage;
        sampleKind = SamplePolygonAndSymbol;
        break;
    case PageSymbol:
        if (SymbolPage == nullptr) {
            SymbolPage = new TstlSymbols(this, 0);
            SymbolPage->OnChange = onChange;
        }
        page = SymbolPage;
        sampleKind = SamplePoint;
        break;
    case PageArrow:
        if (ArrowPage == nullptr) {
            ArrowPage = new TStlArrow(this, 0);
            ArrowPage->OnChange = onChange;
        }
        page = ArrowPage;
        sampleKind = SampleArrow;
        break;
    case PageFill:
        if (FillPage == nullptr) {
            FillPage = new TStlFill(this);
            FillPage->OnChange = onChange;
        }
        page = FillPage;
        break;
    case PageHatch:
        if (HatchPage == nullptr) {
            HatchPage = new TStlHatch(this);
            HatchPage->OnChange = onChange;
        }
        page = HatchPage;
        break;
    case PagePattern:
        if (PatternPage == nullptr) {
            PatternPage = new TStlFx(this);
            PatternPage->OnChange = onChange;
        }
        page = PatternPage;
        break;
    // An unknown code leaves the page area empty, as the old page is already hidden.
    default:
        return;
    }
    if (code >= PageFill)
        m_fillSubPage = code;
    PlacePage(page, false);
    // A page made just now missed the binding in StyleSelected, so it gets the current record here
    // before it becomes visible.
    BindPage(page);
    List->SetSampleKind(sampleKind);
    page->show();
    m_shownPage = page;
}

// The first test refuses without a message: a set that failed to load, an empty list and a file
// that is not a style set are never written. Only a failed write shows an error.
bool TStyles::SaveStyleSet() {
    if (!m_loaded || List->Count() == 0 || List->FileType() != FileTypeStyleSet)
        return false;
    if (!List->SaveStyleSet(List->Path())) {
        ShowError(List->LastError());
        return false;
    }
    return true;
}

void TStyles::SaveAndClose() {
    if (!SaveStyleSet())
        return;
    // When the frame sits in a window other than a TKTdlg, the set is saved and the window stays
    // open.
    if (auto* dialog = dynamic_cast<TKTdlg*>(window()))
        dialog->SetModalResult(mrOk);
}

bool RunStyleSetEditor(const std::string& path, int objectKind, int firstStyle) {
    if (FileTypeOf(path) != FileTypeStyleSet) {
        ShowError(path + ": only style set files (.stl) are edited in the style set editor");
        return false;
    }
    // The dialog lives on the stack and owns the frame as its child, so each return below also
    // destroys the editor.
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Style set editor"));
    auto* frame = new TStyles(&dialog, firstStyle, objectKind, path);
    if (!frame->Loaded())
        return false;
    dialog.PlaceFrame(frame);
    // OK goes through the frame, so a failed save leaves the dialog open with the edits still in
    // it.
    dialog.OnOK = [frame](QObject*) { frame->SaveAndClose(); };
    if (dialog.exec() != mrOk)
        return false;
    frame->SaveStyleSet();
    return true;
}

bool EditStyleSet(const std::string& path) {
    return RunStyleSetEditor(path, 0, 0);
}

int ChooseStyle(const std::string& path) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Choose style"));
    auto* list = new TLstStLT(&dialog);
    list->LoadStyleSet(path);
    // An empty list gets no selection, so that OK there gives -1, just as cancelling does.
    list->SetSelected(list->Count() > 0 ? 0 : -1);
    dialog.PlaceFrame(list);
    if (dialog.exec() != mrOk)
        return -1;
    return list->Selected();
}

std::string AcceptedStyleSetPath(const std::string& requested) {
    std::error_code error;
    // Links and ".." are resolved before the type is tested, so a link "a.stl" to "b.txt" is
    // judged as "b.txt". The error_code forms report a missing file as an error instead of
    // throwing, and the result is then empty.
    const std::filesystem::path canonical = std::filesystem::canonical(requested, error);
    if (error || !std::filesystem::is_regular_file(canonical, error) || error)
        return {};
    const std::string path = canonical.string();
    if (FileTypeOf(path) != FileTypeStyleSet)
        return {};
    return path;
}
