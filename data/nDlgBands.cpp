// SPDX-License-Identifier: GPL-3.0-or-later
// The value bands of a number or date column: values, scale, statistics and band limits.
#include "data/nDlgBands.h"

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/dates.h"
#include "base/nUtils.h"
#include "data/FilterFile.h"
#include "vector/bgeom.h"

#include <algorithm>
#include <cmath>

namespace ff = filterfile;

namespace {

// Gathers the values of one column until the announced number has arrived, then works out
// extremes, mean and deviation and divides the data range into bands. SetValueCount starts a run,
// AddValue or AddDate feeds it, and the value that completes it triggers Finish, which builds the
// bands. The data extremes stay as measured, while the scale ends can be moved afterwards and take
// the outer limits with them. When a filter file is set, limits are read from it or written to it,
// in sections numbered from 1 where the code counts bands from 0.
constexpr int kDateType = 9;
// Non-graded captions give the limit exactly enough to tell which values lie above it.
constexpr int kCaptionDecimals = 3;

std::string DateCaption(double dayNumber) {
    int year = 0, month = 0, day = 0;
    DecodeDate(dayNumber, year, month, day);
    return DateStamp(day, month, year);
}

} // namespace

void TvalueBands::SetValueCount(int n) {
    m_values.clear();
    m_sorted = true;
    m_expected = n;
    m_complete = false;
    m_scaleMinimum = kEmptyScaleMinimum;
    m_scaleMaximum = -kEmptyScaleMinimum;
}

const std::vector<double>& TvalueBands::Values() const {
    // Values arrive in table order; they are put in order once, when first looked at, rather
    // than one insertion at a time.
    if (!m_sorted) {
        std::sort(m_values.begin(), m_values.end());
        m_sorted = true;
    }
    return m_values;
}

bool TvalueBands::AddValue(double x) {
    // A null or non-finite value is not stored but lowers the expected number: with 5 announced
    // and 2 nulls, the third stored value completes the run.
    if (x == nullValue || !std::isfinite(x)) {
        --m_expected;
    } else {
        // Comparing with the last value is enough, as values are only appended; once false, the
        // flag stays so until Values() sorts.
        if (!m_values.empty() && x < m_values.back())
            m_sorted = false;
        m_values.push_back(x);
        m_scaleMaximum = std::max(m_scaleMaximum, x);
        m_scaleMinimum = std::min(m_scaleMinimum, x);
    }
    // Tested after both branches because a trailing null can complete the run too. A column
    // holding nothing but nulls never completes, and true is returned only once per run.
    if (m_complete || m_values.empty() || static_cast<int>(m_values.size()) != m_expected)
        return false;
    Finish();
    return true;
}

// The mode is set before the value is passed on, since that same call may run Finish, which reads
// both flags.
bool TvalueBands::AddDate(double dayNumber) {
    dateMode = true;
    threeDecimals = false;
    return AddValue(dayNumber);
}

void TvalueBands::Finish() {
    m_complete = true;
    m_decimals = threeDecimals ? 3 : 0;
    m_dataMinimum = m_scaleMinimum;
    m_dataMaximum = m_scaleMaximum;
    if (dateMode)
        m_scaleMinimum = m_dataMinimum - 1;
    MeanAndStdDev(Values(), m_mean, m_deviation);
    // Without regenerating, so limits already stored in the filter file win over the evenly spaced
    // ones.
    ChangeBandCount(m_bandCount, false);
}

// Graded limits include both ends of the data, so n limits span n - 1 steps; otherwise each limit
// is the lower end of a band. For data 0 to 100 and n = 5 that gives 0, 25, 50, 75, 100 or 0, 20,
// 40, 60, 80. A single graded limit has no step and gets 0, which avoids a division by zero.
double TvalueBands::LimitStep(int n) const {
    const int steps = graded ? n - 1 : n;
    return steps > 0 ? (m_dataMaximum - m_dataMinimum) / steps : 0;
}

void TvalueBands::BuildBands(int n) {
    m_bands.clear();
    // The clamped count is kept even while values are still arriving, so that Finish can build
    // that many bands later.
    m_bandCount = std::clamp(n, 0, kMostBands);
    if (!m_complete)
        return;
    const double step = LimitStep(m_bandCount);
    for (int i = 0; i < m_bandCount; ++i) {
        TbandRec band;
        band.value = m_dataMinimum + i * step;
        const std::string section = ff::BandSection(i + 1);
        if (m_regenerating && !m_filterFile.empty()) {
            IniWriteReal6(m_filterFile, section, ff::kValue, band.value);
        } else if (!m_filterFile.empty()) {
            std::string text;
            IniText(m_filterFile, section, ff::kValue, text);
            double stored = 0;
            // A stored text that is no finite number leaves the computed limit in place.
            if (ParseReal(text, stored) && std::isfinite(stored))
                band.value = stored;
        }
        m_bands.push_back(band);
    }
}

void TvalueBands::ChangeBandCount(int n, bool regenerate) {
    m_regenerating = regenerate;
    BuildBands(n);
    m_regenerating = false;
    if (!m_filterFile.empty())
        IniWriteInteger(m_filterFile, ff::kFilter, ff::kBands, m_bandCount);
}

void TvalueBands::SetFilterFile(const std::string& path) {
    m_filterFile = path;
    // The smaller count keeps the loop within the bands that exist; this call changes limits, not
    // the number of bands.
    const int count =
        std::min<int>(IniColour(path, ff::kFilter, ff::kBands), static_cast<int>(m_bands.size()));
    for (int n = 1; n <= count; ++n)
        m_bands[n - 1].value = IniReal(path, ff::BandSection(n), ff::kValue);
    if (!m_bands.empty())
        m_scaleMinimum = m_bands.front().value;
}

