// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nFileUtils.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

// The entry points of the file picker (see nFilePick2.h for slots, types and modes). Each
// answers true when the user confirmed a usable choice; a cancelled choice leaves the name
// as it was.

// One existing file. A chosen file of 0 bytes (or gone) is reported as invalid; the name is
// then cleared and the answer is false.
bool ChooseFile(int slot, std::string& name, const std::string& types);
// `ChooseFile` over `LayerFileTypes`. When the type chosen is Land-Line NTF, the file must hold
// Land-Line data (its data-set name begins "land-line"); otherwise the user is told and the
// answer is false.
bool ChooseLayerFile(int slot, std::string& name);
// A name to save to, then `ConfirmOverwriteKeepOld`.
bool ChooseSaveFile(int slot, std::string& name, const std::string& types);
// A folder (with a trailing separator).
bool ChooseFolder(int slot, std::string& folder);
// A folder, or a new folder named under it (which is not made here).
bool ChooseSaveFolder(int slot, std::string& folder);
// Several files; their full paths are written to the list file, one a line.
bool ChooseFiles(int slot, const std::string& listFile, const std::string& types);
// Several files of one fixed folder (slot 5).
bool ChooseFilesIn(const std::string& folder, const std::string& listFile, const std::string& types);
// Save as, starting from the given name (slot 5), then `ConfirmOverwriteKeepOld`.
bool SaveAsNamed(std::string& name, const std::string& types);
// As `SaveAsNamed` with the caller's slot and no overwrite question.
bool SaveAsNamedNoCheck(int slot, std::string& name, const std::string& types);
// An existing file or a new name.
bool ChooseOrNameFile(int slot, std::string& name, const std::string& types);
// A folder, while its files of the types are shown (not choosable).
bool ChooseDirectoryShowingFiles(int slot, std::string& folder, const std::string& types);

// ---- the rules of the own picker, apart from its widgets

// The caption of the mode for the chosen type (`filter` is the frame's `Filter`, `code` the
// row's file-type code); empty for the modes whose caption the layout sets (3, 4).
std::string ModeCaption(int mode, bool severalFiles, const std::string& filter, int32_t code);
// The name typed into the name line, completed with the filter's extension: a name with a "."
// (in its last path part) keeps the text up to its last "." and gets the extension, a name
// without one gets "." and the extension. Without `addExtension` the text stays as it is.
std::string TypedNameOf(const std::string& text, const std::string& filter, bool addExtension);
// True when a typed name may be saved under: not empty, its last path part not starting with
// ".", no control character and none of * ? " < > |.
bool TypedNameIsAcceptable(const std::string& name);
// The new folder of mode 4: the folder and what was typed after the path line's text in the
// name line (from the path line's next-to-last character on, at most 80 characters, trimmed),
// with a trailing separator.
std::string NewFolderName(const std::string& folder, const std::string& pathLine,
                          const std::string& nameLine);
// Ticks after a click on file `clicked` of the list, by the shift state of the mouse press
// (ssShift, ssCtrl of nCursors.h): Shift ticks the run from the first ticked file at or above
// the clicked one down to it and unticks every file below (or, with none ticked above, the
// run from the clicked file down to the last ticked file below it); Ctrl toggles the clicked
// file; a plain click ticks the clicked file alone. Ticks are the entries' tags (1 ticked).
void ApplyTickClick(TTaggedList& files, int clicked, int shiftBits);

// The program's own file and folder picker: a frame for the dialog shell, laid out as three
// numbered steps (choose the file type, the folder, the file or files). `RunFilePicker` makes
// it with the dialog as owner, sets `OkButton`, `Mode` and `SeveralFiles`, then calls
// `SetStartFolder`, `SetTypes`, places it and opens the folder tree, and after the dialog
// reads `ResultName` or `WriteTickedFiles`, `RememberFolder` and `SaveSize`.
//
// Positions and sizes are those of the design at 96 dpi (394 x 305 pixels), scaled with the
// frame once the dialog shell has placed it. The folder tree reads the file system as it opens
// folders; it does not watch them.
class TFilePickold : public QWidget {
public:
    explicit TFilePickold(QWidget* owner = nullptr);
    ~TFilePickold() override;

