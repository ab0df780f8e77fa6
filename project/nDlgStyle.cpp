// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgStyle.h"

#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/bbase_drawing.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "project/nStlName.h"
#include "project/nStlSymb.h"
#include "styles/nLstStyle.h"
#include "styles/nStlFill.h"
#include "styles/nStlFont.h"
#include "styles/nStlLine.h"
#include "styles/nStlSymbols.h"

#include <QFrame>
#include <QLabel>
#include <QTreeWidget>

namespace {

// Edits a style set by pairing a tree of styles with a page for the entry selected in it. A
// selection in the tree reaches StyleSelected, which keeps a pointer to the current record and has
// ShowPage build the matching page. The pages report edits through StyleChanged, which passes them
// on to the tree, while the name page's insert, delete and move requests go through
// NamePageAction. EditEmbeddedStyleSet runs all this in a dialog and saves the tree's set on OK.
// Load has to come before SetMode, since the mode is handed to an existing tree.
constexpr int kTreeLeft = 256;
constexpr int kButtonRow = 30;

enum NameAction { kInsert, kDelete, kMoveUp, kMoveDown };

} // namespace

TDlgStyle::TDlgStyle(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("DlgStyle"));
    resize(546, 330);
    label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setGeometry(0, 0, 257, 21);
    label1->setAutoFillBackground(true);
    const int grey = LowColourScreen ? 192 : 220;
    QPalette palette = label1->palette();
    palette.setColor(QPalette::Window, QColor(grey, grey, grey));
    label1->setPalette(palette);
    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setGeometry(0, 21, 257, 3);
    Scroll = new QWidget(this);
    Scroll->setObjectName(QStringLiteral("Scroll"));
    Scroll->setGeometry(0, 24, 257, 305);
    stylecontrol = new TownerDrawTabs(this);
    stylecontrol->hide();
}

TDlgStyle::~TDlgStyle() {
    // Pages write into the tree's records when they are freed, also those still waiting for a
    // deferred delete: every page goes before the tree.
    const QList<QWidget*> pages = Scroll->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* page : pages)
        delete page;
    m_pageFrame = nullptr;
    // The tree may have been given another parent, which could free it first; the QPointer is then
    // null and the delete does nothing.
    delete m_tree.data();
}

void TDlgStyle::Load(QWidget* panel, const std::string& file) {
    // Makes the next StyleSelected see a different page and so build one, even if the index is the
    // same as before.
    m_page = -1;
    setParent(panel);
    m_tree = new TLstStyle(this);
    // The callbacks are set before Setup, so a selection or load made during it already reaches
    // this editor.
    m_tree->OnSelect = [this] { StyleSelected(); };
    m_tree->OnLoad = [this] { m_file = m_tree->Path(); };
    m_tree->Setup(panel, file, kTreeLeft, nullptr);
    m_tree->SetCaptionControl(label1);
    m_file = file;
    stylecontrol->hide();
}

void TDlgStyle::SetMode(int mode) {
    // The mode is remembered even without a tree, but Load does not hand it to a tree made later.
    m_mode = mode;
    if (m_tree == nullptr)
        return;
    m_tree->mode = mode;
    if (mode == 1)
        m_tree->SelectStyle(0);
    StyleSelected();
    m_tree->Tree->viewport()->update();
}

void TDlgStyle::StyleSelected() {
    if (m_tree == nullptr || m_tree->StyleCount() == 0)
        return;
    const int page = m_tree->CurrentCategory();
    const int index = m_tree->CurrentIndex();
    // The same entry keeps its page, so a repeated selection does not rebuild the controls the
    // user is working in.
    if (page == m_page && index == m_index)
        return;
    // Points at the tree's own record, not a copy; it must be fetched again whenever the tree's
    // styles are added, removed or moved.
    m_style = &m_tree->CurrentStyle();
    m_index = index;
    ShowPage(page);
}

