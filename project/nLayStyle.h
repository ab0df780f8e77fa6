// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TDlgLabel;
class TDlgLink;
class TLayOptions;
class TLookUp;
class TLstStLT;
class TownerDrawCombo;
class TownerDrawTabs;
namespace nDataRead {
class TdataRead;
}

// How the objects of a layer get their styles: a style number 0-999 puts every object in that
// style; the codes above 1000 name the other ways.
enum TstyleChoice : int {
    kChoiceInternal = 1001, // each object's own style number
    kChoiceCondition = 1002,
    kChoiceData = 1003,   // looked up from the layer's attribute table
    kChoiceLookUp = 1004, // from a look-up list
};

// The choice a stored "style choice" stands for. "none" and "internal" are the objects' own
// numbers; "data" needs its table file (else internal); a text of up to three characters is a
// style number clamped to the styles of the set (0 for an empty set). Anything else reads as
// internal.
int StyleChoiceOfText(const std::string& text, bool databaseExists, int styleCount);
// The text "style choice" holds for the choice.
std::string StyleChoiceText(int choice);

// The inner tabs of the style page, by tag.
enum TlayStyleTab : int { kTabStyleSet = 0, kTabAssign = 1, kTabLabels = 2, kTabOptions = 3 };

// The style page of the layer set-up for vector and table layers: which style set the layer is
// drawn with ("styles": "default", "embed" or a file) and how each object gets its style
// ("style choice"), with the labels and polygon-boundary options on further inner tabs. Every
// choice is written into the layer's section at once. The set-up sets `ProjectPath`, `Files`
// and the project file before `LoadLayer`.
class TLayStyle : public QWidget {
public:
    explicit TLayStyle(QWidget* owner = nullptr);
    ~TLayStyle() override;

    void SetProjectFile(const std::string& file) { m_projectFile = file; }
    void LoadLayer(const std::string& section);
    void SetFileType(int32_t code);
    void SetStyleChoice(int choice);
    // A style set file, or empty for the project's own set.
    void SetStyleSet(const std::string& file);
    void ShowTab();
    void UpdateStyleList();
    void EnsureStyleList();
    void StyleListChanged();
    void checkDataValid();

    void SetBoxClick();
    void ChoosefilebutClick();
    void ChangeEmbedClick();
    void EditEmbedClick();
    void StyleBoxClick();
    void StyleBoxDblClick();
    void TabsChange(int index);

    int Choice() const { return m_choice; }
    const std::string& CurrentStyleSet() const { return m_styleSet; }
    const std::string& ChosenStyleFile() const { return m_chosenFile; }
    const std::string& Section() const { return m_section; }

    // The project's own path (the edited project file may be a copy of it) and the layer's
    // files as full paths.
    std::string ProjectPath;
    std::vector<std::string> Files;

    TownerDrawTabs* Tabs = nullptr;
    QLabel* SetLabel = nullptr;
    QListWidget* SetBox = nullptr;
    QPushButton* Choosefilebut = nullptr;
    QLabel* ChosenLabel = nullptr;
    QPushButton* EditEmbedBut = nullptr;
    QPushButton* ChangeEmbedBut = nullptr;
    QLabel* OptionsLabel = nullptr;
    QListWidget* StyleBox = nullptr;
    QLabel* StyleListLabel = nullptr;
    // Made on first need.
    TLstStLT* StyleList = nullptr;
    TDlgLink* LinkFrame = nullptr;
    TLookUp* LookUpFrame = nullptr;
    TLayOptions* OptionsFrame = nullptr;
    TDlgLabel* LabelFrame = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillSetBox();
    void FillStyleBox();
    void SelectSetEntry(int index);
    void SelectAssignEntry(int choice);
    int SetEntryKind(int index) const;
    void PlaceUnderStyleBox(QWidget* frame);
    void ShowChosenFile(const std::string& file);
    std::string LayerKey(const std::string& key) const;
    void WriteKey(const std::string& key, const std::string& value);
    bool DatabaseExists() const;
    void EmbedIntoFiles(const std::string& styleSet);
    int SelectedTab() const;
    // The layer's table ("database" and "table" of its section), opened on first need and kept;
    // nullptr while they name none that opens. The data link and data-label frames list its
    // columns.
    nDataRead::TdataRead* LayerTable();

    std::string m_projectFile;
    std::string m_section;
    int32_t m_fileType = 0;
    std::string m_styleSet;
    std::string m_chosenFile;
    int m_choice = kChoiceInternal;
    bool m_embedded = false;
    std::unique_ptr<nDataRead::TdataRead> m_table;
};

// The polygon-boundary options of a layer: whether polygon line styles are overridden, for
// which boundaries, and by which primary and secondary line styles of the layer's style set.
class TLayOptions : public QWidget {
public:
    explicit TLayOptions(QWidget* owner = nullptr);

    void SetStyleFile(const std::string& file);
    void SetProjectFile(const std::string& file) { m_projectFile = file; }
    void LoadLayer(const std::string& section);

    // `byUser`: ticking by hand also starts with "All boundaries".
    void CheckBox1Click(bool byUser);
    void ComboBox1Click();
    void ComboBox2Click();
    void ComboBox3Click();
    void DrawLineStyleItem(TDC& dc, int index, const TRect& rectangle, int state, bool enabled);

    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // boundary mode
    QLabel* Label2 = nullptr;
    TownerDrawCombo* ComboBox2 = nullptr; // primary line style
    QLabel* Label3 = nullptr;
    TownerDrawCombo* ComboBox3 = nullptr; // secondary line style

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Enable();
    void Write(const std::string& key, int value);

    std::string m_projectFile;
    std::string m_section;
    std::string m_styleFile;
    bool m_loading = false;
};
