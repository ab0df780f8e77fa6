// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

#include <QWidget>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TDlgButton;
class TDlgFont;
class TDlgFurn1;
class TDlgFurn2;
class TDlgGeo;
class TKTdlg;
class TRTFeditor;

// The "Map furniture" dialog: edits one box section ([Map-box N]) of a scratch ini file, each
// control writing its key as soon as it changes. The first tab picks the kind of box and its
// settings, the second ("Panel style", `TDlgFurn1`) the panel's look, the third ("Location",
// `TDlgFurn2`) where the box sits. Nothing is undone on Cancel: the caller drops the scratch
// copy instead.

// The kinds the list offers for a page box or for the furniture of a map view, in list order:
// the "type" code of each row.
std::vector<int32_t> FurnitureKindRows(bool page);
std::string FurnitureKindCaption(int32_t code);
// The effect list of a title box: the effect codes in list order, and their names.
const std::vector<int>& TitleEffectOrder();
std::string TitleEffectName(int code);

class TDlgFurn : public QWidget {
public:
    TDlgFurn(QWidget* owner, TKTdlg* dialog, const std::string& iniFile, const std::string& section,
             const std::string& projectFile, bool page);

    // Selects the kind (row of the list; -1 none) as a click would, the user's choice when
    // `byUser` (a kind that takes a file then asks for it at once).
    void SelectKind(int row, bool byUser);
    void ChooseFileClick();
    void UseCurrentProjectClick();
    void FileEdited();
    // What OK does: a rich-text panel and a button box write what they hold back first.
    void Accept();

    int32_t Kind() const { return m_kind; }

    QTabWidget* Tabs = nullptr;
    QListWidget* KindList = nullptr;
    QLineEdit* FileEdit = nullptr;
    QPushButton* ChooseFileBut = nullptr;
    QPushButton* CurrentProjectBut = nullptr;
    QLineEdit* TitleEdit = nullptr;
    QComboBox* EffectList = nullptr;
    QLabel* SampleLabel = nullptr;
    QListWidget* SampleList = nullptr;
    TDlgFont* FontFrame = nullptr;
    TRTFeditor* RichText = nullptr;
    TDlgButton* ButtonFrame = nullptr;
    TDlgGeo* GeoFrame = nullptr;
    TDlgFurn1* StylePage = nullptr;
    TDlgFurn2* LocationPage = nullptr;

private:
    void ShowControlsOfKind();
    void BindTitleFont();
    void FillSamples();
    void Write(const std::string& key, const std::string& value);

    TKTdlg* m_dialog;
    std::string m_file;
    std::string m_section;
    std::string m_project;
    bool m_page;
    int32_t m_kind = -1;
    std::vector<int32_t> m_rows;
    bool m_loading = false;
    // The title font as the font frame edits it.
    uint8_t m_bold = 0;
    uint8_t m_italic = 0;
    TColorRef m_fontColour = 0;
    bool m_fontBound = false;
};

// Runs the dialog on the section: 1 OK, 2 Cancel, 3 "Delete".
int EditFurnitureBox(const std::string& iniFile, const std::string& section, const std::string& projectFile,
                     bool page);
