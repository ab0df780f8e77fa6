// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/StylePage.h"

#include <QWidget>

class QComboBox;
class QLabel;
class TDlgColour;
class TDlgFont;

// The label page of the style editor: the text part of a style, around the font frame. The
// font name (77, at most 24 characters) and the label height (71, a 6-byte real: millimetres on
// paper when zero or positive, metres on the ground when negative) are taken from the font
// frame whenever it reports a change; bold (108), italic (109) and the text colour (67) it
// writes itself. Also the label background (161, eight kinds) with its colour (162) and, on the
// pages of style sets (object kind 0) and of text objects (kind 4), the text option (166).
class TStlFont : public QWidget {
public:
    TStlFont(QWidget* owner, int objectKind);

    void LoadStyle(TStyleRec& style);
    TstylePageChanged OnChange;
    // The change routine of the font frame and of the background colour field.
    void FontChanged();

    void BackgroundChange();
    void TextOptionChange();

    TDlgFont* FontFrame = nullptr;
    QLabel* BackgroundLabel = nullptr;
    QComboBox* BackgroundList = nullptr;
    TDlgColour* BackgroundColour = nullptr;
    QLabel* TextOptionLabel = nullptr;
    QComboBox* TextOptionList = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TStyleRec* m_style = nullptr;
    TColorRef m_textColour = 0;
    TColorRef m_backgroundColour = 0;
    int m_objectKind = 0;
    bool m_binding = false;
};
