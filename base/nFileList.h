// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// File information in the program's lists of files (the file picker's file list): a file's
// top-level node expands into lines of information about the file.

// Adds the information lines under a top-level file node, whose text is the file's name in
// the folder (which ends with a separator), and expands the node:
//   "File size: 1,234,567 bytes"
//   "Date: 05/03/2025" (the last-write date, dd/mm/yyyy)
//   "File type: <kind>" when the name's text after its first "." is a known kind, followed by
//   an expandable "Details" node.
// The words are the built-in interface texts. A file that is no longer there gets no lines.
void AddFileInfo(const std::string& folder, QTreeWidgetItem* node);

// Fills a file's "Details" node from a details request ("request.ini" and "result.txt" in the
// temporary folder): "*name" lines open branches under it, "+" adds a "Preview" node with
// `rows` empty rows numbered 1 to `rows`, other lines are leaves of the current branch. False,
// nothing added, when the request fails.
bool ReadFileDetails(const std::string& folder, QTreeWidgetItem* details, int rows);

// Draws the picture of a file's "Preview" node: a square of `rows` row heights less one pixel,
// grey with a grey outline, into which the preview request draws; kept by the node and shown
// across its rows by `ShowFilePreviews`.
void DrawFilePreview(const std::string& folder, QTreeWidgetItem* preview, int rows, int rowHeight);

// What expanding a node of a file list does: a file node without lines gets `AddFileInfo`, a
// "Details" node without lines `ReadFileDetails`, a "Preview" node without picture
// `DrawFilePreview`.
void ExpandFileNode(const std::string& folder, QTreeWidget* tree, QTreeWidgetItem* node, int rows);

// Paints the rows of the tree's "Preview" nodes with their pictures.
void ShowFilePreviews(QTreeWidget* tree);

// The kind of file that the text after the first "." of a name names ("dra" gives "Kartolo
// vector file"), compared in lower case; empty for a kind the list does not know.
std::string FileKindText(const std::string& name);

// The frame that lists a layer's files (the layer set-up's "Files" page): a tree with one
// top-level node per file, expanding into the file's information lines, and below it a panel
// showing the folder. Clicking any line of a file selects the file and calls `OnClick`.
class TFileList : public QWidget {
public:
    explicit TFileList(QWidget* owner = nullptr);

    // Keeps the folder with a trailing separator; the panel shows it shortened to 40
    // characters, the whole folder as its hint.
    void SetFolder(const std::string& folder);
    // Adds a top-level node for the named file of the folder.
    void AddFile(const std::string& name);
    int FileCount() const;
    // The folder from [section] "directory" (as stored when it names an existing folder, else
    // resolved against the project), then one node per "file 1" ... "file N", N = "files"
    // (limited to what the section holds).
    void LoadFromIni(const std::string& file, const std::string& section);
    // The position of the selected file among the top-level nodes; -1 when none is selected.
    int SelectedFile() const;
    // Removes the file at the position (nothing for a position outside the list).
    void RemoveFile(int index);

    std::string Folder;
    int DetailRows = 8;
    std::function<void(TFileList&)> OnClick;
    QTreeWidget* fileView = nullptr;
    QLabel* Panel1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void NodeClicked(QTreeWidgetItem* node);
    void NodeExpanded(QTreeWidgetItem* node);
};
