// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The "Description" page of the project manager: the project's title, author, organisation,
// date and notes in [Project]. Each edit writes its key the moment the user changes it and
// flags the project as changed (command 1041); the notes ("lines", "line 1" ...) are written
// when the page is freed. The date is kept as "d/m/yyyy".
class TdlgProj : public QWidget {
public:
    explicit TdlgProj(QWidget* owner = nullptr);
    // Writes the notes.
    ~TdlgProj() override;

    // Fills the controls from the project; filling writes nothing.
    void Load(const std::string& projectFile);
    // Replaces the notes of the section by the memo's lines.
    void SaveNotes(const std::string& section);

    void TitleChange();
    void AuthorChange();
    void DateChange();
    void OrgEditChange();
    void memoChange();

    QLabel* TitleLabel = nullptr;
    QLabel* AuthorLabel = nullptr;
    QLabel* DateLabel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Title = nullptr;
    QLineEdit* Author = nullptr;
    QLineEdit* OrgEdit = nullptr;
    QDateEdit* Date = nullptr;
    QPlainTextEdit* memo = nullptr;

private:
    std::string m_file;
    bool m_loading = false;
};
