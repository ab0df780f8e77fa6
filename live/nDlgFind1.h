// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;

// The dialog "Select objects of type...": a check box per object type, written into a step of
// an action script as find criteria.
class TDlgFind1 : public QWidget {
public:
    explicit TDlgFind1(QWidget* parent = nullptr);
    std::vector<bool> Checked() const;

    // "Polygons", "Lines", "Points (symbols)", "Text", "Note objects".
    std::vector<QCheckBox*> Boxes;
};

// The criteria of the checked boxes, in the order of the boxes, joined by commas.
std::string ObjectTypeCriteria(const std::vector<bool>& checked);
// True when OK was pressed with at least one box checked; the step gets "criteria" and
// "combination" = "or".
bool AskObjectTypes(const std::string& scriptFile, const std::string& section);
