// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nLayFiles.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nFileList.h"
#include "base/nFilePick.h"
#include "base/nLanguage.h"
#include "base/nOS.h"
#include "base/nScale.h"
#include "base/nUtils.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Shows and edits one layer section of a project file: its title and its numbered list of file
// names. SetProjectFile and then LoadLayer have to run before any edit, since the handlers write
// to whatever m_file and m_section hold. An edit goes to the section and to the visible list in
// the same call, with no separate save step. The keys "file 1" to "file N" stay without gaps and
// agree with "files", so row r of the list stands for key r + 1.
constexpr int kDesignedWidth = 330;
constexpr int kDesignedHeight = 250;
constexpr int kListTop = 80;
constexpr int kListMargin = 81;

std::string FileKey(int k) {
    return "file " + std::to_string(k);
}

} // namespace

TLayFiles::TLayFiles(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("LayFiles"));
    resize(kDesignedWidth, kDesignedHeight);
    AddBut = new QPushButton(this);
    AddBut->setObjectName(QStringLiteral("AddBut"));
    AddBut->setGeometry(8, 6, 150, 24);
    DeleteBut = new QPushButton(this);
    DeleteBut->setObjectName(QStringLiteral("DeleteBut"));
    DeleteBut->setGeometry(170, 6, 150, 24);
    TitleLabel = new QLabel(this);
    TitleLabel->setGeometry(8, 38, 70, 16);
    TitleEdit = new QLineEdit(this);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setGeometry(80, 35, 240, 21);
    KindLabel = new QLabel(this);
    KindLabel->setObjectName(QStringLiteral("KindLabel"));
    KindLabel->setGeometry(8, 60, 312, 16);
    FileList = new TFileList(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->OnClick = [this](TFileList&) { FileSelected(); };
    QObject::connect(TitleEdit, &QLineEdit::textChanged, this, [this] { TitleChange(); });
    QObject::connect(AddBut, &QPushButton::clicked, this, [this] { AddButClick(); });
    QObject::connect(DeleteBut, &QPushButton::clicked, this, [this] { DeleteButClick(); });
    MarkAsFrame(this);
    ScaleControl(this);
}

void TLayFiles::LoadLayer(const std::string& section) {
    m_section = section;
    AddBut->setText(QString::fromStdString(TextOfId(8459, "Add files to layer")));
    DeleteBut->setText(QString::fromStdString(TextOfId(8460, "Remove file from layer")));
    DeleteBut->setEnabled(false);
    TitleLabel->setText(QStringLiteral("Layer title"));
    std::string name;
    IniText(m_file, section, "name", name);
    {
        const QSignalBlocker quiet(TitleEdit); // showing the stored title changes nothing
        TitleEdit->setText(QString::fromStdString(name));
    }
    std::string type;
    IniLower(m_file, section, "file type", type);
    // A type of "none" falls back to "dra", so the file chooser and the label have an extension to
    // work with.
    m_extension = type == "none" ? "dra" : type;
    IniText(m_file, section, "directory", m_folder);
    // The stored directory is used while it exists; otherwise the folder is worked out by
    // ReadProjectPath from the same key.
    if (m_folder == "none" || !nOS::OS().FolderExists(m_folder))
        m_folder = ReadProjectPath(m_file, section, "directory");
    AddBackslash(m_folder);
    KindLabel->setText(QString::fromStdString("*." + m_extension + "  " + m_folder));
    FileList->LoadFromIni(m_file, section);
    PlaceFileList();
}

void TLayFiles::PlaceFileList() {
    // The list fills the page below the title rows. Unscaled, a page 250 high gives a list from 80
    // on, 250 - 81 = 169 high; a page lower than the margin gives 0, not a negative height.
    FileList->setGeometry(0, ScaledPixels(kListTop), width(),
                          std::max(0, height() - ScaledPixels(kListMargin)));
}

void TLayFiles::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceFileList();
}

int TLayFiles::FileCount() const {
    return IniCountWithin(m_file, m_section, IniColour(m_file, m_section, "files"));
}

void TLayFiles::FileSelected() {
    // A layer's last file cannot be removed with the button: it needs a selected row and at least
    // two files.
    DeleteBut->setEnabled(FileList->SelectedFile() >= 0 && FileList->FileCount() > 1);
}

void TLayFiles::TitleChange() {
    // The title is written at each change of the text, but the owner is told just while the edit
    // has the focus, so text set by code does not call back.
    IniWriteText(m_file, m_section, "name", TitleEdit->text().toStdString());
    if (TitleEdit->hasFocus() && OnLayerChanged)
        OnLayerChanged();
}

void TLayFiles::AddButClick() {
    const std::string listFile = TempFolder() + "result.txt";
    if (ChooseFilesIn(m_folder, listFile, m_extension))
        AddListedFiles(listFile);
}

void TLayFiles::AddListedFiles(const std::string& listFile) {
    int count = std::max(FileCount(), 0);
    const std::string text = platform::ReadWholeFile(listFile).value_or(std::string());
    for (const std::string& line : platform::SplitLines(text)) {
        // Blank lines are skipped before the count rises, which keeps the numbering free of gaps:
        // with 2 files, the lines "a.dra", "" and "b.dra" become "file 3" and "file 4", and
        // "files" becomes 4.
        const std::string name = FileNameOf(BasicTrimBlanks(line));
        if (name.empty())
            continue;
        ++count;
        IniWriteText(m_file, m_section, FileKey(count), name);
        FileList->AddFile(name);
    }
    platform::RemoveFile(listFile);
    IniWriteInteger(m_file, m_section, "files", count);
    // This goes by the count alone; a click without a selected row is turned away in
    // DeleteButClick.
    DeleteBut->setEnabled(count > 1);
}

void TLayFiles::DeleteButClick() {
    const int selected = FileList->SelectedFile();
    const int count = FileCount();
    if (selected < 0 || selected >= count)
        return;
    // The names after the removed one move down a key. With 4 files and row 1 selected, "file 3"
    // goes into "file 2" and "file 4" into "file 3"; then "file 4" is deleted and "files" becomes
    // 3.
    for (int k = selected + 1; k <= count - 1; ++k) {
        std::string next;
        IniText(m_file, m_section, FileKey(k + 1), next);
        IniWriteText(m_file, m_section, FileKey(k), next);
    }
    IniDeleteKey(m_file, m_section, FileKey(count));
    IniWriteInteger(m_file, m_section, "files", count - 1);
    DeleteBut->setEnabled(count - 1 > 1);
    FileList->RemoveFile(selected);
}
