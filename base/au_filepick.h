// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTimer;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TSizingBar;

// The folder form of the newer library, shown for folder choices when the standard dialogs are
// preferred: a folder tree of the whole file system on the left and, on the right, the chosen
// folder's sub-folders followed by its files of the chosen type (shown, not chosen). Its words
// pass through the newer library's dictionary (made with the library base on first use).
//
// Folders end with a separator. Renaming a file on the right never replaces another file: a
// name that another entry of the folder has already, in any case, is refused with a message.
class TFilePick : public QDialog {
public:
    explicit TFilePick(QWidget* owner = nullptr);
    ~TFilePick() override;

    // Moves the folder tree to the folder; an empty folder means the last one.
    void SetFolder(const std::string& folder);
    // The types ("*", "dra", "*.dra", comma-separated) of the type list; with the one type "*"
    // the list and its label are hidden.
    void SetTypes(const std::string& types);
    // Shows the form modally for a folder; true only for OK ("None" and Cancel give false).
    bool ExecuteChooseFolder();
    // The folder of the folder tree.
    std::string ChosenFolder() const;

    // What the controls' events run.
    void ShellTreeChanged();
    void TreeView1Click(QTreeWidgetItem* node);
    void TreeView1Expanding(QTreeWidgetItem* node);
    // Renames the file of the node; false (and the old name kept) when refused or failed.
    bool RenameFileNode(QTreeWidgetItem* node, const std::string& newName);

    bool FolderMode = false;
    bool SaveMode = false;

    QLabel* Label1 = nullptr; // over the type list
    QComboBox* TypeList = nullptr;
    QLabel* Label2 = nullptr; // the folder
    QLabel* Label3 = nullptr; // the drive-level node
    QTreeView* ShellTreeView1 = nullptr;
    QFileSystemModel* shellModel = nullptr;
    TSizingBar* Panel2 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Cancel
    QPushButton* Button4 = nullptr; // None
    QTimer* Timer1 = nullptr;       // refreshes a renamed folder's parent

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::string Word(const std::string& word) const;
    std::string ChosenType() const;
    void UpdateCaption();
    void PaintRows();
    void LayoutControls();

    std::string m_lastFolder;
    std::vector<std::string> m_types;
    std::string m_renamedParent;
};

// The folder choice of the standard-dialog mode: the form opens at the slot's folder; on OK the
// chosen folder (with a trailing separator) is the answer. The folder is not remembered.
bool ChooseFolderWithShellTree(int slot, std::string& folder);
