// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"

#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

class QListWidget;

// The Ordnance Survey features a conversion keeps: "features.txt" in the program folder, one
// feature a line: "Y" or "N" (chosen or not), a comma, the feature code (a whole number), a comma
// and the feature's description. Chosen codes travel as one text, the codes joined by ",".

// True when the code is one of the comma-separated codes.
bool FeatureSelected(int code, const std::string& features);
// The codes of the "Y" lines of "features.txt" joined by ","; empty when the file is missing.
void SelectedFeatures(std::string& codes);

// One line of "features.txt".
struct TfeatureLine {
    bool chosen = false;
    int code = 0;
    std::string description;
};
// The lines of the file that are not empty; none when it is missing. A line whose code is no
// whole number reads code 0.
std::vector<TfeatureLine> ReadFeatureLines(const std::string& file);

// The frame of the "OS features" dialog: every feature of "features.txt" as a row (its
// description, tagged with its code), the chosen ones selected.
class TRfeatures : public QWidget {
public:
    explicit TRfeatures(QWidget* owner = nullptr);

    // Rewrites "features.txt" from the rows (the selected ones "Y"), and gives the chosen codes.
    // False, with the file as it was, when it cannot be written.
    bool Save(std::string& codes);
    // Selects again every row whose code the file marks "Y", once the list is on screen.
    void Timer1Timer();
    void featuresDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;

    QListWidget* features = nullptr;
    QTimer Timer1;
};

// The "OS features" dialog; on OK the chosen codes (and "features.txt" rewritten), else empty.
void EditFeatures(std::string& codes);
