// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"
#include "styles/TStyleRec.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;
class TDlgChart;
class TStlFont;
class TownerDrawCombo;
class TownerDrawTabs;
namespace nDataRead {
class TdataRead;
}

// Tags of the label frame's tabs.
enum TlabelTab : int {
    kLabelTabOption = 0,
    kLabelTabVisibility = 97,
    kLabelTabAppearance = 98,
    kLabelTabChart = 99
};

// Label kinds that show the values of data columns.
enum TlabelKind : int {
    kLabelNone = 29,
    kLabelDisplay = 1,
    kLabelStyleName = 9,
    kLabelDataValue = 10,
    kLabelDataTable = 11,
    kLabelDataChart = 12,
};
bool IsDataLabelKind(int kind);

struct TlabelKindItem {
    std::string text;
    int tag = 0;
};
// The label kinds in the order the list shows them: "No label" first, then the built-in texts
// in order; the Ordnance Survey grid references only for a project on the British National Grid.
std::vector<TlabelKindItem> LabelKindItems(bool nationalGrid);
// The kind a stored "label" text stands for: the tag of the last item with exactly that text, 0
// when none has it; an empty text gives the preferred kind.
int LabelKindOfText(const std::vector<TlabelKindItem>& items, const std::string& text, int preferredKind);
// The words "label separator" holds, by the position of the separator list's entries.
const std::vector<std::string>& LabelSeparatorWords();

// The labels of a layer: which label each object gets and how labels look and are placed, all
// written into the layer's section of the project file as they change. A data kind names the
// columns of the layer's table whose values make up the label; its table comes from the host
// (`SetDataReader`). Edit fields write only while they have the focus, so loading writes
// nothing back through them.
class TDlgLabel : public QWidget {
public:
    explicit TDlgLabel(QWidget* owner = nullptr, bool nationalGrid = false);
    ~TDlgLabel() override;

    void SetProjectFile(const std::string& file) { m_projectFile = file; }
    void LoadLayer(const std::string& section);
    // The host's open table of the layer: its column names fill the column list.
    void SetDataReader(nDataRead::TdataRead* reader);
    void ShowSpotsOption(bool flag);
    // Called when a data kind shows and no column list is there.
    std::function<void()> OnDataRequest;

    void SetKind(int kind);
    int Kind() const { return m_kind; }
    // Switches to the second kind of the list ("Display label").
    void SelectSecondKind();
    void Refresh();
    void WriteLabelStyle();

    void LabelListClick();
    void DataBoxClick();
    void TabsChange(int index);
    void styleBoxClick();
    void JustBoxClick();
    void EditXChange();
    void EditYChange();
    void Edit1Change();
    void Edit2Change();
    void CheckBox1Click();
    void separatorBoxChange();
    void Timer1Timer();

    const TStyleRec& LabelStyle() const { return m_style; }

    TownerDrawTabs* Tabs = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* LabelList = nullptr;
    QCheckBox* styleBox = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* DataBox = nullptr;
    QLabel* Separator = nullptr;
    TownerDrawCombo* separatorBox = nullptr;
    QLabel* Label5 = nullptr;
    QListWidget* JustBox = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* EditX = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditY = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QTimer* Timer1 = nullptr;
    TStlFont* AppearanceFrame = nullptr;
    TDlgChart* ChartFrame = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::string LayerKey(const std::string& key) const;
    void WriteKey(const std::string& key, const std::string& value);
    int SelectedTabTag() const;
    void SelectTab(int tag);
    void SelectDataColumns(bool ignoreCase);
    void PlaceControls();

    std::string m_projectFile;
    std::string m_section;
    int m_kind = 0;
    TStyleRec m_style;
    nDataRead::TdataRead* m_reader = nullptr;
    bool m_showSpots = false;
    bool m_filling = false;
};

// The "Live layer labels" dialog on layer 1 of the live project; on OK the chosen kind (unless a
// style-name or data value or table kind) becomes the kind new live layers start with.
void OpenLiveLabelOptions(const std::string& liveProjectFile);
