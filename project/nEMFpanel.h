// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nFileUtils.h"
#include "base/nUtils.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;

// Paper sheet sizes and the "Sheet or panel size" dialog.
//
// A sheet size travels as one integer tag: the width in tenths of a millimetre in the low 16 bits
// and the height in the high 16 bits (at most 6553.5 mm each). The user's list lives in [Sheets]
// of the main configuration file ("sheets" = count, "sheet " + k = name, width, height in tenths
// of a millimetre); without it the five ISO A sizes A4 .. A0 are offered, each portrait then
// landscape. Lengths are millimetres throughout.

// The tag of a size in millimetres: each side times 10, rounded halves to even, kept within
// 0 .. 65535.
int32_t SheetSizeTag(double widthMm, double heightMm);
// The halves of a tag, in tenths of a millimetre.
int SheetTagWidth(int32_t tag);
int SheetTagHeight(int32_t tag);

// The sheet sizes as tagged entries. With extras the list starts with "custom" ([Printer]
// "custom width" x "custom height", 210 x 210 by default) and "Current printer paper" (tag 0
// when there is no printer). The list is cleared first.
void ListSheetSizes(TTaggedList& list, bool withExtras);
// `ListSheetSizes` with extras.
void ListPaperChoices(TTaggedList& list);
// Replaces [Sheets] by the entries of the list, in list order. A name holding a comma or a
// quote is written in quotes, so that it reads back whole.
void SaveSheetSizes(const TTaggedList& list);

// The entry whose tag equals the rounded size (the last such entry), else 0 (the "custom"
// entry); -1 (leave the selection) when a side is 10000 mm or more.
int MatchingSheetIndex(const TTaggedList& list, double widthMm, double heightMm);

// The panel types of the dialog, by index.
enum TpanelType : int {
    kBlankPanel = 0,
    kWithMainMap = 1,
    kWithCalibratedMainMap = 2,
    kWithSquareMainMap = 3,
    kWithSquareCalibratedMainMap = 4,
};

// The frame of the "Sheet or panel size" dialog: a sheet list, width and height edits in the
// paper size unit, and the list of panel types. In blank-panel mode OK writes an empty metafile
// of the size to "panel.emf" in the temporary folder.
class TEMFpanel : public QWidget {
public:
    explicit TEMFpanel(QWidget* owner = nullptr);

    // The dialog's OK: in blank-panel mode writes "panel.emf" (a failed write is told and keeps
    // the dialog open); then closes the shell with OK.
    void AcceptOK(QObject* sender);
    // Selects the sheet entry matching the two edits, as typing does.
    void MatchSheet();
    void PaperBoxClick();
    // Typing into "Width" or "Height": only while the edit has the focus and its text parses.
    void WidthChange(QLineEdit* sender);
    void PaperBoxDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;
    void ListBox1DrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    QListWidget* PaperBox = nullptr;
    QLineEdit* Width = nullptr;
    QLineEdit* Height = nullptr;
    QLabel* WidthUnit = nullptr;
    QLabel* HeightUnit = nullptr;
    QListWidget* ListBox1 = nullptr;

    double PanelWidth = 0;  // millimetres
    double PanelHeight = 0; // millimetres
    bool BlankPanel = false;

private:
    void ShowSize();
    TTaggedList m_sheets;
    bool m_matching = false;
};

// Asks for the size and panel type of a new page; true on OK with the width and height in
// millimetres and the index of the panel type ("With main map frame" offered first).
bool AskPanelSize(double& width, double& height, int& panelType);
// Makes a blank panel: the dialog in blank-panel mode, then a save picker for an ".emf" name;
// `file` is the saved copy, empty unless one was saved. "panel.emf" is deleted in every case.
void MakeBlankPanel(std::string& file);
