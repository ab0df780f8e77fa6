// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPainter;

// One band limit of the value bands: its value (a number, or a date as a day number) and how
// many values fell in the band when the bands were last counted.
struct TbandRec {
    double value = 0;
    int count = 0;
};

// The value bands of one number or date column, without the frame: the column's values in
// ascending order, the scale they are shown on, their statistics, and 1 to 12 band limits with
// their counts and default captions. Band i (from 0) holds the values v with
// limit(i) < v <= limit(i+1); the first band starts below the smallest value and the last ends
// above the largest. In graded mode the limits are points between which colours are graded, so
// n limits make n - 1 ranges.
//
// Every band value the user changes (`TrySetBandValue`, the scale ends) is written at once into
// the filter file, as [band N] "value" (six decimals; dates as day numbers) and "caption"; a
// change of the band count writes [filter] "bands". Without a filter file nothing is written.
// Values equal to the null value, and values that are no finite number, are dropped.
class TvalueBands {
public:
    static constexpr int kMostBands = 12;
    static constexpr double kEmptyScaleMinimum = 9.9E32;

    struct TableRow {
        std::string band, count, share;
        bool filled = false; // any value in it: drawn black, else red
    };

    // n values are expected; the values are emptied and the scale reset.
    void SetValueCount(int n);
    // Adds one value (a date as its day number); true when it completed the collection, which
    // then fixes the data range and the statistics and builds the bands.
    bool AddValue(double x);
    bool AddDate(double dayNumber);
    // (Re)builds n band limits (at most 12): equal steps from the data minimum when regenerating
    // (written to the file), else the file's values, equal steps where the file has none. Without
    // a complete set of values no limit exists.
    void BuildBands(int n);
    // A change of the band count: rebuilt with equal steps when `regenerate` (the user's choice),
    // else from the file; [filter] "bands" written.
    void ChangeBandCount(int n, bool regenerate);
    // Remembers the filter file and loads its [band N] "value" into the limits that exist; band
    // 1's value becomes the scale minimum.
    void SetFilterFile(const std::string& path);

    std::string BandCaption(int index) const; // index from 0
    double BandValue(int band) const;         // band from 1; 0 when there is none
    bool InBand(int index, double x) const;
    // Counts every value into the highest band it belongs to.
    void CountValues();

    // The values a band limit may take while it is moved: strictly between its neighbours, one
    // hundredth of the scale short of them (the scale ends stand for the missing neighbours).
    void AllowedRange(int index, double& lower, double& upper) const;
    // Takes the value for the band when it lies inside the allowed range (written with its
    // caption); false, and nothing changed, otherwise.
    bool TrySetBandValue(int index, double value);
    // The lower end of the scale, which is also band 1's value (written); the upper end, which
    // in graded mode the last band follows.
    void SetScaleMinimum(double x);
    void SetScaleMaximum(double x);

    // The band table, top row first: bands (ranges when graded) from the highest down to band 1.
    std::vector<TableRow> TableRows() const;
    // The lines of the statistics; none without values.
    std::vector<std::string> StatisticsLines() const;
    // A value or date as the edits and statistics show it.
    std::string ValueText(double x) const;

    // The values in ascending order.
    const std::vector<double>& Values() const;
    int ExpectedCount() const { return m_expected; }
    bool Complete() const { return m_complete; }
    int BandCount() const { return m_bandCount; }
    const std::vector<TbandRec>& Bands() const { return m_bands; }
    double ScaleMinimum() const { return m_scaleMinimum; }
    double ScaleMaximum() const { return m_scaleMaximum; }
    double DataMinimum() const { return m_dataMinimum; }
    double DataMaximum() const { return m_dataMaximum; }
    long double Mean() const { return m_mean; }
    long double Deviation() const { return m_deviation; }
    int Decimals() const { return m_decimals; }
    const std::string& FilterFile() const { return m_filterFile; }

    bool dateMode = false;
    bool threeDecimals = false;
    bool graded = false;
    int dataType = 0; // the column's type code; 9 shows dates in the statistics
    double nullValue = 0;
    std::string undefinedCaption; // kept for the host; not used here

private:
    void Finish();
    void WriteBand(int index) const;
    double LimitStep(int n) const;

