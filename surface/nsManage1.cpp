// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsManage1.h"

#include "base/bbase.h"
#include "base/nFilePick.h"
#include "base/nFilePick2.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <fstream>

// Keeps an ordered list of surface file names and shows it with buttons to add and remove entries.
// `m_files` holds the real list; the widget is a view that `ShowLines` rebuilds after each change,
// one line per name, so a row number is also an index into `m_files`. The owner reads `Files()`
// and `changed`, and has to clear the flag itself.
TsManage1::TsManage1(QWidget* owner) : QWidget(owner) {
    auto* column = new QVBoxLayout(this);
    FileList = new QListWidget(this);
    column->addWidget(FileList);
    auto* buttons = new QHBoxLayout;
    AddButton = new QPushButton("Add files", this);
    RemoveButton = new QPushButton("Remove file", this);
    RemoveButton->setEnabled(false);
    buttons->addWidget(AddButton);
    buttons->addWidget(RemoveButton);
    buttons->addStretch();
    column->addLayout(buttons);
    connect(AddButton, &QPushButton::clicked, this, [this] { AddFilesClick(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveFileClick(); });
    connect(FileList, &QListWidget::currentRowChanged, this,
            [this](int row) { RemoveButton->setEnabled(row >= 0); });
}

void TsManage1::AddFilesClick() {
    // The picker hands its choice over in a list file of this instance's own temporary folder.
    const std::string listFile = TempDataFolder + "files.txt";
    if (!ChooseFiles(kGeneralPickSlot, listFile, "ter"))
        return;
    std::ifstream in(listFile);
    for (std::string line; std::getline(in, line);) {
        // `getline` drops only the line feed, so the carriage return of a CR LF ending is removed
        // here; left in, it would become part of the file name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            m_files.push_back(line);
    }
    in.close();
    std::remove(listFile.c_str());
    changed = true;
    ShowLines();
}

void TsManage1::RemoveFileClick() {
    const int row = FileList->currentRow();
    // `currentRow` is -1 when no line is selected.
    if (row < 0 || static_cast<size_t>(row) >= m_files.size())
        return;
    m_files.erase(m_files.begin() + row);
    changed = true;
    ShowLines();
    FileList->setCurrentRow(-1);
    RemoveButton->setEnabled(false);
}

void TsManage1::AddFile(const std::string& name) {
    m_files.push_back(name);
    changed = true;
    ShowLines();
}

void TsManage1::SetLetters(bool on) {
    m_letters = on;
    ShowLines();
}

void TsManage1::ShowLines() {
    FileList->clear();
    for (size_t i = 0; i < m_files.size(); ++i) {
        // Letters follow the position, not the file: with three entries, removing the first turns
        // B into A and C into B.
        const std::string line = m_letters ? std::string(1, static_cast<char>('A' + i)) + "  " + m_files[i] : m_files[i];
        FileList->addItem(QString::fromStdString(line));
    }
    RemoveButton->setEnabled(false);
}