std::string TvalueBands::BandCaption(int index) const {
    if (index < 0 || index >= static_cast<int>(m_bands.size()))
        return "";
    const double value = m_bands[index].value;
    if (graded)
        return dateMode ? DateCaption(value) : FormatReal(-m_decimals, value);
    return dateMode ? "after " + DateCaption(value) : "more than " + FormatReal(-kCaptionDecimals, value);
}

// Counts bands from 1, unlike the index of the other methods, and gives 0 outside the range.
double TvalueBands::BandValue(int band) const {
    return band >= 1 && band <= static_cast<int>(m_bands.size()) ? m_bands[band - 1].value : 0;
}

bool TvalueBands::InBand(int index, double x) const {
    const int count = static_cast<int>(m_bands.size());
    if (index < 0 || index >= count)
        return false;
    // A band excludes its lower limit and includes its upper one: with limits 0, 20, 40, the value
    // 20 belongs to index 0. The first band therefore starts one below the data minimum, or the
    // minimum itself would fall in no band.
    const double lower = index == 0 ? m_dataMinimum - 1 : m_bands[index].value;
    const double upper = index + 1 == count ? m_dataMaximum + 1 : m_bands[index + 1].value;
    return lower < x && x <= upper;
}

void TvalueBands::CountValues() {
    for (TbandRec& band : m_bands)
        band.count = 0;
    // Searching from the top and stopping at the first match counts a value at most once, even if
    // stored limits are out of order.
    for (const double v : Values())
        for (int i = static_cast<int>(m_bands.size()) - 1; i >= 0; --i)
            if (InBand(i, v)) {
                ++m_bands[i].count;
                break;
            }
}

void TvalueBands::AllowedRange(int index, double& lower, double& upper) const {
    const int count = static_cast<int>(m_bands.size());
    // Keeps a limit at least a hundredth of the scale away from its neighbours: on a scale of 0 to
    // 100 with limits 0, 20, 40, index 1 must lie between 1 and 39.
    const double margin = (m_scaleMaximum - m_scaleMinimum) / 100;
    lower = (index <= 0 ? m_scaleMinimum : m_bands[index - 1].value) + margin;
    upper = (index + 1 >= count ? m_scaleMaximum : m_bands[index + 1].value) - margin;
}

bool TvalueBands::TrySetBandValue(int index, double value) {
    if (index < 0 || index >= static_cast<int>(m_bands.size()))
        return false;
    double lower = 0, upper = 0;
    AllowedRange(index, lower, upper);
    // Both ends are excluded, and the negated form also refuses a NaN.
    if (!(lower < value && value < upper))
        return false;
    m_bands[index].value = value;
    WriteBand(index);
    return true;
}

void TvalueBands::SetScaleMinimum(double x) {
    m_scaleMinimum = x;
    if (!m_bands.empty()) {
        m_bands.front().value = x;
        WriteBand(0);
    }
}

void TvalueBands::SetScaleMaximum(double x) {
    m_scaleMaximum = x;
    // Only graded limits end at the maximum; otherwise the last limit is the lower end of the top
    // band and must stay.
    if (graded && !m_bands.empty()) {
        m_bands.back().value = x;
        WriteBand(static_cast<int>(m_bands.size()) - 1);
    }
}

void TvalueBands::WriteBand(int index) const {
    if (m_filterFile.empty())
        return;
    const std::string section = ff::BandSection(index + 1);
    IniWriteReal6(m_filterFile, section, ff::kValue, m_bands[index].value);
    IniWriteText(m_filterFile, section, ff::kCaption, BandCaption(index));
}

std::vector<TvalueBands::TableRow> TvalueBands::TableRows() const {
    std::vector<TableRow> rows;
    const int count = static_cast<int>(m_bands.size());
    // Graded rows lie between two limits, so 5 limits give 4 rows, listed from "4 - 5" down to "1
    // - 2". The counts shown are those of the last CountValues call.
    const int shown = graded ? count - 1 : count;
    const double total = static_cast<double>(m_values.size());
    for (int i = shown - 1; i >= 0; --i) {
        TableRow row;
        row.band =
            graded ? std::to_string(i + 1) + " - " + std::to_string(i + 2) : "band " + std::to_string(i + 1);
        const int inBand = m_bands[i].count;
        row.count = std::to_string(inBand);
        row.share = FormatReal(1, total > 0 ? inBand * 100.0 / total : 0) + "%";
        row.filled = inBand > 0;
        rows.push_back(row);
    }
    return rows;
}

std::string TvalueBands::ValueText(double x) const {
    return dateMode ? DateToText(x) : FormatReal(m_decimals, x);
}

std::vector<std::string> TvalueBands::StatisticsLines() const {
    if (m_values.empty())
        return {};
    const std::string count = "Number of values: " + std::to_string(m_values.size());
    // Dates get no standard deviation line. The figures come from Finish, so they belong to these
    // values only once the run is complete.
    if (dataType == kDateType)
        return {count, "Earliest date: " + DateToText(m_dataMinimum),
                "Latest date: " + DateToText(m_dataMaximum),
                "Mean: " + DateToText(static_cast<double>(m_mean))};
    return {count, "Minimum value: " + FormatReal(m_decimals, m_dataMinimum),
            "Maximum value: " + FormatReal(m_decimals, m_dataMaximum),
            "Mean: " + FormatReal(4, static_cast<double>(m_mean)),
            "Standard deviation: " + FormatReal(4, static_cast<double>(m_deviation))};
}
