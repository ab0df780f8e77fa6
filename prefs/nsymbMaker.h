// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The symbol-set manager: the symbol sets are the folders of "symbols/" in the configuration
// folder (see styles/nSymbFolder.h), each packed for use into "<name>.syb". Every edit is written
// to the set's "symbol.ini" at once and marks the set changed (renaming a set and importing a
// set file do not); `SaveChanges` repacks each changed set into its folder and replaces the file
// of that name in the configuration folder. Set names become folder names: a name that is no
// plain folder name ("/", "\", "." or "..") is refused, and so is the name of another existing
// set for "New symbol set" and "Rename", which would otherwise reset or overwrite that set.
// User-interface thread only.

// Deletes [symbol number] of the ini: every later section moves down one, the last is deleted
// and "entries" is lowered. False for a number outside 1 to entries.
bool DeleteSymbolEntry(const std::string& iniPath, int number);
// Swaps [symbol a] and [symbol b] through the scratch section [temp], which is deleted after.
bool SwapSymbolEntries(const std::string& iniPath, int a, int b);
// Copies [symbol number] of the source folder's ini into the target folder's ini as a new last
// symbol and its metafile into the target folder. False when the number is no symbol.
bool CopySymbolEntry(const std::string& sourceFolder, int number, const std::string& targetFolder);
// True for a set name that may become a folder below "symbols/"; else false with the reason.
bool SymbolSetNameAllowed(const std::string& name, std::string& fault);
// Packs the set's folder into "<name>.syb" there and replaces the file of that name in the
// configuration folder with it.
bool RepackSymbolSet(const std::string& name);

class TSymbMaker : public QWidget {
public:
    explicit TSymbMaker(QWidget* parent = nullptr);

    // Repacks every set marked changed (under the wait window "Updating symbol sets...").
    void SaveChanges();

    void ChooseSet(int row);
    void ChooseSymbol(int row);
    // The buttons, each asking its questions first.
    void NewSetClick();
    void RenameSetClick();
    void DeleteSetClick();
    void CopySetClick();
    void ExportSetClick();
    void ImportClick();
    void DeleteSymbolClick();
    void RenameSymbolClick();
    void MoveClick(int step);
    // A symbol of the current set dropped on the entry of the row of the set list.
    void DropSymbolOnSet(int symbolRow, int setRow);
    // A click at the point of the preview sets the location point.
    void PreviewClick(int x, int y);

    bool Changed() const { return m_changed; }
    bool SetChanged(int row) const;
    std::string SetFolder() const { return m_folder; }
    std::string IniPath() const { return m_folder + "symbol.ini"; }

    QListWidget* SetList = nullptr;
    QListWidget* SymbolList = nullptr;
    QLabel* SymbolCaption = nullptr;
    QWidget* Preview = nullptr;
    QPushButton* NewSetBut = nullptr;
    QPushButton* DeleteSetBut = nullptr;
    QPushButton* RenameBut = nullptr;
    QPushButton* CopyBut = nullptr;
    QPushButton* ImportBut = nullptr;
    QPushButton* ExportBut = nullptr;
    QPushButton* DeleteSymbolBut = nullptr;
    QPushButton* RenameSymbolBut = nullptr;
    QPushButton* UpBut = nullptr;
    QPushButton* DownBut = nullptr;
    QCheckBox* ShowPointBox = nullptr;
    QLineEdit* CreatorEdit = nullptr;
    QDateEdit* DatePicker = nullptr;

    // The symbol rectangle of the last preview painting.
    QRect SymbolRect;
    double HotX = 50;
    double HotY = 50;

private:
    void FillSets(const std::string& chosen);
    void MarkChanged(int row);
    void MarkCurrentChanged();
    void PaintPreview(QPainter& painter);
    int SymbolNumber() const;
    std::string CurrentSetName() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::string m_folder;
    bool m_changed = false;
    bool m_filling = false;
};

// The dialog "Choose or name symbol set" (or another caption) with an editable list of the
// names: true with a name on OK; "No name was selected or entered" and false for OK without one.
bool ChooseOrNameSymbolSet(const std::string& caption, const std::vector<std::string>& names,
                           std::string& name);

// Stores the metafile as a symbol of a chosen or named set (a new set for a name not listed)
// under a chosen symbol (replaced) or a new name, with the location point at its centre, and
// packs that set into its folder and the configuration folder.
void SaveAsSymbol(const std::string& metafile);
