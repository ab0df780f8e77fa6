// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class Temf;
namespace nDataRead {
class TdataRead;
}

// The statistics of one column, always over all records of the table in stored order (never
// a found set).
struct TColumnStatistics {
    int kind = 0;
    int32_t records = 0;
    // Text columns: one entry per distinct text, compared without regard to case (the first
    // spelling met), in that order, with its count.
    std::vector<std::pair<std::string, int32_t>> texts;
    // Number columns (kinds 3, 4 and 6): the values sorted ascending and their measures; the
    // deviation divides by n - 1.
    std::vector<double> values;
    double minimum = 9.9e32;
    double maximum = -9.9e32;
    double mean = 0;
    double deviation = 0;
    // Yes/No columns.
    int32_t yes = 0;
    int32_t no = 0;
};

TColumnStatistics ColumnStatistics(nDataRead::TdataRead& reader, int column);

// The statistics frame of the column page: a table of distinct texts, or the mean, deviation
// and extremes of numbers with a distribution graph, or the counts of Yes and No.
class TDataStat : public QWidget {
public:
    explicit TDataStat(QWidget* parent = nullptr);
    ~TDataStat() override;

    void SetReader(nDataRead::TdataRead* reader) { m_reader = reader; }
    void ShowColumn(int column);
    // Records the graph afresh into the metafile (100 by 100 mm, y axis up).
    void DrawGraph();
    // Saves the graph as an enhanced metafile chosen with the save picker.
    void Button1Click();
    const TColumnStatistics& Statistics() const { return m_statistics; }
    Temf* Graph() const { return m_graph.get(); }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QTableWidget* grid = nullptr;
    QWidget* graph = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Place();

    nDataRead::TdataRead* m_reader = nullptr;
    int m_column = -1;
    TColumnStatistics m_statistics;
    std::unique_ptr<Temf> m_graph;
};
