// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nFeatures.h"

#include "base/OwnerDrawItems.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "platform/FileSystem.h"

#include <QListWidget>

#include <cstdlib>
#include <set>
#include <sstream>

namespace {

constexpr int kDesignedWidth = 320;
constexpr int kDesignedHeight = 360;
constexpr int kRowHeight = 18;
constexpr int kTimerInterval = 100;

std::string FeaturesFile() {
    return BaseFolder + "features.txt";
}

int CodeOf(const std::string& field) {
    const std::string text = BasicTrimBlanks(field);
    if (text.empty())
        return 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Accepts only a whole number from 0 to 1000000, so "12a", "-3" and "2000000" all give 0. The
    // range test also stops a value that strtol cut to its limit before it is narrowed to int.
    return *end == '\0' && value >= 0 && value <= 1000000 ? static_cast<int>(value) : 0;
}

std::string JoinCodes(const std::vector<int>& codes) {
    std::string text;
    for (int code : codes) {
        if (!text.empty())
            text += ",";
        text += std::to_string(code);
    }
    return text;
}

// Rows are matched by code, not by position, so rows that share a code are selected together. Rows
// whose code is not chosen are deselected, which makes the list mirror the given lines exactly.
void SelectChosenRows(QListWidget* list, const std::vector<TfeatureLine>& lines) {
    std::set<int> chosen;
    for (const TfeatureLine& line : lines) {
        if (line.chosen)
            chosen.insert(line.code);
    }
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setSelected(chosen.count(TagAt(list, row)) != 0);
}

} // namespace

bool FeatureSelected(int code, const std::string& features) {
    // Commas are put around both texts so that only whole codes match: 5 is found in "1,5" but not
    // in "15,50". The codes must be joined without blanks, as JoinCodes does.
    return ("," + features + ",").find("," + std::to_string(code) + ",") != std::string::npos;
}

std::vector<TfeatureLine> ReadFeatureLines(const std::string& file) {
    std::vector<TfeatureLine> lines;
    const std::optional<std::string> content = platform::ReadWholeFile(file);
    if (!content)
        return lines;
    std::istringstream stream(*content);
    std::string text;
    while (std::getline(stream, text)) {
        // getline splits at the line feed only, so the carriage return of a Windows line end would
        // otherwise stay in the description.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (BasicTrimBlanks(text).empty())
            continue;
        TfeatureLine line;
        const size_t first = text.find(',');
        // Without a comma the whole line is the mark, so a bare "Y" gives a chosen line with code
        // 0 and no description.
        const std::string mark = BasicTrimBlanks(text.substr(0, first));
        line.chosen = mark == "Y" || mark == "y";
        if (first != std::string::npos) {
            const size_t second = text.find(',', first + 1);
            line.code = CodeOf(
                text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
            // Only the first two commas separate fields. "Y,21,Roads, minor" gives code 21 and the
            // description "Roads, minor".
            if (second != std::string::npos)
                line.description = text.substr(second + 1);
        }
        lines.push_back(line);
    }
    return lines;
}

// Takes the choice from the file on each call, not from an open dialog, so unsaved selections do
// not count.
void SelectedFeatures(std::string& codes) {
    std::vector<int> chosen;
    for (const TfeatureLine& line : ReadFeatureLines(FeaturesFile())) {
        if (line.chosen)
            chosen.push_back(line.code);
    }
    codes = JoinCodes(chosen);
}

TRfeatures::TRfeatures(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("Rfeatures"));
    resize(kDesignedWidth, kDesignedHeight);
    features = new QListWidget(this);
    features->setObjectName(QStringLiteral("features"));
    features->setGeometry(0, 0, kDesignedWidth, kDesignedHeight);
    // In this mode a click toggles one row and leaves the others as they are.
    features->setSelectionMode(QAbstractItemView::MultiSelection);
    SetOwnerDrawnRows(features, ScaledPixels(kRowHeight),
                      [this](TDC& dc, int index, const TRect& rectangle, int state) {
                          featuresDrawItem(dc, index, rectangle, state);
                      });
    const std::vector<TfeatureLine> lines = ReadFeatureLines(FeaturesFile());
    for (const TfeatureLine& line : lines)
        AddTagged(features, line.description, line.code);
    // Selection needs the rows and their tags in place, so it follows the loop that adds them.
    // Timer1 repeats it once after the event loop has started.
    SelectChosenRows(features, lines);
    Timer1.setInterval(kTimerInterval);
    Timer1.setSingleShot(false);
    QObject::connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1.start();
}

void TRfeatures::Timer1Timer() {
    // The timer is a repeating one, so stopping it here is what limits the reselection to a single
    // run.
    Timer1.stop();
    SelectChosenRows(features, ReadFeatureLines(FeaturesFile()));
}

// The file is rebuilt from the rows alone: empty lines disappear, a mark "y" becomes "Y", and a
// code that could not be read is written as 0.
bool TRfeatures::Save(std::string& codes) {
    std::string content;
    std::vector<int> chosen;
    for (int row = 0; row < features->count(); ++row) {
        const bool selected = features->item(row)->isSelected();
        const int code = TagAt(features, row);
        if (selected)
            chosen.push_back(code);
        content += std::string(selected ? "Y," : "N,") + std::to_string(code) + "," +
                   features->item(row)->text().toStdString() + "\n";
    }
    // The codes are handed out before the write, so they are set even when it fails. EditFeatures
    // therefore receives them in a local variable first.
    codes = JoinCodes(chosen);
    if (!platform::ReplaceFileContent(FeaturesFile(), content)) {
        ShowError("The feature choice could not be written to " + FeaturesFile());
        return false;
    }
    return true;
}

void TRfeatures::featuresDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const {
    if (index < 0 || index >= features->count())
        return;
    const TListItemInfo item{features->item(index)->text().toStdString(), index, TagAt(features, index),
                             features->isEnabled(), true};
    DrawListEntry(dc, "TListBox", item, rectangle, state);
}

// An empty result can mean a cancelled dialog, a failed write or an accepted dialog with no row
// selected.
void EditFeatures(std::string& codes) {
    codes.clear();
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("OS features"));
    auto* frame = new TRfeatures;
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return;
    std::string chosen;
    if (frame->Save(chosen))
        codes = chosen;
}
