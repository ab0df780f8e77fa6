// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The chart kinds of data-chart layers: the built-in kinds by tag with the text a layer stores,
// then the user's custom charts tagged 100 + N.
struct TchartKind {
    int tag = 0;
    std::string text;
};
const std::vector<TchartKind>& BuiltInChartKinds();
constexpr int kFirstCustomChartTag = 100;
// Which controls a kind leaves usable: "Label the chart" and "100% represents".
bool ChartKindLabels(int tag);
bool ChartKindHasReference(int tag);
// The custom chart entries of the main configuration file ([data charts] "custom " N, N from 1
// to "custom"), whole: description, library file name and chart type ID joined by ",".
std::vector<std::string> CustomChartEntries();
// The number of comma fields of the layer's "data labels" (a missing key counts as one).
int DataLabelCount(const std::string& projectFile, const std::string& section);

// The settings of a layer's data charts: the kind, whether its parts are labelled, the caption,
// the value that counts as 100% and the chart size, each written into the layer's section as it
// changes; edit fields write only while they have the focus.
class TDlgChart : public QWidget {
public:
    TDlgChart(QWidget* owner, const std::string& section, const std::string& projectFile);

    void ListClick();
    void ListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;
    void CheckBox1Click();
    void CheckBox2Click();
    void Edit1Change();
    void Edit2Change();
    // `legend`: "Make legend"; otherwise "Edit chart colours".
    void Button1Click(bool legend);

    QLabel* Label1 = nullptr;
    QListWidget* List = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::string LayerKey(const std::string& key) const;

    std::string m_projectFile;
    std::string m_section;
    std::vector<std::string> m_custom;
    bool m_loading = false;
};

// The "Data colours" dialog: one colour row per data column, "data colour N" style keys of the
// file's section (the prefix followed by N, from 1); a missing colour gets the default of its
// series and is written at once, like every change.
class TDlgColour;
class TChartCol : public QWidget {
public:
    TChartCol(QWidget* owner, const std::string& file, const std::string& section, int count,
              const std::string& keyPrefix);
    ~TChartCol() override;

    std::vector<TDlgColour*> Rows;

private:
    std::string m_file;
    std::string m_section;
    std::string m_prefix;
    std::vector<TColorRef> m_colours;
};
void EditDataColours(const std::string& file, const std::string& section, int count,
                     const std::string& keyPrefix);

// The "Data chart set-up" dialog: the custom charts as the configuration holds them, and the
// twelve default chart colours.
class TDlgChart1 : public QWidget {
public:
    explicit TDlgChart1(QWidget* owner = nullptr);

    void ListClick();
    void Button1Click(); // "Add custom chart"
    void Button2Click(); // "Edit data colours"
    void Button3Click(); // "Edit custom chart settings"
    void Button4Click(); // "Delete custom chart"

    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QListWidget* List = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
void OpenChartSetUp();

// "Custom chart settings": the description and chart type ID of a custom chart.
class TDlgChart2 : public QWidget {
public:
    explicit TDlgChart2(QWidget* owner = nullptr);

    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label1 = nullptr;
};
bool EditCustomChartSettings(std::string& description, std::string& chartTypeId);
