// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TownerDrawTabs;
namespace nDataRead {
class TdataRead;
}

// The area a legend preview of the proportions (millimetres wide over high) takes in a box of
// the size: the box's full height, centred across, when the box is relatively wider; else the
// full width from the top. Left, top, right, bottom in the box's pixels.
struct TpreviewArea {
    int left = 0, top = 0, right = 0, bottom = 0;
};
TpreviewArea LinkPreviewArea(int boxWidth, int boxHeight, double widthMm, double heightMm);

// The data link of a layer drawn by its data: the column of the layer's table whose values pick
// the styles, the value that stands for "no data", and the filter file that turns values into
// styles. Every choice is written into the layer's section of the project file at once.
class TDlgLink : public QWidget {
public:
    TDlgLink(QWidget* owner, const std::string& projectFile, const std::string& layerSection);
    ~TDlgLink() override;

    // Binds the frame to the layer's open table: lists its columns, selects the layer's "data
    // column" (the first column when none matches), sets the filter from the layer's "filter".
    // Nothing happens without a table.
    void Bind(nDataRead::TdataRead* reader);
    void SetFilterFile(const std::string& path);
    std::string StyleSetOfLayer();

    // `byUser`: a click, which drops the layer's filter (a filter belongs to one column).
    void ListClick(bool byUser);
    void ListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;
    void Edit1Change();
    void TabsChange(int index);
    void Button1Click(); // "New filter"
    void Button2Click(); // "Choose filter"
    void Button3Click(); // "Clear filter"
    void Button4Click(); // "Edit filter"

    const std::string& FilterFile() const { return m_filter; }
    int ChosenKind() const { return m_kind; }

    TownerDrawTabs* Tabs = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* List = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QWidget* miniPreview = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControls();
    void ShowPage();
    void WriteKey(const std::string& key, const std::string& value);
    std::string LayerKey(const std::string& key) const;
    // Runs the filter editor on the file; true on OK.
    bool EditFilter(const std::string& file);
    void PaintPreview(QWidget* box);

    std::string m_projectFile;
    std::string m_section;
    nDataRead::TdataRead* m_reader = nullptr;
    int m_kind = 0;
    std::string m_filter;
    std::string m_previewFile;
    std::string m_styleSet;
    bool m_styleSetKnown = false;
    bool m_settingEdit = false;
};
