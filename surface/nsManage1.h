// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

// `TsManage1`: the list of surface files of the merge and combine tools. Every addition and
// removal sets the changed flag; with the letter flag on each line reads its letter ("A" for the
// first), two blanks and the file name, the letter being the surface's name in a formula.
class TsManage1 : public QWidget {
public:
    explicit TsManage1(QWidget* owner = nullptr);

    // "Add files": several ".ter" files from the picker, appended in the order given.
    void AddFilesClick();
    // "Remove file": the selected line.
    void RemoveFileClick();
    void AddFile(const std::string& name);
    void SetLetters(bool on);

    const std::vector<std::string>& Files() const { return m_files; }
    bool changed = false;

    QListWidget* FileList = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* RemoveButton = nullptr;

private:
    void ShowLines();
    std::vector<std::string> m_files;
    bool m_letters = false;
};
