// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The options for new objects, section [New object] of the main configuration file, which the
// naming of new objects and the object property dialog read. What the user changes is written at
// once; what the dialog itself fills in is not.
class TDlgNew : public QWidget {
public:
    explicit TDlgNew(QWidget* owner = nullptr);

    void SerialChange();
    void PrefixChange();
    void NameChange();
    void SpaceClick();
    void NameEqualsIdClick();
    void ShowParametersClick();
    void StartPageChange();

    QLabel* SerialLabel = nullptr;
    QLineEdit* SerialEdit = nullptr;
    QLabel* PrefixLabel = nullptr;
    QLineEdit* PrefixEdit = nullptr;
    QCheckBox* SpaceBox = nullptr;
    QCheckBox* NameEqualsIdBox = nullptr;
    QLabel* NameLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QCheckBox* ShowParametersBox = nullptr;
    QLabel* StartPageLabel = nullptr;
    QComboBox* StartPageList = nullptr;

private:
    void Enable();
    bool m_filling = true;
};

// "New object options" in the dialog shell, modal, without Cancel.
void OpenNewObjectOptions();