void TDlgStyle::ShowPage(int page) {
    if (m_pageFrame != nullptr) {
        // The old page may be running the handler that brought us here.
        m_pageFrame->hide();
        m_pageFrame->deleteLater();
        m_pageFrame = nullptr;
    }
    m_page = page;
    // Shared by the pages whose callback passes the changed widget, which is not needed here.
    const auto changed = [this](QWidget&) { StyleChanged(); };
    switch (page) {
    case kStylePageName: {
        auto* name = new TStlName(Scroll);
        name->SetTree(m_tree);
        name->OnChange = [this] { StyleChanged(); };
        name->OnInsert = [this] { NamePageAction(kInsert); };
        name->OnDelete = [this] { NamePageAction(kDelete); };
        name->OnMoveUp = [this] { NamePageAction(kMoveUp); };
        name->OnMoveDown = [this] { NamePageAction(kMoveDown); };
        name->SetCount(m_tree->StyleCount());
        name->SetIndex(m_tree->CurrentIndex());
        name->SetStyle(m_style);
        m_pageFrame = name;
        break;
    }
    case kStylePageFill: {
        auto* fill = new TStlFill(Scroll);
        fill->OnChange = changed;
        fill->Bind(*m_style);
        m_pageFrame = fill;
        break;
    }
    case kStylePageLine: {
        auto* line = new TStlLine(Scroll);
        line->OnChange = changed;
        line->Bind(*m_style);
        m_pageFrame = line;
        break;
    }
    case kStylePageLabel: {
        auto* font = new TStlFont(Scroll, 0);
        font->OnChange = changed;
        font->LoadStyle(*m_style);
        m_pageFrame = font;
        break;
    }
    case kStylePageSymbol: {
        auto* symbol = new TStlSymb(Scroll);
        symbol->OnChange = [this] { StyleChanged(); };
        symbol->LoadStyle(*m_style);
        m_pageFrame = symbol;
        break;
    }
    case kStylePageArrow: {
        auto* arrow = new TStlArrow(Scroll, 0);
        arrow->OnChange = changed;
        arrow->Bind(*m_style);
        m_pageFrame = arrow;
        break;
    }
    case kStylePageHatch: {
        auto* hatch = new TStlHatch(Scroll);
        hatch->OnChange = changed;
        hatch->Bind(*m_style);
        m_pageFrame = hatch;
        break;
    }
    default:
        // No page belongs to this category. The old one is already hidden and m_pageFrame is null,
        // so the geometry calls below must not run.
        return;
    }
    // Leaves a margin of 5 on each side: a 257 by 305 Scroll gives a page of 247 by 295. A very
    // small Scroll gives 0, not a negative size.
    m_pageFrame->setGeometry(5, 5, std::max(0, Scroll->width() - 10), std::max(0, Scroll->height() - 10));
    m_pageFrame->show();
}

void TDlgStyle::StyleChanged() {
    if (m_tree != nullptr)
        m_tree->StyleEdited();
}

void TDlgStyle::NamePageAction(int action) {
    switch (action) {
    case kInsert:
        m_tree->NewStyle();
        // Matches none of the page cases, so the next StyleSelected cannot take the entry for the
        // one already shown. It is set after the tree call, which may itself have selected an
        // entry and set m_page.
        m_page = kStylePageRebuild;
        break;
    case kDelete:
        m_tree->DeleteStyle();
        m_page = kStylePageRebuild;
        break;
    case kMoveUp:
        m_tree->MoveUp();
        break;
    case kMoveDown:
        m_tree->MoveDown();
        break;
    default:
        break;
    }
    // The action may have changed which record is current, so pointer and index are read afresh
    // before the page gets them.
    m_style = &m_tree->CurrentStyle();
    m_index = m_tree->CurrentIndex();
    // The cast gives null when there is no page or another kind is showing, and the update is then
    // skipped.
    if (auto* name = dynamic_cast<TStlName*>(m_pageFrame)) {
        name->SetStyle(m_style);
        name->SetCount(m_tree->StyleCount());
        name->SetIndex(m_tree->CurrentIndex());
    }
}

bool EditEmbeddedStyleSet(const std::string& file) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Edit embedded style set"));
    auto* editor = new TDlgStyle(&dialog);
    editor->Load(dialog.Container, file);
    // Selects the first style and builds its page, which needs the tree made by Load.
    editor->SetMode(1);
    dialog.PlaceFrame(editor);
    // Adds a strip of 30 scaled units below the editor; the tree's height below is cut by the same
    // amount to keep clear of it.
    dialog.resize(editor->width(), editor->height() + ScaledPixels(kButtonRow));
    if (TLstStyle* tree = editor->Tree()) {
        // Moves the tree out of its present parent to stand beside the pages, starting at
        // kTreeLeft. The editor still owns it and deletes it.
        tree->setParent(dialog.Container);
        tree->setGeometry(ScaledPixels(kTreeLeft), 0,
                          std::max(0, dialog.Container->width() - ScaledPixels(kTreeLeft)),
                          std::max(0, dialog.Container->height() - ScaledPixels(kButtonRow)));
        tree->show();
    }
    dialog.exec();
    bool saved = false;
    if (dialog.ModalResult() == mrOk) {
        // The file is written only after OK; any other way out of the dialog returns false and
        // leaves it alone.
        saved = editor->Tree() != nullptr && editor->Tree()->SaveStyleSet(file);
        if (!saved)
            ShowError("Edit embedded style set: " + file + " could not be written");
    }
    // Deleted while the dialog still exists. Qt takes a deleted child off its parent's list, so
    // the dialog's destructor does not free it a second time.
    delete editor;
    return saved;
}
