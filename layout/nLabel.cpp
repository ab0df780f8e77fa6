// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nLabel.h"

#include "base/nUnits.h"
#include "styles/nStyleFile.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"

#include <cmath>

namespace {

// Builds the text a vector object shows as its label and stores it in place of the old one.
// SetDisplayLabel reads the id and label, picks the text by code and kind with the two helpers,
// and writes it to object.name. Since the result overwrites its own input, a second call with
// DisplayLabelWithArea would append the area again.
std::string AreaLabel(const gobRec& object, const std::string& iniFile) {
    // The sign of the area is dropped, as the label shows a size.
    return AreaTextWithIniUnit(iniFile, std::fabs(static_cast<double>(PolygonArea(&object))));
}

std::string LengthLabel(const gobRec& object) {
    return GroundLengthTextWithUnit(static_cast<double>(ObjectLength(&object)));
}

} // namespace

void SetDisplayLabel(gobRec& object, const std::string& iniFile, const std::string& styleSetFile, int code) {
    const bool line = object.kind == ObjectLine;
    const bool polygon = object.kind == ObjectPolygon;
    if (!line && !polygon && object.kind != ObjectPoint)
        return;
    const std::string id = GetObjectString(object.id);
    const std::string label = GetObjectString(object.name);
    // Starting from the label means that a kind the chosen code does not cover keeps it.
    std::string text = label;
    switch (code) {
    case DisplayLabelId:
        text = id;
        break;
    case DisplayLabelArea:
        if (polygon)
            text = AreaLabel(object, iniFile);
        else if (line)
            text = LengthLabel(object);
        break;
    case DisplayLabelLength:
        if (line || polygon)
            text = LengthLabel(object);
        break;
    case DisplayLabelWithArea:
        if (polygon)
            text = label.empty() ? AreaLabel(object, iniFile) : label + "\r" + AreaLabel(object, iniFile);
        else if (line)
            text = label + "\r" + LengthLabel(object);
        break;
    case DisplayLabelIdWithArea:
        if (polygon)
            text = id + "\r" + AreaLabel(object, iniFile);
        else if (line)
            text = id + "\r" + LengthLabel(object);
        break;
    case DisplayLabelIdAreaCircle:
        if (polygon) {
            const std::string area = AreaLabel(object, iniFile);
            // With id 7 and the area "12.5 ha" this gives "|1|7|12.5|"; an area without a blank is
            // taken whole.
            text = "|1|" + id + "|" + area.substr(0, area.find(' ')) + "|";
        }
        break;
    case DisplayLabelStyleName:
        // Style number 2005 looks up style 5.
        ReadStyleName(styleSetFile, static_cast<uint16_t>(object.styleNumber % 1000), text);
        break;
    default:
        return;
    }
    SetObjectString(object.name, text);
}
