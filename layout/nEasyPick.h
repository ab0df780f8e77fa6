// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;
class TKTdlg;

// Named-file pickers: the names of the settings files of one kind in one folder, shown without
// folder and extension (with their extensions when several are listed), to pick one, type a new
// one, delete one or browse elsewhere. `TEasyPick` is the frame; the routines below show it in
// the dialog shell.
//
// The extension text is one extension without a dot ("fra") or several separated by commas
// ("dra,dxf"). Results are full paths: the folder, the name and, with a single extension, "."
// and the extension.
class TEasyPick : public QWidget {
public:
    explicit TEasyPick(QWidget* owner = nullptr);

    // Fills the list (list mode) or the combo box from the folder and the extension text.
    void Fill(bool listMode);
    std::string Result() const;
    void Browse();
    // Asks, then deletes the selected file; a delete that fails keeps the entry and says so.
    void DeleteSelected();
    void ListClick();
    void ComboChange();

    // The names listed, in order (the "<none>" entry included).
    std::vector<std::string> Names() const;

    std::string browsePath;
    bool listMode = true;
    bool noneAllowed = false;
    bool severalExtensions = false;
    TKTdlg* dialog = nullptr;
    std::string folder;
    std::string extension;
    std::string browseFilter;
    bool browseShown = false;
    std::function<void()> onChange;

    QComboBox* Combo = nullptr;
    QListWidget* List = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Place();
    void Changed();
};

// The entry that stands for no file.
inline constexpr const char* kNoFileEntry = "<none>";

// Whether a typed name can be a file's name inside the folder: not empty, no separator, no
// "..", none of the characters file names cannot hold, no control character.
bool LegalFileName(const std::string& name);

// The general form: the extension text may be followed by "|" and the Browse filter; `browse`
// in: show Browse; out: the result came from Browse. True on OK with a result (or whatever was
// chosen when "<none>" is allowed); Cancel leaves the result as it was.
bool RunEasyPick(const std::string& caption, const std::string& folder, const std::string& extensions,
                 std::string& result, bool listMode, bool withDelete, bool noneAllowed, bool& browse);
bool PickNamedFile(const std::string& caption, const std::string& folder, const std::string& extensions,
                   std::string& path);
bool PickOrDeleteNamedFile(const std::string& caption, const std::string& folder, const std::string& extensions,
                           bool& browse, std::string& path);
// A typed name must be a legal file name, else "Illegal name: " and the name, and false.
bool PickOrTypeFileName(const std::string& caption, const std::string& folder, const std::string& extensions,
                        bool& browse, std::string& path);
bool TypeFileName(const std::string& caption, const std::string& folder, const std::string& extensions,
                  std::string& path);
