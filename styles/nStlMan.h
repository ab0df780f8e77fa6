// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/TStyleRec.h"

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLstStLT;

// The management side of the style set editor: pages that work on the whole list of styles
// (`TLstStLT`) rather than on one style. After changing the list they call the editor's
// on-change routine, so that the current style, the pages and the heading follow. A set never
// holds more than 255 styles nor fewer than one.

// How many of `requested` new styles fit into a set of `count` (0 when none do).
int NewStylesThatFit(int count, int requested);

// The parts of a style that "Apply current style settings to range..." copies.
enum StyleSettingGroup : unsigned {
    GroupFill = 1,
    GroupLine = 2,
    GroupLabel = 4,
    GroupSymbol = 8,
    GroupArrow = 16,
};
// Copies the groups' bytes from source to target (see the page for the byte lists).
void CopyStyleGroups(const TStyleRec& source, TStyleRec& target, unsigned groups);

// The range typed into "From" and "to...": false when either is not a whole number; a start
// below 0 becomes 0 and an end at or beyond the count the last style.
bool StyleRangeOf(const std::string& fromText, const std::string& toText, int count, int& first, int& last);

// "Edit set": add, delete, reorder, import, save as, save as default, print.
class TstlMan : public QWidget {
public:
    explicit TstlMan(QWidget* owner = nullptr);

    void SetList(TLstStLT* list) { m_list = list; }
    std::function<void()> OnChange;
    // True when the edited set is not the default style set (the import chooser then offers
    // "Default style set").
    bool notDefault = true;
    // The caption of printed catalogues ("Project style set" when empty).
    std::string printCaption;

    void UpdateButtons();

    void NewStylesClick();
    void DeleteClick();
    void MoveUpClick();
    void MoveDownClick();
    void ImportOverwriteClick();
    void ImportAppendClick();
    void PrintClick();
    void SaveAsClick();
    void SaveAsDefaultClick();

    // The steps behind the buttons, with what the user chose.
    void AddNewStyles(int requested);
    void ImportOverwrite(const std::string& path);
    void ImportAppend(const std::string& path);
    bool SaveAs(const std::string& path);

    QPushButton* NewButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* UpButton = nullptr;
    QPushButton* DownButton = nullptr;
    QPushButton* ImportOverwriteButton = nullptr;
    QPushButton* ImportAppendButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* SaveAsButton = nullptr;
    QPushButton* SaveAsDefaultButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Changed();
    void ShowSetFull();

    TLstStLT* m_list = nullptr;
};

// "Edit ranges": copy parts of the current style to a range, grade colours across a range,
// delete a range.
class TStlMan1 : public QWidget {
public:
    explicit TStlMan1(QWidget* owner = nullptr);

    void SetList(TLstStLT* list) { m_list = list; }
    std::function<void()> OnChange;

    void ApplyClick();
    void GradeFillClick();
    void GradeLineClick();
    void DeleteRangeClick();

    QLabel* FromLabel = nullptr;
    QLineEdit* FromEdit = nullptr;
    QLabel* ToLabel = nullptr;
    QLineEdit* ToEdit = nullptr;
    QLabel* ApplyLabel = nullptr;
    QCheckBox* FillBox = nullptr;
    QCheckBox* LineBox = nullptr;
    QCheckBox* LabelBox = nullptr;
    QCheckBox* SymbolBox = nullptr;
    QCheckBox* ArrowBox = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* GradeFillButton = nullptr;
    QPushButton* GradeLineButton = nullptr;
    QPushButton* DeleteRangeButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Range(int& first, int& last) const;
    void GradeColours(size_t offset);
    void Done();

    TLstStLT* m_list = nullptr;
};
