// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"
#include "styles/TStyleRec.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
struct gobRec;

// Quick styles: the own style (a 180-byte style record) that hand-drawn live objects receive,
// picked from one short list per object kind: 1 line, 2 polygon, 3 point symbol, 5 arrow. The
// values live in [ombrin] of the main configuration file; a colour below 0 and a width or size
// of 0 or less found there are ignored in favour of the default style's.

// The quick style of the kind: default style 0 with the kind's stored values.
void QuickStyle(TStyleRec& style, int kind);
// Stores the kind's fields of the style as its quick style.
void SaveQuickStyle(const TStyleRec& style, int kind);
// Gives an object without an own style block one holding the quick style of its kind.
void EnsureQuickStyle(gobRec& object);

// The kind's quick style as a sample with the caption "Abc", in a white square of the
// rectangle's height ending 24 pixels inside its right edge (the owner-drawn menus' items).
void DrawQuickStyleSample(TDC& canvas, int kind, const TRect& rectangle);

// The outline class of a polygon's line width: 1 for exactly 0.7 mm, 2 for exactly 1.2 mm,
// otherwise 0.
int OutlineClass(long double lineWidth);

// The frame of the editor: the list of the kind's choices over a working copy of the style.
class TSetPoly : public QWidget {
public:
    struct Item {
        std::string text;
        int32_t tag;
    };

    explicit TSetPoly(QWidget* parent);

    void Setup(int kind);
    // The choices of a kind with their tags, in list order.
    static std::vector<Item> Items(int kind);
    // The working style with the choice of the tag applied.
    static void ApplyChoice(TStyleRec& style, int kind, int32_t tag);
    // The tag the style selects in the kind's list, or -1 for none.
    static int32_t SelectedTag(const TStyleRec& style, int kind);

    void polyListClick();
    // A row: its text, and from 80 pixels on a sample of the working style with the row's
    // choice applied.
    void polyListDrawItem(TDC& dc, int index, const TRect& rectangle, int state);
    void Button1Click();
    void Button2Click();

    int kind = 0;
    TStyleRec workingStyle;
    QListWidget* polyList;
    QPushButton* Button1;
    QPushButton* Button2;
};