    mutable std::vector<double> m_values;
    mutable bool m_sorted = true;
    int m_expected = 0;
    bool m_complete = false;
    double m_scaleMinimum = kEmptyScaleMinimum;
    double m_scaleMaximum = -kEmptyScaleMinimum;
    double m_dataMinimum = 0, m_dataMaximum = 0;
    long double m_mean = 0, m_deviation = 0;
    int m_decimals = 0;
    int m_bandCount = 4;
    bool m_regenerating = false; // only while the user changes the band count
    std::vector<TbandRec> m_bands;
    std::string m_filterFile;
};

class TbandMarker;

// The value bands frame of the filter editor's "Numerical bands" page: the distribution of the
// column's values as a curve of the sorted values with a dotted line per band limit, a marker
// per limit that the user drags or types a value into, the scale ends, the band table with
// counts and shares, the band count (2 to 12) and the statistics. The host (the filter editor)
// hands it the values one by one, then the filter file; every change reaches the file at once.
class TDlgBands : public QWidget {
public:
    explicit TDlgBands(QWidget* owner);
    ~TDlgBands() override;

    void SetValueCount(int n);
    void AddValue(double x);
    void AddDate(double dayNumber);
    void BuildBands(int n);
    std::string BandCaption(int index) const { return m_bands.BandCaption(index); }
    double BandValue(int band) const { return m_bands.BandValue(band); }
    void SetFilterFile(const std::string& path);
    bool InBand(int index, double x) const { return m_bands.InBand(index, x); }
    // The curve of the sorted values in the box (left, top, width, height), the values counted
    // into their bands, the dotted band lines and the markers moved to them.
    void DrawDistribution(QPainter& canvas, int left, int height, int width, int top);

    // Called with the frame after the user changed the band count.
    void SetChangeCallback(std::function<void(TDlgBands&)> callback) { m_changed = std::move(callback); }

    TvalueBands& Bands() { return m_bands; }
    const TvalueBands& Bands() const { return m_bands; }

    // The handlers of the controls.
    void GraphPaint();
    void tablePaint();
    void statsPaint();
    void MaxEditChange(const QString& text);
    void MinEditChange(const QString& text);
    void BandListChange();
    void DateChange(int index);
    void MinDateCloseUp();

    // The markers' mouse handlers and their edits' change handler.
    void MarkerPressed(int index, int y);
    void MarkerMoved(int index, int y);
    void MarkerReleased();
    void MarkerEdited(int index, const QString& text);

    QWidget* Graph = nullptr;
    QLineEdit* MaxEdit = nullptr;
    QLineEdit* MinEdit = nullptr;
    QDateEdit* MaxDate = nullptr;
    QDateEdit* MinDate = nullptr;
    QWidget* table = nullptr;
    QComboBox* BandList = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* stats = nullptr;

    // The marker of band limit i; none before the limits exist.
    TbandMarker* Marker(int index) const;
    bool Dragging() const { return m_dragging; }
    // The value one pixel of the graph stands for.
    double ValuePerPixel() const;

private:
    void Completed();
    void MakeMarkers();
    void PlaceMarker(int index);
    void ShowScale();
    void LayOutTable();
    int GraphHeight() const;

    TvalueBands m_bands;
    std::vector<std::unique_ptr<TbandMarker>> m_markers;
    std::function<void(TDlgBands&)> m_changed;
    bool m_dragging = false;
    int m_lastY = 0;
};

// The draggable marker of one band limit: a panel with the limit's edit (numbers) or date
// picker (dates).
class TbandMarker : public QWidget {
public:
    TbandMarker(TDlgBands& owner, int index);

    QLineEdit* Edit = nullptr;
    QDateEdit* Picker = nullptr;
    int Index() const { return m_index; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TDlgBands& m_owner;
    int m_index;
};

// Day numbers (days since 30 December 1899) and the dates of the pickers.
QDate DateOfDayNumber(double dayNumber);
double DayNumberOfDate(const QDate& date);
