// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// The style library: a folder of style set files (".stl") in the configuration folder, from
// which projects and the style set editor take ready-made sets.
//
// A library set is named by its file name without the ".stl" extension (a name may hold further
// points: "roads.v2" names "roads.v2.stl").

// The internal command that opens a style set, named by the text of a global atom, in the style
// set editor.
constexpr int32_t kEditStyleSetCommand = 8512;

// The configuration folder followed by "Style library/".
std::string StyleLibraryFolder();
// Appends the name of every set of the library; true when there is at least one.
bool ListLibraryStyleSets(std::vector<std::string>& names);
// The path of a new library set named by the user: ".stl" appended unless the fourth character
// from the end is a point. Empty when the name is empty or would leave the library folder (a
// folder separator, or a name of only points).
std::string NewLibrarySetPath(const std::string& name);

// The "Choose style set" dialog: "Default style set" first when `offerDefault` is set, then the
// library sets, and "Browse.." for any ".stl" file. True on OK with the chosen path.
bool ChooseStyleSet(std::string& path, bool offerDefault);
// The default style set: the style set named by the main configuration file.
std::string DefaultStyleSetPath();

// The chooser's frame (used by `ChooseStyleSet`; OK is the dialog shell's).
class TStyMan2 : public QWidget {
public:
    TStyMan2(QWidget* owner, bool offerDefault, QPushButton* okButton);

    void ListClick();
    void ListDoubleClick();
    void BrowseClick();
    const std::string& Chosen() const { return m_chosen; }

    QLabel* LibraryLabel = nullptr;
    QListWidget* List = nullptr;
    QPushButton* BrowseButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Accept();

    QPushButton* m_ok;
    bool m_offerDefault;
    std::string m_chosen;
};

// The library manager (the style library page of the preferences): the library's sets by full
// path, with buttons to import, rename, remove, edit, export and create them. File operations
// that fail are reported and leave the list as it was.
class TStyleLib : public QWidget {
public:
    explicit TStyleLib(QWidget* owner = nullptr);

    // The button handlers: each asks the user (picker, input box) and calls the step below.
    void ImportClick();
    void RenameClick();
    void RemoveClick();
    void EditClick();
    void ExportClick();
    void NewClick();
    void NewFromTextClick();
    void UpdateButtons();

    // The steps, with what the user chose. Each answers whether it was done.
    bool ImportSet(const std::string& source);
    bool RenameSelected(const std::string& name);
    bool RemoveSelected();
    // Posts the edit command for the selected set.
    bool EditSelected();
    bool ExportSelected(const std::string& target);
    bool CreateSet(const std::string& name);
    bool CreateSetFromText(const std::string& textList, const std::string& name);

    std::string SelectedPath() const;
    std::vector<std::string> Paths() const;

    QLabel* ListLabel = nullptr;
    QListWidget* List = nullptr;
    QPushButton* ImportButton = nullptr;
    QPushButton* RenameButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* NewFromTextButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int AddPath(const std::string& path);
};
