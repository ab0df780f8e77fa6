// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgFind1.h"

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "base/nScale.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {

// Turns ticked object types into find criteria for a script step. The constructor makes one check
// box per table row in table order, Checked reads them in that order, and ObjectTypeCriteria uses
// the position to find the criterion again, so a new type needs only a new row. AskObjectTypes
// shows the boxes and writes the result after OK.
constexpr struct {
    const char* caption;
    const char* criterion;
} kTypes[] = {
    {"Polygons", "object type=polygon"},       {"Lines", "object type=line"},
    {"Points (symbols)", "object type=point"}, {"Text", "object type=text"},
    {"Note objects", "object type=note"},
};

} // namespace

TDlgFind1::TDlgFind1(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    for (const auto& type : kTypes) {
        auto* box = new QCheckBox(QString::fromUtf8(type.caption), this);
        layout->addWidget(box);
        Boxes.push_back(box);
    }
    resize(220, 150);
    ScaleControl(this);
}

std::vector<bool> TDlgFind1::Checked() const {
    std::vector<bool> checked;
    for (const QCheckBox* box : Boxes)
        checked.push_back(box->isChecked());
    return checked;
}

std::string ObjectTypeCriteria(const std::vector<bool>& checked) {
    std::string criteria;
    // Both lengths limit the loop, so a shorter or longer vector is accepted. With the first and
    // third set the result is "object type=polygon,object type=point".
    for (size_t i = 0; i < checked.size() && i < std::size(kTypes); ++i)
        if (checked[i])
            criteria += (criteria.empty() ? "" : ",") + std::string(kTypes[i].criterion);
    return criteria;
}

bool AskObjectTypes(const std::string& scriptFile, const std::string& section) {
    TKTdlg dialog;
    dialog.setWindowTitle(QStringLiteral("Select objects of type..."));
    auto* frame = new TDlgFind1;
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return false;
    const std::string criteria = ObjectTypeCriteria(frame->Checked());
    // OK with nothing ticked is answered like Cancel, and the section stays untouched.
    if (criteria.empty())
        return false;
    IniWriteText(scriptFile, section, "criteria", criteria);
    // An object has a single kind, so two types joined by "and" could not both be met.
    IniWriteText(scriptFile, section, "combination", "or");
    return true;
}
