// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nUtils.h"

#include <QWidget>

#include <string>

struct gobRec;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDlgColour;
class Tlive;
namespace nDataRead {
class TdataRead;
}

// Justification codes of text objects, as the list offers them.
enum TtextJustification : int {
    JustifyLeft = 0,
    JustifyCentre = 1,
    JustifyRight = 2,
    JustifyStretched = 3,
    JustifyCurved = 6,
};
// A stored justification the list can show: values above 3 other than 6 count as left.
int ShownJustification(int stored);

// Note types in the order of the note-type list.
const std::vector<int>& NoteTypeListCodes();

// The text height of a text object (ground units, read with `TextObjectHeight`) and a note's flag
// colour share the object's first parameter bytes: the height as a 6-byte real, the flag colour
// as the first four.
void SetObjectTextHeight(gobRec& object, double height);
TColorRef ObjectFlagColour(const gobRec& object);
void SetObjectFlagColour(gobRec& object, TColorRef colour);

// The basic properties of an object: its display label and ID, a text's height and
// justification, a note's type and flag colour. Each edit is stored in the object at once. With
// a table reader, editing the ID also rewrites the link column of the current record.
class TGobBasics : public QWidget {
public:
    TGobBasics(QWidget* owner, gobRec& object, Tlive* editing, nDataRead::TdataRead* reader,
               int currentRecord);

    void IDChange();
    void DisplayLabelChange();
    void DisplayLabel1Change();
    void HtEditChange();
    void JustBoxChange();

    QPlainTextEdit* DisplayLabel = nullptr;
    QLineEdit* DisplayLabel1 = nullptr;
    QLineEdit* ID = nullptr;
    QLineEdit* HtEdit = nullptr;
    QComboBox* JustBox = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    TDlgColour* FlagColour = nullptr;

private:
    void FlagColourChange();

    gobRec& m_object;
    Tlive* m_editing;
    nDataRead::TdataRead* m_reader;
    int m_record;
    bool m_filling = true;
    TColorRef m_flagColour = 0;
};