    // The starting folder: `PickerStartFolder` of the slot, the program folder when that is not
    // there; it becomes the process's current folder. Then the folder given by the caller (mode 7's fixed
    // folder, mode 9's name folder) is shown when there is one, else the starting folder.
    void SetStartFolder(int slot, const std::string& givenFolder = {});
    // Builds the type list and the layout of the mode, then applies the selected type.
    void SetTypes(const std::string& types);
    // Makes the folder current, lists its files (once a type is chosen), updates the lines.
    void ShowFolder(const std::string& folder);
    // Opens the folder tree at the folder.
    void OpenFolderTree(const std::string& folder);
    // The splitter's position in the frame's present pixels.
    void SetDivider(int x);

    std::string ResultName() const;
    bool WriteTickedFiles(const std::string& listFile) const;
    void RememberFolder(int slot) const;
    // [screen] "pick width" and "pick height" of the main configuration file, unscaled.
    void SaveSize() const;

    // What the controls' events run.
    void TypeListClick();
    void SetModeCaption();
    std::string TypedName() const;
    void Timer1Timer();
    // A click in the file list (on a file or one of its detail lines), with `MouseShift`.
    void FileViewClick(QTreeWidgetItem* node);
    void Edit1Change();
    void UpdateOkButton();
    // The splitter let go: its position is stored and the controls follow it.
    void Panel4Released();
    // Enter in the path line: a folder typed there (absolute, from the home folder "~", or from
    // the folder shown) is opened; a file in an existing folder opens its folder and is chosen,
    // or becomes the name to save as. False, and nothing changes, for anything else.
    bool TakeTypedPath();

    // The caption the frame gave its dialog; the selected file's name (empty when none).
    const std::string& Caption() const { return m_caption; }
    std::string SelectedName() const;
    // Index in `Files` of a file node (its list position); -1 for other nodes.
    int FileIndexOf(const QTreeWidgetItem* node) const;

    std::string Folder;
    std::string BaseName = "?";
    std::string DefaultExtension;
    std::string FixedCaption;
    std::string Filter;
    int Mode = 1;
    QPushButton* OkButton = nullptr; // the dialog's, not owned
    bool SeveralFiles = false;
    TTaggedList Files; // sorted names; tag 1 ticked
    int DetailRows = 5;
    int MouseShift = 0;

    QLabel* Panel1 = nullptr;
    QListWidget* TypeList = nullptr;
    QLabel* Panel2 = nullptr;
    QTreeView* dirview = nullptr;
    QFileSystemModel* dirModel = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* FileCnt = nullptr;
    QTreeWidget* FileView = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* DirPanel = nullptr;
    QWidget* Panel4 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ListFiles();
    void LayoutControls();
    // The path line and, unless told not to, the name line.
    void UpdateLines(bool nameLine = true);
    void PaintRows();
    void SelectFileNode(QTreeWidgetItem* node);
    void ApplyCaption(const std::string& caption);
    void FolderTreeChanged();
    int32_t ChosenCode() const;
    // The extensions the listing asks for: the combined row's list, "*" for a filter longer
    // than five characters, else the filter.
    std::string ListingFilter() const;
    bool AddsExtension() const;
    bool FolderModes() const;

    std::string m_caption;
    int m_combinedRow = -1;
    bool m_singleType = true;
    double m_fixedFolderGap = 0; // mode 7: designed pixels right of the file list
    bool m_updatingName = false;
    // The name the picker last offered itself in the name line (not one the user typed).
    std::string m_offeredName;
    bool m_updatingSelection = false;
};
