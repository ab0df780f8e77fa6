// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

// The button list of a button box: captions and the commands run when they are clicked, with a
// title over them. Read from the box section when made; written ("buttons", "button N-name",
// "button N-command", "title", "type" = "button") by `Save`, which the dialog calls on OK and
// the frame again when it is freed.
class TDlgButton : public QWidget {
public:
    TDlgButton(QWidget* owner, const std::string& iniFile, const std::string& section);
    ~TDlgButton() override;

    void AddClick();
    void EditClick();
    void DeleteClick();
    void MoveUpClick();
    void MoveDownClick();
    void Save();

    struct Item {
        std::string caption;
        std::string command;
    };
    const std::vector<Item>& Items() const { return m_items; }

    QLineEdit* TitleEdit = nullptr;
    QListWidget* List = nullptr;
    QPushButton* AddBut = nullptr;
    QPushButton* EditBut = nullptr;
    QPushButton* DeleteBut = nullptr;
    QPushButton* UpBut = nullptr;
    QPushButton* DownBut = nullptr;

private:
    void Refill(int selected);
    void EnableButtons();

    std::string m_file;
    std::string m_section;
    std::vector<Item> m_items;
};

// The "Edit button" dialog: the caption and the file the button launches; true on OK with both.
bool EditButtonItem(std::string& caption, std::string& command);
