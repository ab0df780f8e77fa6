// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;
class QTableWidget;
class TownerDrawTabs;

// The "Navigation" page of the project manager: the project's guide map (made, chosen or
// cleared) and its list of gazetteers (added, removed, their tab captions edited). Every change
// is written into the project at once and announced as a change of the project.
//
// The gazetteers are [Navigate] "gazetteers" = N with "gazetteer K" (the file) and "gaz name K"
// (the caption); grid row K - 1 shows gazetteer K, left empty when its file is missing.
class TDlgGaz : public QWidget {
public:
    explicit TDlgGaz(QWidget* owner = nullptr);

    void Load(const std::string& projectFile);
    void AddRow(const std::string& file, int k);

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void GazGridSetEditText(int column, int row, const std::string& value);
    void TabsChange(int index);
    // Draws the guide map, when its file is there, fitted and centred into the preview box.
    void previewPaint(TDC& dc, int width, int height);
    void FrameResize();

    int GazetteerCount() const { return m_count; }

    TownerDrawTabs* Tabs = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* preview = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QTableWidget* GazGrid = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillGrid();

    std::string m_projectFile;
    int m_count = 0;
    bool m_filling = false;
};
