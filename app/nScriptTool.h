// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// The tool bar editor: the page of the preferences that edits a tool list of the main
// configuration file (section [tools], or a user screen configuration's section, where "custom
// tools" says whether its own list is used). The left list offers the tools and a divider, the
// right list is the tool bar as it will be saved; each entry carries its tool mode (1000 the
// divider).
class TScriptTool : public QWidget {
public:
    static constexpr int kDividerMode = 1000;

    explicit TScriptTool(QWidget* parent = nullptr);

    // Fills the tool bar list from the section and the check box from "custom tools".
    void Load(const std::string& iniFile, const std::string& section);
    // Writes "tools" and the numbered "tool" keys (a divider as "-").
    void Save();
    // The buttons and the check box.
    void AddClick();
    void MoveUpClick();
    void MoveDownClick();
    void RemoveClick();
    void UseClick();
    // Enables the lists, labels and buttons from the check box and the selection.
    void UpdateControls();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* List = nullptr;
    QListWidget* List2 = nullptr;
    QPushButton* AddBut = nullptr;
    QPushButton* UpBut = nullptr;
    QPushButton* DownBut = nullptr;
    QPushButton* RemoveBut = nullptr;
    QCheckBox* UseBox = nullptr;
    std::string iniFile;
    std::string section;

private:
    void SwapWithNeighbour(int step);
};
