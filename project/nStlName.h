// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/TStyleRec.h"

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TLstStyle;

// The groups of style fields that "Apply" copies from one style to others (bits).
enum TstyleGroup : int {
    kGroupFill = 1,   // fill colour, fill type, the fill byte after it, tint, background colour
    kGroupLine = 2,   // line colour, width, the second line real, line type, the line byte
    kGroupLabel = 4,  // font, label colour, height, bold, italic, label background and its colour
    kGroupSymbol = 8, // symbol size, colour, code and the no-label flag
    kGroupArrow = 16, // arrow
};

// Copies the fields of the ticked groups from one record to another; every other byte stays.
void CopyStyleGroups(const TStyleRec& from, TStyleRec& to, int groups);

// The style numbers "Apply" reaches: all styles, or the typed range with its end cut to the
// last style and numbers below 0 left out. `first` > `last` when nothing is reached.
struct TstyleRange {
    int first = 0;
    int last = -1;
};
TstyleRange ApplyRange(bool allStyles, const std::string& start, const std::string& finish, int count);

// The name page of the embedded style set editor: the style's name and its place in the set,
// and "Apply", which copies groups of the style's fields to other styles of the set.
class TStlName : public QWidget {
public:
    explicit TStlName(QWidget* owner = nullptr);

    void SetStyle(TStyleRec* style);
    void SetCount(int count);
    void SetIndex(int index);
    void SetTree(TLstStyle* tree) { m_tree = tree; }

    void Edit1Change();
    void CheckBox1Click();
    void ApplyButClick();
    int TickedGroups() const;

    // The host's routines.
    std::function<void()> OnChange;
    std::function<void()> OnMoveUp;
    std::function<void()> OnMoveDown;
    std::function<void()> OnInsert;
    std::function<void()> OnDelete;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* UpBut = nullptr;
    QPushButton* DownBut = nullptr;
    QPushButton* InsertBut = nullptr;
    QPushButton* DeleteBut = nullptr;
    QGroupBox* ApplyBox = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QLabel* Label3 = nullptr;
    QRadioButton* CheckBox6 = nullptr;
    QRadioButton* CheckBox7 = nullptr;
    QLineEdit* Start = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Finish = nullptr;
    QPushButton* ApplyBut = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateApplyControls();

    TStyleRec* m_style = nullptr;
    TLstStyle* m_tree = nullptr;
    int m_count = 0;
    int m_index = 0;
};
