// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/TStyleRec.h"

#include <QWidget>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class TLstStLT;
class TStlArrow;
class TStlFill;
class TStlFont;
class TStlFx;
class TStlHatch;
class TStlLine;
class TStlMan1;
class TownerDrawTabs;
class TstlMan;
class TstlSymbols;

// The style set editor: one style set file (".stl") as a list of styles with samples at the
// right, the selected style's parts on tabbed pages at the left, and a management side that
// works on the whole list. Every page is bound to one working copy of the selected style; each
// change a page reports is copied into the list row at once. The set's file is written only by
// `SaveStyleSet` (OK of the editor dialog, or an owner that embeds the frame).
//
// Page codes: 1 fill group, 2 line, 3 label, 4 symbol, 5 arrow, 10 fill, 11 custom hatch,
// 12 pattern fill. Page frames are made the first time they are shown and kept.
//
// A key=value style set lists names without records: the editor then shows its list and leaves
// every page disabled. A missing set is opened with one default style, written on OK.
class TStyles : public QWidget {
public:
    TStyles(QWidget* owner, int firstStyle, int objectKind, const std::string& path);

    // Writes the list to the file it was loaded from; false (and the fault shown) when that fails.
    bool SaveStyleSet();
    // The dialog shell's OK handler: saves, and closes the dialog with OK when that worked.
    void SaveAndClose();
    void StyleSelected();
    void StyleChanged(QWidget& page);
    void ShowPage(int code);
    void NameEdited();
    void NumberChosen();

    // The project whose style set this is (the print caption comes from it), and whether the
    // frame edits the default set (which hides "Save as default..").
    void SetProjectPath(const std::string& path) { m_projectPath = path; }
    void SetDefaultSet(bool flag) { m_defaultSet = flag; }

    int PageCode() const { return m_page; }
    int FillSubPage() const { return m_fillSubPage; }
    const TStyleRec& WorkingRecord() const { return m_record; }
    bool Loaded() const { return m_loaded; }

    TLstStLT* List = nullptr;
    QLabel* Heading = nullptr;
    TownerDrawTabs* TopTabs = nullptr;
    TownerDrawTabs* MainTabs = nullptr;
    TownerDrawTabs* FillTabs = nullptr;
    TownerDrawTabs* ManTabs = nullptr;
    QLabel* NameLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLabel* NumberLabel = nullptr;
    QComboBox* NumberBox = nullptr;

    // The page frames, null until first shown.
    TStlFill* FillPage = nullptr;
    TStlHatch* HatchPage = nullptr;
    TStlFx* PatternPage = nullptr;
    TStlLine* LinePage = nullptr;
    TStlFont* LabelPage = nullptr;
    TstlSymbols* SymbolPage = nullptr;
    TStlArrow* ArrowPage = nullptr;
    TstlMan* SetPage = nullptr;
    TStlMan1* RangePage = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void HideAllPages();
    void PlacePage(QWidget* page, bool management);
    void BindPage(QWidget* page);
    void FillNumberBox();
    void UpdateHeading();
    void RefreshManagement();
    bool HasRecord() const;

    TStyleRec m_record;
    int m_page = 1;
    int m_fillSubPage = 0;
    int m_objectKind = 0;
    std::string m_projectPath;
    bool m_defaultSet = false;
    bool m_loaded = false;
    bool m_updating = false;
    QWidget* m_shownPage = nullptr;
};

// Opens the set in the editor dialog on object kind 0 and style 0; true when the user pressed OK.
bool EditStyleSet(const std::string& path);
// The editor dialog "Style set editor" on the page of the object kind and the style; true on OK
// (the set has then been written). A set that exists but cannot be read is reported and not
// opened.
bool RunStyleSetEditor(const std::string& path, int objectKind, int firstStyle);
// "Choose style": the set's list alone; the chosen style number on OK, else -1.
int ChooseStyle(const std::string& path);

// The path an outside request to open a style set may name: the canonical path of an existing
// regular ".stl" file; empty for anything else.
std::string AcceptedStyleSetPath(const std::string& requested);
