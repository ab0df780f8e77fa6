// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/nElkConst.h"

#include <array>

namespace {

// Turns numeric event codes and field indexes into the fixed texts of the link, using two constant
// tables. Event codes have gaps, so they are searched for by value, while a field index is used
// directly as a position. Both functions hand the result back through the caller's string and keep
// no state.
struct EventWords {
    int code;
    const char* settingKey;
    const char* messageWord;
};

// Each code must stay unique, because the search stops at the first match. A new row needs the
// array size raised with it, or the table no longer compiles.
constexpr std::array<EventWords, 24> kEvents{{
    {0, "on start", "start"},
    {1, "on finish", "finish"},
    {2, "on configure", "configure"},
    {3, "on metres per pixel", "metresperpixel"},
    {4, "on set up", "setup"},
    {10, "on move", "move"},
    {11, "on hit", "hit"},
    {12, "on draw before", "drawbefore"},
    {13, "on draw after", "drawafter"},
    {14, "on bounds", "bounds"},
    {15, "on new object", "new"},
    {16, "on draw live", "drawlive"},
    {18, "on generate image", "image"},
    {19, "on get data", "getdata"},
    {20, "on add vertex", "addvertex"},
    {21, "on delete last vertex", "deletelastvertex"},
    {22, "on add marker", "addmarker"},
    {23, "on draw marker", "drawmarker"},
    {24, "on get alias", "getalias"},
    {25, "on draw live layer", "drawlivelayer"},
    {26, "on update geometry", "updategeometry"},
    {30, "on get colour", "getcolour"},
    {31, "on page change", "onpage"},
    {32, "on side resize", "onsideresize"},
}};

// "style" is lower case in the stored settings ("external style"), unlike the other names.
constexpr std::array<const char*, 6> kFields{"Display label", "Area", "Length", "Z", "style", "Geometry"};

} // namespace

void LinkEventWord(int code, bool asSettingKey, std::string& text) {
    text.clear();
    for (const EventWords& event : kEvents)
        if (event.code == code) {
            text = asSettingKey ? event.settingKey : event.messageWord;
            return;
        }
}

void LinkFieldName(int index, std::string& text) {
    // The range is tested while the index is still signed: cast first, -1 would become a huge
    // subscript.
    if (index >= 0 && index < static_cast<int>(kFields.size()))
        text = kFields[static_cast<size_t>(index)];
}
