// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

struct gobRec;
class QComboBox;
class QLabel;
class QPushButton;
class TLstStLT;

// The list sample kind that shows styles of an object kind (texts as labels).
int StyleSampleKindOf(int objectKind);

// The style page: the style number, the list of the project's style set drawn for the object's
// kind and "Edit project style set". Choosing a style (in the list, in the combo or by typing a
// number inside the list) makes it the object's style number and copies its record into the
// dialog's current style; a typed number outside the list is ignored.
class TGobSty : public QWidget {
public:
    TGobSty(QWidget* owner, gobRec& object, const std::string& projectFile);

    void ChooseStyle(int number);
    void ComboBox1Change();
    void ListClick();
    void EditButtonClick();
    void Reload();

    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    TLstStLT* List = nullptr;
    QPushButton* EditButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    gobRec& m_object;
    std::string m_styleSet;
    bool m_filling = false;
};
